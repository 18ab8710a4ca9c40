#include "GBL_EditStnToDialDlgController.h"

#include "GBL_Assert.h"
#include "GBL_ConfigStnToDialMgntController.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

constexpr unsigned short EDIT_STN_TO_DIAL_DLG_CONTROLLER_CONT_TOK = 6497;

} // namespace

EditStnToDialDlgControllerC::EditStnToDialDlgControllerC(StnToDialModelC* model, eEditStnToDialDialogT type)
    : m_eType(type)
{
    (void)SetModel(model); // any model is taken
    SetFunctionKey(GUI::FK_F1, FKDef(EDIT_STN_TO_DIAL_DLG_CONTROLLER_CONT_TOK, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

void EditStnToDialDlgControllerC::OnInitController()
{
    m_poDialog = new EditStnToDialDialogC(Model(), m_eType == eEditStation);
    Expect(AddDialog(DIALOG_ID, m_poDialog), __FILE__, __LINE__, "AddDialog( 1, poDialog )");
    Expect(SetActiveDialog(DIALOG_ID), __FILE__, __LINE__, "SetActiveDialog( 1 )");
}

void EditStnToDialDlgControllerC::OnF1Pressed()
{
    GUI::BaseCtrlC* failed = nullptr;
    if (m_poDialog == nullptr || m_poDialog->ValidateInput(failed) != GUI::InputValidationC::IV_Valid) {
        return; // said by the dialog; the screen stays
    }
    m_poDialog->UpdateData();
    auto* manager = dynamic_cast<ConfigStnToDialMgntControllerC*>(GetParentBase());
    if (manager != nullptr && !manager->StoreStation(m_eType == eNewStation)) {
        return; // said by the manager; the screen stays with the entries
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void EditStnToDialDlgControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
}

} // namespace GBL
