/*
 * Edits the GNSS stake-out settings on one page and swaps the line under the orientation to fit
 * the choice. RefreshControls carries the settings from the model to the lines, and UpdateData
 * carries changed ones back. The choosers are built in OnDialogActivated on the jobs opened there
 * and live until the next activation or the destructor. One of them or the placeholder sits in the
 * page at a time, and m_shown tells which.
 */
#include "STO_GPS_GeneralPage.h"

#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DMSettings.h"

namespace STO::GPS {

namespace {

constexpr unsigned short TOK_ORIENTATION = 77;
constexpr unsigned short TOK_ORIENT_TO = 78;
constexpr unsigned short TOK_STAKE_MODE = 41;
constexpr unsigned short TOK_CLOSEST_POINT = 53;
constexpr unsigned short TOK_YES = 54;
constexpr unsigned short TOK_NO = 55;
// The line's subject: its choice changed.
constexpr unsigned short EVENT_CHANGED = 1;

} // namespace

// Each pair holds the text token of a choice and the value it stands for. m_shown starts as the
// placeholder and relies on m_placeholder being declared, and so initialised, before it.
GeneralPageDialogC::GeneralPageDialogC(unsigned short applicationId, ConfigModelC* model)
    : m_orientation(ABL::NewChoiceLine(LINE_ORIENTATION, TOK_ORIENTATION,
                                       {{79, ORI_NORTH},
                                        {80, ORI_SUN},
                                        {81, ORI_LAST_POINT},
                                        {82, ORI_KNOWN_POINT_STAKE},
                                        {208, ORI_KNOWN_POINT_STORE},
                                        {83, ORI_LINE_STAKE},
                                        {209, ORI_LINE_STORE},
                                        {84, ORI_TRAVEL}},
                                       applicationId)),
      m_placeholder(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_stakeMode(ABL::NewChoiceLine(LINE_STAKE_MODE, TOK_STAKE_MODE, {{42, MODE_POLAR}, {106, MODE_ORTHOGONAL}},
                                     applicationId)),
      m_displayMask(new ABL::DisplayMaskCtrlC(model)),
      m_closestPoint(ABL::NewChoiceLine(LINE_CLOSEST_POINT, TOK_CLOSEST_POINT, {{TOK_YES, YES}, {TOK_NO, NO}},
                                        applicationId)),
      m_shown(m_placeholder),
      m_orientationObserver(&GeneralPageDialogC::OnOrientationChanged, this)
{
    SetTxtApplicationId(applicationId);
    m_placeholder->SetId(LINE_SELECTOR);
    m_placeholder->SetTextTok(TOK_ORIENT_TO, applicationId);
    (void)m_placeholder->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
    (void)AddCtrl(m_orientation); // new lines with ids of their own: never refused
    (void)AddCtrl(m_placeholder);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_stakeMode);
    (void)InsertEmptyLineHalf();
    m_displayMask->SetId(LINE_DISPLAY_MASK);
    (void)AddCtrl(m_displayMask);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_closestPoint);
    m_orientationObserver.Attach(m_orientation->GetSubject());
    (void)SetModel(model); // a page takes any model
    // No chooser exists yet, so this fills the choices and the mask; the placeholder stays until
    // the page is activated.
    RefreshControls();
}

GeneralPageDialogC::~GeneralPageDialogC()
{
    // Detached first: no change event may reach the page while its lines go.
    m_orientationObserver.Detach();
    ShowSelector(ORI_NORTH); // the placeholder back in place: the page owns it
    DropSelectors();
}

// Opens both jobs and makes the four choosers on them. It overwrites the pointers, so
// DropSelectors must have run before, or the old choosers leak.
void GeneralPageDialogC::MakeSelectors()
{
    ABL::DMSettingsC withCoordinates;
    withCoordinates.GetPointFilterSetting().SetNoNonePoints(true);
    const auto app = static_cast<unsigned short>(GetTxtApplicationId());
    ODM::DbDatabaseC* stakeout = m_stakeoutJob.Open(ABL::JobHelperC::USAGE_DATA_JOB);
    ODM::DbDatabaseC* measurement = m_measurementJob.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    m_pointStake = new ABL::DataManagementPointCtrlC(stakeout, &withCoordinates);
    m_pointStore = new ABL::DataManagementPointCtrlC(measurement, &withCoordinates);
    m_lineStake = new ManageReferenceCtrlC(MK_LINES, stakeout);
    m_lineStore = new ManageReferenceCtrlC(MK_LINES, measurement);
    for (GUI::ComboLineCtrlC* selector : {static_cast<GUI::ComboLineCtrlC*>(m_pointStake),
                                          static_cast<GUI::ComboLineCtrlC*>(m_pointStore),
                                          static_cast<GUI::ComboLineCtrlC*>(m_lineStake),
                                          static_cast<GUI::ComboLineCtrlC*>(m_lineStore)}) {
        selector->SetId(LINE_SELECTOR);
        selector->SetTextTok(TOK_ORIENT_TO, app);
    }
}

// Expects the placeholder in the page: a chooser still shown would be deleted while the dialog
// holds it. Deleting null does nothing, so this also works before the first activation, and
// clearing the pointers lets it run twice.
void GeneralPageDialogC::DropSelectors()
{
    delete m_pointStake;
    delete m_pointStore;
    delete m_lineStake;
    delete m_lineStore;
    m_pointStake = m_pointStore = nullptr;
    m_lineStake = m_lineStore = nullptr;
}

void GeneralPageDialogC::OnDialogActivated()
{
    // Kept because the next line sets m_shownFor to north. The order matters: placeholder in, old
    // choosers out, new ones made on the jobs, then the chooser of the earlier orientation back.
    const OrientationT shown = m_shownFor;
    ShowSelector(ORI_NORTH);
    DropSelectors();
    MakeSelectors();
    ShowSelector(shown);
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void GeneralPageDialogC::OnDialogClosed(long code)
{
    m_measurementJob.Close();
    m_stakeoutJob.Close();
    GUI::StandardDialogC::OnDialogClosed(code);
}

// Null leads to the placeholder, either because the orientation needs no point or line or because
// the choosers are not made yet.
GUI::ComboLineCtrlC* GeneralPageDialogC::GetSelector(OrientationT orientation) const
{
    switch (orientation) {
    case ORI_KNOWN_POINT_STAKE:
        return m_pointStake;
    case ORI_KNOWN_POINT_STORE:
        return m_pointStore;
    case ORI_LINE_STAKE:
        return m_lineStake;
    case ORI_LINE_STORE:
        return m_lineStore;
    default:
        return nullptr;
    }
}

StringC GeneralPageDialogC::GetSelectedName(OrientationT orientation) const
{
    // The type of the chooser decides how the name is read; with a null selector both casts give
    // null and the name is empty.
    GUI::ComboLineCtrlC* selector = GetSelector(orientation);
    if (const auto* points = dynamic_cast<const ABL::DataManagementPointCtrlC*>(selector)) {
        return points->GetSelectedPointStr(false);
    }
    auto* lines = dynamic_cast<ManageReferenceCtrlC*>(selector);
    return lines != nullptr ? lines->GetSelectedName() : StringC();
}

OrientationT GeneralPageDialogC::GetShownOrientation() const
{
    return static_cast<OrientationT>(ABL::SelectedChoice(m_orientation));
}

// m_shown moves only when the dialog accepts the swap, so it keeps naming the line really in
// place. m_shownFor follows in any case: from north to sun the placeholder stays and just the
// orientation is noted.
void GeneralPageDialogC::ShowSelector(OrientationT orientation)
{
    GUI::ComboLineCtrlC* wanted = GetSelector(orientation);
    if (wanted == nullptr) {
        wanted = m_placeholder;
    }
    if (wanted != m_shown && ReplaceCtrl(m_shown, wanted)) {
        m_shown = wanted;
    }
    m_shownFor = orientation;
}

void GeneralPageDialogC::OnOrientationChanged(unsigned short event, unsigned long)
{
    const OrientationT chosen = GetShownOrientation();
    if (event != EVENT_CHANGED || chosen == m_shownFor) {
        return;
    }
    ShowSelector(chosen);
    // The base class's refresh, not the page's own: that one would select the model's orientation
    // again and undo the choice just made.
    GUI::StandardDialogC::RefreshControls();
}

void GeneralPageDialogC::RefreshControls()
{
    const ConfigModelC* model = Model();
    if (model != nullptr) {
        ABL::SelectChoice(m_stakeMode, model->GetStakeMode());
        ABL::SelectChoice(m_orientation, model->GetOrientation());
        ABL::SelectChoice(m_closestPoint, model->GetClosestPt());
        m_displayMask->SetDisplayMask(model->GetDisplayMask());
        // The names can be selected only once all four choosers exist. Each gets its own name,
        // shown or not, so a later switch of orientation finds it set.
        if (m_pointStake != nullptr && m_pointStore != nullptr && m_lineStake != nullptr && m_lineStore != nullptr) {
            ShowSelector(model->GetOrientation());
            (void)m_pointStake->SelectedPoint(model->GetOrientPointStake(), false); // not in the job: first point
            (void)m_pointStore->SelectedPoint(model->GetOrientPointStore(), false);
            (void)m_lineStake->SelectedPoint(model->GetOrientLineStake()); // not in the job: first line
            (void)m_lineStore->SelectedPoint(model->GetOrientLineStore());
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Writes back just what differs, so an unchanged page calls no setter here. Without a model it
// returns before the base class's UpdateData.
void GeneralPageDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const auto mode = static_cast<StakeModeT>(ABL::SelectedChoice(m_stakeMode));
    if (mode != model->GetStakeMode()) {
        model->SetStakeMode(mode);
        model->Modified(true);
    }
    const OrientationT orientation = GetShownOrientation();
    if (orientation != model->GetOrientation()) {
        model->SetOrientation(orientation);
        model->Modified(true);
    }
    // Only the chooser of the chosen orientation is read, so the names of the others stay as they
    // were in the model. The orientation is set before the name: a listener told of a new point or
    // line already finds the matching orientation.
    const StringC name = GetSelectedName(orientation);
    if (orientation == ORI_KNOWN_POINT_STAKE && name.Compare(model->GetOrientPointStake(), true) != 0) {
        model->SetOrientPointStake(name);
        model->Modified(true);
    } else if (orientation == ORI_KNOWN_POINT_STORE && name.Compare(model->GetOrientPointStore(), true) != 0) {
        model->SetOrientPointStore(name);
        model->Modified(true);
    } else if (orientation == ORI_LINE_STAKE && name.Compare(model->GetOrientLineStake(), true) != 0) {
        model->SetOrientLineStake(name);
        model->Modified(true);
    } else if (orientation == ORI_LINE_STORE && name.Compare(model->GetOrientLineStore(), true) != 0) {
        model->SetOrientLineStore(name);
        model->Modified(true);
    }
    const StringC mask = m_displayMask->GetSelectedDisplayMask();
    if (mask != model->GetDisplayMask()) {
        model->Modified(true);
        model->SetDisplayMask(mask);
    }
    const auto closest = static_cast<YesNoT>(ABL::SelectedChoice(m_closestPoint));
    if (closest != model->GetClosestPt()) {
        model->SetClosestPt(closest);
        model->Modified(true);
    }
    GUI::StandardDialogC::UpdateData();
}

} // namespace STO::GPS
