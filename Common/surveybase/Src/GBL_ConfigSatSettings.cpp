/*
 * Edits one satellite settings item through two screens, each of which reads the item from the
 * configuration set and writes it back whole. The settings page fills its lines on activation and
 * on F1 lays them over a freshly read item before activating it. F4, which follows the health
 * choice, opens a table on the same set, where each user choice exists only as a cell text until
 * F1 turns the texts back into stored numbers. Observers on the health line and on the table
 * selection keep the function keys in step.
 */
#include "GBL_ConfigSatSettings.h"
#include "ABL_ConfigScreenKeys.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_Desktop.h"

#include <cmath>

namespace GBL {

namespace {

// Settings page.
constexpr unsigned short CONFIG_SAT_SETTINGS_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_SAT_SETTINGS_TOK_TITLE = 6039;
constexpr unsigned short CONFIG_SAT_SETTINGS_TOK_HELP = 6038;
constexpr unsigned short TOK_TRACKING = 6037;
constexpr unsigned short TOK_NORMAL = 6033;
constexpr unsigned short TOK_MAXIMUM = 6032;
constexpr unsigned short TOK_CUT_OFF = 6036;
constexpr unsigned short TOK_OPTION = 6035;
constexpr unsigned short TOK_OPTION_ON = 6031;
constexpr unsigned short TOK_OPTION_OFF = 6030;
constexpr unsigned short TOK_HEALTH = 6034;
constexpr unsigned short TOK_HEALTH_AUTOMATIC = 6029;
constexpr unsigned short TOK_HEALTH_USER = 6028;
constexpr unsigned short TOK_HEALTH_KEY = 7669;
using ABL::TOK_QUIT;
constexpr unsigned short MSG_TRACKING_NORMAL = 4016;
constexpr unsigned short MSG_TRACKING_MAXIMUM = 4017;
constexpr int SPACER_HEIGHT = 12;
constexpr double CUT_OFF_MAX = 89.0;
constexpr long ID_OPTION_OFF = 0;
constexpr long ID_OPTION_ON = 1;

// Tracking table.
constexpr unsigned short TOK_TABLE_TITLE = 5938;
constexpr unsigned short TOK_TABLE_HELP = 5936;
constexpr unsigned short TOK_HEAD_SAT = 5937;
constexpr unsigned short TOK_HEAD_SYSTEM = 5933;
constexpr unsigned short TOK_HEAD_USER = 5935;
constexpr unsigned short P_NA_TOK = 5932;
constexpr unsigned short P_OK_TOK = 5934;
constexpr unsigned short P_UNHEALTHY_TOK = 5931;
constexpr unsigned short P_UNDEFINED_TOK = 5928;
constexpr unsigned short P_AUTO_TOK = 5930;
constexpr unsigned short P_BAD_TOK = 5929;
constexpr unsigned short TOK_CYCLE_KEY = 7775;
// The status record's flags: whether the satellite's health is known, and
// whether it is healthy.
constexpr uint8_t STATUS_KNOWN = CSC::SatStatT::L2_HEALTH_KNOWN;
constexpr uint8_t STATUS_HEALTHY = CSC::SatStatT::L2_HEALTHY;

// The user column's texts by stored choice (0 automatic, 1 healthy, 2
// unhealthy) and back; F5 steps through them in this order.
constexpr unsigned short USER_CHOICES[] = {P_AUTO_TOK, P_OK_TOK, P_BAD_TOK};

// Cells are written and later compared through this one function, which is what lets ChoiceOfCell
// recognise a text that RefreshTable or F5 put there.
StringC TokenText(unsigned short token)
{
    return StringC(0, token);
}

// The stored choice a user cell shows; -1 for any other text.
int ChoiceOfCell(const StringC& cell)
{
    // The position in USER_CHOICES is the stored value, so reordering the array would change the
    // meaning of stored items. A cell with the text of P_BAD_TOK gives 2, while the text for an
    // undefined choice is not in the array and gives -1.
    for (int choice = 0; choice < static_cast<int>(std::size(USER_CHOICES)); ++choice) {
        if (cell == TokenText(USER_CHOICES[choice])) {
            return choice;
        }
    }
    return -1;
}

void SetSatCell(GUI::ListMultiColCtrlC* table, long row, long column, const StringC& text)
{
    (void)Expect(table->SetCellStr(row, column, text), __FILE__, __LINE__, "SetCellStr( lRow, lColumn, oText )");
}

} // namespace

// ----- settings page -----

ConfigSatSettingsDlgC::ConfigSatSettingsDlgC()
    : m_tracking(ABL::NewChoiceLine(LINE_TRACKING, TOK_TRACKING,
                                    {{TOK_NORMAL, QCF::SatSettingsConfigC::TRACKING_NORMAL},
                                     {TOK_MAXIMUM, QCF::SatSettingsConfigC::TRACKING_MAXIMUM}})),
      m_cutOff(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Float)),
      m_option(ABL::NewChoiceLine(LINE_OPTION, TOK_OPTION, {{TOK_OPTION_ON, ID_OPTION_ON}, {TOK_OPTION_OFF, ID_OPTION_OFF}})),
      m_health(ABL::NewChoiceLine(LINE_HEALTH, TOK_HEALTH,
                                  {{TOK_HEALTH_AUTOMATIC, HEALTH_AUTOMATIC}, {TOK_HEALTH_USER, HEALTH_USER}}))
{
    SetCaptionTok(CONFIG_SAT_SETTINGS_TOK_CAPTION);
    SetTitleTok(CONFIG_SAT_SETTINGS_TOK_TITLE);
    SetHelpTok(CONFIG_SAT_SETTINGS_TOK_HELP);
    m_cutOff->SetId(LINE_CUT_OFF);
    m_cutOff->SetTextTok(TOK_CUT_OFF);
    GUI::EditValueCtrlC* cutOff = m_cutOff->GetValueInputCtrl();
    // StoreItem casts this value to uint8_t, so the upper limit must stay within 255; 89 does.
    cutOff->SetRangeStd(0.0, CUT_OFF_MAX);
    cutOff->SetDecimalPlaces(0);
    cutOff->SetUnitStr(u"°");
    (void)Expect(AddCtrl(m_tracking), __FILE__, __LINE__, "AddCtrl( m_poTrackingMode )");
    (void)InsertEmptyLine(SPACER_HEIGHT);
    (void)Expect(AddCtrl(m_cutOff), __FILE__, __LINE__, "AddCtrl( m_poCutOff )");
    (void)Expect(AddCtrl(m_option), __FILE__, __LINE__, "AddCtrl( m_poOption )");
    (void)InsertEmptyLine(SPACER_HEIGHT);
    (void)Expect(AddCtrl(m_health), __FILE__, __LINE__, "AddCtrl( m_poHealth )");
}

bool ConfigSatSettingsDlgC::SetModel(GUI::ModelC* model)
{
    // GetConfigModel casts the model statically, without a check of its own, so other model types
    // have to be turned away here. Null is let through, and the methods that use the model test
    // for it.
    if (model != nullptr && dynamic_cast<ABL::ConfigModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ModelHandlerC::SetModel(model);
}

GUI::ComboLineCtrlC* ConfigSatSettingsDlgC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_TRACKING: return m_tracking;
    case LINE_CUT_OFF: return m_cutOff;
    case LINE_OPTION: return m_option;
    case LINE_HEALTH: return m_health;
    }
    return nullptr;
}

bool ConfigSatSettingsDlgC::IsUserHealthSelected() const
{
    return ABL::SelectedChoice(m_health) == HEALTH_USER;
}

void ConfigSatSettingsDlgC::OnDialogActivated()
{
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigSatSettingsDlgC::RefreshControls()
{
    const ABL::ConfigModelC* model = GetConfigModel();
    if (model != nullptr) {
        // The item is read from the set on each refresh and not cached, so edits on the lines that
        // were not stored yet are replaced by the stored values.
        QCF::SatSettingsConfigC item;
        (void)Expect(item.get(model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
        (void)m_tracking->SetCtrlState(ABL::SystemStateC::Instance()->IsMeasurementRunning()
                                           ? GUI::BaseCtrlC::CS_Disabled
                                           : GUI::BaseCtrlC::CS_ReadWrite); // valid states
        // The line has two entries only, so any stored mode other than normal is shown as maximum.
        // If the page is then stored with that entry, StoreItem writes TRACKING_MAXIMUM in place
        // of the other mode.
        ABL::SelectChoice(m_tracking, item.getTrackingMode() != QCF::SatSettingsConfigC::TRACKING_NORMAL
                                          ? QCF::SatSettingsConfigC::TRACKING_MAXIMUM
                                          : QCF::SatSettingsConfigC::TRACKING_NORMAL);
        m_cutOff->GetValueInputCtrl()->SetValueStd(item.getElevationMask());
        ABL::SelectChoice(m_option, item.getFlag() ? ID_OPTION_ON : ID_OPTION_OFF);
        ABL::SelectChoice(m_health, item.isHealthOverrideOn() ? HEALTH_USER : HEALTH_AUTOMATIC);
    }
    GUI::StandardDialogC::RefreshControls();
}

long ConfigSatSettingsDlgC::StoreItem()
{
    const ABL::ConfigModelC* model = GetConfigModel();
    if (model == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Starting from the stored item keeps what this page does not edit, such as the health choices
    // per satellite. The same holds for a line that is invisible: its part of the item is left as
    // read.
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get(model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
    if (!m_tracking->IsInvisible()) {
        const long tracking = ABL::SelectedChoice(m_tracking);
        // The mode is set and announced only when it differs from the stored one, so leaving the
        // page with the mode unchanged shows no message.
        if (tracking == QCF::SatSettingsConfigC::TRACKING_NORMAL &&
            item.getTrackingMode() != QCF::SatSettingsConfigC::TRACKING_NORMAL) {
            item.setTrackingMode(QCF::SatSettingsConfigC::TRACKING_NORMAL);
            GUI::DesktopC::Instance()->MessageShow(MSG_TRACKING_NORMAL);
        } else if (tracking == QCF::SatSettingsConfigC::TRACKING_MAXIMUM &&
                   item.getTrackingMode() != QCF::SatSettingsConfigC::TRACKING_MAXIMUM) {
            item.setTrackingMode(QCF::SatSettingsConfigC::TRACKING_MAXIMUM);
            GUI::DesktopC::Instance()->MessageShow(MSG_TRACKING_MAXIMUM);
        }
    }
    if (!m_cutOff->IsInvisible()) {
        // The fraction is cut off, not rounded: 10.9 would be stored as 10.
        item.setElevationMask(static_cast<uint8_t>(std::trunc(m_cutOff->GetValueInputCtrl()->GetValueStd())));
    }
    if (!m_option->IsInvisible()) {
        item.setFlag(ABL::SelectedChoice(m_option) == ID_OPTION_ON);
    }
    if (!m_health->IsInvisible()) {
        item.setHealthOverrideOn(ABL::SelectedChoice(m_health) != HEALTH_AUTOMATIC);
    }
    // The code goes back to OnF1Pressed, which keeps the page open for anything but RC_OK.
    return item.activate(model->GetConfigSetProxy(), true);
}

ConfigSatSettingsControllerC::ConfigSatSettingsControllerC()
    : m_dialog(new ConfigSatSettingsDlgC), m_healthObserver(&ConfigSatSettingsControllerC::OnHealthChanged, this)
{
    auto* model = new ABL::ConfigModelC;
    // A refused model is deleted here. The dialog is then given whatever GetModel returns, so that
    // page and controller work on the same configuration set.
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
    }
    (void)Expect(m_dialog->SetModel(GetModel()), __FILE__, __LINE__, "m_poDialog->SetModel( poModel )");
    (void)Expect(AddDialog(DLG_SETTINGS, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)SetActiveDialog(DLG_SETTINGS, false); // added just above
    // Watching the combo box of the health line lets F4 follow the selection at once, before
    // anything is stored.
    m_healthObserver.Attach(m_dialog->GetSubjectSvHealth());
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    // Defined without FLAG_ENABLED, so the key starts disabled until OnControllerActivated or
    // OnHealthChanged switches it on.
    SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_HEALTH_KEY, 0, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

ConfigSatSettingsControllerC::~ConfigSatSettingsControllerC()
{
    // The observer calls back into this object, so it is detached before the members go away.
    m_healthObserver.Detach();
}

void ConfigSatSettingsControllerC::EnableHealthKey(bool enable)
{
    const FKDef* key = GetFunctionKey(GUI::FK_F4);
    // Nothing is done when the key already has the wanted state, which spares activating the whole
    // key set again on each notification.
    if (key != nullptr && key->IsEnabled() == enable) {
        return;
    }
    if (enable) {
        EnableFunctionKey(GUI::FK_F4);
    } else {
        DisableFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

void ConfigSatSettingsControllerC::OnHealthChanged(unsigned short, unsigned long data)
{
    if (!m_dialog->GetLine(ConfigSatSettingsDlgC::LINE_HEALTH)->IsInvisible()) {
        // The notification's data is taken as the id of the chosen item: 1 enables F4 and 0
        // disables it. While the health line is invisible the key keeps its state.
        EnableHealthKey(static_cast<long>(data) == ConfigSatSettingsDlgC::HEALTH_USER);
    }
}

void ConfigSatSettingsControllerC::OnControllerActivated()
{
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get(GetConfigModelC()->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
    // The key is set from the stored item and not from the health line, so it does not matter here
    // whether the dialog has filled its lines yet.
    EnableHealthKey(item.isHealthOverrideOn());
    ABL::ConfigControllerC::OnControllerActivated();
}

void ConfigSatSettingsControllerC::OnF1Pressed()
{
    // The dialog activates the item itself, so SaveChanges and Close come only after that has
    // succeeded. After a refusal the lines keep what was entered and F1 can be pressed again.
    if (m_dialog->StoreItem() != CPI::RC_OK) {
        m_dialog->ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Expect(SaveChanges(false), __FILE__, __LINE__, "SaveChanges(false)");
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfigSatSettingsControllerC::OnF4Pressed()
{
    // The proxy is passed on so that the table, which has a model of its own, edits the same set
    // as this page.
    auto* tracking = new ConfigSatTrackingControllerC(GetConfigModelC()->GetConfigSetProxy());
    if (!Expect(AddController(CTRL_TRACKING, tracking), __FILE__, __LINE__, "AddController( 0, poTracking )")) {
        delete tracking;
        return;
    }
    (void)Expect(SetActiveController(CTRL_TRACKING, true), __FILE__, __LINE__, "SetActiveController( 0, true )");
}

// ----- tracking table -----

ConfigSatTrackingDlgC::ConfigSatTrackingDlgC(ConfigSatTrackingModelC* model)
    : m_model(model), m_table(new GUI::ListMultiColCtrlC),
      m_selectionObserver(&ConfigSatTrackingDlgC::OnSelChanged, this)
{
    SetTitleTok(TOK_TABLE_TITLE);
    SetHelpTok(TOK_TABLE_HELP);
    BuildTable();
    // If the table is not accepted it is deleted and the pointer set to null, which the other
    // methods that use it check first. The early return also leaves out F1, F5 and the observer,
    // which would have nothing to work on.
    if (!Expect(AddTable(m_table), __FILE__, __LINE__, "AddTable( m_poTable )")) {
        delete m_table;
        m_table = nullptr;
        return;
    }
    // The rows are filled before the observer is attached, so selection events raised by the
    // filling do not reach OnSelChanged.
    RefreshTable();
    m_selectionObserver.Attach(m_table->GetSubject());
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_CYCLE_KEY, FKDef::FLAG_ENABLED, this));
}

ConfigSatTrackingDlgC::~ConfigSatTrackingDlgC()
{
    // The observer points at this dialog, so it must not outlive it while attached.
    m_selectionObserver.Detach();
}

void ConfigSatTrackingDlgC::BuildTable()
{
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(50, GUI::ListConfigColsC::AL_LEFT, GST_SatNum); // distinct ids
    (void)columns.AddCol(140, GUI::ListConfigColsC::AL_LEFT, GST_System);
    (void)columns.AddCol(120, GUI::ListConfigColsC::AL_LEFT, GST_User);
    (void)Expect(m_table->SetConfig(m_table->AddColConfig(columns)), __FILE__, __LINE__, "SetConfig( 0 )");
    m_table->AddColTok(TOK_HEAD_SAT, 0, GST_SatNum);
    m_table->AddColTok(TOK_HEAD_SYSTEM, 0, GST_System);
    m_table->AddColTok(TOK_HEAD_USER, 0, GST_User);
    m_table->SetNoneOption(false);
    m_table->SetSortMode(0);
    // The row id is the satellite number itself, starting at 1. Refreshing, cycling and storing
    // all address rows by it, so the ids must not be changed to start at 0.
    for (long prn = 1; prn <= static_cast<long>(QCF::SatSettingsConfigC::SATELLITES); ++prn) {
        (void)Expect(m_table->AddRow(prn), __FILE__, __LINE__, "AddRow( lPrn )");
    }
}

void ConfigSatTrackingDlgC::RefreshTable()
{
    if (m_table == nullptr) {
        return;
    }
    // The stored choices are read again on each refresh, so choices cycled with F5 but not yet
    // written with F1 are replaced.
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get(m_model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
    CSC::SatelliteStatusT status;
    CSC::CommonStatusControllerC* statusController = CommonStatusController();
    // Without a status controller, or when its answer is not RC_OK, the system column is left as
    // it is and the stored user choices are still filled in.
    const bool statusKnown = statusController != nullptr && statusController->getSatelliteStatus(status) == CPI::RC_OK;
    for (long prn = 1; prn <= static_cast<long>(QCF::SatSettingsConfigC::SATELLITES); ++prn) {
        StringC number;
        (void)number.Format(u"%02d", static_cast<int>(prn)); // a valid format
        // The number is written only when the cell differs, in practice on the first fill;
        // satellite 7 appears as 07.
        if (m_table->GetCellStr(prn, GST_SatNum) != number) {
            SetSatCell(m_table, prn, GST_SatNum, number);
        }
        if (statusKnown) {
            // The status array counts from 0 and the rows from 1, so satellite 1 is found at index
            // 0.
            const uint8_t flags = status.sats[prn - 1].flags;
            // When the health is not known, the user cell gets a text that is no choice. F5 and F1
            // both skip such a cell, so the stored choice of that satellite survives although it
            // is not shown.
            if ((flags & STATUS_KNOWN) == 0) {
                SetSatCell(m_table, prn, GST_System, TokenText(P_NA_TOK));
                SetSatCell(m_table, prn, GST_User, TokenText(P_UNDEFINED_TOK));
                continue;
            }
            SetSatCell(m_table, prn, GST_System, TokenText((flags & STATUS_HEALTHY) != 0 ? P_OK_TOK : P_UNHEALTHY_TOK));
        }
        const uint8_t choice = item.getSatelliteHealth(static_cast<unsigned>(prn));
        // A stored value of 3 or more has no text; the test keeps it from reading past the array
        // and leaves the cell unchanged.
        if (choice < std::size(USER_CHOICES)) {
            SetSatCell(m_table, prn, GST_User, TokenText(USER_CHOICES[choice]));
        }
    }
    m_table->Refresh();
}

void ConfigSatTrackingDlgC::OnShow()
{
    // The table is refreshed first because UpdateCycleKey decides by the system cell of the
    // selected row.
    RefreshTable();
    UpdateCycleKey();
    GUI::TableDialogC::OnShow();
}

void ConfigSatTrackingDlgC::OnSelChanged(unsigned short event, unsigned long)
{
    if (event == GUI::ListMultiColCtrlC::EV_SELECTED) {
        UpdateCycleKey();
    }
}

void ConfigSatTrackingDlgC::UpdateCycleKey()
{
    if (m_table == nullptr) {
        return;
    }
    // Only the text for unknown health blocks cycling. A system cell with other content, or with
    // none because no status could be read, leaves F5 enabled.
    const bool enable = m_table->GetCellStr(m_table->GetSelectedId(), GST_System) != TokenText(P_NA_TOK);
    const FKDef* key = GetFunctionKey(GUI::FK_F5);
    if (key != nullptr && key->IsEnabled() == enable) {
        return;
    }
    if (enable) {
        EnableFunctionKey(GUI::FK_F5);
    } else {
        DisableFunctionKey(GUI::FK_F5);
    }
    ActivateFunctionKeys();
}

void ConfigSatTrackingDlgC::OnF5Pressed()
{
    if (m_table == nullptr) {
        return;
    }
    const long row = m_table->GetSelectedId();
    const int choice = ChoiceOfCell(m_table->GetCellStr(row, GST_User));
    if (choice < 0) {
        return; // not a choice of the user: left as it is
    }
    // The remainder wraps the step around: 0 goes to 1, 1 to 2, and 2 gives 3 % 3, which is 0
    // again. Only the cell changes; the item is written on F1.
    const auto next = static_cast<std::size_t>(choice + 1) % std::size(USER_CHOICES);
    SetSatCell(m_table, row, GST_User, TokenText(USER_CHOICES[next]));
    m_table->Refresh();
}

void ConfigSatTrackingDlgC::OnF1Pressed()
{
    if (m_table == nullptr) {
        return;
    }
    // The cells are laid over a freshly read item, so satellites whose cell shows no choice, and
    // the settings of the other page, keep their stored values.
    QCF::SatSettingsConfigC item;
    (void)Expect(item.get(m_model->GetConfigSetProxy()) == CPI::RC_OK, __FILE__, __LINE__,
                 "RC_OK == oSatSettings.get(poModel->GetConfigSetProxy())");
    for (long prn = 1; prn <= static_cast<long>(QCF::SatSettingsConfigC::SATELLITES); ++prn) {
        const int choice = ChoiceOfCell(m_table->GetCellStr(prn, GST_User));
        if (choice >= 0) {
            item.setSatelliteHealth(static_cast<unsigned>(prn), static_cast<uint8_t>(choice));
        }
    }
    // All rows are stored by this one activation. If it is refused, the cells keep the user's
    // choices and the table stays open.
    if (item.activate(m_model->GetConfigSetProxy(), true) != CPI::RC_OK) {
        ShowMsgTok(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT); // refused only when closed already
}

ConfigSatTrackingControllerC::ConfigSatTrackingControllerC(const CCF::ConfigSetProxyPtrT& proxy)
{
    auto* model = new ConfigSatTrackingModelC;
    // The proxy has to be in the model before the dialog is created below, because the dialog's
    // constructor already fills the table by reading the item through it.
    model->SetConfigSetProxy(proxy);
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
        model = nullptr;
    }
    m_dialog = new ConfigSatTrackingDlgC(static_cast<ConfigSatTrackingModelC*>(GetModel()));
    (void)Expect(AddDialog(DLG_TRACKING, m_dialog), __FILE__, __LINE__, "AddDialog( 0, m_poDialog )");
    (void)SetActiveDialog(DLG_TRACKING, false); // added just above
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

} // namespace GBL
