/*
 * Lets the user pick a time zone and shows the current time and date moved to it. The combo box,
 * the timer and the page refresh all end in OnTimeZoneChanged, which works out both texts afresh
 * from the current time. The selection lives on the line alone until UpdateData puts it into the
 * model; StoreConfigData then writes it to the configuration set. StoredZone reads the zone back
 * when the dialog is activated and at the first refresh of the run, not at later ones.
 */
#include "GBL_ConfigTimeInitPos.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "uikit/GUI_EditTime.h"

#include <atomic>
#include <cstdlib>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_TIME_INIT_POS_TOK_CAPTION = 7546;
constexpr unsigned short CONFIG_TIME_INIT_POS_TOK_TITLE = 6043;
constexpr unsigned short CONFIG_TIME_INIT_POS_TOK_HELP = 6042;
constexpr unsigned short TOK_ZONE = 6041;
constexpr unsigned short CONFIG_TIME_INIT_POS_TOK_TIME = 6916;
constexpr unsigned short CONFIG_TIME_INIT_POS_TOK_DATE = 6040;
constexpr int CONFIG_TIME_INIT_POS_GAP_HEIGHT = 12;
constexpr unsigned long CONFIG_TIME_INIT_POS_MS_PER_MINUTE = 60000;

// Set at start: the first refresh of the page in this run shows the stored
// zone.
std::atomic<bool> g_firstRefresh{true};

// Builds a line that only displays: it can't take the focus, so the user can't edit the computed
// time or date.
GUI::ComboLineCtrlC* newShownLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    return line;
}

} // namespace

// ----- model -----

bool ConfigTimeInitPosModelC::StoreConfigData()
{
    CCF::TimeConfigC item; // its only field is set below
    item.setTimeZone(m_uiTimeZone);
    return item.activate(GetConfigSetProxy(), true) == CPI::RC_OK;
}

// ----- dialog -----

ConfigTimeInitPosDlgC::ConfigTimeInitPosDlgC(ConfigTimeInitPosModelC* model)
    : m_zone(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox)),
      m_time(newShownLine(LINE_TIME, CONFIG_TIME_INIT_POS_TOK_TIME, GUI::ComboLineCtrlC::IC_Time)),
      m_date(newShownLine(LINE_DATE, CONFIG_TIME_INIT_POS_TOK_DATE, GUI::ComboLineCtrlC::IC_String)),
      m_zoneObserver(&ConfigTimeInitPosDlgC::OnTimeZoneChanged, this),
      m_timerObserver(&ConfigTimeInitPosDlgC::OnTimer, this)
{
    SetCaptionTok(CONFIG_TIME_INIT_POS_TOK_CAPTION);
    SetTitleTok(CONFIG_TIME_INIT_POS_TOK_TITLE);
    SetHelpTok(CONFIG_TIME_INIT_POS_TOK_HELP);
    m_zone->SetId(LINE_ZONE);
    m_zone->SetTextTok(TOK_ZONE);
    for (uint8_t zone = 0; zone < BSS::TIM::TimeZoneC::ZONE_COUNT; ++zone) {
        (void)m_zone->GetComboBoxCtrl()->AddItemStr(ZoneText(zone), zone); // the ids differ: never refused
    }
    (void)m_zone->GetComboBoxCtrl()->SetSelectedId(BSS::TIM::TimeZoneC::UTC_ZONE); // listed just above
    (void)AddCtrlFix(m_zone); // a new line with an id of its own: never refused
    (void)AddCtrlFix(m_time); // as above
    (void)InsertEmptyLineFix(CONFIG_TIME_INIT_POS_GAP_HEIGHT);
    (void)AddCtrlFix(m_date); // as above
    (void)InsertEmptyLineFix(CONFIG_TIME_INIT_POS_GAP_HEIGHT);
    (void)InsertEmptyLineFix(CONFIG_TIME_INIT_POS_GAP_HEIGHT);
    // Attached after the start selection above, so that filling the list can't call
    // OnTimeZoneChanged before the page is complete.
    m_zoneObserver.Attach(m_zone->GetComboBoxCtrl()->GetSubject());
    m_timerObserver.Attach(m_timer.GetSubject());
    (void)SetModel(model); // a page takes any model
}

ConfigTimeInitPosDlgC::~ConfigTimeInitPosDlgC()
{
    // The timer stops before its observer goes, so no tick reaches a dialog that is being taken
    // down.
    m_timer.KillTimer();
    m_timerObserver.Detach();
    m_zoneObserver.Detach();
}

StringC ConfigTimeInitPosDlgC::ZoneText(uint8_t zone)
{
    // The shift is in minutes. Its sign is put into the format because the hours alone could lose
    // it: -30 gives -0:30, and -270 gives 270 / 60 = 4 and 270 % 60 = 30, so -4:30.
    const short shift = BSS::TIM::TimeZoneC(zone).getTimeShift();
    StringC text;
    (void)text.Format(shift == 0 ? u"%d:%02d" : (shift < 0 ? u"-%d:%02d" : u"+%d:%02d"), std::abs(shift) / 60,
                      std::abs(shift) % 60);
    return text;
}

uint16_t ConfigTimeInitPosDlgC::StoredZone() const
{
    CCF::TimeConfigC item;
    const ConfigTimeInitPosModelC* model = Model();
    // Without a model or a readable item the zone is the item's default, so callers get a value in
    // either case.
    if (model == nullptr || item.get(model->GetConfigSetProxy()) != CPI::RC_OK) {
        item.setDefault();
    }
    return item.getTimeZone();
}

void ConfigTimeInitPosDlgC::OnDialogActivated()
{
    (void)m_zone->GetComboBoxCtrl()->SetSelectedId(StoredZone()); // an unknown zone leaves the line as it was
    // Called directly because the time must be shown even when the selection above changed
    // nothing; both arguments are unused.
    OnTimeZoneChanged(0, 0);
    GUI::StandardDialogC::OnDialogActivated();
}

void ConfigTimeInitPosDlgC::RefreshControls()
{
    // OnTimer comes through here as well. The exchange lets just one refresh per run reload the
    // stored zone; doing so each time would throw away a choice the user hasn't stored yet.
    if (g_firstRefresh.exchange(false)) {
        (void)m_zone->GetComboBoxCtrl()->SetSelectedId(StoredZone()); // an unknown zone leaves the line as it was
    }
    OnTimeZoneChanged(0, 0);
    GUI::StandardDialogC::RefreshControls();
}

void ConfigTimeInitPosDlgC::OnTimeZoneChanged(unsigned short, unsigned long)
{
    if (m_zone->IsInvisible()) {
        return;
    }
    BSS::TIM::GpsTimeC now;
    now.setFromCurrentTime();
    (void)now.toTimeBase(BSS::TIM::TB_UTC); // a known base: never refused
    const long zone = m_zone->GetComboBoxCtrl()->GetSelectedId();
    if (zone >= 0 && zone < BSS::TIM::TimeZoneC::ZONE_COUNT) {
        const short shift = BSS::TIM::TimeZoneC(static_cast<uint8_t>(zone)).getTimeShift();
        // The magnitude is unsigned, so the sign picks subtraction or addition below: a shift of
        // -270 minutes takes off 270 * 60000 = 16200000 ms. Without a valid zone this block is
        // skipped and the time stays UTC.
        const auto ms = static_cast<uint32_t>(std::abs(shift)) * CONFIG_TIME_INIT_POS_MS_PER_MINUTE;
        if (shift < 0) {
            now -= ms;
        } else {
            now += ms;
        }
    }
    const double mjd = BSS::TIM::ModJulC(now).getDate();
    static_cast<GUI::EditTimeCtrlC*>(m_time->GetInputCtrl())->SetValue(mjd);
    m_date->GetStringInputCtrl()->SetValueStr(GUI::EditDateCtrlC::Date2String(mjd, true));
}

void ConfigTimeInitPosDlgC::OnTimer(unsigned short, unsigned long) { RefreshControls(); }

void ConfigTimeInitPosDlgC::OnShown(bool shown)
{
    if (shown) {
        const long period = REFRESH_MS / GUI::TimerC::lMS_PER_TICK;
        m_timer.SetTimer(period, period);
    } else {
        m_timer.KillTimer();
    }
}

void ConfigTimeInitPosDlgC::UpdateData()
{
    ConfigTimeInitPosModelC* model = Model();
    // A hidden zone line leaves the model's zone as it was and the model unmarked.
    if (model == nullptr || m_zone->IsInvisible()) {
        return;
    }
    model->SetTimeZone(static_cast<uint16_t>(m_zone->GetComboBoxCtrl()->GetSelectedId()));
    model->Modified(true);
}

// ----- controller -----

void ConfigTimeInitPosControllerC::OnInitController()
{
    ABL::ConfigPageScreenC<ConfigTimeInitPosModelC, ConfigTimeInitPosDlgC>::OnInitController();
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT));
}

} // namespace GBL
