/*
 * Runs the antenna list screen. The application hands its model to the controller, which builds
 * the list dialog and shares that model with it and with the editor opened for a new or an
 * existing antenna. Handlers working on the selected antenna first copy the selected row into the
 * model and then act on the model's current antenna. When the editor closes, its exit code decides
 * whether the table is brought up to date.
 */
#include "GBL_AntennaManagementApp.h"

#include "GBL_AntennaManagementNewEdit.h"
#include "GBL_Assert.h"
#include "GBL_Firmware.h"

#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "appframe/ABL_CommandListing.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_MessageDialog.h"

namespace GBL {

namespace {

constexpr unsigned short ANTENNA_MANAGEMENT_APP_TOK_CAPTION = 7499;
constexpr unsigned short ANTENNA_MANAGEMENT_APP_TOK_CONT = 6225;
constexpr unsigned short ANTENNA_MANAGEMENT_APP_TOK_NEW = 6364;
constexpr unsigned short ANTENNA_MANAGEMENT_APP_TOK_EDIT = 6365;
constexpr unsigned short ANTENNA_MANAGEMENT_APP_TOK_DELETE = 6500;
constexpr unsigned short TOK_DEFAULTS = 6435;
constexpr unsigned short TOK_LAST_ANTENNA = 4847;
constexpr unsigned short LIST_ACCEPTED = 2;

} // namespace

// The default tester is asked only when no blocking application runs.
bool AntennaMgtExecTesterC::CanExecute()
{
    if (GUI::AppMgntC::Instance()->GetNumberOfRunningCmdTypes(BLOCKING_COMMAND_TYPES,
                                                              ABL::CommandListingC::Instance()) != 0) {
        return RefuseWithMessage();
    }
    return ABL::DefaultExecuteTesterC::CanExecute();
}

// F3 and F4 are left out here because they depend on the list having rows; UpdateFunctionKeys sets
// them once the dialog exists.
AntennaMgtControllerC::AntennaMgtControllerC(AntennaMgtModelC* model)
    : m_listObserver(&AntennaMgtControllerC::OnListEvent, this)
{
    (void)SetModel(model != nullptr ? model : new AntennaMgtModelC); // any model is taken
    SetFunctionKey(GUI::FK_F1, FKDef(ANTENNA_MANAGEMENT_APP_TOK_CONT, this));
    SetFunctionKey(GUI::FK_F2, FKDef(ANTENNA_MANAGEMENT_APP_TOK_NEW, this));
    SetFunctionKey(GUI::FK_SHF5, FKDef(TOK_DEFAULTS, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

AntennaMgtControllerC::~AntennaMgtControllerC()
{
    // Detached before the members and base classes go, so that no list event arrives at a
    // controller being torn down.
    m_listObserver.Detach();
}

void AntennaMgtControllerC::OnInitController()
{
    // The dialog has to exist first: the observer attaches to its table, and the function keys
    // depend on its row count.
    m_poDialog = new AntennaMgtDialogC(GetAntennaModel());
    Expect(AddDialog(DIALOG_LIST, m_poDialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    Expect(SetActiveDialog(DIALOG_LIST), __FILE__, __LINE__, "SetActiveDialog( 0 )");
    m_listObserver.Attach(m_poDialog->GetTable()->GetSubject());
    UpdateFunctionKeys();
}

// Must be called after every step that may change the number of rows, otherwise Edit and Delete
// would be offered on an empty list or stay hidden on a filled one.
void AntennaMgtControllerC::UpdateFunctionKeys()
{
    if (m_poDialog != nullptr && m_poDialog->GetTable()->GetRowCount() != 0) {
        SetFunctionKey(GUI::FK_F3, FKDef(ANTENNA_MANAGEMENT_APP_TOK_EDIT, this));
        SetFunctionKey(GUI::FK_F4, FKDef(ANTENNA_MANAGEMENT_APP_TOK_DELETE, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
    }
}

// Accepting a row counts as F1. While an editor is the active controller the event is ignored,
// since F1 would close the list beneath it.
void AntennaMgtControllerC::OnListEvent(unsigned short event, unsigned long)
{
    if (event == LIST_ACCEPTED && GetActiveController() == nullptr) {
        OnF1Pressed();
    }
}

void AntennaMgtControllerC::OnF1Pressed()
{
    AntennaMgtModelC* model = GetAntennaModel();
    if (m_poDialog == nullptr || model == nullptr) {
        return;
    }
    m_poDialog->UpdateModelWithCurrentAntenna(false);
    // In combo box mode the configuration is left alone and the choice travels only through the
    // notification below. That goes out after the model has its current antenna, because the
    // choice line reads it from there.
    if (!model->IsComboBoxMode()) {
        Expect(model->SetCurrentAntennaActive(), __FILE__, __LINE__, "poModel->SetCurrentAntennaActive()");
    }
    model->SelectionChangedNotify();
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void AntennaMgtControllerC::OpenEditor(long id)
{
    // A controller still registered under this id is used again. If a new one can't be added,
    // nobody has taken it over and it is deleted here.
    if (GetController(id) == nullptr) {
        auto* editor = new AntennaMgtNewEditControllerC(GetAntennaModel());
        if (!Expect(AddController(id, editor), __FILE__, __LINE__, "AddController( lId, poNewEditCtrl )")) {
            delete editor;
            return;
        }
    }
    Expect(SetActiveController(id), __FILE__, __LINE__, "SetActiveController( lId )");
}

// Unlike F3 and F4 this has no check for an empty list.
void AntennaMgtControllerC::OnF2Pressed()
{
    AntennaMgtModelC* model = GetAntennaModel();
    if (m_poDialog == nullptr || model == nullptr) {
        return;
    }
    model->SetNewAntenna(true);
    m_poDialog->UpdateModelWithCurrentAntenna(true);
    OpenEditor(CONTROLLER_NEW);
}

void AntennaMgtControllerC::OnF3Pressed()
{
    AntennaMgtModelC* model = GetAntennaModel();
    if (m_poDialog == nullptr || model == nullptr || m_poDialog->GetTable()->GetRowCount() == 0) {
        return;
    }
    model->SetNewAntenna(false);
    m_poDialog->UpdateModelWithCurrentAntenna(false);
    // Has to follow the copy of the selected row; before that the model may still hold an earlier
    // antenna.
    model->SetAntennaBeforeEdit(model->GetCurrentAntenna());
    OpenEditor(CONTROLLER_EDIT);
}

// Everything that can refuse the delete comes first: a single row left, the antenna in use as
// reference, and the user's answer. Only then are the row, the configuration and the stored list
// changed, in that order, and a failure of the last step is rolled back.
void AntennaMgtControllerC::OnF4Pressed()
{
    AntennaMgtModelC* model = GetAntennaModel();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (m_poDialog == nullptr || model == nullptr || antennas == nullptr ||
        m_poDialog->GetTable()->GetRowCount() == 0) {
        return;
    }
    // With a single row there would be no other antenna for the configuration to move to.
    if (m_poDialog->GetTable()->GetRowCount() == 1) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_LAST_ANTENNA, 0, StringC(0, TOK_LAST_ANTENNA))); // an information
        return;
    }
    m_poDialog->UpdateModelWithCurrentAntenna(false);
    const AntennaMgtModelC::AntennaPtrT antenna = model->GetCurrentAntenna();
    const StringC stored = AntennaMgtModelC::StoredName(antenna);
    // Without a status controller this check is skipped. The test for an empty name keeps an
    // antenna without a name from matching a reference without one.
    if (CSC::CommonStatusControllerC* status = CommonStatusController()) {
        CDT::FIL::AntennaT reference;
        status->getReferenceParameters(&reference, nullptr);
        if (!stored.IsEmpty() && StringC(reference.header.name) == stored) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_REFERENCE_ANTENNA, 0)); // an information
            return;
        }
    }
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE, 0, stored)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    // A separate model loads the configured antenna, so the shared model keeps the one to be
    // deleted as its current antenna.
    AntennaMgtModelC configured;
    const bool wasConfigured =
        configured.LoadAntennaFromConfig() && AntennaMgtModelC::StoredName(configured.GetCurrentAntenna()) == stored;
    QCF::AntennaConfigC before; // the item as it was, heights and all, for a refused delete
    const bool haveBefore = before.get(model->GetConfigSetProxy()) == CPI::RC_OK;
    // The row goes before the model is updated again, so that the next selected row names one of
    // the remaining antennas.
    Expect(m_poDialog->RemoveSelectedRow(), __FILE__, __LINE__, "m_poListCtrl->RemoveRow( lRow )");
    if (wasConfigured) {
        // The list keeps the configured antenna: the configuration moves to
        // the antenna chosen now before the deleted one leaves the list.
        m_poDialog->UpdateModelWithCurrentAntenna(false);
        Expect(model->SetCurrentAntennaActive(), __FILE__, __LINE__, "poModel->SetCurrentAntennaActive()");
    }
    // The local pointer still names the antenna to delete, even when the model's current antenna
    // has just moved on to another.
    if (!Expect(antennas->remove(antenna) == CPI::RC_OK, __FILE__, __LINE__,
                "RC_OK == poModel->GetAntennaProxyCollection()->remove(spAntenna)")) {
        // An antenna the list keeps keeps its row, and the configuration
        // moved away from it comes back to it as it was.
        model->SetCurrentAntenna(antenna);
        // If the earlier item could not be read, the configuration stays with the antenna chosen
        // in the meantime.
        if (wasConfigured && haveBefore) {
            Expect(model->ActivateItem(before), __FILE__, __LINE__, "model->ActivateItem(before)");
        }
        m_poDialog->FillTable();
        (void)m_poDialog->SelectAntenna(); // it is in the list
    }
    UpdateFunctionKeys();
}

void AntennaMgtControllerC::OnSHF5Pressed()
{
    AntennaMgtModelC* model = GetAntennaModel();
    QCF::ANT::AntennaProxyCollectionC* antennas = AntennaMgtModelC::GetAntennaProxyCollection();
    if (m_poDialog == nullptr || model == nullptr || antennas == nullptr) {
        return;
    }
    // The selection is saved in the model because refilling the table loses it; SelectAntenna then
    // looks for that antenna again.
    m_poDialog->UpdateModelWithCurrentAntenna(false);
    antennas->addDefaultAntennas(true);
    m_poDialog->FillTable();
    (void)m_poDialog->SelectAntenna(); // an antenna gone leaves the first row chosen
    UpdateFunctionKeys();
}

void AntennaMgtControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
}

void AntennaMgtControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != CONTROLLER_NEW && id != CONTROLLER_EDIT) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    // Any other exit code leaves the table as it is. A new antenna needs a full refill and is then
    // selected, while an edit rewrites only its own row.
    if (code == GUI::EC_KEY_CONT && m_poDialog != nullptr) {
        if (id == CONTROLLER_NEW) {
            m_poDialog->FillTable();
            Expect(m_poDialog->SelectAntenna(), __FILE__, __LINE__, "m_poDialog->SelectAntenna()");
        } else {
            m_poDialog->UpdateCurrentRow();
        }
    }
    // Destroyed whatever the exit code, so that OpenEditor builds a fresh editor the next time.
    Expect(DestroyController(id), __FILE__, __LINE__, "DestroyController( lId )");
    UpdateFunctionKeys();
}

AntennaMgtApplC::AntennaMgtApplC()
{
    SetType(APPLICATION_TYPE);
    SetCaptionTok(ANTENNA_MANAGEMENT_APP_TOK_CAPTION);
}

void AntennaMgtApplC::OnInitApplication()
{
    // A null model passes through the cast unchanged, and the controller then creates its own.
    auto* model = static_cast<AntennaMgtModelC*>(GetModel());
    Expect(SetController(new AntennaMgtControllerC(model)), __FILE__, __LINE__,
           "SetController( new AntennaMgtControllerC )");
}

} // namespace GBL
