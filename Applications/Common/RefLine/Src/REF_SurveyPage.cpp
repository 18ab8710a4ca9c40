/*
 * Builds a measuring page and keeps it filled from the reference line part of the model it was
 * given. Activation attaches to the settings, BuildLines creates the lines those settings call
 * for, and a periodic timer then has RefreshControls copy the model's values into them. The line
 * pointers are the shared state: null means the current settings have no such line, so code using
 * one must allow for null. Input travels the other way, through observers on the antenna and
 * reference height lines that pass events on to subjects of the page, which outlive the lines.
 */
#include "REF_SurveyPage.h"

#include "REF_RefLineModel.h"
#include "REF_SurveyModel.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MeasCtrlBase.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Desktop.h"

#include <cmath>

namespace REF {

namespace {

constexpr unsigned short TOK_PAGE_HELP = 109;
constexpr unsigned short TOK_PAGE_OFFSET = 94;
constexpr unsigned short TOK_PAGE_STATION_LINE = 95;
constexpr unsigned short TOK_PAGE_STATION_ARC = 96;
constexpr unsigned short TOK_PAGE_DH_START = 97;
constexpr unsigned short TOK_PAGE_DH_INTERPOLATED = 98;
constexpr unsigned short TOK_PAGE_DH_DTM = 99;
constexpr unsigned short TOK_PAGE_DH_EDITED = 100;
constexpr unsigned short TOK_PAGE_REFERENCE_HEIGHT = 101;
constexpr unsigned short TOK_PAGE_TO_REFERENCE = 102;
constexpr unsigned short TOK_PAGE_ALONG = 103;
constexpr unsigned short TOK_PAGE_REMAINING_LINE = 104;
constexpr unsigned short TOK_PAGE_REMAINING_ARC = 105;
constexpr unsigned short TOK_PAGE_TO_START = 106;
constexpr unsigned short TOK_PAGE_TO_END = 107;
// Used with both signs as the limits of the value lines, so they span -10,000,000 to 10,000,000.
constexpr double PAGE_RANGE = 1.0e7;
// The stake-out's text of a position outside the terrain model.
constexpr unsigned short SURVEY_PAGE_STAKEOUT_TEXTS = 10005;
constexpr unsigned short TOK_OUT_OF_TERRAIN = 159;
constexpr long TERRAIN_MESSAGE_PERIOD_MS = 20000;
constexpr long REFRESH_PERIOD_MS = 500;

// Accepts a null line because the settings decide which lines exist. An invalid value empties the
// input, so a value shown earlier does not stay on as if it were current.
void showValid(GUI::ComboLineCtrlC* line, const STO::ValueC& value)
{
    if (line == nullptr) {
        return;
    }
    if (value.IsValid()) {
        ABL::ShowValue(line, value.GetValue());
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

} // namespace

SurveyPageDialogC::SurveyPageDialogC(unsigned short applicationId, GUI::ModelC* model)
    : m_configObserver(&SurveyPageDialogC::OnConfigChanged, this),
      m_referenceHeightObserver(&SurveyPageDialogC::OnReferenceHeightChanged, this),
      m_antennaObserver(&SurveyPageDialogC::OnAntennaHeightChanged, this),
      m_terrainMessageObserver(&SurveyPageDialogC::OnTerrainMessageTimer, this),
      m_refreshObserver(&SurveyPageDialogC::OnRefreshTimer, this)
{
    // The timers are members and live as long as the page, so they are observed once here. The
    // line observers have to wait for BuildLines, which makes the lines.
    m_terrainMessageObserver.Attach(m_terrainMessageTimer.GetSubject());
    m_refreshObserver.Attach(m_refreshTimer.GetSubject());
    SetTxtApplicationId(applicationId);
    SetHelpTok(TOK_PAGE_HELP);
    (void)SetModel(model); // a page takes any model
}

SurveyPageDialogC::~SurveyPageDialogC()
{
    // Each timer is killed before its observer detaches, so no tick is on its way to a page being
    // torn down.
    m_refreshTimer.KillTimer();
    m_refreshObserver.Detach();
    m_terrainMessageTimer.KillTimer();
    m_terrainMessageObserver.Detach();
    m_antennaObserver.Detach();
    m_referenceHeightObserver.Detach();
    m_configObserver.Detach();
}

// SurveyModelC does not derive from GUI::ModelC, so this casts across to another base of the same
// object. The result is null when there is no model or the model lacks the reference line part;
// callers have to check.
SurveyModelC* SurveyPageDialogC::Part() const
{
    return dynamic_cast<SurveyModelC*>(GetModel());
}

GUI::ComboLineCtrlC* SurveyPageDialogC::AddValueLine(long id, unsigned short label)
{
    GUI::ComboLineCtrlC* line =
        ABL::NewValueLine(id, label, GUI::ComboLineCtrlC::IC_Distance, -PAGE_RANGE, PAGE_RANGE, -1);
    line->SetTextTok(label, GetTxtApplicationId());
    (void)AddCtrl(line); // a new line with an id of its own: never refused
    // Only the reference height is typed on this page; the other lines made here show computed
    // values and are locked.
    if (id != LINE_REFERENCE_HEIGHT) {
        ABL::SetLineEditable(line, false);
    }
    return line;
}

// Rebuilds the page from scratch, so it can run at activation and after a settings change alike.
// Observers let go first, then the lines are destroyed, then the pointers are cleared; in another
// order an observer or a pointer could still refer to a destroyed line.
void SurveyPageDialogC::BuildLines()
{
    BeginDraw();
    m_referenceHeightObserver.Detach();
    m_antennaObserver.Detach();
    DestroyAll();
    m_antenna = nullptr;
    m_offset = m_station = m_heightDifference = m_referenceHeight = nullptr;
    m_toReference = m_along = m_remaining = m_toStart = m_toEnd = nullptr;
    const SurveyModelC* part = Part();
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    const ConfigModelC* settings = reference != nullptr ? reference->GetConfiguration() : nullptr;
    // Without settings the page stays empty with its line pointers null, which RefreshControls
    // tolerates. EndDraw is still needed here to match BeginDraw.
    if (settings == nullptr) {
        EndDraw();
        return;
    }
    auto* survey = dynamic_cast<ABL::SurveyModelC*>(GetModel());
    // The framework's lines; one it cannot bind to the model is left out.
    const auto addFrameworkLine = [this, survey](long id) -> GUI::ComboLineCtrlC* {
        GUI::ComboLineCtrlC* line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(id, survey, 0);
        // A line the page refuses is still owned here, so it is deleted; an accepted one belongs
        // to the page and goes with DestroyAll.
        if (line != nullptr && !AddCtrl(line)) {
            delete line;
            return nullptr;
        }
        return line;
    };
    (void)addFrameworkLine(LINE_POINT_ID); // the page goes on without it
    m_antenna = addFrameworkLine(LINE_ANTENNA);
    if (m_antenna != nullptr) {
        m_antennaObserver.Attach(m_antenna->GetSubject());
    }
    (void)InsertEmptyLine();
    const bool arc = reference->IsArcTask();
    const bool edit = settings->GetEditHeight() == STO::YES;
    const int heights = settings->GetHeightSetting();
    m_offset = AddValueLine(LINE_OFFSET, TOK_PAGE_OFFSET);
    m_station = AddValueLine(LINE_STATION, arc ? TOK_PAGE_STATION_ARC : TOK_PAGE_STATION_LINE);
    // Edit height takes precedence over the height setting: with edit yes and HS_DTM the label is
    // 100, with edit no and HS_DTM it is 99. Any setting other than start point or DTM falls
    // through to the interpolated label, 98.
    unsigned short heightLabel = TOK_PAGE_DH_EDITED;
    if (!edit) {
        heightLabel = heights == ConfigModelC::HS_START_POINT ? TOK_PAGE_DH_START
                      : heights == ConfigModelC::HS_DTM       ? TOK_PAGE_DH_DTM
                                                              : TOK_PAGE_DH_INTERPOLATED;
    }
    m_heightDifference = AddValueLine(LINE_HEIGHT_DIFFERENCE, heightLabel);
    (void)InsertEmptyLine();
    if (edit) {
        m_referenceHeight = AddValueLine(LINE_REFERENCE_HEIGHT, TOK_PAGE_REFERENCE_HEIGHT);
        m_referenceHeightObserver.Attach(m_referenceHeight->GetSubject());
    } else {
        (void)addFrameworkLine(LINE_REFERENCE_HEIGHT_OF_POINT); // the page goes on without it
    }
    // The distances to and along the reference appear only for a line, not an arc, with
    // interpolated heights. Edit height plays no part, so the typed reference height can stand
    // beside them. Otherwise both pointers stay null and their values are skipped.
    if (!arc && heights == ConfigModelC::HS_INTERPOLATED) {
        m_toReference = AddValueLine(LINE_TO_REFERENCE, TOK_PAGE_TO_REFERENCE);
        m_along = AddValueLine(LINE_ALONG, TOK_PAGE_ALONG);
    }
    m_remaining = AddValueLine(LINE_REMAINING, arc ? TOK_PAGE_REMAINING_ARC : TOK_PAGE_REMAINING_LINE);
    m_toStart = AddValueLine(LINE_TO_START, TOK_PAGE_TO_START);
    m_toEnd = AddValueLine(LINE_TO_END, TOK_PAGE_TO_END);
    EndDraw();
}

void SurveyPageDialogC::OnDialogActivated()
{
    const SurveyModelC* part = Part();
    RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    if (reference != nullptr && reference->GetConfiguration() != nullptr) {
        m_configObserver.Attach(reference->GetConfiguration()->GetSubject());
    }
    // The lines are built and filled before the timer starts, so the page does not stand empty for
    // the first 500 ms.
    BuildLines();
    RefreshControls();
    // SetTimer counts in ticks, so the milliseconds are converted first.
    const long period = REFRESH_PERIOD_MS / GUI::TimerC::lMS_PER_TICK;
    m_refreshTimer.SetTimer(period, period);
    GUI::StandardDialogC::OnDialogActivated();
}

void SurveyPageDialogC::OnShown(bool shown)
{
    if (!shown) {
        m_refreshTimer.KillTimer(); // started again when the page is shown again
    }
    GUI::StandardDialogC::OnShown(shown);
}

void SurveyPageDialogC::OnRefreshTimer(unsigned short /*event*/, unsigned long /*param*/)
{
    RefreshControls();
}

// Only these two settings decide which lines and labels the page has; other events leave it alone.
// The refresh fills the new lines at once instead of at the next tick.
void SurveyPageDialogC::OnConfigChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == ConfigModelC::EVENT_HEIGHT_SETTING || event == ConfigModelC::EVENT_EDIT_HEIGHT) {
        BuildLines();
        RefreshControls();
    }
}

void SurveyPageDialogC::OnReferenceHeightChanged(unsigned short event, unsigned long param)
{
    // Passes on only the start of an edit and ENTER, with the event unchanged so that the receiver
    // can tell them apart. Observers attach to the page's subject and so need not follow the line
    // through a rebuild.
    if (event == GUI::ComboLineCtrlC::EV_EDIT_BEGUN || event == GUI::ComboLineCtrlC::EV_ENTERED) {
        m_referenceHeightSubject.Notify(event, param);
    }
}

void SurveyPageDialogC::OnAntennaHeightChanged(unsigned short event, unsigned long param)
{
    if (event != GUI::ComboLineCtrlC::EV_ENTERED) {
        return;
    }
    // The line hears its own event after this page (the newest observer is
    // told first): it takes the entered height into the model now, and its
    // own turn then finds nothing left to take.
    if (auto* line = dynamic_cast<ABL::MeasCtrlBaseC*>(m_antenna)) {
        line->GuiCtrlMessage(event, param);
    }
    // Told last, so observers that read the model find the new antenna height there.
    m_antennaHeightSubject.Notify(event, param);
}

// Killing the timer first makes a call with false simply end the messages. A second call with true
// starts the cycle over, and the message comes again after one tick instead of 20 s, so call this
// when the state changes, not for each position.
void SurveyPageDialogC::ShowTerrainFailed(bool failed)
{
    m_terrainMessageTimer.KillTimer();
    const SurveyModelC* part = Part();
    if (failed && part != nullptr && part->GetTerrainModel()) { // without a model nothing lies outside it
        m_terrainMessageTimer.SetTimer(1, TERRAIN_MESSAGE_PERIOD_MS / GUI::TimerC::lMS_PER_TICK);
    }
}

void SurveyPageDialogC::OnTerrainMessageTimer(unsigned short /*event*/, unsigned long /*param*/)
{
    GUI::DesktopC::Instance()->MessageShow(TOK_OUT_OF_TERRAIN, SURVEY_PAGE_STAKEOUT_TEXTS);
}

// Runs on each tick and after each rebuild. Lines the current settings leave out are null and
// skipped by showValid; without the reference line part only the base class refreshes.
void SurveyPageDialogC::RefreshControls()
{
    if (const SurveyModelC* part = Part()) {
        showValid(m_offset, part->GetOffset());
        showValid(m_station, part->GetStation());
        showValid(m_heightDifference, part->GetHeightDifference());
        showValid(m_toReference, part->GetDistanceToReference());
        showValid(m_along, part->GetDistanceAlong());
        showValid(m_remaining, part->GetRemaining());
        showValid(m_toStart, part->GetDistanceToStart());
        showValid(m_toEnd, part->GetDistanceToEnd());
        // While the cursor is in the reference height line the model's value is not written to it;
        // otherwise the next tick, at most 500 ms later, would overwrite what is being typed.
        if (m_referenceHeight != nullptr && GetFocusCtrl() != m_referenceHeight) {
            showValid(m_referenceHeight, part->GetReferenceHeight());
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Moves the typed height from the line into the model. It answers false and leaves the model
// unchanged when edit height is off (no such line), when the line is empty or when the model has
// no reference line part.
bool SurveyPageDialogC::TakeReferenceHeight()
{
    SurveyModelC* part = Part();
    if (part == nullptr || m_referenceHeight == nullptr || m_referenceHeight->IsEmpty()) {
        return false;
    }
    part->SetReferenceHeight(STO::ValueC::Of(ABL::ValueOf(m_referenceHeight)));
    return true;
}

} // namespace REF
