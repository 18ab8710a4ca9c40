/*
 * Lays out the input page of the line calculations and moves its entries to and from the line
 * model. The dialog creates all its lines once but shows only those that the chosen task and
 * method need; a change of either saves the entries first and then rebuilds the layout.
 * RefreshControls carries the model into the lines and UpdateData carries the lines back,
 * including those not laid out, so an entry outlives the time its line is hidden. The controller
 * checks that the needed points are chosen and passes single values and point ids in and out by
 * line id.
 */
#include "COG_LineCalcsInput.h"

#include "COG_ConfigModel.h"
#include "COG_InputLines.h"
#include "COG_LineCalcs.h"
#include "COG_ModifyValue.h"
#include "COG_Texts.h"

#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"

#include <limits>

namespace COG {

namespace {

constexpr unsigned short LCI_TOK_HELP = 107;
constexpr unsigned short LCI_TOK_TASK = 108;
constexpr unsigned short LCI_TOK_METHOD = 7461;
constexpr unsigned short LCI_TOK_BASE_POINT = 109;
constexpr unsigned short LCI_TOK_OFFSET_POINT_TASK = 110;
constexpr unsigned short LCI_TOK_SEGMENTATION = 154;
constexpr unsigned short LCI_TOK_TWO_POINTS = 111;
constexpr unsigned short LCI_TOK_AZIMUTH_DISTANCE = 112;
constexpr unsigned short LCI_TOK_START = 5227;
constexpr unsigned short LCI_TOK_END = 5226;
constexpr unsigned short LCI_TOK_OFFSET_POINT = 113;
constexpr unsigned short LCI_TOK_BEARING_FROM_SOUTH = 23;
constexpr unsigned short LCI_TOK_LENGTH[] = {17, 67, 68};
constexpr unsigned short LCI_TOK_DELTA_LINE[] = {114, 141, 142};
constexpr unsigned short LCI_TOK_DELTA_OFFSET[] = {120, 145, 146};
constexpr unsigned long LCI_MSG_NO_POINT = 5510;
constexpr long LCI_FORMAT_GON_BEARING = 3;
constexpr short LCI_COLON_POSITION = 150;
constexpr double LCI_LIMIT = 2000000.0;

using LciDlgT = LineCalcsInputDialogC;
using LciModelT = LineCalcsModelC;

} // namespace

// Only the task, the method and the start point are added here, because every choice uses them;
// BuildDialog places the others. The length starts at 0, while the two deltas may be negative and
// run from -2000000 to 2000000.
LineCalcsInputDialogC::LineCalcsInputDialogC()
    : m_task(INP::ChoiceLine(CCF_TASK, LCI_TOK_TASK, {{LCI_TOK_BASE_POINT, LciModelT::TASK_BASE_POINT},
                                                      {LCI_TOK_OFFSET_POINT_TASK, LciModelT::TASK_OFFSET_POINT},
                                                      {LCI_TOK_SEGMENTATION, LciModelT::TASK_SEGMENTATION}})),
      m_method(INP::ChoiceLine(CCF_METHOD, LCI_TOK_METHOD, {{LCI_TOK_TWO_POINTS, LciModelT::METHOD_TWO_POINTS},
                                                            {LCI_TOK_AZIMUTH_DISTANCE, LciModelT::METHOD_AZIMUTH_DISTANCE}})),
      m_start(INP::PointLine(CCF_START, LCI_TOK_START)), m_end(INP::PointLine(CCF_END, LCI_TOK_END)),
      m_offsetPoint(INP::PointLine(CCF_OFFSET_POINT, LCI_TOK_OFFSET_POINT)),
      m_azimuth(INP::BearingLine(CCF_AZIMUTH, TXT::BEARING)),
      m_length(INP::DistanceLine(CCF_LENGTH, LCI_TOK_LENGTH[0], 0.0, std::numeric_limits<double>::max())),
      m_deltaLine(INP::DistanceLine(CCF_DELTA_LINE, LCI_TOK_DELTA_LINE[0], -LCI_LIMIT, LCI_LIMIT)),
      m_deltaOffset(INP::DistanceLine(CCF_DELTA_OFFSET, LCI_TOK_DELTA_OFFSET[0], -LCI_LIMIT, LCI_LIMIT)),
      m_taskLine(&LineCalcsInputDialogC::OnTaskChanged, this), m_methodLine(&LineCalcsInputDialogC::OnTaskChanged, this),
      m_angleFormat(&LineCalcsInputDialogC::OnHorizAngleFormatChanged, this)
{
    SetTxtApplicationId(TXT::APP);
    SetHelpTok(LCI_TOK_HELP);
    SetColonPosLong(LCI_COLON_POSITION);
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_task);
    (void)AddCtrl(m_method);
    (void)InsertEmptyLine();
    (void)AddCtrl(m_start);
    m_taskLine.Attach(m_task->GetSubject());
    m_methodLine.Attach(m_method->GetSubject());
    m_angleFormat.Attach(GUI::ConfigC::GetFormatAngleHorizSubject());
    // The observer reports later changes only, so this direct call sets the label for the current
    // format. The handler ignores both arguments, hence the zeros.
    OnHorizAngleFormatChanged(0, 0);
}

LineCalcsInputDialogC::~LineCalcsInputDialogC()
{
    // The lines not laid out at present are the page's own.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_end, m_offsetPoint, m_azimuth, m_length,
                                                                       m_deltaLine, m_deltaOffset}) {
        // A line that has a dialog is left to that dialog; deleting it here as well would free it
        // twice.
        if (line->GetDialog() == nullptr) {
            delete line;
        }
    }
}

LineCalcsModelC* LineCalcsInputDialogC::GetLineCalcsModel() const { return dynamic_cast<LineCalcsModelC*>(GetModel()); }

unsigned short LineCalcsInputDialogC::GetTaskFromDialog() const
{
    const long task = m_task->GetComboBoxCtrl()->GetSelectedId();
    // An id outside 0 to 2, such as a negative one for no selection, reads as the base point task.
    // The range is checked before the cast, which would turn a negative id into a large number.
    return task >= 0 && task <= LciModelT::TASK_SEGMENTATION ? static_cast<unsigned short>(task) : LciModelT::TASK_BASE_POINT;
}

unsigned short LineCalcsInputDialogC::GetMethodFromDialog() const
{
    // Whatever is not the azimuth and distance entry counts as two points, so the callers always
    // get one of the two methods.
    return m_method->GetComboBoxCtrl()->GetSelectedId() == LciModelT::METHOD_AZIMUTH_DISTANCE
               ? LciModelT::METHOD_AZIMUTH_DISTANCE
               : LciModelT::METHOD_TWO_POINTS;
}

ABL::DataManagementPointCtrlC* LineCalcsInputDialogC::GetPointLine(long id) const
{
    switch (id) {
    case CCF_START: return m_start;
    case CCF_END: return m_end;
    case CCF_OFFSET_POINT: return m_offsetPoint;
    default: return nullptr;
    }
}

GUI::ComboLineCtrlC* LineCalcsInputDialogC::GetLine(long id) const
{
    switch (id) {
    case CCF_TASK: return m_task;
    case CCF_METHOD: return m_method;
    case CCF_AZIMUTH: return m_azimuth;
    case CCF_LENGTH: return m_length;
    case CCF_DELTA_LINE: return m_deltaLine;
    case CCF_DELTA_OFFSET: return m_deltaOffset;
    // The point lines are found through GetPointLine, which gives null for an id that no line has.
    default: return GetPointLine(id);
    }
}

void LineCalcsInputDialogC::BuildDialog()
{
    // All changeable lines are taken out before any is added, so the new order depends on the
    // present choice alone and not on the layout before it.
    for (GUI::BaseCtrlC* line : std::initializer_list<GUI::BaseCtrlC*>{m_end, m_azimuth, m_length, m_offsetPoint,
                                                                       m_deltaLine, m_deltaOffset}) {
        // Lines that are not laid out have nothing to be removed from and are passed over.
        if (line->GetDialog() == this) {
            (void)RemoveCtrl(line); // a line of this page: handed back
        }
    }
    // The empty line is made anew for each layout, so it is deleted and not kept like the others,
    // but only once the dialog has let go of it.
    if (m_emptyLine != nullptr && RemoveCtrl(m_emptyLine)) {
        delete m_emptyLine;
    }
    m_emptyLine = nullptr;
    // The choice is remembered so that RefreshControls can tell whether the layout still fits. Two
    // points with a base point give the end point, an empty line and the offset point; azimuth and
    // length with an offset point give azimuth, length and the two deltas.
    m_builtMethod = GetMethodFromDialog();
    m_builtTask = GetTaskFromDialog();
    // Lines of this page not laid out at present: never refused.
    if (m_builtMethod == LciModelT::METHOD_TWO_POINTS) {
        (void)AddCtrl(m_end);
        m_emptyLine = InsertEmptyLine();
    } else {
        (void)AddCtrl(m_azimuth);
        (void)AddCtrl(m_length);
    }
    // The segmentation task matches neither branch: it needs the line and no further entry.
    if (m_builtTask == LciModelT::TASK_BASE_POINT) {
        (void)AddCtrl(m_offsetPoint);
    } else if (m_builtTask == LciModelT::TASK_OFFSET_POINT) {
        (void)AddCtrl(m_deltaLine);
        (void)AddCtrl(m_deltaOffset);
    }
    ChangePrompDistanceType();
}

void LineCalcsInputDialogC::ChangePrompDistanceType() const
{
    const ConfigModelC* config = GetConfigModel();
    // Without a configuration the distance kind is unknown and the lines keep the labels they
    // have.
    if (config == nullptr) {
        return;
    }
    INP::LabelByDistanceKind(m_length, LCI_TOK_LENGTH, config->m_usDistanceKind);
    INP::LabelByDistanceKind(m_deltaLine, LCI_TOK_DELTA_LINE, config->m_usDistanceKind);
    INP::LabelByDistanceKind(m_deltaOffset, LCI_TOK_DELTA_OFFSET, config->m_usDistanceKind);
}

void LineCalcsInputDialogC::OnTaskChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // The save must come before the rebuild. It puts the new task and method into the model
    // together with the entries of the lines that are about to leave the page.
    UpdateData();
    BeginDraw();
    BuildDialog();
    EndDraw();
}

void LineCalcsInputDialogC::OnHorizAngleFormatChanged(unsigned short /*event*/, unsigned long /*parameter*/)
{
    const bool fromSouth = GUI::ConfigC::GetFormatAngleHoriz() == LCI_FORMAT_GON_BEARING;
    // Only the label depends on the format; the bearing held by the line and the model is not
    // touched.
    m_azimuth->SetTextTok(fromSouth ? LCI_TOK_BEARING_FROM_SOUTH : TXT::BEARING, TXT::APP);
}

void LineCalcsInputDialogC::RefreshControls()
{
    const LineCalcsModelC* model = GetLineCalcsModel();
    if (model != nullptr) {
        (void)m_task->GetComboBoxCtrl()->SetSelectedId(model->m_usTask);     // an item, or none chosen
        (void)m_method->GetComboBoxCtrl()->SetSelectedId(model->m_usMethod); // likewise
        // The comparison uses what the choice lines now show and not the model, so the layout fits
        // the visible choice even if an id from the model was not taken. An unchanged choice skips
        // the rebuild.
        if (m_builtTask != GetTaskFromDialog() || m_builtMethod != GetMethodFromDialog()) {
            BuildDialog();
        }
        const std::pair<ABL::DataManagementPointCtrlC*, const StringC*> points[] = {
            {m_start, &model->m_strStartPointId}, {m_end, &model->m_strEndPointId},
            {m_offsetPoint, &model->m_strOffsetPointId}};
        for (const auto& [line, id] : points) {
            // The list is renewed before the id is selected, so that the selection works on the
            // present points of the job.
            line->RefreshList();
            (void)line->SelectedPoint(*id, false); // an id the job lacks leaves the line
        }
        ABL::ShowValue(m_azimuth, model->m_dLineAzimuth);
        ABL::ShowValue(m_length, model->m_dLineLength);
        ABL::ShowValue(m_deltaLine, model->m_dDeltaLine);
        ABL::ShowValue(m_deltaOffset, model->m_dDeltaOffset);
    }
    GUI::StandardDialogC::RefreshControls();
}

void LineCalcsInputDialogC::UpdateData()
{
    LineCalcsModelC* model = GetLineCalcsModel();
    if (model == nullptr) {
        return;
    }
    // Every field is overwritten by its line. Code that changes the model directly must therefore
    // call RefreshControls before this runs again, or the old entry in the line replaces the
    // change.
    model->m_usTask = GetTaskFromDialog();
    model->m_usMethod = GetMethodFromDialog();
    model->m_strStartPointId = m_start->GetSelectedPointStr(false);
    model->m_strEndPointId = m_end->GetSelectedPointStr(false);
    model->m_strOffsetPointId = m_offsetPoint->GetSelectedPointStr(false);
    model->m_dLineAzimuth = ABL::ValueOf(m_azimuth);
    model->m_dLineLength = ABL::ValueOf(m_length);
    model->m_dDeltaLine = ABL::ValueOf(m_deltaLine);
    model->m_dDeltaOffset = ABL::ValueOf(m_deltaOffset);
}

LineCalcsInputControllerC::LineCalcsInputControllerC() : m_dialog(new LineCalcsInputDialogC)
{
    TakePage(m_dialog, 106);
}

bool LineCalcsInputControllerC::SetModel(GUI::ModelC* model)
{
    // The type is checked first, so a wrong model reaches neither the controller nor the dialog.
    // Both must then take the same one, since the methods below reach the model through the
    // dialog.
    if (dynamic_cast<LineCalcsModelC*>(model) == nullptr || !GUI::ControllerC::SetModel(model) ||
        !m_dialog->SetModel(model)) {
        return false;
    }
    // Fills the lines at once, so whatever should appear at first has to be in the model before
    // this call.
    m_dialog->RefreshControls();
    return true;
}

void LineCalcsInputControllerC::UpdateData() { m_dialog->UpdateData(); }

long LineCalcsInputControllerC::Validate()
{
    // The checks below look at the model, so the current entries have to be copied into it first.
    UpdateData();
    const LineCalcsModelC* model = m_dialog->GetLineCalcsModel();
    if (model == nullptr) {
        return LineCalcsControllerC::LC_NO_MODEL;
    }
    long missing = 0;
    long focus = 0;
    // The checks stop at the first missing point, so the user gets one message and the focus goes
    // to one line. Only points that the task and method use are asked for: with azimuth and
    // length, an empty end point passes.
    if (model->m_strStartPointId.IsEmpty()) {
        missing = LineCalcsControllerC::LC_NO_START;
        focus = LciDlgT::CCF_START;
    } else if (model->m_usMethod == LciModelT::METHOD_TWO_POINTS && model->m_strEndPointId.IsEmpty()) {
        missing = LineCalcsControllerC::LC_NO_END;
        focus = LciDlgT::CCF_END;
    } else if (model->m_usTask == LciModelT::TASK_BASE_POINT && model->m_strOffsetPointId.IsEmpty()) {
        missing = LineCalcsControllerC::LC_NO_OFFSET;
        focus = LciDlgT::CCF_OFFSET_POINT;
    }
    if (missing != 0) {
        (void)ABL::ShowMessage(ABL::MsgDefC(LCI_MSG_NO_POINT, TXT::APP)); // a notice
        m_dialog->MoveFocusToCtrl(focus);
    }
    // Still 0 when nothing is missing, which equals LC_OK, the value the calling controller
    // compares with.
    return missing;
}

// Value lines and point lines do not overlap, and the task and method lines belong to neither
// group. The azimuth is a value line and the bearing line at once.
bool LineCalcsInputControllerC::IsValueLine(long line) const
{
    return line == LciDlgT::CCF_AZIMUTH || line == LciDlgT::CCF_LENGTH || line == LciDlgT::CCF_DELTA_LINE ||
           line == LciDlgT::CCF_DELTA_OFFSET;
}

bool LineCalcsInputControllerC::IsBearingLine(long line) const { return line == LciDlgT::CCF_AZIMUTH; }

bool LineCalcsInputControllerC::IsPointLine(long line) const
{
    return line == LciDlgT::CCF_START || line == LciDlgT::CCF_END || line == LciDlgT::CCF_OFFSET_POINT;
}

unsigned long LineCalcsInputControllerC::CallerNumber() const { return LineCalcsControllerC::APPLICATION_TYPE; }

void LineCalcsInputControllerC::SeedModifyValue(long line, ModifyValueModelC& value) const
{
    const LineCalcsModelC* model = m_dialog->GetLineCalcsModel();
    if (model == nullptr) {
        return;
    }
    switch (line) {
    case LciDlgT::CCF_AZIMUTH:
        value.m_sValueKind = ModifyValueModelC::VK_BEARING;
        value.m_dInputValue = model->m_dLineAzimuth;
        break;
    case LciDlgT::CCF_LENGTH:
        value.m_sValueKind = ModifyValueModelC::VK_HORIZ_DISTANCE;
        // The length is the one value that passes on the configured distance kind; the other cases
        // leave that field as it came.
        value.m_sDistanceKind = static_cast<short>(m_dialog->GetConfigModel()->m_usDistanceKind);
        value.m_dInputValue = model->m_dLineLength;
        break;
    case LciDlgT::CCF_DELTA_LINE:
        value.m_sValueKind = ModifyValueModelC::VK_OFFSET;
        value.m_dInputValue = model->m_dDeltaLine;
        break;
    // Stands for the delta offset, the one value line without a case of its own above.
    default:
        value.m_sValueKind = ModifyValueModelC::VK_OFFSET;
        value.m_dInputValue = model->m_dDeltaOffset;
        break;
    }
}

void LineCalcsInputControllerC::TakeValue(long line, double bearing, double distance, double offset)
{
    LineCalcsModelC* model = m_dialog->GetLineCalcsModel();
    if (model == nullptr) {
        return;
    }
    // One of the three values is taken, chosen by the line, and the rest are ignored. Only the
    // model changes, so the page shows the new value after its next refresh.
    switch (line) {
    case LciDlgT::CCF_AZIMUTH: model->m_dLineAzimuth = bearing; break;
    case LciDlgT::CCF_LENGTH: model->m_dLineLength = distance; break;
    case LciDlgT::CCF_DELTA_LINE: model->m_dDeltaLine = distance; break;
    case LciDlgT::CCF_DELTA_OFFSET: model->m_dDeltaOffset = offset; break;
    default: break;
    }
}

long LineCalcsInputControllerC::TakePointId(long line, const StringC& id)
{
    LineCalcsModelC* model = m_dialog->GetLineCalcsModel();
    if (model == nullptr) {
        return line;
    }
    switch (line) {
    case LciDlgT::CCF_START:
        model->m_strStartPointId = id;
        // The answer is the line laid out directly below the start point: the end point for a line
        // through two points, otherwise the azimuth.
        return model->m_usMethod == LciModelT::METHOD_TWO_POINTS ? LciDlgT::CCF_END : LciDlgT::CCF_AZIMUTH;
    case LciDlgT::CCF_END: model->m_strEndPointId = id; return LciDlgT::CCF_DELTA_OFFSET;
    case LciDlgT::CCF_OFFSET_POINT: model->m_strOffsetPointId = id; return line;
    default: return line;
    }
}

} // namespace COG
