/*
 * Draws the traverse on the map and lets the user pick its From and To points there. A pick goes
 * from the layer's selection into the traverse model, then the parent screen refreshes its input
 * page and calculates, and the drawing is rebuilt from the model. RefreshApplicationData starts
 * from an empty layer each time: it reads the places of the points inside a transaction and draws
 * after that has ended. In plot mode the view shows the points and lines but takes no picks.
 */
#include "COG_TraverseMapView.h"

#include "COG_InputLines.h"
#include "COG_MapPlaces.h"
#include "COG_Texts.h"
#include "COG_Traverse.h"
#include "COG_TraverseInput.h"
#include "COG_TraverseResult.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Result.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_MapDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <optional>

namespace COG {

namespace {

constexpr int TMV_ARROW_STYLE = 4;
constexpr int TMV_ARROW_POSITION = 2;
constexpr uint32_t TMV_SIDE_SHOT_PATTERN = 0x55555555;
constexpr unsigned short TMV_POINT_BITMAP = 263;
constexpr unsigned short TMV_TOK_LABEL = 102;
// A map event with this parameter updates the drawing but does not ask for the map to be
// refreshed.
constexpr unsigned long TMV_NO_REDRAW = 2;
constexpr const char* TMV_LOG_SOURCE = "COG_Traverse";

using TmvDlgT = TraverseInputDialogC;

} // namespace

TraverseMapViewControllerC::TraverseMapViewControllerC(bool plotMode)
    : COGOMapViewControllerC(plotMode), m_backsightSymbol(new GUI::LineSymbolC), m_sideShotSymbol(new GUI::LineSymbolC),
      m_legSymbol(new GUI::LineSymbolC), m_pointSymbol(new GUI::PointSymbolIconC), m_labelSymbol(new GUI::TextSymbolC),
      m_point(new GMP::Point3DC)
{
    SetTxtApplicationId(TXT::APP);
    GUI::ArrowDefC arrow;
    arrow.SetStyle(TMV_ARROW_STYLE);
    m_backsightSymbol->SetArrow(arrow, TMV_ARROW_POSITION);
    m_legSymbol->SetArrow(arrow, TMV_ARROW_POSITION);
    // Side shots are told apart by a line pattern and have no arrow; backsights and continuing
    // legs carry one.
    m_sideShotSymbol->SetLinePattern(TMV_SIDE_SHOT_PATTERN);
    m_pointSymbol->SetBitmap(TMV_POINT_BITMAP, 0, 0, 0);
    m_labelSymbol->SetText(StringC(TXT::APP, TMV_TOK_LABEL));
    m_labelSymbol->SetFont(0);
    if (!plotMode) {
        SetMapFunctionKey(2, FKDef(TXT::APP, TOK_SIDE_SHOT, FKDef::FLAG_ENABLED, nullptr)); // map F3
    }
    SetActiveControl(TmvDlgT::CCF_FROM);
}

// The view works with two kinds of model: the traverse itself, or a result model that contains
// one. Null is returned when neither is set.
TraverseModelC* TraverseMapViewControllerC::Model() const
{
    if (auto* traverse = dynamic_cast<TraverseModelC*>(GetModel())) {
        return traverse;
    }
    auto* result = dynamic_cast<TraverseResultModelC*>(GetModel());
    return result != nullptr ? &result->Traverse() : nullptr;
}

void TraverseMapViewControllerC::SetActiveControl(long control)
{
    // Uses the view's own model and not Model(): with a result model the traverse inside keeps its
    // active control, and just the view's id changes.
    if (auto* model = dynamic_cast<TraverseModelC*>(GetModel())) {
        model->m_activeControl = control;
    }
    SetActiveControlID(control);
}

void TraverseMapViewControllerC::UpdateMessageLine() const
{
    if (!IsInPlotMode()) {
        GUI::DesktopC::Instance()->MessageShow(GetActiveControl() == TmvDlgT::CCF_FROM ? TOK_CHOOSE_FROM : TOK_CHOOSE_TO,
                                               TXT::APP);
    }
}

void TraverseMapViewControllerC::OnMapActivated()
{
    TraverseModelC* model = Model();
    if (!GetSurveyPointLayer() || model == nullptr) {
        return;
    }
    if (IsInPlotMode()) {
        std::vector<ODM::DbTechnicalPointRefC> known;
        for (const TraverseLegC& leg : model->m_legs) {
            known.push_back(leg.m_from);
            known.push_back(leg.m_to);
        }
        known.insert(known.end(), {model->m_from, model->m_to, model->m_calculated});
        ShowPlotPoints(known, TMV_LOG_SOURCE);
    } else if (ABL::SelectionC* selection = GetSurveyPointLayer()->GetSelection()) {
        selection->RemoveAll();
        // The azimuth method has no To point, so From is chosen there. In the angle method the
        // method and From lines choose From and the others choose To, so a focus on the distance
        // line leads to To.
        const bool from = model->m_method != TraverseModelC::METHOD_ANGLE || GetActiveControl() == TmvDlgT::CCF_METHOD ||
                          GetActiveControl() == TmvDlgT::CCF_FROM;
        const ODM::DbTechnicalPointRefC& point = from ? model->m_from : model->m_to;
        if (!point.IsNull()) {
            (void)selection->Add(point);
        }
        // Reduces the active control to From or To. OnMapEvent depends on this, since it takes
        // anything other than From as To.
        SetActiveControl(from ? TmvDlgT::CCF_FROM : TmvDlgT::CCF_TO);
        DrawSelected();
    }
    RefreshApplicationData();
    FitResults(false);
    UpdateMessageLine();
}

void TraverseMapViewControllerC::OnMapEvent(unsigned short event, unsigned long parameter)
{
    ABL::SelectionC* selection = GetSurveyPointLayer() ? GetSurveyPointLayer()->GetSelection() : nullptr;
    TraverseModelC* model = Model();
    if (event != EVENT_PICK || IsInPlotMode() || model == nullptr || selection == nullptr ||
        selection->GetCount() == 0) {
        return; // nothing picked: nothing to take
    }
    // Earlier picks, including the point preselected by OnMapActivated, are dropped from the front
    // until one is left.
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    const bool from = GetActiveControl() == TmvDlgT::CCF_FROM;
    // The reference and the id are stored after the commit, so a database error while reading
    // leaves both at their old values and they go on naming the same point.
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
        const StringC id(point->GetAbstractPoint()->GetPointId());
        transaction.Commit();
        (from ? model->m_from : model->m_to) = point;
        (from ? model->m_fromId : model->m_toId) = id;
    } catch (const ODM::DbErrorC&) {
        // the model keeps its point
    }
    // The page and the calculation are brought up to date when the parent is the traverse screen
    // with an input page. Under another parent the pick still reaches the model and the drawing.
    if (auto* screen = dynamic_cast<TraverseControllerC*>(GetParentBase()); screen != nullptr && screen->GetInputPage()) {
        // The input page shows the picked point, the angle method turns
        // from the new backsight, and the new point follows.
        screen->GetInputPage()->InitFromModel(false);
        screen->OnFromToChanged(INP::EV_COMPUTE_AGAIN, static_cast<unsigned long>(from ? TmvDlgT::CCF_FROM : TmvDlgT::CCF_TO));
        (void)screen->CalculateResultsTraverse(false); // a failed calculation draws what it can
    }
    RefreshApplicationData();
    DrawSelected();
    if (parameter != TMV_NO_REDRAW) {
        RefreshMap();
    }
    UpdateMessageLine();
}

void TraverseMapViewControllerC::OnMapF3Pressed()
{
    if (auto* screen = dynamic_cast<TraverseControllerC*>(GetParentBase()); screen != nullptr && !IsInPlotMode()) {
        screen->OnF3Pressed();
    }
}

// Nothing is drawn when the line cannot be created from the two points.
void TraverseMapViewControllerC::DrawLine(const GMP::Point3DC& from, const GMP::Point3DC& to, GUI::SymbolC* symbol)
{
    GMP::RefCountPtrC<GMP::LineC> line = new GMP::LineC;
    (void)line->SetSpatialReference(from.GetSpatialReference()); // Create checks it
    if (GMP::Failed(line->Create(from, to))) {
        return;
    }
    AddDrawing(*GetGraphicsLayer(), line.Get(), symbol);
    // Keeps a counted reference to the geometry after this function returns, until the next redraw
    // clears the list.
    m_drawn.push_back(line);
}

// Without an offset the leg is one straight line. With one it has two parts: for a distance of 100
// and an offset of 5, a line of 100 along the direction, then one from its end across to the new
// point.
void TraverseMapViewControllerC::DrawLeg(const GMP::Point3DC& from, const GMP::Point3DC& to, double direction,
                                         double distance, double offset, GUI::SymbolC* symbol)
{
    if (offset == 0.0) {
        DrawLine(from, to, symbol);
        return;
    }
    GMP::RefCountPtrC<GMP::LineC> along = new GMP::LineC;
    (void)along->SetSpatialReference(from.GetSpatialReference()); // Create checks it
    // Create expects a mathematical angle, so the survey direction is converted first. If this
    // first part fails, the second is left out too, as it starts at the first part's end.
    if (GMP::Failed(along->Create(from, MAT::SwitchMathSurveyAngle(direction), distance, 0.0)) ||
        along->GetToPoint() == nullptr) {
        return;
    }
    AddDrawing(*GetGraphicsLayer(), along.Get(), symbol);
    m_drawn.push_back(along);
    DrawLine(*along->GetToPoint(), to, symbol);
}

void TraverseMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    if (!layer) {
        return;
    }
    layer->RemoveAllElements();
    m_drawn.clear();
    // A new point object, so that an early return below leaves no position from the previous
    // drawing behind.
    m_point = new GMP::Point3DC;
    const TraverseModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const GUI::MapViewC* view = GetMapView();
    struct PlacedLegT {
        // Points into the model's list of legs, so it is valid as long as that list is not
        // changed, which holds within this method.
        const TraverseLegC* leg;
        std::optional<GMP::Point3DC> from, to, calculated;
    };
    std::vector<PlacedLegT> legs;
    std::optional<GMP::Point3DC> from;
    std::optional<GMP::Point3DC> to;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (const TraverseLegC& leg : model->m_legs) {
            // A leg needs its station and its new point. The To point may be missing, and then
            // just the backsight is not drawn.
            if (!leg.m_from.IsNull() && !leg.m_calculated.IsNull()) {
                legs.push_back({&leg, MapPlaceOf(leg.m_from, view), MapPlaceOf(leg.m_to, view),
                                MapPlaceOf(leg.m_calculated, view)});
            }
        }
        from = MapPlaceOf(model->m_from, view);
        to = MapPlaceOf(model->m_to, view);
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // The layer was emptied above and nothing has been drawn yet, so after an error the map
        // shows no traverse instead of part of one.
        UTL::LogManagementC::Log(TMV_LOG_SOURCE, __LINE__, 100, "DB error: %s\n", error.what());
        return;
    }
    for (const PlacedLegT& placed : legs) {
        if (!placed.from) {
            continue; // a point that cannot be placed is left out with what depends on it
        }
        if (placed.to) {
            DrawLine(*placed.from, *placed.to, m_backsightSymbol.Get());
        }
        if (placed.calculated) {
            const TraverseLegC& leg = *placed.leg;
            DrawLeg(*placed.from, *placed.calculated, leg.m_direction, leg.m_horizDist, leg.m_offset,
                    leg.m_storeMode == TraverseModelC::STORE_CONTINUE ? m_legSymbol.Get() : m_sideShotSymbol.Get());
        }
    }
    const bool angle = model->m_method == TraverseModelC::METHOD_ANGLE;
    // The present leg needs its From point and, in the angle method, the backsight as well. The
    // stored legs are drawn by now and stay.
    if (!from || (angle && !to)) {
        return;
    }
    if (angle) {
        DrawLine(*from, *to, m_backsightSymbol.Get());
    }
    // The new point is placed from its calculated position and not from a point reference, so it
    // can be drawn before it is stored.
    const std::optional<GMP::Point3DC> calculated = MapPlaceOf(model->m_calculatedPosition, view);
    if (!calculated) {
        return;
    }
    DrawLeg(*from, *calculated, model->Direction(), model->m_horizDist, model->m_offset, m_legSymbol.Get());
    *m_point = *calculated;
    // The symbol and the label share one geometry, so the text belongs to the same position as the
    // point.
    AddDrawing(*layer, m_point.Get(), m_pointSymbol.Get());
    AddDrawing(*layer, m_point.Get(), m_labelSymbol.Get());
}

} // namespace COG
