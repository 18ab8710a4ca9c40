/*
 * Collects what an intersection needs: the dialog shows the point and value lines that the chosen
 * method uses, and the controller checks them and opens child pages that supply a value or a
 * measured point. The model is the meeting place: UpdateData copies the lines into it,
 * RefreshControls copies it back over them. Before a child opens, the id of the focused line goes
 * into m_activeControl; when the child closes, that id decides which model field takes the answer,
 * the lines are redrawn and the focus moves on. Line ids double as array offsets, so their order
 * matters throughout.
 */
#include "COG_IntersectionInput.h"

#include "COG_ConfigModel.h"
#include "COG_InputChildren.h"
#include "COG_InputLines.h"
#include "COG_Intersection.h"
#include "COG_Inverse.h"
#include "COG_LastInverse.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <iterator>
#include <limits>

namespace COG {

namespace {

constexpr unsigned short ISI_TOK_TITLE = 56;
constexpr unsigned short ISI_TOK_HELP = 59;
constexpr unsigned short ISI_TOK_METHOD = 7461;
// Indexed by method minus 1, so the order must follow MethodT: METHOD_POINTS, 4, takes the last
// entry, 65.
constexpr unsigned short ISI_TOK_METHODS[] = {62, 63, 64, 65};
constexpr unsigned short ISI_TOK_POINTS[] = {57, 58, 60, 61};
constexpr unsigned short ISI_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned short ISI_TOK_OFFSET = 7831;
constexpr unsigned long ISI_MSG_NO_POINT = 5510;
constexpr long ISI_FORMAT_GON_BEARING = 3;
constexpr short ISI_COLON_POSITION = 150;
// Applied in both directions: an offset may be negative, from -2000000 to 2000000.
constexpr double ISI_OFFSET_LIMIT = 2000000.0;

using DlgT = IntersectionInputDialogC;

// Creates the line for one value id. The tests rely on the order of the ids: after the bearings
// are picked out, everything from CCF_OFFSET_1 on is an offset, and what remains is a distance,
// which starts at 0 and has no practical upper limit. A new value id placed between these groups
// would get the wrong kind of line.
GUI::ComboLineCtrlC* isiValueLine(long id)
{
    if (id == DlgT::CCF_BEARING_1 || id == DlgT::CCF_BEARING_2) {
        return INP::BearingLine(id, TXT::BEARING);
    }
    if (id >= DlgT::CCF_OFFSET_1) {
        return INP::DistanceLine(id, ISI_TOK_OFFSET, -ISI_OFFSET_LIMIT, ISI_OFFSET_LIMIT);
    }
    return INP::DistanceLine(id, TXT::DISTANCE_LABELS[0], 0.0, std::numeric_limits<double>::max());
}

} // namespace

IntersectionInputDialogC::IntersectionInputDialogC()
    : m_method(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBox)),
      m_methodLine(&IntersectionInputDialogC::OnMethodChanged, this),
      m_angleFormat(&IntersectionInputDialogC::OnHorizAngleFormatChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(ISI_TOK_HELP);
    SetColonPosLong(ISI_COLON_POSITION);
    m_method->SetId(CCF_METHOD);
    m_method->SetTextTok(ISI_TOK_METHOD, TXT::APP);
    for (unsigned short method = IntersectionModelC::METHOD_BEARING_BEARING;
         method <= IntersectionModelC::METHOD_POINTS; ++method) {
        (void)m_method->GetComboBoxCtrl()->AddItemTok(ISI_TOK_METHODS[method - 1], TXT::APP, method);
    }
    (void)m_method->GetComboBoxCtrl()->SetSelectedId(IntersectionModelC::METHOD_BEARING_BEARING); // an item
    for (int i = 0; i < 4; ++i) {
        m_pointLines[static_cast<std::size_t>(i)] = INP::PointLine(CCF_POINT_1 + i, ISI_TOK_POINTS[i]);
    }
    // Index i belongs to the id CCF_BEARING_1 + i: bearings at 0 and 1, distances at 2 and 3,
    // offsets at 4 and 5. GetLine, RefreshControls and UpdateData depend on this order.
    for (int i = 0; i < 6; ++i) {
        m_values[static_cast<std::size_t>(i)] = isiValueLine(CCF_BEARING_1 + i);
    }
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_method);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_pointLines[0]);
    // Attached after the first selection is made, so that selection does not trigger a layout
    // while the page is still being built.
    m_methodLine.Attach(m_method->GetSubject());
    m_angleFormat.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
    // Called by hand because the observer reports later changes only; the bearing labels must suit
    // the present angle format from the start.
    OnHorizAngleFormatChanged(0, 0);
}

IntersectionInputDialogC::~IntersectionInputDialogC()
{
    // The lines not laid out at present are the page's own.
    for (std::size_t i = 1; i < m_pointLines.size(); ++i) {
        if (m_pointLines[i]->GetDialog() == nullptr) {
            delete m_pointLines[i];
        }
    }
    for (GUI::ComboLineCtrlC* line : m_values) {
        if (line->GetDialog() == nullptr) {
            delete line;
        }
    }
}

IntersectionModelC* IntersectionInputDialogC::GetIntersectionModel() const
{
    return dynamic_cast<IntersectionModelC*>(GetModel());
}

// Although const, this can change the model: the first call on a model without settings gives it a
// new ConfigModelC, which later calls then find. A dialog without a model gets null, and the
// callers have to allow for that.
ConfigModelC* IntersectionInputDialogC::GetConfigModel() const
{
    IntersectionModelC* model = GetIntersectionModel();
    if (model == nullptr) {
        return nullptr;
    }
    if (model->GetConfigModel() == nullptr) {
        model->SetConfigModel(new ConfigModelC); // run alone: the set's settings
    }
    return model->GetConfigModel();
}

bool IntersectionInputDialogC::UseOffsets() const
{
    const ConfigModelC* config = GetConfigModel();
    // Without a model the offset lines are shown.
    return config == nullptr || config->m_bUseOffsets;
}

// A selection outside 1 to 4 counts as bearing-bearing, so callers can switch on the result or
// compare it without a range check.
unsigned short IntersectionInputDialogC::GetMethodFromDialog() const
{
    const long method = m_method->GetComboBoxCtrl()->GetSelectedId();
    return method >= 1 && method <= 4 ? static_cast<unsigned short>(method) : IntersectionModelC::METHOD_BEARING_BEARING;
}

// Finds the method line or a value line. Point ids give null here, because those lines are kept in
// m_pointLines; callers that handle both must test for a point id first.
GUI::ComboLineCtrlC* IntersectionInputDialogC::GetLine(long id) const
{
    if (id == CCF_METHOD) {
        return m_method;
    }
    return id >= CCF_BEARING_1 && id <= CCF_OFFSET_2 ? m_values[static_cast<std::size_t>(id - CCF_BEARING_1)] : nullptr;
}

ABL::DataManagementPointCtrlC* IntersectionInputDialogC::GetPointDataManagementCtrl(int number) const
{
    return number >= 1 && number <= 4 ? m_pointLines[static_cast<std::size_t>(number - 1)] : nullptr;
}

OBS::SubjectC* IntersectionInputDialogC::GetMethodChangeSubject() const { return m_method->GetSubject(); }

void IntersectionInputDialogC::BuildDialog()
{
    const ConfigModelC* config = GetConfigModel();
    // The distance kind is an index into the labels; a kind beyond the table leaves the present
    // label in place.
    if (config != nullptr && config->m_usDistanceKind < std::size(TXT::DISTANCE_LABELS)) {
        for (long id : {CCF_DISTANCE_1, CCF_DISTANCE_2}) {
            GetLine(id)->SetTextTok(TXT::DISTANCE_LABELS[config->m_usDistanceKind], TXT::APP);
        }
    }
    for (std::size_t i = 1; i < m_pointLines.size(); ++i) {
        if (m_pointLines[i]->GetDialog() == this) {
            (void)RemoveCtrl(m_pointLines[i]); // a line of this page: handed back
        }
    }
    for (GUI::ComboLineCtrlC* line : m_values) {
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line);
        }
    }
    // Unlike the other lines the gap is made anew for each layout, so the old one is deleted once
    // the dialog has let go of it. Each layout below contains one 0 entry, which gives m_halfLine
    // its new value; a layout without it would leave the pointer on the deleted line.
    if (m_halfLine != nullptr && RemoveCtrl(m_halfLine)) {
        delete m_halfLine;
    }
    // Remembered so that RefreshControls can tell whether the layout still fits the method.
    m_builtFor = GetMethodFromDialog();
    const bool offsets = UseOffsets();
    // One entry per line of the layout; 0 the half-height line; -1 an
    // offset line left out.
    std::vector<long> lines;
    switch (m_builtFor) {
    case IntersectionModelC::METHOD_BEARING_DISTANCE:
        lines = {CCF_BEARING_1, offsets ? CCF_OFFSET_1 : -1, 0, CCF_POINT_2, CCF_DISTANCE_2};
        break;
    // Two circles have no line that could be moved sideways, so this layout has no offsets in
    // either setting.
    case IntersectionModelC::METHOD_DISTANCE_DISTANCE: lines = {CCF_DISTANCE_1, 0, CCF_POINT_2, CCF_DISTANCE_2}; break;
    case IntersectionModelC::METHOD_POINTS:
        lines = {CCF_POINT_2, offsets ? CCF_OFFSET_1 : -1, 0, CCF_POINT_3, CCF_POINT_4, offsets ? CCF_OFFSET_2 : -1};
        break;
    default:
        lines = {CCF_BEARING_1, offsets ? CCF_OFFSET_1 : -1, 0, CCF_POINT_2, CCF_BEARING_2, offsets ? CCF_OFFSET_2 : -1};
        break;
    }
    // Lines of this page not laid out at present: never refused.
    for (long id : lines) {
        if (id == 0) {
            m_halfLine = InsertEmptyLineHalf();
        } else if (id >= CCF_POINT_2 && id <= CCF_POINT_4) {
            (void)AddCtrl(m_pointLines[static_cast<std::size_t>(id - CCF_POINT_1)]);
        } else if (id > 0) {
            (void)AddCtrl(GetLine(id));
        }
    }
}

// Reacts to a choice in the method line, and also to the notification the controller sends through
// the same subject when settings change. Only the layout is redone; the model is not read, so
// entries not yet stored remain in their lines.
void IntersectionInputDialogC::OnMethodChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    BeginDraw();
    BuildDialog();
    EndDraw();
}

// Changes the labels of both bearing lines, including one that is not laid out at present, so a
// later change of method shows the right text at once.
void IntersectionInputDialogC::OnHorizAngleFormatChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    const bool fromSouth = GUI::ConfigC::GetFormatAngleHoriz() == ISI_FORMAT_GON_BEARING;
    for (long id : {CCF_BEARING_1, CCF_BEARING_2}) {
        GetLine(id)->SetTextTok(fromSouth ? ISI_TOK_BEARING_FROM_SOUTH : TXT::BEARING, TXT::APP);
    }
}

// Copies the model into the lines. The method comes first because it decides the layout, and a
// rebuild happens only if the method differs from the one built for; a changed offset setting is
// not noticed here. Whatever was entered since the last UpdateData is overwritten.
void IntersectionInputDialogC::RefreshControls()
{
    const IntersectionModelC* model = GetIntersectionModel();
    if (model != nullptr) {
        (void)m_method->GetComboBoxCtrl()->SetSelectedId(model->m_method); // 1 to 4: an item of the line
        if (m_builtFor != GetMethodFromDialog()) {
            BuildDialog();
        }
        for (std::size_t i = 0; i < m_pointLines.size(); ++i) {
            // The list is read again before the selection, so that a point added to the job
            // meanwhile can be found in it.
            m_pointLines[i]->RefreshList();
            (void)m_pointLines[i]->SelectedPoint(model->m_pointIds[i], false); // an id the job lacks leaves the line
        }
        // Same order as m_values; the two arrays are matched by position only.
        const double values[] = {model->m_bearing1, model->m_bearing2, model->m_distance1,
                                 model->m_distance2, model->m_offset1, model->m_offset2};
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            ABL::ShowValue(m_values[i], values[i]);
        }
    }
    GUI::StandardDialogC::RefreshControls();
}

// Copies the lines into the model, including those the current method does not show. A distance
// entered for distance-distance is therefore still there after a visit to another method.
void IntersectionInputDialogC::UpdateData()
{
    IntersectionModelC* model = GetIntersectionModel();
    if (model == nullptr) {
        return;
    }
    model->m_method = GetMethodFromDialog();
    for (std::size_t i = 0; i < m_pointLines.size(); ++i) {
        model->m_pointIds[i] = m_pointLines[i]->GetSelectedPointStr(false);
    }
    model->m_bearing1 = ABL::ValueOf(m_values[0]);
    model->m_bearing2 = ABL::ValueOf(m_values[1]);
    model->m_distance1 = ABL::ValueOf(m_values[2]);
    model->m_distance2 = ABL::ValueOf(m_values[3]);
    model->m_offset1 = ABL::ValueOf(m_values[4]);
    model->m_offset2 = ABL::ValueOf(m_values[5]);
}

// Ignores ids without a line, lines the current layout leaves out and lines that cannot take the
// focus. Callers may thus pass a stored id without checking it against the method.
void IntersectionInputDialogC::MoveFocusToCtrl(long focus)
{
    GUI::BaseCtrlC* line = nullptr;
    if (focus >= CCF_POINT_1 && focus <= CCF_POINT_4) {
        line = m_pointLines[static_cast<std::size_t>(focus - CCF_POINT_1)];
    } else {
        line = GetLine(focus);
    }
    if (line != nullptr && line->GetDialog() == this && line->CanTakeFocus()) {
        (void)SetFocusCtrl(line); // a line of this page that takes the focus
    }
}

// Moves the focus to the line that follows the given one, following the order of BuildDialog; a
// change to a layout there must be repeated here. By points with offsets runs point 1, point 2,
// offset 1, point 3, point 4, offset 2; without offsets, point 2 leads straight to point 3. The
// last line of a layout, or a line the method does not use, yields itself.
void IntersectionInputDialogC::MoveFocusNextCtrl(long control)
{
    const unsigned short method = GetMethodFromDialog();
    const bool offsets = UseOffsets();
    using M = IntersectionModelC;
    long next = control;
    switch (control) {
    case CCF_POINT_1:
        next = method == M::METHOD_DISTANCE_DISTANCE ? CCF_DISTANCE_1
               : method == M::METHOD_POINTS          ? CCF_POINT_2
                                                     : CCF_BEARING_1;
        break;
    case CCF_POINT_2:
        next = method == M::METHOD_BEARING_BEARING ? CCF_BEARING_2
               : method == M::METHOD_POINTS        ? (offsets ? CCF_OFFSET_1 : CCF_POINT_3)
                                                   : CCF_DISTANCE_2;
        break;
    case CCF_POINT_3: next = method == M::METHOD_POINTS ? CCF_POINT_4 : control; break;
    case CCF_POINT_4: next = method == M::METHOD_POINTS && offsets ? CCF_OFFSET_2 : control; break;
    case CCF_BEARING_1:
        // Up to METHOD_BEARING_DISTANCE means methods 1 and 2, the two that show bearing 1.
        next = method <= M::METHOD_BEARING_DISTANCE ? (offsets ? CCF_OFFSET_1 : CCF_POINT_2) : control;
        break;
    case CCF_BEARING_2: next = method == M::METHOD_BEARING_BEARING && offsets ? CCF_OFFSET_2 : control; break;
    case CCF_DISTANCE_1: next = method == M::METHOD_DISTANCE_DISTANCE ? CCF_POINT_2 : control; break;
    case CCF_OFFSET_1:
        next = method <= M::METHOD_BEARING_DISTANCE ? CCF_POINT_2 : method == M::METHOD_POINTS ? CCF_POINT_3 : control;
        break;
    default: break;
    }
    MoveFocusToCtrl(next);
}

void IntersectionInputDialogC::OnChildFocusGot(unsigned short id)
{
    if (id >= CCF_METHOD && id <= CCF_OFFSET_2) {
        // Set before the notification, because the controller's observer ignores the parameter and
        // asks the dialog for the focused line.
        m_focus = id;
        m_focusChange.Notify(INP::EV_FOCUS_CHANGED, id);
    }
}

void IntersectionInputDialogC::OnShown(bool shown)
{
    if (shown) {
        // Built on each showing, even for an unchanged method, since the offset setting or the
        // distance kind may have changed while the page was hidden. The focus is set last, as
        // MoveFocusToCtrl passes over lines that are not laid out.
        BuildDialog();
        RefreshControls();
        if (const IntersectionModelC* model = GetIntersectionModel()) {
            MoveFocusToCtrl(model->m_activeControl);
        }
    }
    GUI::StandardDialogC::OnShown(shown);
}

IntersectionInputControllerC::IntersectionInputControllerC()
    : m_dialog(new IntersectionInputDialogC), m_focusObserver(&IntersectionInputControllerC::OnGetFocusChange, this)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, ISI_TOK_TITLE);
    SetRunInTabbedDialog();
    (void)AddDialog(DLG_INPUT, m_dialog); // the first dialog: taken
    (void)SetActiveDialog(DLG_INPUT, false);
    m_focusObserver.Attach(m_dialog->GetFocusChangeSubject());
}

// Detached before the base class is destroyed, so a focus change during its teardown cannot call
// into this controller.
IntersectionInputControllerC::~IntersectionInputControllerC() { m_focusObserver.Detach(); }

bool IntersectionInputControllerC::SetModel(GUI::ModelC* model)
{
    // The type test comes first, so null or a model of another class is refused before the base
    // class or the dialog receives it.
    if (dynamic_cast<IntersectionModelC*>(model) == nullptr || !GUI::ControllerC::SetModel(model) ||
        !m_dialog->SetModel(model)) {
        return false;
    }
    m_dialog->RefreshControls();
    return true;
}

void IntersectionInputControllerC::UpdateData() { m_dialog->UpdateData(); }

// Stores the lines, then checks that the method's points are chosen: 0 lets the caller go on, 1
// means a point is missing and the user has been told. By points needs all four, the other methods
// the first two. With method 4 and point 3 empty, i is 2 and the focus goes to CCF_POINT_1 + 2.
// Values are not checked, and without a model the answer is 0.
long IntersectionInputControllerC::Validate()
{
    UpdateData();
    const IntersectionModelC* model = m_dialog->GetIntersectionModel();
    if (model == nullptr) {
        return 0;
    }
    const int needed = model->m_method == IntersectionModelC::METHOD_POINTS ? 4 : 2;
    for (int i = 0; i < needed; ++i) {
        if (model->m_pointIds[static_cast<std::size_t>(i)].IsEmpty()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(ISI_MSG_NO_POINT, TXT::APP)); // a notice
            m_dialog->MoveFocusToCtrl(IntersectionInputDialogC::CCF_POINT_1 + i);
            return 1;
        }
    }
    return 0;
}

namespace {

constexpr unsigned short ISI_TOK_INVERSE = 46;
constexpr unsigned short ISI_TOK_LAST_INVERSE = 48;
constexpr unsigned short ISI_TOK_MODIFY_VALUE = 49;
// The same number as IntersectionControllerC::APPLICATION_TYPE; it tells the inverse page which
// application called it.
constexpr unsigned long ISI_INVERSE_APPLICATION = 10023;

bool isiValueLineId(long id)
{
    return id >= IntersectionInputDialogC::CCF_BEARING_1 && id <= IntersectionInputDialogC::CCF_OFFSET_2;
}

bool isiPointLineId(long id)
{
    return id >= IntersectionInputDialogC::CCF_POINT_1 && id <= IntersectionInputDialogC::CCF_POINT_4;
}

} // namespace

void IntersectionInputControllerC::OnControllerActivated() { SetFunctionKeys(); }

void IntersectionInputControllerC::OnGetFocusChange(unsigned short /*event*/, unsigned long /*parameter*/)
{
    SetFunctionKeys();
}

// Sets the keys for the focused line, and so runs again on each focus change. Value lines enable
// F2, F4 and shift F4, point lines enable F5; on the method line none of the four is enabled. The
// key handlers repeat the test for themselves.
void IntersectionInputControllerC::SetFunctionKeys()
{
    const long focus = m_dialog->GetFocusedId();
    const unsigned char values = isiValueLineId(focus) ? FKDef::FLAG_ENABLED : 0;
    SetFunctionKey(GUI::FK_F2, FKDef(TXT::APP, ISI_TOK_INVERSE, values, this));
    SetFunctionKey(GUI::FK_F4, FKDef(TXT::APP, ISI_TOK_LAST_INVERSE, values, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(TXT::APP, ISI_TOK_MODIFY_VALUE, values, this));
    SetFunctionKey(GUI::FK_F5, MeasuringKey(isiPointLineId(focus), this));
    ActivateFunctionKeys();
}

GUI::ControllerC* IntersectionInputControllerC::OpenChild(long id)
{
    if (id != MEASURING_ID) {
        // The closing child redraws all lines from the model, so entries that exist only on the
        // screen would be lost without this.
        UpdateData();
    }
    if (IntersectionModelC* model = m_dialog->GetIntersectionModel()) {
        // Kept because the focus is elsewhere by the time the child closes; the stored id then
        // says where its answer belongs.
        model->m_activeControl = m_dialog->GetFocusedId();
    }
    return OpenInputChild(*this, id);
}

void IntersectionInputControllerC::OnF2Pressed()
{
    if (!isiValueLineId(m_dialog->GetFocusedId())) {
        return;
    }
    GUI::ControllerC* child = OpenChild(INVERSE_ID);
    auto* inverse = child != nullptr ? dynamic_cast<InverseModelC*>(child->GetModel()) : nullptr;
    if (inverse == nullptr) {
        return;
    }
    inverse->SetConfigModel(m_dialog->GetConfigModel());
    inverse->m_callingApplication = ISI_INVERSE_APPLICATION;
    (void)m_inverseModel.SetModel(inverse);
    (void)SetActiveController(INVERSE_ID, true); // present just above
}

void IntersectionInputControllerC::OnF4Pressed()
{
    const long focus = m_dialog->GetFocusedId();
    if (!isiValueLineId(focus)) {
        return;
    }
    auto* list = dynamic_cast<LastInverseControllerC*>(OpenChild(LAST_INVERSE_ID));
    if (list == nullptr) {
        return;
    }
    // True for distance and offset lines, false for bearings, again by the order of the ids.
    // Offsets count as lengths here, as they do in SetValueFromModel.
    list->SetTableConfig(focus >= IntersectionInputDialogC::CCF_DISTANCE_1);
    (void)m_lastInverseModel.SetModel(list->GetModel());
    (void)SetActiveController(LAST_INVERSE_ID, true); // present just above
}

void IntersectionInputControllerC::OnSHF4Pressed()
{
    const long focus = m_dialog->GetFocusedId();
    const IntersectionModelC* model = m_dialog->GetIntersectionModel();
    if (!isiValueLineId(focus) || model == nullptr) {
        return;
    }
    // Must be asked before OpenChild, after which the controller exists in either case. A child
    // that was already there keeps its values.
    const bool made = GetController(MODIFY_VALUE_ID) == nullptr;
    GUI::ControllerC* child = OpenChild(MODIFY_VALUE_ID);
    auto* value = child != nullptr ? dynamic_cast<ModifyValueModelC*>(child->GetModel()) : nullptr;
    if (value == nullptr) {
        return;
    }
    // The starting value can be taken from the model because OpenChild has just stored the lines
    // there. The child's dialog existed before these fields were filled, so it has to be refreshed
    // to show them.
    if (made) {
        using D = IntersectionInputDialogC;
        switch (focus) {
        case D::CCF_BEARING_1:
        case D::CCF_BEARING_2:
            value->m_sValueKind = ModifyValueModelC::VK_BEARING;
            value->m_dInputValue = focus == D::CCF_BEARING_1 ? model->m_bearing1 : model->m_bearing2;
            break;
        case D::CCF_DISTANCE_1:
        case D::CCF_DISTANCE_2:
            value->m_sValueKind = ModifyValueModelC::VK_HORIZ_DISTANCE;
            value->m_sDistanceKind = static_cast<short>(m_dialog->GetConfigModel()->m_usDistanceKind);
            value->m_dInputValue = focus == D::CCF_DISTANCE_1 ? model->m_distance1 : model->m_distance2;
            break;
        default:
            value->m_sValueKind = ModifyValueModelC::VK_OFFSET;
            value->m_dInputValue = focus == D::CCF_OFFSET_1 ? model->m_offset1 : model->m_offset2;
            break;
        }
        child->GetActiveDialog()->RefreshControls();
    }
    (void)m_modifyValueModel.SetModel(value);
    (void)SetActiveController(MODIFY_VALUE_ID, true); // present just above
}

void IntersectionInputControllerC::OnF5Pressed()
{
    if (!isiPointLineId(m_dialog->GetFocusedId())) {
        return;
    }
    if (IntersectionModelC* model = m_dialog->GetIntersectionModel()) {
        model->m_activeControl = m_dialog->GetFocusedId();
    }
    (void)m_surveyModel.SetModel(OpenMeasuring(*this, m_dialog->GetConfigModel()));
}

// Puts the measured point into the point line that had the focus: with CCF_POINT_3 active, the id
// goes to index 2. An empty id changes nothing, so the earlier choice survives a measurement that
// gave no point.
void IntersectionInputControllerC::SetPointIdFromSurvey(const StringC& id)
{
    IntersectionModelC* model = m_dialog->GetIntersectionModel();
    if (model == nullptr || id.IsEmpty() || !isiPointLineId(model->m_activeControl)) {
        return;
    }
    model->m_pointIds[static_cast<std::size_t>(model->m_activeControl - IntersectionInputDialogC::CCF_POINT_1)] = id;
    m_dialog->RefreshControls(); // the point lines read the job again
}

// Callers hand over both an angle and a distance, and the active line decides which is used. With
// distance 2 active, an inverse result fills m_distance2 and its bearing is dropped; an offset
// line takes the distance too. For any other line the model stays as it is, but the lines are
// still redrawn.
void IntersectionInputControllerC::SetValueFromModel(double angle, double distance)
{
    IntersectionModelC* model = m_dialog->GetIntersectionModel();
    if (model == nullptr) {
        return;
    }
    using D = IntersectionInputDialogC;
    switch (model->m_activeControl) {
    case D::CCF_BEARING_1: model->m_bearing1 = angle; break;
    case D::CCF_BEARING_2: model->m_bearing2 = angle; break;
    case D::CCF_DISTANCE_1: model->m_distance1 = distance; break;
    case D::CCF_DISTANCE_2: model->m_distance2 = distance; break;
    case D::CCF_OFFSET_1: model->m_offset1 = distance; break;
    case D::CCF_OFFSET_2: model->m_offset2 = distance; break;
    default: break;
    }
    m_dialog->RefreshControls();
}

// Takes over the result of a closed child, releases the child and moves the focus on. The inverse
// counts with any code except the back key, while the list and the modified value need the
// continue key. For a measurement the code is passed on to MeasuredPointId, which supplies the id.
void IntersectionInputControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == INVERSE_ID && code != GUI::EC_KEY_BACK) {
        const auto* inverse = dynamic_cast<const InverseModelC*>(m_inverseModel.GetModel());
        if (IntersectionModelC* model = m_dialog->GetIntersectionModel(); inverse != nullptr && model != nullptr) {
            SetValueFromModel(inverse->m_bearing, inverse->m_horizDist);
            if (TakeChangedSettings(*inverse, *model)) {
                // SetValueFromModel has refreshed the lines, but that rebuilds the layout only for
                // another method. The notification forces a rebuild, so offset lines appear or
                // vanish with the new setting.
                m_dialog->GetMethodChangeSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 0); // laid out for the new settings
            }
        }
    } else if (id == LAST_INVERSE_ID && code == GUI::EC_KEY_CONT) {
        if (const auto* list = dynamic_cast<const LastInverseModelC*>(m_lastInverseModel.GetModel())) {
            SetValueFromModel(list->m_returnedBearing, list->m_returnedHorizDist);
        }
    } else if (id == MODIFY_VALUE_ID && code == GUI::EC_KEY_CONT) {
        if (const auto* value = dynamic_cast<const ModifyValueModelC*>(m_modifyValueModel.GetModel())) {
            // The child returns one number, passed as both angle and distance; the active line
            // picks the meaning.
            SetValueFromModel(value->m_dOutputValue, value->m_dOutputValue);
        }
    } else if (id == MEASURING_ID) {
        SetPointIdFromSurvey(MeasuredPointId(dynamic_cast<const ABL::SurveyModelC*>(m_surveyModel.GetModel()), code));
    }
    // Ids of other controllers are not destroyed here. For its own children, destruction means the
    // next key press creates a new one, which OnSHF4Pressed then fills with the current value.
    const bool ours = id == INVERSE_ID || id == LAST_INVERSE_ID || id == MODIFY_VALUE_ID || id == MEASURING_ID;
    (void)m_inverseModel.SetModel(nullptr);
    (void)m_lastInverseModel.SetModel(nullptr);
    (void)m_modifyValueModel.SetModel(nullptr);
    (void)m_surveyModel.SetModel(nullptr);
    if (ours) {
        (void)DestroyController(id); // the child that closed: present
    }
    (void)SetActiveDialog(DLG_INPUT, true); // the page's one dialog
    if (const IntersectionModelC* model = m_dialog->GetIntersectionModel()) {
        // Happens for each closing code, also when no value was taken over. After a bearing 1 in
        // bearing-distance without offsets, the focus lands on point 2.
        m_dialog->MoveFocusNextCtrl(model->m_activeControl);
    }
}

} // namespace COG
