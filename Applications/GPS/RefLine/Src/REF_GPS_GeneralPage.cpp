/*
 * Shows the orientation, orientation point, stake mode and display mask of one settings model and
 * writes changed values back to it. RefreshControls carries data from the model to the lines and
 * UpdateData carries it back; between the two, a new orientation only changes what the page shows.
 * One slot holds either the disabled placeholder or the point list, and m_shown records which of
 * them is there. The list is replaced on each activation, so m_shown has to follow every exchange.
 */
#include "REF_GPS_GeneralPage.h"

#include "appframe/ABL_ChoiceLine.h"

namespace REF::GPS {

namespace {

using STO::GPS::OrientationT;

constexpr unsigned short TOK_ORIENTATION = 4;
constexpr unsigned short TOK_POINT = 24;
constexpr unsigned short TOK_STAKE_MODE = 13;
// The line's subject: its choice changed.
constexpr unsigned short EVENT_CHANGED = 1;

} // namespace

// m_shown can be initialised from m_placeholder because the class declares m_placeholder earlier,
// and members are initialised in declaration order.
GeneralPageDialogC::GeneralPageDialogC(unsigned short applicationId, ConfigModelC* model)
    : m_orientation(ABL::NewChoiceLine(LINE_ORIENTATION, TOK_ORIENTATION,
                                       {{9, STO::GPS::ORI_NORTH},
                                        {10, STO::GPS::ORI_SUN},
                                        {11, STO::GPS::ORI_LAST_POINT},
                                        {12, STO::GPS::ORI_KNOWN_POINT_STORE},
                                        {5, STO::GPS::ORI_LINE_STORE},
                                        {8, STO::GPS::ORI_TRAVEL}},
                                       applicationId)),
      m_placeholder(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_stakeMode(ABL::NewChoiceLine(LINE_STAKE_MODE, TOK_STAKE_MODE,
                                     {{15, STO::GPS::MODE_ORTHOGONAL}, {14, STO::GPS::MODE_POLAR}}, applicationId)),
      m_displayMask(new ABL::DisplayMaskCtrlC(model)),
      m_shown(m_placeholder),
      m_orientationObserver(&GeneralPageDialogC::OnOrientationChanged, this)
{
    SetTxtApplicationId(applicationId);
    m_placeholder->SetId(LINE_POINT);
    m_placeholder->SetTextTok(TOK_POINT, applicationId);
    (void)m_placeholder->SetCtrlState(GUI::BaseCtrlC::CS_Disabled); // a valid state
    (void)AddCtrl(m_orientation); // new lines with ids of their own: never refused
    (void)AddCtrl(m_placeholder);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_stakeMode);
    (void)InsertEmptyLine();
    m_displayMask->SetId(LINE_DISPLAY_MASK);
    (void)AddCtrl(m_displayMask);
    m_orientationObserver.Attach(m_orientation->GetSubject());
    (void)SetModel(model); // a page takes any model
    // The point list does not exist yet, so the slot keeps the placeholder here even if the model
    // is oriented to a known point.
    RefreshControls();
}

GeneralPageDialogC::~GeneralPageDialogC()
{
    // Detached first, so that no change event can call ShowSlot while the lines are being taken
    // down.
    m_orientationObserver.Detach();
    ShowSlot(STO::GPS::ORI_NORTH); // the placeholder back in place: the page owns it
    // Out of the slot by now, so the page does not refer to it any more. It is null if the page
    // was never activated, and deleting null does nothing.
    delete m_points;
}

void GeneralPageDialogC::OnDialogActivated()
{
    auto* points = new ABL::DataManagementPointCtrlC(m_measurementJob.Open(ABL::JobHelperC::USAGE_MEAS_JOB), nullptr);
    points->SetId(LINE_POINT);
    points->SetTextTok(TOK_POINT, static_cast<unsigned short>(GetTxtApplicationId()));
    // The new list is made before the old one goes, because the old one may still sit in the slot.
    // In that case the two are exchanged first and m_shown moves along, so that it does not point
    // to the deleted list.
    if (m_points != nullptr && m_shown == m_points && ReplaceCtrl(m_points, points)) {
        m_shown = points;
    }
    delete m_points;
    m_points = points;
    // Selects the model's point in the new list and, on the first activation, brings the list into
    // the slot if the orientation calls for it.
    RefreshControls();
    GUI::StandardDialogC::OnDialogActivated();
}

void GeneralPageDialogC::OnDialogClosed(long code)
{
    // Counterpart of the Open in OnDialogActivated. The list object itself stays until the next
    // activation or the destructor.
    m_measurementJob.Close();
    GUI::StandardDialogC::OnDialogClosed(code);
}

OrientationT GeneralPageDialogC::GetShownOrientation() const
{
    return static_cast<OrientationT>(ABL::SelectedChoice(m_orientation));
}

StringC GeneralPageDialogC::GetSelectedPoint() const
{
    return m_points != nullptr ? m_points->GetSelectedPointStr(false) : StringC();
}

void GeneralPageDialogC::ShowSlot(OrientationT orientation)
{
    GUI::ComboLineCtrlC* wanted = m_placeholder;
    if (orientation == STO::GPS::ORI_KNOWN_POINT_STORE && m_points != nullptr) {
        wanted = m_points;
    }
    // m_shown changes only after a successful exchange, so it names the line that is really on the
    // page.
    if (wanted != m_shown && ReplaceCtrl(m_shown, wanted)) {
        m_shown = wanted;
    }
}

void GeneralPageDialogC::OnOrientationChanged(unsigned short event, unsigned long)
{
    if (event != EVENT_CHANGED) {
        return;
    }
    ShowSlot(GetShownOrientation());
    // The base version is called on purpose. The page's own RefreshControls would select the
    // model's orientation again: with north in the model and the known point just picked, the
    // choice would jump back to north.
    GUI::StandardDialogC::RefreshControls();
}

void GeneralPageDialogC::RefreshControls()
{
    if (const ConfigModelC* model = Model()) {
        ABL::SelectChoice(m_orientation, model->GetOrientation());
        ABL::SelectChoice(m_stakeMode, model->GetStakeMode());
        m_displayMask->SetDisplayMask(model->GetDisplayMaskName());
        ShowSlot(model->GetOrientation());
        if (m_points != nullptr) {
            (void)m_points->SelectedPoint(model->GetOrientPointStore(), false); // not in the job: no point
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void GeneralPageDialogC::UpdateData()
{
    ConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const OrientationT orientation = GetShownOrientation();
    if (orientation != model->GetOrientation()) {
        model->SetOrientation(orientation);
        model->Modified(true);
    }
    // The point is taken over only for the known-point orientation. With any other choice the
    // model keeps its earlier point, which is there again when the user switches back.
    if (orientation == STO::GPS::ORI_KNOWN_POINT_STORE) {
        const StringC point = GetSelectedPoint();
        if (point.Compare(model->GetOrientPointStore(), true) != 0) {
            model->SetOrientPointStore(point);
            model->Modified(true);
        }
    }
    const auto mode = static_cast<STO::GPS::StakeModeT>(ABL::SelectedChoice(m_stakeMode));
    if (mode != model->GetStakeMode()) {
        model->SetStakeMode(mode);
        model->Modified(true);
    }
    const StringC mask = m_displayMask->GetSelectedDisplayMask();
    // Name and mask are set from the same text, so the two change together. As with the other
    // settings, Modified is raised only for a real difference.
    if (mask != model->GetDisplayMaskName()) {
        model->SetDisplayMaskName(mask);
        model->SetDisplayMask(mask);
        model->Modified(true);
    }
    GUI::StandardDialogC::UpdateData();
}

} // namespace REF::GPS
