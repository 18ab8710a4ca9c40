/*
 * Lets the user edit start-up and power-down settings in two tabs that share one model. The
 * controller creates the model in its constructor and the dialog in OnInitController, and the
 * dialog then builds both pages on that model. RefreshControls carries values from the model to
 * the lines and UpdateData carries them back, so a store must be preceded by UpdateData. The model
 * splits its data between an archive record for the start screen and the power item for the rest.
 * Whether the receiver is a reference one decides which lines can be used or seen.
 */
#include "GBL_GpsConfPowerUpDn.h"

#include "GBL_Assert.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_PowerConfig.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "uikit/GUI_Desktop.h"

#include <vector>

namespace GBL {

namespace {

constexpr unsigned short GPS_CONF_POWER_UP_DN_TOK_CAPTION = 7546;
constexpr unsigned short GPS_CONF_POWER_UP_DN_TOK_TITLE = 4843;
constexpr unsigned short GPS_CONF_POWER_UP_DN_TOK_HELP = 4840;
constexpr short GPS_CONF_POWER_UP_DN_COLON_POSITION = 126;
constexpr unsigned short P_START_SCREEN_TOK = 4837;
constexpr unsigned short TOK_MAIN_MENU = 4827;
constexpr unsigned short P_START_PULSE_TOK = 4836;
// Indexed from 0 for port 1. The tokens are not in ascending order, port 2 having 4835 and port 3
// having 4834, so they cannot be computed from the first.
constexpr unsigned short P_PORT_TOKS[GpsConfPowerUpDnModelC::PORTS] = {4833, 4835, 4834};
constexpr unsigned short P_PWR_FAIL_TOK = 4832;
constexpr unsigned short P_RECOVERY_TOK = 4831;
constexpr unsigned short P_PRIM_EXT_BATT_TOK = 4830;
constexpr unsigned short P_SET_PRIM_TOK = 4829;
constexpr unsigned short GPS_CONF_POWER_UP_DN_V_YES_TOK = 6431;
constexpr unsigned short GPS_CONF_POWER_UP_DN_V_NO_TOK = 6432;
constexpr unsigned long APP_NAME_INDEX = 1;
constexpr ABL::ChoiceItemsT GPS_CONF_POWER_UP_DN_YES_NO = {{GPS_CONF_POWER_UP_DN_V_YES_TOK, 1}, {GPS_CONF_POWER_UP_DN_V_NO_TOK, 0}};
constexpr ABL::ChoiceItemsT RECOVERY = {{4645, 1}, {4644, 0}}; // always, after a sudden loss only
// The item ids are the battery values themselves, since the selected id is written to the model
// without conversion.
constexpr ABL::ChoiceItemsT BATTERIES = {{4820, GpsConfPowerUpDnModelC::BAT_ExternalA},
                                        {4822, GpsConfPowerUpDnModelC::BAT_ExternalB},
                                        {4817, GpsConfPowerUpDnModelC::BAT_Automatic}};

// Without a configurator the receiver counts as not being a reference one.
bool isReferenceReceiver()
{
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    return configurator != nullptr && configurator->getSensorTypeProperties()->isReferenceSensor();
}

// The names of the applications the loader holds, in its order; none
// without a loader.
std::vector<StringC> loadedApplicationNames()
{
    std::vector<StringC> names;
    LOD::CommonLoaderC* loader = CMN::CommonSystemAccessorC::getCommonLoader();
    if (loader == nullptr) {
        return names;
    }
    std::vector<LOD::APP::ApplicationPtr> apps;
    if (!Expect(loader->getAppLoadManager()->getLoadedApps(&apps) == CPI::RC_OK, __FILE__, __LINE__,
                "RC_OK == poAppLoadManager->getLoadedApps( &oApps )")) {
        return names;
    }
    // Each loaded application gives exactly one entry; one whose name token is missing is kept
    // with an empty name.
    for (const LOD::APP::ApplicationPtr& app : apps) {
        const char16_t* name = loader->getLangManager()->getToken(app->getAppId(), APP_NAME_INDEX);
        names.emplace_back(name != nullptr ? name : u"");
    }
    return names;
}

GUI::TextCtrlC* newHeading(long id, unsigned short token)
{
    auto* heading = new GUI::TextCtrlC(StringC(0, token));
    heading->SetId(id);
    return heading;
}

void selectValue(GUI::ComboLineCtrlC* line, long value)
{
    (void)Expect(line->GetComboBoxCtrl()->SetSelectedId(value), __FILE__, __LINE__,
                 "poCombo->SetSelectedId( lValue )");
}

} // namespace

// ----- model -----

bool GpsConfPowerUpDnModelC::LoadConfigData()
{
    // Both parts are always tried, and the result is false as soon as one fails. They fail
    // differently: the start screen is cleared, while the power values keep what the model held
    // before.
    bool result = true;
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, GetConfigSetProxy());
    if (ABL::LoadRecordOfVersion(archive, ARCHIVE_VERSION)) {
        char16_t text[CPI::ArchiveC::MAX_READ_STRING / 2] = {};
        archive >> text;
        m_oStartScreen = StringC(text);
    } else {
        m_oStartScreen = StringC();
        result = false;
    }
    QCF::PowerConfigC item;
    if (item.get(GetConfigSetProxy()) == CPI::RC_OK) {
        // Any value but 0 means always. A stored 5 loads as true and goes back as 1 at the next
        // store.
        m_bRecoveryAlways = item.m_ucExtPowerFailureRecovery != 0;
        m_ucBattery = item.m_ucPreferredBattery;
        for (unsigned port = 0; port < PORTS; ++port) {
            m_abWakeUp[port] = item.m_abWakeupSource[port];
        }
    } else {
        result = false;
    }
    return result;
}

bool GpsConfPowerUpDnModelC::StoreConfigData()
{
    bool result = true;
    CPI::ConfigSetArchiveC archive = ABL::ConfigSetRecord(ARCHIVE_APPLICATION, ARCHIVE_ID, GetConfigSetProxy());
    (void)Expect(archive.SetVersionNumber(ARCHIVE_VERSION), __FILE__, __LINE__, "oArchive.SetVersionNumber( 1 )");
    // The copy into a string of its own guarantees the terminating zero that writing from a plain
    // character pointer needs.
    archive << std::u16string(m_oStartScreen.View()).c_str();
    if (!archive.Store()) {
        result = false;
    }
    QCF::PowerConfigC item; // every field set below
    item.m_ucExtPowerFailureRecovery = m_bRecoveryAlways ? 1 : 0;
    item.m_ucPreferredBattery = m_ucBattery;
    for (unsigned port = 0; port < PORTS; ++port) {
        item.m_abWakeupSource[port] = m_abWakeUp[port];
    }
    // Reached even when the start screen was not stored, so one failing part does not hold back
    // the other.
    if (item.activate(GetConfigSetProxy(), true) != CPI::RC_OK) {
        result = false;
    }
    return result;
}

// ----- start-up tab -----

ConfPowerUpDlgC::ConfPowerUpDlgC(GpsConfPowerUpDnModelC* model)
    : m_pctrlStartScreen(ABL::NewChoiceLine(LINE_START_SCREEN, P_START_SCREEN_TOK, {{TOK_NO_START_SCREEN, 0}})),
      m_pctrlStartPulse(newHeading(0, P_START_PULSE_TOK))
{
    SetHelpTok(GPS_CONF_POWER_UP_DN_TOK_HELP);
    SetColonPosLong(GPS_CONF_POWER_UP_DN_COLON_POSITION);
    // On a reference receiver the line cannot take the focus and offers just the entry for no
    // start screen, which is why the loader is not asked for names there.
    if (isReferenceReceiver()) {
        (void)m_pctrlStartScreen->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    } else {
        GUI::ComboBoxCtrlC* box = m_pctrlStartScreen->GetComboBoxCtrl();
        long id = 1;
        (void)box->AddItemTok(TOK_MAIN_MENU, 0, id++); // a new id: never refused
        // Ids follow the loader's order: 0 is no start screen, 1 the main menu, and two loaded
        // applications get 2 and 3. The same application may have another id next time, so the
        // model keeps the text and not the id.
        for (const StringC& name : loadedApplicationNames()) {
            (void)box->AddItemStr(name, id++); // a new id: never refused
        }
    }
    (void)AddCtrl(m_pctrlStartScreen); // a new line with an id of its own: never refused
    (void)InsertEmptyLine();
    (void)AddCtrl(m_pctrlStartPulse); // as above
    for (unsigned port = 0; port < GpsConfPowerUpDnModelC::PORTS; ++port) {
        // The line ids run on from the first port: 12, 13 and 14 for ports 1 to 3.
        m_pctrlPort[port] = ABL::NewChoiceLine(LINE_PORT_1 + static_cast<long>(port), P_PORT_TOKS[port], GPS_CONF_POWER_UP_DN_YES_NO);
        (void)AddCtrl(m_pctrlPort[port]); // as above
    }
    (void)SetModel(model); // a page takes any model
}

void ConfPowerUpDlgC::RefreshControls()
{
    // Without a model the lines keep their state and only the base class refresh runs.
    if (const GpsConfPowerUpDnModelC* model = Model()) {
        // A stored screen no item shows selects nothing.
        if (!m_pctrlStartScreen->GetComboBoxCtrl()->SetSelectedStr(model->GetStartScreen())) {
            m_pctrlStartScreen->GetComboBoxCtrl()->SetEmpty();
        }
        for (unsigned port = 0; port < GpsConfPowerUpDnModelC::PORTS; ++port) {
            selectValue(m_pctrlPort[port], model->GetWakeUpByPulse(port) ? 1 : 0);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfPowerUpDlgC::UpdateData()
{
    GpsConfPowerUpDnModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->SetStartScreen(m_pctrlStartScreen->GetComboBoxCtrl()->GetSelectedStr());
    for (unsigned port = 0; port < GpsConfPowerUpDnModelC::PORTS; ++port) {
        // Only id 1 means yes; any other result is taken as no.
        model->SetWakeUpByPulse(port, ABL::SelectedChoice(m_pctrlPort[port]) == 1);
    }
    // Set at every call, without comparing old and new values.
    model->Modified(true);
}

// ----- power-down tab -----

ConfPowerDownDlgC::ConfPowerDownDlgC(GpsConfPowerUpDnModelC* model)
    : m_pctrlPowerFail(newHeading(0, P_PWR_FAIL_TOK)),
      m_pctrlRecovery(ABL::NewChoiceLine(LINE_RECOVERY, P_RECOVERY_TOK, RECOVERY)),
      m_pctrlPrimExtBatt(newHeading(LINE_BATTERY_HEADING, P_PRIM_EXT_BATT_TOK)),
      m_pctrlSetPrim(ABL::NewChoiceLine(LINE_BATTERY, P_SET_PRIM_TOK, BATTERIES))
{
    SetHelpTok(GPS_CONF_POWER_UP_DN_TOK_HELP);
    SetColonPosLong(GPS_CONF_POWER_UP_DN_COLON_POSITION);
    (void)AddCtrl(m_pctrlPowerFail); // a new line with an id of its own: never refused
    (void)AddCtrl(m_pctrlRecovery); // as above
    (void)InsertEmptyLine();
    (void)AddCtrl(m_pctrlPrimExtBatt); // as above
    (void)AddCtrl(m_pctrlSetPrim); // as above
    (void)SetModel(model); // a page takes any model
}

void ConfPowerDownDlgC::RefreshControls()
{
    // Asked at each refresh, so visibility and the battery value below rest on the same answer.
    const bool reference = isReferenceReceiver();
    m_pctrlPrimExtBatt->SetInvisible(!reference);
    m_pctrlSetPrim->SetInvisible(!reference);
    if (const GpsConfPowerUpDnModelC* model = Model()) {
        selectValue(m_pctrlRecovery, model->GetRecoveryAlways() ? 1 : 0);
        if (reference) {
            const uint8_t battery = model->GetPreferredBattery();
            // Values 0 and 1 are selected as they are and everything above becomes external B: a
            // stored 7 selects id 2, which the list has. On a reference receiver the next
            // UpdateData then writes that 2 to the model.
            selectValue(m_pctrlSetPrim, battery <= GpsConfPowerUpDnModelC::BAT_ExternalA
                                       ? battery
                                       : static_cast<long>(GpsConfPowerUpDnModelC::BAT_ExternalB));
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void ConfPowerDownDlgC::UpdateData()
{
    GpsConfPowerUpDnModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    model->SetRecoveryAlways(ABL::SelectedChoice(m_pctrlRecovery) == 1);
    // The hidden battery line of other receivers is not read, so the loaded value stays in the
    // model and is stored again unchanged.
    if (isReferenceReceiver()) {
        model->SetPreferredBattery(static_cast<uint8_t>(ABL::SelectedChoice(m_pctrlSetPrim)));
    }
    model->Modified(true);
}

// ----- tabbed dialog -----

ConfPowerUpDnTabbedDlgC::ConfPowerUpDnTabbedDlgC(GpsConfPowerUpDnModelC* model) : m_poModel(model)
{
    SetCaptionTok(GPS_CONF_POWER_UP_DN_TOK_CAPTION);
    SetTitleTok(GPS_CONF_POWER_UP_DN_TOK_TITLE);
}

// Both pages get the same model pointer, so what one tab writes is stored together with the
// other's values. The refresh comes last because it needs the pages to be there.
void ConfPowerUpDnTabbedDlgC::OnInitDialog()
{
    auto* powerUp = new ConfPowerUpDlgC(m_poModel);
    powerUp->SetId(PAGE_POWER_UP);
    (void)Expect(AddPage(powerUp, TT_STARTUP_TOK), __FILE__, __LINE__, "AddPage( poPowerUp, TT_STARTUP_TOK )");
    auto* powerDown = new ConfPowerDownDlgC(m_poModel);
    powerDown->SetId(PAGE_POWER_DOWN);
    (void)Expect(AddPage(powerDown, TT_PWR_DN_TOK), __FILE__, __LINE__, "AddPage( poPowerDown, TT_PWR_DN_TOK )");
    RefreshControls();
}

// ----- controller -----

GpsConfPowerUpDnControllerC::GpsConfPowerUpDnControllerC()
{
    (void)SetModel(new GpsConfPowerUpDnModelC); // a configuration model: never refused
}

void GpsConfPowerUpDnControllerC::OnInitController()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF1, FKDef(0, TOK_STORE));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT));
    // The cast gives back the concrete type of the model set in the constructor. The pages would
    // accept a null model but show no values from it.
    m_poDialog = new ConfPowerUpDnTabbedDlgC(dynamic_cast<GpsConfPowerUpDnModelC*>(GetConfigModelC()));
    (void)AddDialog(DLG_TABBED, m_poDialog, true); // the controller's only dialog, added once: never refused
    (void)SetActiveDialog(DLG_TABBED, true); // added just above: never refused
}

void GpsConfPowerUpDnControllerC::OnF1Pressed()
{
    // The dialog does not exist until OnInitController has run.
    if (m_poDialog == nullptr) {
        return;
    }
    // Must come before SaveChanges, or the store would write the values from before the user's
    // edits.
    m_poDialog->UpdateData();
    if (!SaveChanges(true)) {
        GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
        return;
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
