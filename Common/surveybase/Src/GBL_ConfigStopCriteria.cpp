/*
 * Provides the pages on which the limits for ending a point occupation are edited, and the
 * controller that hosts one of them. A page and its controller share one
 * ConfigPointOccupationModelC: UpdateControls copies the model's values to the lines, and
 * SaveChangedSettings writes back those that differ and marks the model modified. The controller
 * refreshes the page at each activation and saves it on F1. Times are milliseconds in the model
 * but minutes or seconds on the lines.
 */
#include "GBL_ConfigStopCriteria.h"

#include "GBL_Assert.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ValueLine.h"

#include <cmath>

namespace GBL {

namespace {

constexpr unsigned short CONFIG_STOP_CRITERIA_TOK_CAPTION = 7546;
constexpr short CONFIG_STOP_CRITERIA_COLON_POS = 180;
constexpr unsigned short TOK_REAL_TIME_TITLE = 7967;
constexpr unsigned short TOK_REAL_TIME_HELP = 5775;
constexpr unsigned short TOK_POST_PROCESS_TITLE = 7977;
constexpr unsigned short TOK_POST_PROCESS_HELP = 5778;
constexpr unsigned short TOK_INFO_AUTO_STOP = 7965;
constexpr unsigned short TOK_INFO_NO_AUTO_STOP = 5955;
constexpr double CONFIG_STOP_CRITERIA_MS_PER_MINUTE = 60000.0;
constexpr double CONFIG_STOP_CRITERIA_MS_PER_SECOND = 1000.0;
// A quality differing by no more than this is the same.
constexpr double QUALITY_TOLERANCE = 0.001;
constexpr double QUALITY_MIN = 0.005;
constexpr double QUALITY_MAX = 50.0;
constexpr double MINUTES_MAX = 1440.0;
constexpr long CONFIG_STOP_CRITERIA_USER_DECIMALS = -1;

// Evaluated once, while a page is built, so the text does not follow a later change of the
// auto-stop setting. Without a model the text for no auto stop is used.
unsigned short realTimeInfo(const ConfigPointOccupationModelC* model)
{
    return model != nullptr && model->GetAutoStop() ? TOK_INFO_AUTO_STOP : TOK_INFO_NO_AUTO_STOP;
}

long whole(const GUI::ComboLineCtrlC* line)
{
    // Rounds rather than cuts, so a count held as 4.9999999 is read as 5 and does not look like a
    // change.
    return std::lround(ABL::ValueOf(line));
}

// Minutes on a line as milliseconds, to the nearest one: a tenth of a
// minute is exactly 6000 ms however the line's value is held.
uint32_t milliseconds(double minutes)
{
    // The highest limit on these pages, 1440 minutes, gives 86400000 ms, well inside 32 bits.
    return static_cast<uint32_t>(std::llround(minutes * CONFIG_STOP_CRITERIA_MS_PER_MINUTE));
}

bool expectModel(const ConfigPointOccupationModelC* model)
{
    return Expect(model != nullptr, __FILE__, __LINE__, "NULL != poModel");
}

} // namespace

// ----- dialogs -----

StopCriteriaDlgC::StopCriteriaDlgC(ConfigPointOccupationModelC* model, unsigned short title, unsigned short help,
                                   unsigned short info)
{
    (void)GUI::ModelHandlerC::SetModel(model); // a page takes any model
    // Sets up what the pages share. This base constructor finishes before a derived page's members
    // are initialised, so the value lines are added after the information text.
    SetCaptionTok(CONFIG_STOP_CRITERIA_TOK_CAPTION);
    SetTitleTok(title);
    SetHelpTok(help);
    SetColonPosLong(CONFIG_STOP_CRITERIA_COLON_POS);
    (void)InsertEmptyLine();
    (void)AddCtrl(new GUI::TextCtrlC(StringC(0, info))); // a new line: never refused
    (void)InsertEmptyLine();
}

GUI::ComboLineCtrlC* StopCriteriaDlgC::AddValueLine(long id, unsigned short label,
                                                    GUI::ComboLineCtrlC::InputControlT kind, double minimum,
                                                    double maximum, long decimals, const char16_t* unit)
{
    GUI::ComboLineCtrlC* line = ABL::NewValueLine(id, label, kind, minimum, maximum, decimals);
    if (unit != nullptr) {
        line->GetValueInputCtrl()->SetUnitStr(StringC(unit));
    }
    (void)AddCtrl(line); // a new line with an id of its own: never refused
    return line;
}

// The two quality lines are added while the members are initialised, so they are added in the
// order the class declares them, not the order of this list. m_positions is set in the body
// because a blank line and a text come before it.
ConfigRealTimeStopCriteriaAccuracyDlgC::ConfigRealTimeStopCriteriaAccuracyDlgC(ConfigPointOccupationModelC* model)
    : StopCriteriaDlgC(model, TOK_REAL_TIME_TITLE, TOK_REAL_TIME_HELP, realTimeInfo(model)),
      m_positionQuality(AddValueLine(LINE_POSITION_QUALITY, 7966, GUI::ComboLineCtrlC::IC_Distance, QUALITY_MIN,
                                     QUALITY_MAX, CONFIG_STOP_CRITERIA_USER_DECIMALS)),
      m_heightQuality(AddValueLine(LINE_HEIGHT_QUALITY, 7969, GUI::ComboLineCtrlC::IC_Distance, QUALITY_MIN,
                                   QUALITY_MAX, CONFIG_STOP_CRITERIA_USER_DECIMALS))
{
    (void)InsertEmptyLine();
    (void)AddCtrl(new GUI::TextCtrlC(StringC(0, 7968))); // a new line: never refused
    m_positions = AddValueLine(LINE_POSITIONS, 7962, GUI::ComboLineCtrlC::IC_Integer, 1, 1000, 0);
    UpdateControls();
}

void ConfigRealTimeStopCriteriaAccuracyDlgC::UpdateControls()
{
    if (const ConfigPointOccupationModelC* model = GetModel(); expectModel(model)) {
        ABL::ShowValue(m_positionQuality, model->GetPositionQuality());
        ABL::ShowValue(m_heightQuality, model->GetHeightQuality());
        ABL::ShowValue(m_positions, model->GetNumberPositions());
    }
}

bool ConfigRealTimeStopCriteriaAccuracyDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // The tolerance keeps small differences between the line's value and the model's from counting
    // as an edit. With 0.050 in the model, 0.0504 on the line differs by 0.0004 and is ignored,
    // while 0.052 differs by 0.002 and is stored.
    if (std::fabs(ABL::ValueOf(m_positionQuality) - model->GetPositionQuality()) > QUALITY_TOLERANCE) {
        model->SetPositionQuality(ABL::ValueOf(m_positionQuality));
        model->Modified(true);
    }
    if (std::fabs(ABL::ValueOf(m_heightQuality) - model->GetHeightQuality()) > QUALITY_TOLERANCE) {
        model->SetHeightQuality(ABL::ValueOf(m_heightQuality));
        model->Modified(true);
    }
    if (whole(m_positions) != model->GetNumberPositions()) {
        model->SetNumberPositions(static_cast<uint16_t>(whole(m_positions)));
        model->Modified(true);
    }
    // Tells whether the model carries any change, including one made before this page was opened,
    // not whether this call changed something.
    return model->IsModified();
}

// Edits the same number of positions as the accuracy page, but with an upper limit of 100 instead
// of 1000 and without the quality limits.
ConfigRealTimeStopCriteriaPositionsDlgC::ConfigRealTimeStopCriteriaPositionsDlgC(ConfigPointOccupationModelC* model)
    : StopCriteriaDlgC(model, TOK_REAL_TIME_TITLE, TOK_REAL_TIME_HELP, realTimeInfo(model)),
      m_positions(AddValueLine(LINE_POSITIONS, 7971, GUI::ComboLineCtrlC::IC_Integer, 1, 100, 0))
{
    UpdateControls();
}

void ConfigRealTimeStopCriteriaPositionsDlgC::UpdateControls()
{
    if (const ConfigPointOccupationModelC* model = GetModel(); expectModel(model)) {
        ABL::ShowValue(m_positions, model->GetNumberPositions());
    }
}

bool ConfigRealTimeStopCriteriaPositionsDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    if (whole(m_positions) != model->GetNumberPositions()) {
        model->SetNumberPositions(static_cast<uint16_t>(whole(m_positions)));
        model->Modified(true);
    }
    return model->IsModified();
}

// The post-processing pages show the auto-stop text whatever the model's setting is.
ConfigPostProcessCriteriaTimeDlgC::ConfigPostProcessCriteriaTimeDlgC(ConfigPointOccupationModelC* model)
    : StopCriteriaDlgC(model, TOK_POST_PROCESS_TITLE, TOK_POST_PROCESS_HELP, TOK_INFO_AUTO_STOP),
      m_time(AddValueLine(LINE_TIME, 7975, GUI::ComboLineCtrlC::IC_Value, 0.1, MINUTES_MAX, 1, u"min"))
{
    UpdateControls();
}

void ConfigPostProcessCriteriaTimeDlgC::UpdateControls()
{
    if (const ConfigPointOccupationModelC* model = GetModel(); expectModel(model)) {
        ABL::ShowValue(m_time, model->GetTimeStop() / CONFIG_STOP_CRITERIA_MS_PER_MINUTE);
    }
}

bool ConfigPostProcessCriteriaTimeDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    // Compared in milliseconds after rounding, so 1.5 minutes comes back as exactly 90000 and
    // needs no tolerance as the qualities do.
    if (const uint32_t ms = milliseconds(ABL::ValueOf(m_time)); ms != model->GetTimeStop()) {
        model->SetTimeStop(ms);
        model->Modified(true);
    }
    return model->IsModified();
}

// Only the number of observations can be edited. The logging rate is there for information: its
// line cannot take the focus and SaveChangedSettings does not read it.
ConfigPostProcessCriteriaPositionsDlgC::ConfigPostProcessCriteriaPositionsDlgC(ConfigPointOccupationModelC* model)
    : StopCriteriaDlgC(model, TOK_POST_PROCESS_TITLE, TOK_POST_PROCESS_HELP, TOK_INFO_AUTO_STOP),
      m_observations(AddValueLine(LINE_OBSERVATIONS, 7978, GUI::ComboLineCtrlC::IC_Integer, 1, 1000, 0)),
      m_loggingRate(AddValueLine(LINE_LOGGING_RATE, 7979, GUI::ComboLineCtrlC::IC_Value, 0, 1e9, 2, u"s"))
{
    (void)m_loggingRate->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    UpdateControls();
}

void ConfigPostProcessCriteriaPositionsDlgC::UpdateControls()
{
    if (const ConfigPointOccupationModelC* model = GetModel(); expectModel(model)) {
        ABL::ShowValue(m_observations, model->GetNumberObservations());
        ABL::ShowValue(m_loggingRate, model->GetLoggingRate() / CONFIG_STOP_CRITERIA_MS_PER_SECOND);
    }
}

bool ConfigPostProcessCriteriaPositionsDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    if (whole(m_observations) != static_cast<long>(model->GetNumberObservations())) {
        model->SetNumberObservations(static_cast<uint32_t>(whole(m_observations)));
        model->Modified(true);
    }
    return model->IsModified();
}

ConfigPostProcessCriteriaSatellitesDlgC::ConfigPostProcessCriteriaSatellitesDlgC(ConfigPointOccupationModelC* model)
    : StopCriteriaDlgC(model, TOK_POST_PROCESS_TITLE, TOK_POST_PROCESS_HELP, TOK_INFO_AUTO_STOP)
{
    // Top down: 8 to 4 satellites.
    const struct {
        long id;
        unsigned short label;
        // Index into m_times and into the model's times, not the row on the page: entry 4, for 8
        // satellites, is added first and entry 0, for 4 satellites, last.
        unsigned entry;
    } lines[] = {{LINE_ENTRY_4, 8073, 4}, {LINE_ENTRY_3, 8075, 3}, {LINE_ENTRY_2, 8076, 2},
                 {LINE_ENTRY_1, 8074, 1}, {LINE_ENTRY_0, 8077, 0}};
    for (const auto& line : lines) {
        // Each entry below SAT_TIMES needs its line from this table, since the loops that show and
        // save the times use m_times without a null test.
        m_times[line.entry] =
            AddValueLine(line.id, line.label, GUI::ComboLineCtrlC::IC_Value, 1, MINUTES_MAX, 0, u"min");
    }
    UpdateControls();
}

void ConfigPostProcessCriteriaSatellitesDlgC::UpdateControls()
{
    if (const ConfigPointOccupationModelC* model = GetModel(); expectModel(model)) {
        uint32_t times[ConfigPointOccupationModelC::SAT_TIMES];
        model->GetSatellitesTime(times);
        for (unsigned entry = 0; entry < ConfigPointOccupationModelC::SAT_TIMES; ++entry) {
            ABL::ShowValue(m_times[entry], times[entry] / CONFIG_STOP_CRITERIA_MS_PER_MINUTE);
        }
    }
}

bool ConfigPostProcessCriteriaSatellitesDlgC::SaveChangedSettings()
{
    ConfigPointOccupationModelC* model = GetModel();
    if (model == nullptr) {
        return false;
    }
    uint32_t times[ConfigPointOccupationModelC::SAT_TIMES];
    model->GetSatellitesTime(times);
    // Works on a copy of the model's times, replacing the entries that differ. The fraction is cut
    // before the conversion, so 2.7 minutes on a line becomes 2 and is stored as 120000 ms.
    for (unsigned entry = 0; entry < ConfigPointOccupationModelC::SAT_TIMES; ++entry) {
        // Whole minutes.
        const uint32_t ms = milliseconds(std::trunc(ABL::ValueOf(m_times[entry])));
        if (ms != times[entry]) {
            times[entry] = ms;
            model->Modified(true);
        }
    }
    // The times go back as one set after the loop. The test covers the whole model, so one already
    // modified elsewhere is handed its times again even if no line changed.
    if (model->IsModified()) {
        model->SetSatellitesTime(times); // an entry of 0 keeps the model's value
    }
    return model->IsModified();
}

// ----- controller -----

StopCriteriaControllerC::StopCriteriaControllerC(StopCriteriaDlgC* dialog) : m_dialog(dialog)
{
    (void)Expect(SetModel(dialog->GetModel()), __FILE__, __LINE__, "SetModel( poModel )");
    (void)Expect(AddDialog(DIALOG_ID, dialog), __FILE__, __LINE__, "AddDialog( 0, poDialog )");
}

void StopCriteriaControllerC::OnControllerActivated()
{
    ABL::ConfigControllerC::OnControllerActivated();
    (void)Expect(SetActiveDialog(DIALOG_ID, true), __FILE__, __LINE__, "SetActiveDialog( 0, true )");
    // The constructor filled the lines once, but the model may have changed since; this shows its
    // present values and replaces input that was not saved.
    m_dialog->UpdateControls();
    SetFunctionKeys();
}

void StopCriteriaControllerC::SetFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

// Closes with CONT whether or not anything changed; the result of the save can be dropped because
// the modified mark stays on the shared model.
void StopCriteriaControllerC::OnF1Pressed()
{
    (void)m_dialog->SaveChangedSettings(); // the point occupation page stores the model
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
