/*
 * Shows and edits the inputs of one traverse leg, and fetches single values or points for them
 * from helper screens. The dialog holds the lines and the traverse model holds the values:
 * UpdateData copies lines to model, RefreshControls copies model to lines. The controller notes
 * the focused line in the model's m_activeControl, opens a child screen and keeps the child's
 * model in a handler. When the child closes, its answer goes into the model field chosen by
 * m_activeControl, the lines are refilled and the focus moves on. The layout depends on the method
 * and on the settings, so BuildDialog has to run again when either changes.
 */
#include "COG_TraverseInput.h"

#include "COG_ConfigModel.h"
#include "COG_Inverse.h"
#include "COG_LastInverse.h"
#include "COG_InputChildren.h"
#include "COG_InputLines.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"
#include "COG_Traverse.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <iterator>
#include <limits>
#include <memory>
#include <numbers>

namespace COG {

namespace {

constexpr unsigned short TRV_TOK_FROM = 6;
constexpr unsigned short TRV_TOK_TO = 86;
constexpr unsigned short TRV_TOK_TITLE = 39;
constexpr unsigned short TRV_TOK_HELP = 42;
constexpr unsigned short TRV_TOK_METHOD = 7461;
constexpr unsigned short TRV_TOK_AZIMUTH_METHOD = 43;
constexpr unsigned short TRV_TOK_ANGLE_METHOD = 44;
constexpr unsigned short TRV_TOK_ANGLE = 87;
constexpr unsigned short TRV_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned short TRV_TOK_OFFSET = 7831;
constexpr unsigned short TRV_TOK_INVERSE = 46;
constexpr unsigned short TRV_TOK_LAST_INVERSE = 48;
constexpr unsigned short TRV_TOK_MODIFY_VALUE = 49;
constexpr unsigned long TRV_MSG_NO_POINT = 5510;
constexpr long TRV_FORMAT_GON_BEARING = 3;
constexpr short TRV_COLON_POSITION = 150; // pixels: room for the longest label
// A full turn in radians, about 6.283. It is both the limit of the angle line and the period used
// by trvNormal.
constexpr double TRV_TURN = 2 * std::numbers::pi;
constexpr double TRV_OFFSET_LIMIT = 2000000.0;
constexpr unsigned long TRV_INVERSE_APPLICATION = 10022;

// The range reaches one turn to either side of zero, so an angle turned to the left can be entered
// as a negative value. It is brought into a single turn later, when it is combined with an
// azimuth.
GUI::ComboLineCtrlC* trvAngleLine(long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_Angle);
    line->SetId(id);
    line->SetTextTok(label, TXT::APP);
    line->GetValueInputCtrl()->SetValueStd(0.0);
    line->GetValueInputCtrl()->SetRangeStd(-TRV_TURN, TRV_TURN);
    return line;
}

double trvNormal(double angle)
{
    (void)MAT::AdjustAngle(angle, 0.0, TRV_TURN);
    return angle;
}

bool trvValueLineId(long id)
{
    // Relies on the order of the ids: 103 to 106 are angle, azimuth, distance and offset, while
    // the method (100) and the two point lines (101, 102) fall outside. An id added between these
    // limits would count as a value line and enable F2, F4 and SHIFT+F4.
    return id >= TraverseInputDialogC::CCF_HORIZ_ANGLE && id <= TraverseInputDialogC::CCF_OFFSET;
}

} // namespace

// Makes all the lines at once but lays out just the method and the From line. The others wait
// outside the dialog until BuildDialog adds those that the method needs.
TraverseInputDialogC::TraverseInputDialogC()
    : m_method(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox)),
      m_from(INP::PointLine(CCF_FROM, TRV_TOK_FROM)), m_to(INP::PointLine(CCF_TO, TRV_TOK_TO)),
      m_angle(trvAngleLine(CCF_HORIZ_ANGLE, TRV_TOK_ANGLE)), m_azimuth(INP::BearingLine(CCF_AZIMUTH, TXT::BEARING)),
      m_distance(INP::DistanceLine(CCF_HORIZ_DIST, TXT::DISTANCE_LABELS[0], 0.0, std::numeric_limits<double>::max())),
      m_offset(INP::DistanceLine(CCF_OFFSET, TRV_TOK_OFFSET, -TRV_OFFSET_LIMIT, TRV_OFFSET_LIMIT)),
      m_methodLine(&TraverseInputDialogC::OnMethodChanged, this),
      m_angleLine(&TraverseInputDialogC::OnAngleChanged, this),
      m_angleFormat(&TraverseInputDialogC::OnHorizAngleFormatChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(TRV_TOK_HELP);
    SetColonPosLong(TRV_COLON_POSITION);
    m_method->SetId(CCF_METHOD);
    m_method->SetTextTok(TRV_TOK_METHOD, TXT::APP);
    (void)m_method->GetComboBoxCtrl()->AddItemTok(TRV_TOK_AZIMUTH_METHOD, TXT::APP, TraverseModelC::METHOD_AZIMUTH);
    (void)m_method->GetComboBoxCtrl()->AddItemTok(TRV_TOK_ANGLE_METHOD, TXT::APP, TraverseModelC::METHOD_ANGLE);
    (void)m_method->GetComboBoxCtrl()->SetSelectedId(TraverseModelC::METHOD_AZIMUTH); // an item of the line
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_method);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_from);
    // Attached after the default method was selected above, so that selection does not reach
    // OnMethodChanged while the page is still being put together.
    m_methodLine.Attach(m_method->GetSubject());
    m_angleLine.Attach(m_angle->GetSubject());
    m_angleFormat.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
    // The observer reports later changes of the format, so the label for the present format is set
    // by hand here. The handler ignores both arguments.
    OnHorizAngleFormatChanged(0, 0);
}

TraverseInputDialogC::~TraverseInputDialogC()
{
    // The lines not laid out at present are the page's own.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_to, m_angle, m_azimuth, m_distance, m_offset}) {
        // A line without a dialog was never added or was handed back by RemoveLayout, so nobody
        // else deletes it. A line that is laid out is left to its dialog; deleting it here as well
        // would free it twice.
        if (line->GetDialog() == nullptr) {
            delete line;
        }
    }
}

// Null when no model is set or when it is of another type, so callers test the result before using
// it.
TraverseModelC* TraverseInputDialogC::GetTraverseModel() const { return dynamic_cast<TraverseModelC*>(GetModel()); }

// Null is returned when there is no traverse model. Although const, the call can change that
// model, because the first request attaches new settings to it.
ConfigModelC* TraverseInputDialogC::GetConfigModel() const
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr) {
        return nullptr;
    }
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return model->GetConfigModel();
}

unsigned short TraverseInputDialogC::GetMethodFromDialog() const
{
    // Any selection other than the angle method, including none at all, counts as the azimuth
    // method.
    return m_method->GetComboBoxCtrl()->GetSelectedId() == TraverseModelC::METHOD_ANGLE ? TraverseModelC::METHOD_ANGLE
                                                                                         : TraverseModelC::METHOD_AZIMUTH;
}

// The From and To lines are missing here because they are of another control type. MoveFocusToCtrl
// looks them up itself before it asks this method.
GUI::ComboLineCtrlC* TraverseInputDialogC::GetLine(long id) const
{
    switch (id) {
    case CCF_METHOD: return m_method;
    case CCF_HORIZ_ANGLE: return m_angle;
    case CCF_AZIMUTH: return m_azimuth;
    case CCF_HORIZ_DIST: return m_distance;
    case CCF_OFFSET: return m_offset;
    default: return nullptr;
    }
}

OBS::SubjectC* TraverseInputDialogC::GetFromChangeSubject() const { return m_from->GetSubject(); }
OBS::SubjectC* TraverseInputDialogC::GetToChangeSubject() const { return m_to->GetSubject(); }
OBS::SubjectC* TraverseInputDialogC::GetMethodChangeSubject() const { return m_method->GetSubject(); }

// Takes out the lines that depend on the method and leaves the method and From lines in place. The
// value lines are kept for the next layout, along with what they hold.
void TraverseInputDialogC::RemoveLayout()
{
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_to, m_angle, m_azimuth, m_distance, m_offset}) {
        // Depending on method and settings some lines are not in the dialog, for example To in the
        // azimuth method; those are passed over.
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    // Unlike the other lines the half line is not reused: each azimuth layout inserts a new one.
    // It is deleted once the dialog has given it up, and the pointer is cleared so that a second
    // call does not touch it.
    if (m_halfLine != nullptr && RemoveCtrl(m_halfLine)) {
        delete m_halfLine;
    }
    m_halfLine = nullptr;
}

// Removes the variable lines and adds them again in the order they appear. The azimuth method
// gives From, a gap, azimuth, distance and offset; the angle method gives From, To, angle,
// azimuth, distance and offset.
void TraverseInputDialogC::BuildDialog()
{
    const ConfigModelC* config = GetConfigModel();
    // The kind is an index into the label table, so it is checked against the table's size. A kind
    // beyond it leaves the label the line already has.
    if (config != nullptr && config->m_usDistanceKind < std::size(TXT::DISTANCE_LABELS)) {
        m_distance->SetTextTok(TXT::DISTANCE_LABELS[config->m_usDistanceKind], TXT::APP);
    }
    RemoveLayout();
    // Remembered so that RefreshControls can tell whether the lines on the page still fit the
    // method and skip the rebuild when they do.
    m_builtFor = GetMethodFromDialog();
    // Lines of this page not laid out at present: never refused.
    if (m_builtFor == TraverseModelC::METHOD_AZIMUTH) {
        m_halfLine = InsertEmptyLineHalf();
        (void)m_azimuth->GetInputCtrl()->SetCtrlState(GUI::BaseCtrlC::CS_Disabled);
        (void)m_azimuth->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
    } else {
        (void)AddCtrl(m_to);
        (void)AddCtrl(m_angle);
        (void)m_azimuth->GetInputCtrl()->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
        (void)m_azimuth->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable);
    }
    (void)AddCtrl(m_azimuth);
    (void)AddCtrl(m_distance);
    // Without settings the offset is shown. MoveFocusNextCtrl applies the same rule, and the two
    // have to agree or the focus would be sent to a line that is not there.
    if (config == nullptr || config->m_bUseOffsets) {
        (void)AddCtrl(m_offset);
    }
}

void TraverseInputDialogC::OnMethodChanged(unsigned short event, unsigned long /*parameter*/)
{
    // OnActiveControllerClosed sends this same event to have the page laid out for changed
    // settings, so the handler must not assume that the method really differs.
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    BeginDraw();
    BuildDialog();
    EndDraw();
}

// Keeps the shown direction in step with the angle. With a backsight azimuth of 6.0 and an angle
// of 0.5 entered, the azimuth line shows 6.5 less one turn, about 0.217. The model's m_azimuth
// stays the backsight azimuth; just the line changes.
void TraverseInputDialogC::OnAngleChanged(unsigned short event, unsigned long /*parameter*/)
{
    const TraverseModelC* model = GetTraverseModel();
    if (event != GUI::ComboLineCtrlC::EV_ENTERED || model == nullptr || GetMethodFromDialog() != TraverseModelC::METHOD_ANGLE) {
        return;
    }
    // While the backsight is unknown there is nothing to add the angle to, and the line stays as
    // it is.
    if (model->m_directionKnown) {
        ABL::ShowValue(m_azimuth, trvNormal(ABL::ValueOf(m_angle) + model->m_azimuth));
    }
}

void TraverseInputDialogC::OnHorizAngleFormatChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    const bool fromSouth = GUI::ConfigC::GetFormatAngleHoriz() == TRV_FORMAT_GON_BEARING;
    m_azimuth->SetTextTok(fromSouth ? TRV_TOK_BEARING_FROM_SOUTH : TXT::BEARING, TXT::APP);
}

void TraverseInputDialogC::ResetResultControls()
{
    // In the azimuth method this line is an input of the user's and must survive a reset; in the
    // angle method it shows a derived direction that can be worked out again.
    if (GetMethodFromDialog() == TraverseModelC::METHOD_ANGLE) {
        m_azimuth->GetValueInputCtrl()->SetEmpty();
    }
}

void TraverseInputDialogC::RefreshControls()
{
    const TraverseModelC* model = GetTraverseModel();
    if (model != nullptr) {
        (void)m_method->GetComboBoxCtrl()->SetSelectedId(model->m_method); // 0 or 1: an item of the line
        // The layout follows the model's method before the values are filled in, so that the lines
        // about to be shown are the ones on the page.
        if (m_builtFor != GetMethodFromDialog()) {
            BuildDialog();
        }
        // The lists are read again before the ids are selected. A point measured a moment ago
        // would otherwise be missing from them and could not be selected.
        m_from->RefreshList();
        m_to->RefreshList();
        (void)m_from->SelectedPoint(model->m_fromId, false); // an id the job lacks leaves the line
        (void)m_to->SelectedPoint(model->m_toId, false);
        ABL::ShowValue(m_angle, model->m_horizAngle);
        ABL::ShowValue(m_distance, model->m_horizDist);
        ABL::ShowValue(m_offset, model->m_offset);
        // The same line has two meanings: the typed azimuth in the azimuth method, the leg's
        // direction in the angle method. It is emptied when that direction cannot be known, so no
        // stale value remains.
        if (model->m_method == TraverseModelC::METHOD_AZIMUTH) {
            ABL::ShowValue(m_azimuth, model->m_azimuth);
        } else if (model->m_directionKnown) {
            ABL::ShowValue(m_azimuth, model->Direction());
        } else {
            m_azimuth->GetValueInputCtrl()->SetEmpty();
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

void TraverseInputDialogC::UpdateData()
{
    TraverseModelC* model = GetTraverseModel();
    if (model == nullptr) {
        return;
    }
    model->m_method = GetMethodFromDialog();
    // Both ids are taken whichever method is shown, so the To point is not lost when the user
    // switches to the azimuth method and back.
    model->m_fromId = m_from->GetSelectedPointStr(false);
    model->m_toId = m_to->GetSelectedPointStr(false);
    model->m_horizAngle = ABL::ValueOf(m_angle);
    model->m_horizDist = ABL::ValueOf(m_distance);
    model->m_offset = ABL::ValueOf(m_offset);
    if (model->m_method == TraverseModelC::METHOD_AZIMUTH) {
        model->m_azimuth = ABL::ValueOf(m_azimuth);
    } else if (!m_azimuth->IsEmpty()) {
        model->m_azimuth = trvNormal(ABL::ValueOf(m_azimuth) - model->m_horizAngle);
    }
}

void TraverseInputDialogC::MoveFocusToCtrl(long focus)
{
    GUI::BaseCtrlC* line = focus == CCF_FROM ? static_cast<GUI::BaseCtrlC*>(m_from)
                           : focus == CCF_TO ? static_cast<GUI::BaseCtrlC*>(m_to)
                                             : GetLine(focus);
    // A line that is not laid out, or that cannot take the focus, is ignored and the focus stays
    // where it is. Callers may therefore pass an id without checking the method first.
    if (line != nullptr && line->GetDialog() == this && line->CanTakeFocus()) {
        (void)SetFocusCtrl(line); // a line of this page that takes the focus
    }
}

// Follows the order of the lines on the page. After From the focus goes to To in the angle method
// and to the azimuth in the azimuth method, where To and the angle are not laid out.
void TraverseInputDialogC::MoveFocusNextCtrl(long control)
{
    const ConfigModelC* config = GetConfigModel();
    const bool offsets = config == nullptr || config->m_bUseOffsets;
    const bool angle = GetMethodFromDialog() == TraverseModelC::METHOD_ANGLE;
    long next = control;
    switch (control) {
    case CCF_FROM: next = angle ? CCF_TO : CCF_AZIMUTH; break;
    case CCF_TO: next = CCF_HORIZ_ANGLE; break;
    case CCF_HORIZ_ANGLE: case CCF_AZIMUTH: next = CCF_HORIZ_DIST; break;
    // The distance is the last line when offsets are off, so the focus stays there.
    case CCF_HORIZ_DIST: next = offsets ? CCF_OFFSET : CCF_HORIZ_DIST; break;
    default: break;
    }
    MoveFocusToCtrl(next);
}

void TraverseInputDialogC::OnChildFocusGot(unsigned short id)
{
    // Other controls are ignored, so m_focus keeps the last line of this page that had the focus,
    // and the function keys go on acting for that line.
    if (id >= CCF_METHOD && id <= CCF_OFFSET) {
        // Set before the notification, because the controller's observer calls SetFunctionKeys,
        // which reads it back through GetFocusedId.
        m_focus = id;
        m_focusChange.Notify(INP::EV_FOCUS_CHANGED, id);
    }
}

void TraverseInputDialogC::OnShown(bool shown)
{
    if (shown) {
        // Built without asking whether the method changed: the settings for offsets and distance
        // labels may differ since the page was last shown, and RefreshControls rebuilds for a new
        // method alone. The focus comes last because it needs a line that is laid out.
        BuildDialog();
        RefreshControls();
        if (const TraverseModelC* model = GetTraverseModel()) {
            MoveFocusToCtrl(model->m_activeControl);
        }
    }
    GUI::StandardDialogC::OnShown(shown);
}

TraverseInputControllerC::TraverseInputControllerC()
    : m_dialog(new TraverseInputDialogC), m_focusObserver(&TraverseInputControllerC::OnGetFocusChange, this)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, TRV_TOK_TITLE);
    SetRunInTabbedDialog();
    (void)AddDialog(DLG_INPUT, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_INPUT, false);
    // From here on each focus change on the page sets the function keys again, since their state
    // depends on the line.
    m_focusObserver.Attach(m_dialog->GetFocusChangeSubject());
}

// The subject is a member of the dialog, so the observer lets go in the destructor's body, before
// any member or base class is torn down.
TraverseInputControllerC::~TraverseInputControllerC() { m_focusObserver.Detach(); }

bool TraverseInputControllerC::SetModel(GUI::ModelC* model)
{
    // The type is tested first, so a model of another kind is refused before the controller or the
    // dialog has taken it.
    if (dynamic_cast<TraverseModelC*>(model) == nullptr || !GUI::ControllerC::SetModel(model) ||
        !m_dialog->SetModel(model)) {
        return false;
    }
    m_dialog->RefreshControls();
    return true;
}

long TraverseInputControllerC::Validate()
{
    // The lines are copied to the model first, so the check covers what the page shows now and not
    // what was last stored.
    UpdateData();
    const TraverseModelC* model = m_dialog->GetTraverseModel();
    if (model == nullptr) {
        return TVE_OK;
    }
    long result = TVE_OK;
    // From is tested before To. With both empty the user gets one message and the focus on From;
    // To matters in the angle method alone.
    if (model->m_fromId.IsEmpty()) {
        result = TVE_NO_FROM;
    } else if (m_dialog->GetMethodFromDialog() == TraverseModelC::METHOD_ANGLE && model->m_toId.IsEmpty()) {
        result = TVE_NO_TO;
    }
    if (result != TVE_OK) {
        (void)ABL::ShowMessage(ABL::MsgDefC(TRV_MSG_NO_POINT, TXT::APP)); // a notice
        m_dialog->MoveFocusToCtrl(result == TVE_NO_FROM ? TraverseInputDialogC::CCF_FROM
                                                        : TraverseInputDialogC::CCF_TO);
    }
    return result;
}

void TraverseInputControllerC::UpdateData() { m_dialog->UpdateData(); }

void TraverseInputControllerC::InitFromModel(bool reset)
{
    if (reset) {
        m_dialog->ResetResultControls();
    } else {
        m_dialog->RefreshControls();
    }
}

void TraverseInputControllerC::OnControllerActivated()
{
    SetFunctionKeys();
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    // A caption that is already set is kept; the page supplies its own when there is none.
    if (app != nullptr && app->GetCaptionStr().IsEmpty()) {
        app->SetCaptionTok(TXT::CAPTION);
    }
}

void TraverseInputControllerC::OnGetFocusChange(unsigned short /*event*/, unsigned long /*parameter*/)
{
    SetFunctionKeys();
}

void TraverseInputControllerC::SetFunctionKeys()
{
    // Off the value lines the keys are still set, with their labels but without the enabled flag.
    // The key handlers test the focus again themselves and do not rely on this flag.
    const unsigned long values = trvValueLineId(m_dialog->GetFocusedId()) ? FKDef::FLAG_ENABLED : 0;
    SetFunctionKey(GUI::FK_F2, FKDef(TXT::APP, TRV_TOK_INVERSE, values, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, TRV_TOK_LAST_INVERSE, values, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(TXT::APP, TRV_TOK_MODIFY_VALUE, values, this));
    const long focus = m_dialog->GetFocusedId();
    SetFunctionKey(GUI::FK_F5, MeasuringKey(focus == TraverseInputDialogC::CCF_FROM ||
                                                focus == TraverseInputDialogC::CCF_TO,
                                            this));
    ActivateFunctionKeys();
}

GUI::ControllerC* TraverseInputControllerC::OpenChild(long id)
{
    if (TraverseModelC* model = m_dialog->GetTraverseModel()) {
        // The answer comes back later, in OnActiveControllerClosed, which needs to know the line
        // it was asked for. The model keeps that id while the child is open.
        model->m_activeControl = m_dialog->GetFocusedId();
    }
    return OpenInputChild(*this, id);
}

void TraverseInputControllerC::OnF2Pressed()
{
    if (!trvValueLineId(m_dialog->GetFocusedId())) {
        return;
    }
    // Values just typed have to be in the model before the child opens: on return RefreshControls
    // refills the lines from the model and would overwrite them.
    UpdateData();
    GUI::ControllerC* child = OpenChild(INVERSE_ID);
    // Covers a child that could not be opened as well as one with another kind of model; in both
    // cases the page stays active.
    auto* inverse = child != nullptr ? dynamic_cast<InverseModelC*>(child->GetModel()) : nullptr;
    if (inverse == nullptr) {
        return;
    }
    inverse->SetConfigModel(m_dialog->GetConfigModel());
    inverse->m_callingApplication = TRV_INVERSE_APPLICATION;
    (void)m_inverseModel.SetModel(inverse);
    (void)SetActiveController(INVERSE_ID, true); // present just above
}

void TraverseInputControllerC::OnF4Pressed()
{
    const long focus = m_dialog->GetFocusedId();
    if (!trvValueLineId(focus)) {
        return;
    }
    UpdateData();
    auto* list = dynamic_cast<LastInverseControllerC*>(OpenChild(LAST_INVERSE_ID));
    if (list == nullptr) {
        return;
    }
    // True when a length is wanted (distance or offset line), false when a direction is wanted
    // (angle or azimuth line).
    list->SetTableConfig(focus == TraverseInputDialogC::CCF_HORIZ_DIST || focus == TraverseInputDialogC::CCF_OFFSET);
    (void)m_lastInverseModel.SetModel(list->GetModel());
    (void)SetActiveController(LAST_INVERSE_ID, true); // present just above
}

void TraverseInputControllerC::OnSHF4Pressed()
{
    const long focus = m_dialog->GetFocusedId();
    TraverseModelC* model = m_dialog->GetTraverseModel();
    if (!trvValueLineId(focus) || model == nullptr) {
        return;
    }
    UpdateData();
    // Asked before OpenChild, which makes the child when it is missing; afterwards the two cases
    // could not be told apart. A child that existed already keeps its values.
    const bool made = GetController(MODIFY_VALUE_ID) == nullptr;
    GUI::ControllerC* child = OpenChild(MODIFY_VALUE_ID);
    auto* value = child != nullptr ? dynamic_cast<ModifyValueModelC*>(child->GetModel()) : nullptr;
    if (value == nullptr) {
        return;
    }
    if (made) {
        switch (focus) {
        case TraverseInputDialogC::CCF_AZIMUTH:
            value->m_sValueKind = ModifyValueModelC::VK_BEARING;
            // The value handed over is the one the line shows: the leg's direction in the angle
            // method, where m_azimuth is the backsight azimuth.
            value->m_dInputValue = model->m_method == TraverseModelC::METHOD_ANGLE ? model->Direction() : model->m_azimuth;
            break;
        case TraverseInputDialogC::CCF_HORIZ_ANGLE:
            value->m_sValueKind = ModifyValueModelC::VK_HORIZ_ANGLE;
            value->m_dInputValue = model->m_horizAngle;
            break;
        case TraverseInputDialogC::CCF_HORIZ_DIST:
            value->m_sValueKind = ModifyValueModelC::VK_HORIZ_DISTANCE;
            value->m_sDistanceKind = static_cast<short>(m_dialog->GetConfigModel()->m_usDistanceKind);
            value->m_dInputValue = model->m_horizDist;
            break;
        // The test at the top let four lines through and three are handled above, so this is the
        // offset.
        default:
            value->m_sValueKind = ModifyValueModelC::VK_OFFSET;
            value->m_dInputValue = model->m_offset;
            break;
        }
        // The child's page was made before these values were set, so it has to read its model
        // again.
        child->GetActiveDialog()->RefreshControls();
    }
    (void)m_modifyValueModel.SetModel(value);
    (void)SetActiveController(MODIFY_VALUE_ID, true); // present just above
}

void TraverseInputControllerC::OnF5Pressed()
{
    TraverseModelC* model = m_dialog->GetTraverseModel();
    const long focus = m_dialog->GetFocusedId();
    if (model == nullptr || (focus != TraverseInputDialogC::CCF_FROM && focus != TraverseInputDialogC::CCF_TO)) {
        return;
    }
    // SetPointIdFromSurvey reads this to decide between From and To once the measuring has ended.
    model->m_activeControl = focus;
    (void)m_surveyModel.SetModel(OpenMeasuring(*this, m_dialog->GetConfigModel()));
}

void TraverseInputControllerC::SetPointIdFromSurvey(const StringC& id)
{
    TraverseModelC* model = m_dialog->GetTraverseModel();
    // An empty id means that no point came back; the model and the lines then keep what they had.
    if (model == nullptr || id.IsEmpty()) {
        return;
    }
    if (model->m_activeControl == TraverseInputDialogC::CCF_FROM) {
        model->m_fromId = id;
    } else {
        model->m_toId = id;
    }
    m_dialog->RefreshControls(); // the lines read the job again
    // Sent after the refresh, so that those who compute again find the new id in the model and on
    // the line.
    m_dialog->GetFromChangeSubject()->Notify(INP::EV_COMPUTE_AGAIN, 0);
}

// Callers pass a candidate for each kind of line, and m_activeControl picks the one that is
// stored. The value modifier has a single result and passes it three times.
void TraverseInputControllerC::SetValueFromModel(double bearing, double distance, double distance2)
{
    TraverseModelC* model = m_dialog->GetTraverseModel();
    if (model == nullptr) {
        return;
    }
    switch (model->m_activeControl) {
    case TraverseInputDialogC::CCF_AZIMUTH:
        if (model->m_method == TraverseModelC::METHOD_ANGLE) {
            // With a backsight azimuth of 6.0 and a bearing of 1.0 the difference is -5.0, stored
            // as about 1.283. Adding it to 6.0 again gives 7.283, which is the bearing 1.0 after
            // one full turn.
            model->m_horizAngle = trvNormal(bearing - model->m_azimuth); // the leg's direction as typed there
        } else {
            model->m_azimuth = bearing;
        }
        break;
    case TraverseInputDialogC::CCF_HORIZ_ANGLE: model->m_horizAngle = bearing; break;
    case TraverseInputDialogC::CCF_HORIZ_DIST: model->m_horizDist = distance; break;
    case TraverseInputDialogC::CCF_OFFSET: model->m_offset = distance2; break;
    default: break;
    }
    m_dialog->RefreshControls();
}

// The results are read first, then the handlers drop the child models, and then the child is
// destroyed. In another order the results would be gone, or a handler would still refer to a
// closed child's model.
void TraverseInputControllerC::OnActiveControllerClosed(long id, long code)
{
    TraverseModelC* model = m_dialog->GetTraverseModel();
    if (model != nullptr) {
        // The inverse's result is taken for any way of closing other than the back key, whereas
        // the list and the value modifier have to be confirmed with the continue key.
        if (id == INVERSE_ID && code != GUI::EC_KEY_BACK) {
            if (const auto* inverse = dynamic_cast<const InverseModelC*>(m_inverseModel.GetModel())) {
                SetValueFromModel(inverse->m_bearing, inverse->m_horizDist, inverse->m_horizDist);
                if (TakeChangedSettings(*inverse, *model)) {
                    m_dialog->GetMethodChangeSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0); // laid out for the new settings
                }
            }
        } else if (id == LAST_INVERSE_ID && code == GUI::EC_KEY_CONT) {
            if (const auto* list = dynamic_cast<const LastInverseModelC*>(m_lastInverseModel.GetModel())) {
                SetValueFromModel(list->m_returnedBearing, list->m_returnedHorizDist, list->m_returnedHorizDist);
            }
        } else if (id == MODIFY_VALUE_ID && code == GUI::EC_KEY_CONT) {
            if (const auto* value = dynamic_cast<const ModifyValueModelC*>(m_modifyValueModel.GetModel())) {
                SetValueFromModel(value->m_dOutputValue, value->m_dOutputValue, value->m_dOutputValue);
            }
        } else if (id == MEASURING_ID) {
            SetPointIdFromSurvey(MeasuredPointId(dynamic_cast<const ABL::SurveyModelC*>(m_surveyModel.GetModel()), code));
        }
    }
    (void)m_inverseModel.SetModel(nullptr);
    (void)m_lastInverseModel.SetModel(nullptr);
    (void)m_modifyValueModel.SetModel(nullptr);
    (void)m_surveyModel.SetModel(nullptr);
    (void)DestroyController(id); // the child that closed: present
    (void)SetActiveDialog(DLG_INPUT, true); // the page's one dialog
    // Done after the dialog is active again, and whatever the closing code was. After the distance
    // line was served, for example, the focus goes on to the offset if it is laid out.
    if (model != nullptr) {
        m_dialog->MoveFocusNextCtrl(model->m_activeControl);
    }
}

} // namespace COG
