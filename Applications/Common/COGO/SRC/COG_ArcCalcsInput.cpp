/*
 * Lets the user enter an arc and what to compute from it, and moves those values between the lines
 * and the arc model. The dialog owns all lines but lays out only those that the chosen task and
 * method need, rebuilding itself when either changes. RefreshControls carries the model into the
 * lines and UpdateData carries the lines back, so UpdateData has to run before the model is
 * evaluated. The page controller does this in Validate, and it also passes values and point ids
 * between the model and the screens that edit or pick them.
 */
#include "COG_ArcCalcsInput.h"

#include "COG_ArcCalcs.h"
#include "COG_ConfigModel.h"
#include "COG_InputLines.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"

namespace COG {

namespace {

constexpr unsigned short ACI_TOK_HELP = 132;
constexpr unsigned short ACI_TOK_TASK = 108;
constexpr unsigned short ACI_TOK_METHOD = 7461;
constexpr unsigned short ACI_TOK_CENTER = 133;
constexpr unsigned short ACI_TOK_OFFSET_POINT_TASK = 110;
constexpr unsigned short ACI_TOK_BASE_POINT = 109;
constexpr unsigned short ACI_TOK_SEGMENTATION = 154;
constexpr unsigned short ACI_TOK_THREE_POINTS = 134;
constexpr unsigned short ACI_TOK_RADIUS_METHOD = 135;
constexpr unsigned short ACI_TOK_START = 5227;
constexpr unsigned short ACI_TOK_SECOND = 5228;
constexpr unsigned short ACI_TOK_END = 5226;
constexpr unsigned short ACI_TOK_RADIUS = 6689;
constexpr unsigned short ACI_TOK_OFFSET_POINT = 113;
// One label for each distance kind; the first serves until the configuration is known, then
// ChangePrompDistanceType picks from the three.
constexpr unsigned short ACI_TOK_DELTA_ARC[] = {136, 147, 148};
constexpr unsigned short ACI_TOK_DELTA_OFFSET[] = {115, 143, 144};
constexpr unsigned long ACI_MSG_NO_POINT = 5510;
constexpr short ACI_COLON_POSITION = 150;
// Bounds of the radius and both distance lines. The range reaches below zero because the sign of a
// radius gives the direction of the arc, and distances and offsets may be negative too.
constexpr double ACI_LIMIT = 2000000.0;

using AciDlgT = ArcCalcsInputDialogC;
using AciModelT = ArcCalcsModelC;

} // namespace

ArcCalcsInputDialogC::ArcCalcsInputDialogC()
    : m_task(INP::ChoiceLine(CCF_TASK, ACI_TOK_TASK,
                             {{ACI_TOK_CENTER, AciModelT::TASK_CENTER}, {ACI_TOK_OFFSET_POINT_TASK, AciModelT::TASK_OFFSET_POINT},
                              {ACI_TOK_BASE_POINT, AciModelT::TASK_BASE_POINT},
                              {ACI_TOK_SEGMENTATION, AciModelT::TASK_SEGMENTATION}})),
      m_method(INP::ChoiceLine(CCF_METHOD, ACI_TOK_METHOD, {{ACI_TOK_THREE_POINTS, AciModelT::METHOD_THREE_POINTS},
                                                            {ACI_TOK_RADIUS_METHOD, AciModelT::METHOD_RADIUS}})),
      m_start(INP::PointLine(CCF_START, ACI_TOK_START)), m_second(INP::PointLine(CCF_SECOND, ACI_TOK_SECOND)),
      m_end(INP::PointLine(CCF_END, ACI_TOK_END)), m_offsetPoint(INP::PointLine(CCF_OFFSET_POINT, ACI_TOK_OFFSET_POINT)),
      m_radius(INP::DistanceLine(CCF_RADIUS, ACI_TOK_RADIUS, -ACI_LIMIT, ACI_LIMIT)),
      m_deltaArc(INP::DistanceLine(CCF_DELTA_ARC, ACI_TOK_DELTA_ARC[0], -ACI_LIMIT, ACI_LIMIT)),
      m_deltaOffset(INP::DistanceLine(CCF_DELTA_OFFSET, ACI_TOK_DELTA_OFFSET[0], -ACI_LIMIT, ACI_LIMIT)),
      m_taskLine(&ArcCalcsInputDialogC::OnTaskChanged, this), m_methodLine(&ArcCalcsInputDialogC::OnTaskChanged, this)
{
    // All lines exist from here on, but only task, method and start point are added for good;
    // BuildDialog adds and removes the others.
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(ACI_TOK_HELP);
    SetColonPosLong(ACI_COLON_POSITION);
    (void)m_task->GetComboBoxCtrl()->SetSelectedId(AciModelT::TASK_OFFSET_POINT);  // an item
    (void)m_method->GetComboBoxCtrl()->SetSelectedId(AciModelT::METHOD_RADIUS);    // an item
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_task);
    (void)AddCtrl(m_method);
    (void)AddCtrl(m_start);
    // The observers are attached after the first selections are made, so that those do not trigger
    // a rebuild. Both lines share one handler because either choice changes the layout.
    m_taskLine.Attach(m_task->GetSubject());
    m_methodLine.Attach(m_method->GetSubject());
}

ArcCalcsInputDialogC::~ArcCalcsInputDialogC()
{
    // The lines not laid out at present are the page's own.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_second, m_end, m_offsetPoint, m_radius,
                                                                       m_deltaArc, m_deltaOffset}) {
        // A line that is laid out belongs to the dialog and goes with it. A line without a dialog
        // has no other owner and would leak, while deleting the others here would free them twice.
        // Task, method and start point are missing from the list because they stay added.
        if (line->GetDialog() == nullptr) {
            delete line;
        }
    }
}

ArcCalcsModelC* ArcCalcsInputDialogC::GetArcCalcsModel() const { return dynamic_cast<ArcCalcsModelC*>(GetModel()); }

unsigned short ArcCalcsInputDialogC::GetTaskFromDialog() const
{
    // An id outside 0 to 3 counts as task 2, so callers get a valid task in any case.
    const long task = m_task->GetComboBoxCtrl()->GetSelectedId();
    return task >= 0 && task <= AciModelT::TASK_SEGMENTATION ? static_cast<unsigned short>(task)
                                                             : AciModelT::TASK_BASE_POINT;
}

unsigned short ArcCalcsInputDialogC::GetMethodFromDialog() const
{
    // Anything other than the three point choice, also no choice at all, reads as the radius
    // method.
    return m_method->GetComboBoxCtrl()->GetSelectedId() == AciModelT::METHOD_THREE_POINTS
               ? AciModelT::METHOD_THREE_POINTS
               : AciModelT::METHOD_RADIUS;
}

ABL::DataManagementPointCtrlC* ArcCalcsInputDialogC::GetPointLine(long id) const
{
    // Gives null for an id that is not a point line; GetLine relies on this for ids it does not
    // know itself.
    switch (id) {
    case CCF_START: return m_start;
    case CCF_SECOND: return m_second;
    case CCF_END: return m_end;
    case CCF_OFFSET_POINT: return m_offsetPoint;
    default: return nullptr;
    }
}

GUI::ComboLineCtrlC* ArcCalcsInputDialogC::GetLine(long id) const
{
    switch (id) {
    case CCF_TASK: return m_task;
    case CCF_METHOD: return m_method;
    case CCF_RADIUS: return m_radius;
    case CCF_DELTA_ARC: return m_deltaArc;
    case CCF_DELTA_OFFSET: return m_deltaOffset;
    default: return GetPointLine(id);
    }
}

void ArcCalcsInputDialogC::BuildDialog()
{
    // Starts from the three fixed lines: whatever an earlier layout added is taken out first, so
    // that the lines can be added again in the right order. The lines keep their contents while
    // they are out.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_second, m_end, m_radius, m_offsetPoint,
                                                                       m_deltaArc, m_deltaOffset}) {
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    // The empty line is made anew for each layout, so the old one is deleted, but only after the
    // dialog has let go of it.
    if (m_emptyLine != nullptr && RemoveCtrl(m_emptyLine)) {
        delete m_emptyLine;
    }
    m_emptyLine = nullptr;
    // Remembered so that RefreshControls can tell whether the layout still fits the choices.
    m_builtMethod = GetMethodFromDialog();
    m_builtTask = GetTaskFromDialog();
    // Lines of this page not laid out at present: never refused.
    if (m_builtMethod == AciModelT::METHOD_THREE_POINTS) {
        (void)AddCtrl(m_second);
        (void)AddCtrl(m_end);
    } else {
        (void)AddCtrl(m_end);
        (void)AddCtrl(m_radius);
    }
    // Method 1 with task 1 gives start, end, radius, an empty line, distance along the arc and
    // offset. Tasks 0 and 3 need no lines beyond those of the arc itself.
    if (m_builtTask == AciModelT::TASK_OFFSET_POINT) {
        m_emptyLine = InsertEmptyLine();
        (void)AddCtrl(m_deltaArc);
        (void)AddCtrl(m_deltaOffset);
    } else if (m_builtTask == AciModelT::TASK_BASE_POINT) {
        m_emptyLine = InsertEmptyLine();
        (void)AddCtrl(m_offsetPoint);
    }
    // Runs after every rebuild so that the distance lines carry the labels of the configured
    // distance kind.
    ChangePrompDistanceType();
}

void ArcCalcsInputDialogC::ChangePrompDistanceType() const
{
    // Without a configuration model the labels stay as they are.
    if (const ConfigModelC* config = GetConfigModel()) {
        INP::LabelByDistanceKind(m_deltaArc, ACI_TOK_DELTA_ARC, config->m_usDistanceKind);
        INP::LabelByDistanceKind(m_deltaOffset, ACI_TOK_DELTA_OFFSET, config->m_usDistanceKind);
    }
}

void ArcCalcsInputDialogC::OnTaskChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // Saves the entries and the new choice into the model before the lines are moved about. The
    // rebuild is enclosed in BeginDraw and EndDraw so that it is drawn as one change.
    UpdateData();
    BeginDraw();
    BuildDialog();
    EndDraw();
}

void ArcCalcsInputDialogC::RefreshControls()
{
    const ArcCalcsModelC* model = GetArcCalcsModel();
    if (model != nullptr) {
        (void)m_task->GetComboBoxCtrl()->SetSelectedId(model->m_usTask);     // an item, or none chosen
        (void)m_method->GetComboBoxCtrl()->SetSelectedId(model->m_usMethod); // likewise
        // The choices were just set from the model; the lines are laid out again only if they no
        // longer match the last layout.
        if (m_builtTask != GetTaskFromDialog() || m_builtMethod != GetMethodFromDialog()) {
            BuildDialog();
        }
        // All four point lines are filled, also those not laid out, so that a later change of
        // method or task brings them back with the model's points.
        const std::pair<ABL::DataManagementPointCtrlC*, const StringC*> points[] = {
            {m_start, &model->m_strStartPointId}, {m_second, &model->m_strSecondPointId},
            {m_end, &model->m_strEndPointId}, {m_offsetPoint, &model->m_strOffsetPointId}};
        for (const auto& [line, id] : points) {
            // The list is renewed before the selection, so that points added to the job in the
            // meantime can be found.
            line->RefreshList();
            (void)line->SelectedPoint(*id, false); // an id the job lacks leaves the line
        }
        ABL::ShowValue(m_radius, model->m_dArcRadius);
        ABL::ShowValue(m_deltaArc, model->m_dDeltaArc);
        ABL::ShowValue(m_deltaOffset, model->m_dDeltaOffset);
    }
    // Runs without a model too, so the base class can still refresh the lines.
    GUI::StandardDialogC::RefreshControls();
}

void ArcCalcsInputDialogC::UpdateData()
{
    ArcCalcsModelC* model = GetArcCalcsModel();
    if (model == nullptr) {
        return;
    }
    // Every line is read, laid out or not, so entries survive a change of task or method. This
    // also replaces results in the model: a radius computed from three points, or the distance and
    // offset found by task 2, give way to what the lines hold.
    model->m_usTask = GetTaskFromDialog();
    model->m_usMethod = GetMethodFromDialog();
    model->m_strStartPointId = m_start->GetSelectedPointStr(false);
    model->m_strSecondPointId = m_second->GetSelectedPointStr(false);
    model->m_strEndPointId = m_end->GetSelectedPointStr(false);
    model->m_strOffsetPointId = m_offsetPoint->GetSelectedPointStr(false);
    model->m_dArcRadius = ABL::ValueOf(m_radius);
    model->m_dDeltaArc = ABL::ValueOf(m_deltaArc);
    model->m_dDeltaOffset = ABL::ValueOf(m_deltaOffset);
}

ArcCalcsInputControllerC::ArcCalcsInputControllerC() : m_dialog(new ArcCalcsInputDialogC)
{
    TakePage(m_dialog, 129);
}

bool ArcCalcsInputControllerC::SetModel(GUI::ModelC* model)
{
    // The type is checked first, so a foreign model reaches neither the controller nor the dialog.
    // The lines are filled only after both have taken the model.
    if (dynamic_cast<ArcCalcsModelC*>(model) == nullptr || !GUI::ControllerC::SetModel(model) ||
        !m_dialog->SetModel(model)) {
        return false;
    }
    m_dialog->RefreshControls();
    return true;
}

void ArcCalcsInputControllerC::UpdateData() { m_dialog->UpdateData(); }

long ArcCalcsInputControllerC::Validate()
{
    // The checks below look at the model, so the lines have to be copied into it first.
    UpdateData();
    const ArcCalcsModelC* model = m_dialog->GetArcCalcsModel();
    if (model == nullptr) {
        return ArcCalcsControllerC::AC_NO_MODEL;
    }
    long missing = 0;
    long focus = 0;
    // The first empty line in the order start, end, second, offset point is reported. With three
    // points, task 2 and both second and offset point empty, the result is AC_NO_SECOND and the
    // focus goes to the second point. Second and offset point are asked for only where the method
    // or task uses them. An id is only tested for being empty; whether the point can be read shows
    // in CalcArcPoint.
    if (model->m_strStartPointId.IsEmpty()) {
        missing = ArcCalcsControllerC::AC_NO_START;
        focus = AciDlgT::CCF_START;
    } else if (model->m_strEndPointId.IsEmpty()) {
        missing = ArcCalcsControllerC::AC_NO_END;
        focus = AciDlgT::CCF_END;
    } else if (model->m_usMethod == AciModelT::METHOD_THREE_POINTS && model->m_strSecondPointId.IsEmpty()) {
        missing = ArcCalcsControllerC::AC_NO_SECOND;
        focus = AciDlgT::CCF_SECOND;
    } else if (model->m_usTask == AciModelT::TASK_BASE_POINT && model->m_strOffsetPointId.IsEmpty()) {
        missing = ArcCalcsControllerC::AC_NO_OFFSET;
        focus = AciDlgT::CCF_OFFSET_POINT;
    }
    if (missing != 0) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ACI_MSG_NO_POINT, TXT::APP)); // a notice
        m_dialog->MoveFocusToCtrl(focus);
    }
    // Zero equals AC_OK, which callers compare with.
    return missing;
}

bool ArcCalcsInputControllerC::IsValueLine(long line) const
{
    // This and the two methods below sort the lines into values, bearings and points. A new line
    // has to be entered in the right one, and a value line also in SeedModifyValue and TakeValue.
    return line == AciDlgT::CCF_RADIUS || line == AciDlgT::CCF_DELTA_ARC || line == AciDlgT::CCF_DELTA_OFFSET;
}

// An arc is entered without bearings, which is why TakeValue leaves its bearing unused.
bool ArcCalcsInputControllerC::IsBearingLine(long /*line*/) const { return false; }

bool ArcCalcsInputControllerC::IsPointLine(long line) const
{
    return line == AciDlgT::CCF_START || line == AciDlgT::CCF_SECOND || line == AciDlgT::CCF_END ||
           line == AciDlgT::CCF_OFFSET_POINT;
}

unsigned long ArcCalcsInputControllerC::CallerNumber() const { return ArcCalcsControllerC::APPLICATION_TYPE; }

void ArcCalcsInputControllerC::SeedModifyValue(long line, ModifyValueModelC& value) const
{
    // Hands the present value and its kind to the editing screen; TakeValue is the way back. The
    // start value comes from the model and not from the line.
    const ArcCalcsModelC* model = m_dialog->GetArcCalcsModel();
    if (model == nullptr) {
        return;
    }
    switch (line) {
    case AciDlgT::CCF_RADIUS:
        value.m_sValueKind = ModifyValueModelC::VK_HORIZ_DISTANCE;
        value.m_dInputValue = model->m_dArcRadius;
        break;
    case AciDlgT::CCF_DELTA_ARC:
        value.m_sValueKind = ModifyValueModelC::VK_HORIZ_DISTANCE;
        value.m_sDistanceKind = static_cast<short>(m_dialog->GetConfigModel()->m_usDistanceKind);
        value.m_dInputValue = model->m_dDeltaArc;
        break;
    // The remaining value line is the offset, which is edited as an offset and not as a distance.
    default:
        value.m_sValueKind = ModifyValueModelC::VK_OFFSET;
        value.m_dInputValue = model->m_dDeltaOffset;
        break;
    }
}

void ArcCalcsInputControllerC::TakeValue(long line, double /*bearing*/, double distance, double offset)
{
    ArcCalcsModelC* model = m_dialog->GetArcCalcsModel();
    if (model == nullptr) {
        return;
    }
    // The offset line takes the offset, the other two the distance, matching the kinds set in
    // SeedModifyValue. Only the model changes here; the lines show the value after
    // RefreshControls.
    switch (line) {
    case AciDlgT::CCF_RADIUS: model->m_dArcRadius = distance; break;
    case AciDlgT::CCF_DELTA_ARC: model->m_dDeltaArc = distance; break;
    case AciDlgT::CCF_DELTA_OFFSET: model->m_dDeltaOffset = offset; break;
    default: break;
    }
}

long ArcCalcsInputControllerC::TakePointId(long line, const StringC& id)
{
    ArcCalcsModelC* model = m_dialog->GetArcCalcsModel();
    if (model == nullptr) {
        return line;
    }
    // Stores the id and returns the line that follows in the order of entry. With three points
    // this leads from start to second to end; with a radius the second point is left out. The
    // offset point returns its own line, as does an id that is no point line.
    switch (line) {
    case AciDlgT::CCF_START:
        model->m_strStartPointId = id;
        return m_dialog->GetMethodFromDialog() == AciModelT::METHOD_RADIUS ? AciDlgT::CCF_END : AciDlgT::CCF_SECOND;
    case AciDlgT::CCF_SECOND: model->m_strSecondPointId = id; return AciDlgT::CCF_END;
    case AciDlgT::CCF_END: model->m_strEndPointId = id; return AciDlgT::CCF_DELTA_OFFSET;
    case AciDlgT::CCF_OFFSET_POINT: model->m_strOffsetPointId = id; return line;
    default: return line;
    }
}

} // namespace COG
