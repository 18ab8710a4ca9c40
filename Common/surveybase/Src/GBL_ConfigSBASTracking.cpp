/*
 * Moves one SBAS choice between a combo line and the satellite settings item kept in the page's
 * model. On activation the controller reads the item from the configuration set and selects the
 * matching entry. On F1 it asks for confirmation, writes the choice into the same item, marks the
 * model as modified and has SaveChanges store it. The item stays in the model between load and
 * store, so settings this page does not show are kept as they were read.
 */
#include "GBL_ConfigSBASTracking.h"

#include "GBL_Assert.h"
#include "GBL_ConfigReadOnlyRule.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ShowMessage.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_SBAS_TRACKING_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_SBAS_TRACKING_TOK_TITLE = 4526;
constexpr unsigned short CONFIG_SBAS_TRACKING_TOK_HELP = 4524;
constexpr unsigned short CONFIG_SBAS_TRACKING_TOK_SBAS = 4585;
constexpr unsigned short TOK_CHANGE_SBAS = 4580;
constexpr long LINE_SBAS = 1;
constexpr long CONFIG_SBAS_TRACKING_ANSWER_YES = 4;
constexpr long EC_NOT_STORED = 2;
constexpr long QUERY_BOX = 2;

} // namespace

ConfigSBAS_TrackingDlgC::ConfigSBAS_TrackingDlgC()
    : m_sbas(ABL::NewChoiceLine(LINE_SBAS, CONFIG_SBAS_TRACKING_TOK_SBAS,
                                {{4584, ID_OFF}, {4583, 1}, {4581, 2}, {4582, 3}, {4579, 4}, {4364, 5}, {8131, 6}}))
{
    SetCaptionTok(CONFIG_SBAS_TRACKING_TOK_CAPTION);
    SetTitleTok(CONFIG_SBAS_TRACKING_TOK_TITLE);
    SetHelpTok(CONFIG_SBAS_TRACKING_TOK_HELP);
    (void)InsertEmptyLine();
    (void)Expect(AddCtrl(m_sbas), __FILE__, __LINE__, "AddCtrl( m_poSBAS )");
}

ConfigSBAS_TrackingCtrlC::ConfigSBAS_TrackingCtrlC() : m_dialog(new ConfigSBAS_TrackingDlgC)
{
    auto* model = new ConfigSatSettingsModelC;
    // The model is handed over only when SetModel accepts it, so a refused one has to be deleted
    // here.
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
    }
    (void)Expect(AddDialog(DLG_SBAS, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)SetActiveDialog(DLG_SBAS, false); // added just above
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

bool ConfigSBAS_TrackingCtrlC::LoadConfigData()
{
    ConfigSatSettingsModelC* model = GetSatSettingsModel();
    return model->GetItem().get(model->GetConfigSetProxy()) == CPI::RC_OK;
}

bool ConfigSBAS_TrackingCtrlC::StoreConfigData()
{
    ConfigSatSettingsModelC* model = GetSatSettingsModel();
    return model->GetItem().activate(model->GetConfigSetProxy(), true) == CPI::RC_OK;
}

void ConfigSBAS_TrackingCtrlC::OnControllerActivated()
{
    (void)Expect(LoadConfigData(), __FILE__, __LINE__, "LoadConfigData()");
    const QCF::SatSettingsConfigC& item = GetSatSettingsModel()->GetItem();
    GUI::ComboLineCtrlC* line = m_dialog->GetSbasLine();
    // Ids are the system number plus one, which leaves 0 free for off: stored system 2 selects id
    // 3 when SBAS is on, and id 0 when it is off.
    ABL::SelectChoice(line, item.isSbasOn() ? item.getSbasSelection() + 1 : ConfigSBAS_TrackingDlgC::ID_OFF);
    if (IsRealTimeConfigLocked()) {
        (void)line->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
    }
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigSBAS_TrackingCtrlC::OnF1Pressed()
{
    // Any answer but yes leaves before the item is touched.
    if (ABL::ShowMessageBox(QUERY_BOX, MSG_CHANGE_SBAS, ABL::MsgInfoC(0, TOK_CHANGE_SBAS)) != CONFIG_SBAS_TRACKING_ANSWER_YES) {
        (void)Close(EC_NOT_STORED, false); // refused only when closed already
        return;
    }
    ConfigSatSettingsModelC* model = GetSatSettingsModel();
    QCF::SatSettingsConfigC& item = model->GetItem();
    const long chosen = ABL::SelectedChoice(m_dialog->GetSbasLine());
    if (chosen == ConfigSBAS_TrackingDlgC::ID_OFF) {
        item.setSbasOn(false); // the system stays as it was
    } else {
        item.setSbasOn(true);
        // Reverses the mapping used on activation, so id 3 is stored as system 2. Id 0 was taken
        // by the branch above and does not reach this subtraction.
        item.setSbasSelection(static_cast<uint8_t>(chosen - 1));
    }
    // The setters work on the item alone, so the model has to be told of the change before
    // SaveChanges is called.
    model->Modified(true);
    if (!SaveChanges(false)) {
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
