/*
 * Draws the reference line or arc of the new/edit model on a map page and fills the model's points
 * from picks on the map. A pick arrives as an event, goes into the field in focus, and leads to a
 * new drawing and a prompt for the next field. BuildDrawing makes the geometry from the model and
 * AssignDrawing hands it to two graphic elements, the second of which serves arcs alone.
 * OnInitController has to make the layer and the elements before a drawing can be handed over. The
 * plot mode copied from the model turns picking and prompts off.
 */
#include "STO_RefLineMapView.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "GMP_CoordSysDef.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "MAT_Survey.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DMPointEditController.h"
#include "appframe/ABL_DMPointEditModel.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Desktop.h"

#include <cmath>
#include <numbers>

namespace STO {

namespace {

using LinesC = ManageReferenceLinesAccessorC;
using ArcsC = ManageReferenceArcsAccessorC;
using FieldT = ManageReferenceNewEditModelC::FocusedPointFieldT;

constexpr unsigned short REF_LINE_MAP_VIEW_TEXT_APP = 10005;
constexpr long MAP_KIND = 10;
constexpr unsigned long REF_LINE_MAP_VIEW_MAP_FLAGS = 65535;
constexpr long SURVEY_POINT_LAYER_ID = 1;
constexpr int REF_LINE_MAP_VIEW_ARROW_STYLE = 4;
constexpr int REF_LINE_MAP_VIEW_ARROW_POSITION = 2;
constexpr unsigned short TOK_VIEW_POINT = 6365;
constexpr unsigned short TOK_FIT = 4765;
constexpr unsigned short TOK_REDRAW = 7031;
constexpr unsigned short TOK_PICK = 7030;
constexpr unsigned short TOK_CHOOSE_START = 196;
constexpr unsigned short TOK_CHOOSE_SECOND = 197;
constexpr unsigned short TOK_CHOOSE_END = 198;
constexpr unsigned short EVENT_PICK = ABL::MapDialogC::EV_Selection;
// Map keys: F2, F3, SHIFT F4, SHIFT F5.
constexpr int MAP_KEY_F2 = 1;
constexpr int MAP_KEY_F3 = 2;
constexpr int MAP_KEY_SHF4 = 9;
constexpr int MAP_KEY_SHF5 = 10;

// The field after the one just picked.
FieldT nextField(const ManageReferenceNewEditModelC& model, FieldT picked)
{
    // An arc by radius also goes on from start to end, since it needs both and skips just the
    // second point. A line by grade or height difference has a start alone, so the focus stays
    // there and a further pick replaces that start.
    switch (picked) {
    case FieldT::FPF_START:
        if (model.GetManageKind() == MK_ARCS) {
            return model.GetArcMethod() == ArcsC::RAM_THREE_POINTS ? FieldT::FPF_SECOND : FieldT::FPF_END;
        }
        return model.GetLineMethod() == LinesC::RLM_TWO_POINTS ? FieldT::FPF_END : FieldT::FPF_START;
    case FieldT::FPF_SECOND: return FieldT::FPF_END;
    case FieldT::FPF_END: return FieldT::FPF_START;
    // With no field in focus a pick has nowhere to go, so none stays none; SelectFocusedPoint
    // turns it into the start when the tab opens.
    default: return FieldT::FPF_NONE;
    }
}

} // namespace

// Each call makes a new symbol, so a caller can recolour its own without changing another;
// BuildDrawing does so for the complementary arc.
GMP::RefCountPtrC<GUI::LineSymbolC> ArrowLineSymbol()
{
    GUI::ArrowDefC arrow;
    arrow.SetStyle(REF_LINE_MAP_VIEW_ARROW_STYLE);
    GMP::RefCountPtrC<GUI::LineSymbolC> symbol = new GUI::LineSymbolC;
    symbol->SetArrow(arrow, REF_LINE_MAP_VIEW_ARROW_POSITION);
    return symbol;
}

bool RestOfCircle(const GMP::CircularArcC& arc, GMP::CircularArcC& rest)
{
    // The end points are dereferenced below, so an arc without them is turned away here.
    if (arc.IsEmpty() || arc.GetFromPoint() == nullptr || arc.GetToPoint() == nullptr) {
        return false;
    }
    // The middle of the rest of the circle closes it.
    const double radius = std::fabs(arc.GetRadius());
    // Distances run from the arc's start, so the rest reaches from the arc's length to the full
    // circumference and its middle is the mean of the two. With radius 100 and a quarter arc of
    // length 157.08, the circumference is 628.32 and the middle lies at (628.32 + 157.08) / 2 =
    // 392.70.
    const double along = (2.0 * std::numbers::pi * radius + arc.GetLength()) / 2.0;
    GMP::Point3DC middle(arc.GetSpatialReference());
    // The middle lies beyond the arc's own end, so the curve has to be extended for the point to
    // be found.
    if (GMP::Failed(arc.ComputePointAlongCurve(along, 0.0, middle, GMP::CurveC::eProjAlongCurve,
                                               GMP::CurveC::eExtCurveBoth))) {
        return false;
    }
    (void)rest.SetSpatialReference(arc.GetSpatialReference()); // Create checks it
    // The ends swap places because the rest begins where the arc stops; the middle point settles
    // which way round it runs.
    return !GMP::Failed(rest.Create(*arc.GetToPoint(), middle, *arc.GetFromPoint()));
}

// A null model is accepted: the base then gets no database, and the methods that need the model
// return early or skip that part.
RefLineMapViewControllerC::RefLineMapViewControllerC(ManageReferenceNewEditModelC* model)
    : ABL::MapControllerC(MAP_KIND, model != nullptr ? model->GetDatabase() : nullptr, nullptr, REF_LINE_MAP_VIEW_MAP_FLAGS)
{
    m_data.model = model;
    (void)SetModel(model); // a page takes the screen's model
    SetMapFunctionKey(MAP_KEY_F3, GUI::FKDef(REF_LINE_MAP_VIEW_TEXT_APP, TOK_VIEW_POINT, GUI::FKDef::FLAG_ENABLED, nullptr));
    SetMapFunctionKey(MAP_KEY_SHF4, GUI::FKDef(REF_LINE_MAP_VIEW_TEXT_APP, TOK_FIT, GUI::FKDef::FLAG_ENABLED, nullptr));
    SetMapFunctionKey(MAP_KEY_SHF5, GUI::FKDef(REF_LINE_MAP_VIEW_TEXT_APP, TOK_REDRAW, GUI::FKDef::FLAG_ENABLED, nullptr));
}

RefLineMapViewControllerC::~RefLineMapViewControllerC() = default;

bool RefLineMapViewControllerC::SetModel(GUI::ModelC* model)
{
    // A model of another type leaves the pointer null, just as a null one does, and the other
    // methods take that as no model; the base still receives what was passed.
    m_data.model = dynamic_cast<ManageReferenceNewEditModelC*>(model);
    return ABL::MapControllerC::SetModel(model);
}

GUI::MapViewC* RefLineMapViewControllerC::GetMapView() const
{
    return GetMapDialog() != nullptr ? GetMapDialog()->GetMapView() : nullptr;
}

void RefLineMapViewControllerC::OnInitController()
{
    SetTxtApplicationId(REF_LINE_MAP_VIEW_TEXT_APP);
    ABL::MapControllerC::OnInitController();
    GUI::MapViewC* view = GetMapView();
    // Without a view neither the layer nor the elements are made, and AssignDrawing then stops at
    // the missing layer.
    if (view == nullptr) {
        return;
    }
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        if (view->GetLayer(i)->GetLayerId() == SURVEY_POINT_LAYER_ID) {
            // The cast gives null when the layer with this id is of another type. Picking then has
            // no effect, because SelectFocusedPoint and OnMapEvent both ask for this layer.
            m_data.surveyPointLayer = dynamic_cast<ABL::SurveyPointLayerC*>(view->GetLayer(i));
        }
    }
    m_data.graphicsLayer = new ABL::GraphicsLayerC();
    const GMP::RefCountPtrC<GUI::LineSymbolC> symbol = ArrowLineSymbol();
    m_data.element1 = new ABL::GraphicsSimpleElementC();
    m_data.element2 = new ABL::GraphicsSimpleElementC();
    // Both elements start with the same symbol object; the second gets one of its own when an arc
    // is first built.
    for (const auto& element : {m_data.element1, m_data.element2}) {
        element->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(symbol.Get()));
        (void)m_data.graphicsLayer->AddElement(element); // not null
    }
    m_data.graphicsLayer->SetSpatialReference(view->GetSpatialReference());
    (void)AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_data.graphicsLayer.Get())); // a new layer of the shown map
}

void RefLineMapViewControllerC::SetPlotMode(bool plotMode)
{
    // UpdateMessageLine reads this copy and not the model, so the mode has to be set before the
    // prompt is refreshed.
    m_data.plotMode = plotMode;
    if (m_data.surveyPointLayer) {
        m_data.surveyPointLayer->SetSelectable(!plotMode);
    }
    if (plotMode) {
        HideMapFunctionKeys(MAP_KEY_F2);
    } else {
        SetMapFunctionKey(MAP_KEY_F2, GUI::FKDef(REF_LINE_MAP_VIEW_TEXT_APP, TOK_PICK, GUI::FKDef::FLAG_ENABLED, nullptr));
    }
    ActivateFunctionKeys();
}

void RefLineMapViewControllerC::SelectFocusedPoint()
{
    ABL::SelectionC* selection = GetSelection();
    ManageReferenceNewEditModelC* model = m_data.model;
    if (!m_data.surveyPointLayer || selection == nullptr || model == nullptr) {
        return;
    }
    // The selection must hold the point of the focused field alone, so whatever was selected
    // before goes first.
    selection->RemoveAll();
    switch (model->GetFocusedPointField()) {
    case FieldT::FPF_NONE:
    case FieldT::FPF_START:
        (void)selection->Add(model->GetStartPt()); // a null start selects nothing
        // No focus becomes the start here; otherwise the first pick would find no field and
        // OnMapEvent would drop its point.
        model->SetFocusedPointField(FieldT::FPF_START);
        break;
    case FieldT::FPF_SECOND: (void)selection->Add(model->GetSecondPt()); break;
    case FieldT::FPF_END: (void)selection->Add(model->GetEndPt()); break;
    }
    DrawSelected();
}

void RefLineMapViewControllerC::OnControllerActivated()
{
    ABL::MapControllerC::OnControllerActivated();
    if (m_data.model != nullptr) {
        SetPlotMode(m_data.model->GetPlotMode());
    }
    UpdateMessageLine();
}

void RefLineMapViewControllerC::OnTabActivated()
{
    // The order of the steps matters: the mode decides whether there is a prompt, the focus
    // decides which one, and the drawing has to be renewed before FitResults zooms to it.
    if (m_data.model != nullptr) {
        SetPlotMode(m_data.model->GetPlotMode());
    }
    SelectFocusedPoint();
    (void)RefreshApplicationData(); // a drawing that cannot be made leaves the last one
    FitResults();
    UpdateMessageLine();
    ABL::MapControllerC::OnTabActivated();
}

void RefLineMapViewControllerC::UpdateMessageLine()
{
    if (m_data.plotMode || m_data.model == nullptr) {
        return;
    }
    switch (m_data.model->GetFocusedPointField()) {
    case FieldT::FPF_NONE:
    case FieldT::FPF_START: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_START, REF_LINE_MAP_VIEW_TEXT_APP); break;
    case FieldT::FPF_SECOND: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_SECOND, REF_LINE_MAP_VIEW_TEXT_APP); break;
    case FieldT::FPF_END: GUI::DesktopC::Instance()->MessageShow(TOK_CHOOSE_END, REF_LINE_MAP_VIEW_TEXT_APP); break;
    }
}

void RefLineMapViewControllerC::OnEventArrived(unsigned short event, unsigned long param)
{
    OnMapEvent(event, param);
}

void RefLineMapViewControllerC::OnMapEvent(unsigned short event, unsigned long)
{
    ABL::SelectionC* selection = GetSelection();
    ManageReferenceNewEditModelC* model = m_data.model;
    // An empty selection is not a pick, so clearing the selection leaves the model's points as
    // they are.
    if (event != EVENT_PICK || !m_data.surveyPointLayer || model == nullptr || selection == nullptr ||
        selection->GetCount() == 0) {
        return;
    }
    // A field takes one point, so of three selected points the first two are dropped and index 0
    // below is the third.
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    const FieldT picked = model->GetFocusedPointField();
    const FieldT next = nextField(*model, picked);
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
        switch (picked) {
        case FieldT::FPF_START: model->SetStartPt(point); break;
        case FieldT::FPF_SECOND: model->SetSecondPt(point); break;
        case FieldT::FPF_END: model->SetEndPt(point); break;
        case FieldT::FPF_NONE: break;
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the field keeps its point
    }
    (void)RefreshApplicationData(); // a drawing that cannot be made leaves the last one
    DrawSelected();
    // The focus moves before the message line is updated, since the prompt is chosen by the field
    // in focus at that time.
    model->SetFocusedPointField(next);
    RefreshMap();
    UpdateMessageLine();
}

void RefLineMapViewControllerC::RefreshMap()
{
    if (GetMapDialog() != nullptr) {
        GetMapDialog()->Draw();
    }
}

void RefLineMapViewControllerC::FitResults()
{
    GUI::MapViewC* view = GetMapView();
    if (view == nullptr || !m_data.graphicsLayer) {
        return;
    }
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        // Fit is meant to see the drawing alone, so each other layer is left out of the extent for
        // the moment. The loop after the fit takes them in again, or later fits would still miss
        // the survey points.
        view->GetLayer(i)->IgnoreExtent(view->GetLayer(i) != m_data.graphicsLayer.Get());
    }
    // The view above was reached through the dialog, so the dialog exists here.
    GetMapDialog()->Fit();
    for (long i = 0; i < view->GetLayerCount(); ++i) {
        view->GetLayer(i)->IgnoreExtent(false);
    }
}

void RefLineMapViewControllerC::OnMapSHF4Pressed()
{
    FitResults();
}

void RefLineMapViewControllerC::OnMapSHF5Pressed()
{
    RefreshMap();
}

bool RefLineMapViewControllerC::PlaceOf(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& place) const
{
    // The point is read as geographic coordinates and then projected. The result is written to
    // place only when both steps succeed, so the caller's value survives a failure.
    GMP::Point3DC geographic;
    if (!ABL::DBCommonFunctionsC::MapTechPoint2GeoPoint(point, geographic)) {
        return false;
    }
    GMP::RefCountPtrC<GMP::SpatialReferenceC> frame = GMP::GetActiveCoordSysDef()->GetSpatialReference();
    const GMP::GeoTransformationSetC* set = GMP::GetActiveCoordSysDef()->GetGeoTransformationSet();
    if (!frame || frame->GetType() != GMP::SpatialReferenceC::eProjected) {
        const GUI::MapViewC* view = GetMapView();
        frame = view != nullptr ? view->GetSpatialReference() : nullptr;
    }
    // Project needs a transformation set even when the active coordinate system has none, so an
    // empty one stands in.
    const GMP::GeoTransformationSetC none;
    if (!frame || GMP::Failed(geographic.Project(frame, set != nullptr ? *set : none))) {
        return false;
    }
    place = geographic;
    return true;
}

std::int32_t RefLineMapViewControllerC::BuildDrawing()
{
    const ManageReferenceNewEditModelC* model = m_data.model;
    if (model == nullptr || GetMapView() == nullptr) {
        return RESULT_FAIL;
    }
    GMP::Point3DC start, second, end;
    // Both kinds begin at the start point, which also supplies the spatial reference, so nothing
    // can be drawn without it.
    if (!PlaceOf(model->GetStartPt(), start)) {
        return RESULT_FAIL;
    }
    if (model->GetManageKind() == MK_LINES) {
        // The line is made once and refilled for each drawing, so element1 can go on holding the
        // same object.
        if (!m_data.line) {
            m_data.line = new GMP::LineC();
        }
        m_data.line->SetEmpty();
        (void)m_data.line->SetSpatialReference(start.GetSpatialReference()); // Create checks it
        // Begins as a failure, so a method that neither branch handles, such as none chosen, is
        // reported as not drawn.
        std::int32_t made = RESULT_FAIL;
        if (model->GetLineMethod() == LinesC::RLM_TWO_POINTS) {
            if (!PlaceOf(model->GetEndPt(), end)) {
                return RESULT_FAIL;
            }
            made = m_data.line->Create(start, end);
        } else if (model->GetLineMethod() == LinesC::RLM_GRADE || model->GetLineMethod() == LinesC::RLM_HEIGHT_DIFF) {
            // Shown flat: the map is a plan.
            made = m_data.line->Create(start, MAT::SwitchMathSurveyAngle(model->GetAzimuth()), model->GetHDistGrid(), 0.0);
        }
        return GMP::Failed(made) ? RESULT_FAIL : 0;
    }
    // Testing one arc is enough, because the two are made together.
    if (!m_data.arc) {
        m_data.arc = new GMP::CircularArcC();
        m_data.complementaryArc = new GMP::CircularArcC();
        // The second element needs its own symbol before it is coloured, or the main arc, which
        // shares the first one, would change colour too.
        GMP::RefCountPtrC<GUI::LineSymbolC> own = ArrowLineSymbol();
        own->SetColor(GUI::ColorT{3, 15, 0});
        m_data.element2->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(own.Get()));
    }
    m_data.arc->SetEmpty();
    m_data.complementaryArc->SetEmpty();
    (void)m_data.arc->SetSpatialReference(start.GetSpatialReference()); // Create checks it
    (void)m_data.complementaryArc->SetSpatialReference(start.GetSpatialReference());
    if (!PlaceOf(model->GetEndPt(), end)) {
        return RESULT_FAIL;
    }
    std::int32_t made = RESULT_FAIL;
    if (model->GetArcMethod() == ArcsC::RAM_THREE_POINTS) {
        if (!PlaceOf(model->GetSecondPt(), second)) {
            return RESULT_FAIL;
        }
        made = m_data.arc->Create(start, second, end);
    } else if (model->GetArcMethod() == ArcsC::RAM_RADIUS) {
        // The radius is split into its size and a flag for its sign: -50 goes in as 50 with false,
        // and 50 goes in as 50 with true.
        made = m_data.arc->Create(start, end, std::fabs(model->GetRadius()), model->GetRadius() > 0.0);
    }
    if (GMP::Failed(made)) {
        return RESULT_FAIL;
    }
    // An arc whose rest cannot be made counts as no drawing, so the two arcs are handed over
    // together or not at all.
    return RestOfCircle(*m_data.arc, *m_data.complementaryArc) ? 0 : RESULT_FAIL;
}

std::int32_t RefLineMapViewControllerC::AssignDrawing()
{
    // OnInitController makes the elements right after the layer, so a layer that is there vouches
    // for them as well.
    if (m_data.model == nullptr || !m_data.graphicsLayer) {
        return RESULT_INVALID_ARGUMENT;
    }
    if (m_data.model->GetManageKind() == MK_ARCS) {
        m_data.element1->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(m_data.arc.Get()));
        m_data.element2->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(m_data.complementaryArc.Get()));
    } else {
        m_data.element1->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(m_data.line.Get()));
        // A line has no complement, so the element lets go of any arc it held.
        m_data.element2->SetGeometry(nullptr);
    }
    return 0;
}

std::int32_t RefLineMapViewControllerC::RefreshApplicationData()
{
    const std::int32_t built = BuildDrawing();
    if (built != 0) {
        return built;
    }
    return AssignDrawing();
}

void RefLineMapViewControllerC::OnMapF3Pressed()
{
    ODM::DbTechnicalPointRefC point;
    ABL::SelectionC* selection = GetSelection();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        if (selection != nullptr && selection->GetCount() > 0) {
            point = selection->GetTechPointRef(0);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the selection's point stays unknown
    }
    // A null point stands for an empty selection as well as a failed read, and both end the call
    // before an editor is made.
    if (point.IsNull()) {
        return;
    }
    // The editors share one id, so an open one has to go before the next is added under it.
    if (m_data.pointEdit != nullptr) {
        (void)DestroyController(POINT_EDIT_ID); // the one open before
        m_data.pointEdit = nullptr;
    }
    auto* model = new ABL::DMPointEditModelC();
    model->SetDatabase(m_data.surveyPointLayer ? m_data.surveyPointLayer->GetDatabase() : GetDatabase());
    model->SetTechnicalPointRef(point);
    auto* editor = new ABL::DMPointEditControllerC(model);
    // A refused editor has no other owner, so it is deleted here, and pointEdit is set only for
    // one that was added.
    if (!AddController(POINT_EDIT_ID, editor)) {
        delete editor;
        return;
    }
    m_data.pointEdit = editor;
    (void)SetActiveController(POINT_EDIT_ID, true); // added just above
}

void RefLineMapViewControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id == POINT_EDIT_ID) {
        // Clearing the pointer keeps the next OnMapF3Pressed from destroying the same editor
        // again.
        m_data.pointEdit = nullptr; // the framework destroys the closed child
    }
    ABL::MapControllerC::OnActiveControllerClosed(id, code);
    if (IsShown()) {
        UpdateMessageLine();
    }
}

} // namespace STO
