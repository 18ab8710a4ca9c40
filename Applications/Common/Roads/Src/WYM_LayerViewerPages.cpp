/*
 * Shows one road layer at the chainage held by the General page, as a drawn cross section, as a
 * list of cut lines and as facts about the centreline. The Plot page owns the layer: it reads it
 * in a transaction, checks the chainage, cuts the lines there and lends the layer to the other two
 * pages by plain pointer. The vertex list reads the cut that the Plot page left in the lines, so
 * the plot has to be updated before the list. The centreline page computes its values from the
 * chainage itself and needs no cut. Failures and scope questions go out as events on the Plot
 * page's subject.
 */
#include "WYM_LayerViewerPages.h"

#include "WYM_Layer.h"
#include "WYM_LayerViewer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "MAT_Survey.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Canvas.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Services.h"

#include <cmath>

namespace WYM {

namespace {

constexpr unsigned short TOK_KEY_FORWARD = 3;
constexpr unsigned short TOK_KEY_BACK = 639;
constexpr unsigned short TOK_KEY_COLUMNS = 6366; // toolkit texts
constexpr unsigned short TOK_KEY_NEXT_TANGENT = 642;
constexpr unsigned short TOK_KEY_PREVIOUS_TANGENT = 643;
constexpr unsigned short HELP_VERTICES = 644;
constexpr unsigned short HELP_CENTRELINE = 645;
constexpr unsigned short TOK_PLOT_CHAINAGE = 499;
constexpr short PAGE_WIDTH = 320;
// How far toTangentPoint goes past a tangent point or, when no chainage exists there, stops short
// of it.
constexpr double BEYOND_TANGENT = 0.0001;
constexpr const char16_t* NO_VALUE = u"----";

// Takes a plain double, which cannot say "no value", so callers test validity first and write
// NO_VALUE themselves.
StringC metres(double value) { return GUI::EditDistanceCtrlC::Value2String(value, false, 0); }

// Returns a bare pointer; each caller passes the line on to its page with AddCtrl.
GUI::ComboLineCtrlC* displayLine(GUI::ComboLineCtrlC::InputControlT kind, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetTextTok(label, ROADS_TEXT_APP);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state: never refused
    return line;
}

// An invalid value empties the field, so a missing height or radius cannot be mistaken for 0. A
// line without a value input is left alone.
void showValue(GUI::ComboLineCtrlC& line, const DoubleC& value)
{
    if (GUI::EditValueCtrlC* input = line.GetValueInputCtrl()) {
        if (value.IsValid()) {
            input->SetValueStd(value.GetDbl());
        } else {
            input->SetEmpty();
        }
    }
}

} // namespace

// ----- Plot -----

LayerPlotDialogC::LayerPlotDialogC(LayerGeneralDialogC* general, LinesDialogC* lines)
    : m_chainageLine(displayLine(GUI::ComboLineCtrlC::IC_Distance, TOK_PLOT_CHAINAGE)),
      m_plot(new CrossPlotWizardDrawC()), m_general(general), m_lines(lines)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    (void)AddCtrl(m_chainageLine); // the page's first line: never refused
    m_plot->SetFrame(false);
    // Below the chainage line, the page's whole width down to its bottom;
    // placed before the first cross section is scaled into it.
    const int tabRow = GUI::CanvasC::LineHeight() + 2;
    const auto height =
        static_cast<short>(GUI::DesktopC::BODY_HEIGHT - tabRow - m_chainageLine->GetHeight() - 1);
    m_plot->SetSize(GUI::RectT{0, 0, PAGE_WIDTH, height});
    m_plot->SetDrawArea(0, 0, PAGE_WIDTH, height, 0, 0);
    (void)AddMap(m_plot); // the page's only drawing
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_KEY_FORWARD, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_KEY_BACK, FKDef::FLAG_ENABLED, this));
}

// Defined here because deleting the layer through its owning pointer needs the complete LayerC
// type.
LayerPlotDialogC::~LayerPlotDialogC() = default;

// Drops the layer, so the next opening reads it afresh and pointers lent by GetLayer end here.
// m_layerId stays: opening the same layer again does not count as a change of layer in UpdateData.
void LayerPlotDialogC::OnDialogClosed(long code)
{
    m_layer.reset();
    m_hasCentreline = false;
    GUI::StandardDialogC::OnDialogClosed(code);
}

// Ends in one of three states: a null layer when reading failed, an empty LayerC without
// centreline when there is no database or nothing in it, or the layer that was read. A null layer
// is tried again at the next call; the other two are kept until m_reload is set or the dialog
// closes.
void LayerPlotDialogC::loadLayer()
{
    if (m_layer != nullptr && !m_reload) {
        return;
    }
    m_reload = false;
    m_hasCentreline = false;
    // The empty layer stands for "nothing to read", so UpdateData goes on to the message about the
    // missing centreline instead of stopping as it does after a failed read.
    m_layer = std::make_unique<LayerC>();
    ODM::DbDatabaseC* database = m_model != nullptr ? m_model->GetDatabase() : nullptr;
    if (database == nullptr) {
        return;
    }
    const GUI::HourGlasC busy(true);
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        if (!ODM::DbFeatureExtentC(database, true).IsEmpty()) {
            std::unique_ptr<LayerC> layer = BuildLayerFromFeature(database, m_model->GetLayer());
            if (layer == nullptr) {
                // The transaction is committed before the message goes out, so that the observers'
                // reaction runs outside it.
                m_layer.reset();
                transaction.Commit();
                m_subject.Notify(EV_MESSAGE, MSG_LOAD_FAILED);
                return;
            }
            m_layer = std::move(layer);
            if (m_layer->IsCenterlineValid()) {
                m_hasCentreline = true;
                (void)m_layer->InitialiseStationing(); // a layer without stationing shows no chainage
                AdoptStringlines(*m_layer);
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        // Whatever was read before the error is dropped too, so the pages do not work on a
        // half-prepared layer.
        m_layer.reset();
        m_hasCentreline = false;
    }
}

void LayerPlotDialogC::UpdateData()
{
    loadLayer();
    if (m_layer == nullptr) {
        return; // the failure was told
    }
    // Compares with the layer of the last update, not of the last read: reading the same layer
    // again, as after F4 or F5 on the Lines page, leaves the id equal and skips the clearing.
    if (m_layer->GetUniqueId() != m_layerId) {
        m_layer->ClearStringlineLayerStationing();
        m_layerId = m_layer->GetUniqueId();
    }
    if (!m_hasCentreline) {
        m_subject.Notify(EV_MESSAGE, MSG_NO_CENTRELINE);
        return;
    }
    // Only a usable chainage is cut. One that lies in two scopes raises the question and leaves
    // the drawing as it is until a scope is chosen; any other result changes nothing and tells
    // nothing.
    switch (m_layer->CheckChainage(m_general->GetCurrentChainage())) {
    case CC_USABLE: RebuildCrossSection(); break;
    case CC_CHOOSE_SECTION: m_subject.Notify(EV_CHOOSE_SCOPE, 0); break;
    default: break;
    }
}

// Cuts the layer at the shared chainage and fills the drawing's section from the cut. It does not
// check the chainage; UpdateData does that before calling. The cut offsets and heights stay in the
// layer's lines, where the Vertices page picks them up.
void LayerPlotDialogC::RebuildCrossSection()
{
    ChainageC chainage = m_general->GetCurrentChainage();
    showValue(*m_chainageLine, chainage.GetChainage());
    if (m_layer == nullptr) {
        return;
    }
    CrossSectionC* section = m_plot->GetCrossSection();
    // Emptied before the cut, so that the two early returns below do not leave the points of the
    // previous chainage in the section.
    section->Destroy();
    unsigned short count = 0;
    (void)m_layer->CutSquareAt(chainage, count); // no centreline point: nothing cut
    if (count == 0) {
        m_subject.Notify(EV_MESSAGE, MSG_NOTHING_CUT);
        return;
    }
    // One line that is not 3D is enough to refuse the section: with 5 lines of which 4 are 3D, 4 <
    // 5 and only the message follows. The cut has been made by then and remains in the lines.
    if (m_layer->GetStringlineCount(true, false) < m_layer->GetStringlineCount(false, false)) {
        m_subject.Notify(EV_MESSAGE, MSG_NOT_3D);
        return;
    }
    m_layer->CrossSectionFill(section);
    const unsigned long selectedLine = m_lines != nullptr ? m_lines->GetSelectedLineId() : 0;
    // The first point is marked when no line is selected (id 0) or the selected line has no point
    // in this section; an empty section gives null and no mark.
    CrossSectionPointC* selected = section->GetStart();
    for (CrossSectionPointC* p = section->GetStart(); p != nullptr && selectedLine != 0; p = p->GetNext()) {
        if (p->GetUniqueId() == selectedLine) {
            selected = p;
            break;
        }
    }
    if (selected != nullptr) {
        selected->SetSymbol(CrossSectionPointC::SYM_REFERENCE_ARROW);
        section->SetSelected(selected);
    }
    m_plot->SetDrawn(false);
    // The old scale belongs to the previous points; the limits of the new section have to be set
    // before SetScale works from them.
    m_plot->SetScaled(false);
    m_plot->SetMaxMinValues(section, false);
    m_plot->SetScale();
}

// StepChainage changes the chainage on the General page and returns false when it changed nothing,
// in which case the section need not be cut or drawn again.
void LayerPlotDialogC::step(bool forward)
{
    if (!m_general->StepChainage(m_layer.get(), forward)) {
        return;
    }
    UpdateData();
    m_plot->BeginDraw();
    m_plot->EndDraw();
}

void LayerPlotDialogC::OnF4Pressed() { step(true); }
void LayerPlotDialogC::OnF5Pressed() { step(false); }

// ----- Vertices -----

VertexDialogC::VertexDialogC(LayerGeneralDialogC* general, LayerPlotDialogC* plot) : m_general(general), m_plot(plot)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetHelpTok(HELP_VERTICES, ROADS_TEXT_APP);
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_KEY_FORWARD, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_KEY_BACK, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF5, FKDef(0, TOK_KEY_COLUMNS, FKDef::FLAG_ENABLED, this));
}

void VertexDialogC::OnInitDialog()
{
    auto* list = new GUI::ListMultiColCtrlC();
    // Two column sets that differ only in their last column, height difference or height. Each
    // takes 144 + 72 + 72 = 288 of the page's width of 320.
    for (long last : {COL_HEIGHT_DIFF, COL_HEIGHT}) {
        GUI::ListConfigColsC columns;
        (void)columns.AddCol(144, GUI::ListConfigColsC::AL_RIGHT, COL_NAME); // ids of their own: never refused
        (void)columns.AddCol(72, GUI::ListConfigColsC::AL_RIGHT, COL_OFFSET);
        (void)columns.AddCol(72, GUI::ListConfigColsC::AL_RIGHT, last);
        (void)list->AddColConfig(columns, true);
    }
    list->SetSortMode(0);
    list->SetSearchMode(false);
    list->AddColTok(647, GetTxtApplicationId(), COL_NAME);
    list->AddColTok(648, GetTxtApplicationId(), COL_OFFSET);
    list->AddColTok(649, GetTxtApplicationId(), COL_HEIGHT_DIFF);
    list->AddColTok(650, GetTxtApplicationId(), COL_HEIGHT);
    (void)list->SetConfig(CONFIG_DIFFERENCES); // made just above
    (void)AddTable(list); // the page's only table
    // Set only when the list is complete: until then UpdateData and OnSHF5Pressed take the null
    // pointer to mean there is no list yet and do nothing.
    m_list = list;
    UpdateData(); // the tab change asked before the list was there
}

// Lists the lines as the Plot page last cut them; it makes no cut of its own. Without a layer the
// old rows stay.
void VertexDialogC::UpdateData()
{
    LayerC* layer = m_plot->GetLayer();
    if (m_list == nullptr || layer == nullptr) {
        return;
    }
    BeginDraw();
    m_list->RemoveAllRows();
    StringlineC* centreline = layer->GetCenterline();
    const DoubleC centreHeight = centreline != nullptr ? centreline->GetCutHgt() : DoubleC();
    const unsigned short count = layer->GetStringlineCount(false, false);
    for (unsigned short i = 0; i < count; ++i) {
        StringlineC* line = layer->GetStringline(i);
        if (line == nullptr || !line->GetCutOff().IsValid() || !m_list->AddRow(i)) {
            continue;
        }
        // The difference is line minus centreline: 99.85 against 100.00 gives -0.15. It needs both
        // heights, while the height column needs only the line's own.
        const DoubleC height = line->GetCutHgt();
        (void)m_list->SetCellStr(i, COL_NAME, line->GetStringlineName());
        (void)m_list->SetCellStr(i, COL_OFFSET, metres(line->GetCutOff().GetDbl()));
        (void)m_list->SetCellStr(i, COL_HEIGHT_DIFF,
                                 height.IsValid() && centreHeight.IsValid()
                                     ? metres(height.GetDbl() - centreHeight.GetDbl())
                                     : StringC(NO_VALUE));
        (void)m_list->SetCellStr(i, COL_HEIGHT, height.IsValid() ? metres(height.GetDbl()) : StringC(NO_VALUE));
    }
    EndDraw();
}

// The Plot page's key handlers return no result, so the increment is tested here before the
// message and the redraw; 0.0001 still counts as no step. The Plot page then moves the chainage
// and cuts, and only after that can the list be filled.
void VertexDialogC::step(bool forward)
{
    const DoubleC increment = m_general->GetIncrement();
    if (!increment.IsValid() || std::fabs(increment.GetDbl()) <= LayerGeneralDialogC::SMALLEST_STEP) {
        return;
    }
    m_general->ShowChainageMessage(true);
    BeginDraw();
    if (forward) {
        m_plot->OnF4Pressed();
    } else {
        m_plot->OnF5Pressed();
    }
    UpdateData();
    EndDraw();
}

void VertexDialogC::OnF4Pressed() { step(true); }
void VertexDialogC::OnF5Pressed() { step(false); }

// UpdateData fills the cells of all four columns whichever set is showing, so switching needs a
// refresh but no new rows.
void VertexDialogC::OnSHF5Pressed()
{
    if (m_list != nullptr) {
        (void)m_list->SetConfig(m_list->GetConfig() == CONFIG_DIFFERENCES ? CONFIG_HEIGHTS : CONFIG_DIFFERENCES);
        m_list->Refresh();
    }
}

// ----- Centreline information -----

ClInfoDialogC::ClInfoDialogC(LayerGeneralDialogC* general, LayerPlotDialogC* plot) : m_general(general), m_plot(plot)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetHelpTok(HELP_CENTRELINE, ROADS_TEXT_APP);
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_KEY_FORWARD, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F5, FKDef(ROADS_TEXT_APP, TOK_KEY_BACK, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF4, FKDef(ROADS_TEXT_APP, TOK_KEY_NEXT_TANGENT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF5, FKDef(ROADS_TEXT_APP, TOK_KEY_PREVIOUS_TANGENT, FKDef::FLAG_ENABLED, this));
}

// The constructor adds no lines. They are built at each showing, which also picks up a chainage
// changed on another page.
void ClInfoDialogC::OnShow() { UpdateData(); }

void ClInfoDialogC::addDistance(unsigned short label, const DoubleC& value)
{
    GUI::ComboLineCtrlC* line = displayLine(GUI::ComboLineCtrlC::IC_Distance, label);
    showValue(*line, value);
    (void)AddCtrl(line); // lines without ids: never refused
}

// Directions arrive as mathematical angles, counter-clockwise from east, and are shown as survey
// angles, clockwise from north: due north turns from 90 degrees into 0. An invalid direction skips
// the conversion and leaves the line empty.
void ClInfoDialogC::addAngle(unsigned short label, const DoubleC& direction)
{
    GUI::ComboLineCtrlC* line = displayLine(GUI::ComboLineCtrlC::IC_HzAngle, label);
    showValue(*line, direction.IsValid() ? DoubleC(MAT::SwitchMathSurveyAngle(direction.GetDbl()), true) : DoubleC());
    (void)AddCtrl(line);
}

void ClInfoDialogC::addText(unsigned short label, const StringC& text)
{
    GUI::ComboLineCtrlC* line = displayLine(GUI::ComboLineCtrlC::IC_String, label);
    line->GetStringInputCtrl()->SetValueStr(text);
    (void)AddCtrl(line);
}

// The configured grid format decides which coordinate stands on top: callers pass the easting
// first, and any format other than 0 puts the northing above it.
void ClInfoDialogC::addPair(unsigned short firstLabel, const DoubleC& first, unsigned short secondLabel,
                            const DoubleC& second)
{
    if (GUI::ConfigC::GetFormatGrid() == 0) {
        addDistance(firstLabel, first);
        addDistance(secondLabel, second);
    } else {
        addDistance(secondLabel, second);
        addDistance(firstLabel, first);
    }
}

// Gathers all values first and replaces the lines only afterwards, so each early return leaves the
// lines of the last successful update standing.
void ClInfoDialogC::UpdateData()
{
    LayerC* layer = m_plot->GetLayer();
    // The Plot page reads the layer only when it is updated. If it holds none, it is asked here,
    // which may also raise its messages, and the layer can still be null afterwards.
    if (layer == nullptr) {
        m_plot->UpdateData();
        layer = m_plot->GetLayer();
    }
    // Borrowed pointers, kept for toTangentPoint, which compares them with the Plot page's layer
    // before using them.
    m_layer = layer;
    m_centreline = layer != nullptr ? layer->GetCenterline() : nullptr;
    if (m_centreline == nullptr) {
        return;
    }
    m_chainage = m_general->GetCurrentChainage();
    // A chainage that already has a scope is settled and skips the check.
    if (!m_chainage.IsScopeIdValid() && layer->CheckChainage(m_chainage) != CC_USABLE) {
        return; // a chainage typed since the last plot, not on the layer (or in two scopes)
    }
    // m_data carries values both ways: the point goes in as SV_PROJ_POINT, and after the
    // projection the grade and tangent direction are read back from it.
    m_data.Init();
    m_point = Pt3DC();
    (void)m_centreline->ComputePointAlongCurve(m_chainage, DoubleC(0.0, true), m_point, GMP::CurveC::eExtNone, false,
                                               nullptr); // a failure leaves the point invalid: its lines empty
    (void)m_data.SetPt3D(SV_PROJ_POINT, m_point);
    (void)layer->ProjectPointToCentreline(m_data, true, false, false);
    GradeC grade;
    (void)m_data.GetGrade(SV_CTL_GRADE, grade);
    // Validity is saved before the assignment below and put back after it, so that an unknown
    // grade stays unknown although a number was computed for it.
    const bool gradeKnown = grade.IsValid();
    const double g = grade.GetDbl();
    // Turns the ratio into an angle measured from the vertical: 0.02 gives atan(50), about 1.5508
    // radians or 88.85 degrees. A level line would divide by zero, so 1e10 stands in and gives
    // practically 90 degrees.
    grade = std::atan(g == 0.0 ? 1e10 : 1.0 / g);
    grade.SetValid(gradeKnown);
    (void)m_data.SetGrade(SV_CTL_GRADE, grade);

    // The radius and type lookups work on the distance along the centreline, not on the chainage,
    // so it is converted first.
    const DoubleC distance = m_centreline->GetDistance(m_chainage);
    m_centreline->GetRadiusAndType(distance.GetDbl(), m_radius, m_type);
    m_centreline->GetVerticalRadiusAndType(distance.GetDbl(), m_verticalRadius, m_verticalType);
    m_info.Init();
    m_centreline->GetInformation(m_chainage, m_info);

    BeginDraw();
    // The lines are built anew rather than refilled because their number varies: the radius line
    // exists only for curved elements.
    DestroyAll();
    addDistance(499, m_chainage.GetChainage());
    addPair(651, m_point.GetE(), 652, m_point.GetN());
    addDistance(653, m_point.GetH());
    StringC typeText;
    LoadElementTypeText(m_type, typeText);
    addText(654, typeText);
    if (m_type != CT_NONE && m_type != CT_STRAIGHT && m_type != CT_MULTIPOINT) {
        addDistance(658, m_radius);
    }
    DoubleC direction;
    (void)m_data.GetDouble(SV_CTL_TANGENT, direction);
    addAngle(664, direction);
    // Built by hand instead of through a helper, since the project's grade format has to be set on
    // the input before the value goes in. Without a project model the field keeps its own format.
    GUI::ComboLineCtrlC* gradeLine = displayLine(GUI::ComboLineCtrlC::IC_Grade, 665);
    if (auto* input = dynamic_cast<GUI::EditGradeCtrlC*>(gradeLine->GetInputCtrl())) {
        if (const auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
            input->SetFormatGrade(project->GetGradeFormat());
        }
    }
    showValue(*gradeLine, grade.IsValid() ? grade.GetGrade() : DoubleC());
    (void)AddCtrl(gradeLine);
    (void)InsertEmptyLineHalf();
    addDistance(666, m_info.startChainage.GetChainage());
    addDistance(656, m_info.startRadius);
    addAngle(668, m_info.startDirection);
    addPair(670, m_info.startEasting, 671, m_info.startNorthing);
    (void)InsertEmptyLineHalf();
    addDistance(667, m_info.endChainage.GetChainage());
    addDistance(657, m_info.endRadius);
    addAngle(669, m_info.endDirection);
    addPair(672, m_info.endEasting, 673, m_info.endNorthing);
    (void)InsertEmptyLineHalf();
    StringC verticalText;
    LoadElementTypeText(m_verticalType, verticalText);
    addText(655, verticalText);
    addDistance(674, m_info.verticalStartChainage.GetChainage());
    addDistance(676, m_info.verticalStartHeight);
    addDistance(675, m_info.verticalEndChainage.GetChainage());
    addDistance(677, m_info.verticalEndHeight);
    EndDraw();
    RefreshControls();
}

// Moves the shared chainage and updates this page only; the cross section is not cut again here.
void ClInfoDialogC::OnF4Pressed()
{
    if (m_general->StepChainage(m_plot->GetLayer(), true)) {
        UpdateData();
    }
}

void ClInfoDialogC::OnF5Pressed()
{
    if (m_general->StepChainage(m_plot->GetLayer(), false)) {
        UpdateData();
    }
}

// Moves the shared chainage to the next tangent point on the given side. It works in distances
// along the centreline: at 120 with a tangent point 30 ahead it tries 150.0001, then 149.9999.
void ClInfoDialogC::toTangentPoint(StringlineC::DistToTangentT kind)
{
    // Only the layer of the last update, while the Plot page still holds it.
    if (m_layer == nullptr || m_layer != m_plot->GetLayer() || m_layer->GetCenterline() != m_centreline ||
        m_centreline == nullptr) {
        return;
    }
    ChainageC chainage = m_general->GetCurrentChainage();
    double distance = 0.0;
    if (!m_layer->GetDistance(chainage, &distance)) {
        return;
    }
    // Added to the distance for both directions, so a point behind has to come back as a negative
    // value.
    const DoubleC d = m_centreline->GetDistToTangent(kind, distance);
    if (!d.IsValid()) {
        return;
    }
    ChainageC next = chainage;
    // The second try serves a tangent point at the very end, where no chainage lies beyond it.
    // Both work on a copy, so a failure leaves the shared chainage untouched.
    if (!m_layer->GetChainage(next, distance + d.GetDbl() + BEYOND_TANGENT) &&
        !m_layer->GetChainage(next, distance + d.GetDbl() - BEYOND_TANGENT)) {
        return;
    }
    // Writes through the reference into the General page's member. ShowChainage has to follow
    // before UpdateData, which asks for the current chainage again and relies on the line and the
    // member agreeing.
    m_general->GetCurrentChainage() = next;
    m_general->ShowChainage();
    UpdateData();
}

void ClInfoDialogC::OnSHF4Pressed() { toTangentPoint(StringlineC::DT_AHEAD); }
void ClInfoDialogC::OnSHF5Pressed() { toTangentPoint(StringlineC::DT_BEHIND); }

} // namespace WYM
