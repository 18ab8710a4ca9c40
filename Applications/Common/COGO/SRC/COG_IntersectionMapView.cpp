/*
 * Draws the points, lines, circles and solutions of an intersection on the map and takes points
 * picked there into the model. Activation and picks both run RefreshApplicationData, which clears
 * the layer, has BuildGeometry turn the model's values into shapes and adds those the method uses;
 * ExtendToView then stretches the construction lines to the view's edge. These steps share the
 * shape arrays and m_method, so ExtendToView has to follow a refresh. A pick also moves the active
 * control to the next point and recalculates through the parent controller. In plot mode picks are
 * ignored and the known points are shown instead.
 */
#include "COG_IntersectionMapView.h"

#include "COG_Intersection.h"
#include "COG_IntersectionInput.h"
#include "COG_IntersectionResult.h"
#include "COG_MapPlaces.h"
#include "COG_Texts.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_CoordSysDef.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_MapDialog.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace COG {

namespace {

constexpr int XMV_ARROW_STYLE = 4;
constexpr int XMV_ARROW_POSITION = 2;
constexpr uint32_t XMV_DASHED = 0x33333333;
constexpr unsigned short XMV_SOLUTION_BITMAP = 263;
// The first text labels the single solution of the bearing-bearing and four-point methods; the
// other two label the pair a circle can give. RefreshApplicationData picks them by index, so the
// order matters.
constexpr unsigned short XMV_TOK_LABELS[] = {102, 103, 104};
constexpr unsigned long XMV_NO_REDRAW = 2;
constexpr long XMV_GEOGRAPHIC = 2;
constexpr unsigned short XMV_PLANE = 2;
constexpr const char* XMV_LOG_SOURCE = "COG_Intersection";

using XmvDlgT = IntersectionInputDialogC;
using XmvModelT = IntersectionModelC;

// A position with fewer than two dimensions counts as no solution, so BuildGeometry draws the
// lines without one.
bool xmvPlaced(const SDI::PositionC& position) { return position.GetNumOfDimensions() >= XMV_PLANE; }

// A line from `from` along survey direction `bearing`, `length` long.
bool xmvAlong(GMP::LineC& line, const GMP::Point3DC& from, double bearing, double length)
{
    (void)line.SetSpatialReference(from.GetSpatialReference()); // Create checks it
    // The bearing is a survey angle and Create takes a mathematical one, so it is switched here.
    // ExtendToView reads the direction back as a mathematical angle, with the cosine for x and the
    // sine for y.
    return !GMP::Failed(line.Create(from, MAT::SwitchMathSurveyAngle(bearing), length, 0.0));
}

bool xmvBetween(GMP::LineC& line, const GMP::Point3DC& from, const GMP::Point3DC& to)
{
    (void)line.SetSpatialReference(from.GetSpatialReference()); // Create checks it
    return !GMP::Failed(line.Create(from, to));
}

// `point` moved sideways by `offset` from the start of `line`.
bool xmvSideways(const GMP::LineC& line, double offset, GMP::Point3DC& point)
{
    return !GMP::Failed(
        line.ComputePointAlongCurve(0.0, offset, point, GMP::CurveC::eProjAlongCurve, GMP::CurveC::eExtBoth));
}

// Builds a full circle by giving the arc the same start and end point, `radius` away from the
// centre along x. With centre (50, 20) and radius 10 the arc starts and ends at (60, 20).
bool xmvCircle(GMP::CircularArcC& circle, const GMP::Point3DC& centre, double radius)
{
    GMP::Point3DC start(centre);
    start.SetX(centre.GetX() + radius);
    (void)circle.SetSpatialReference(centre.GetSpatialReference()); // Create checks it
    return !GMP::Failed(circle.Create(start, start, centre, true));
}

} // namespace

IntersectionMapViewControllerC::IntersectionMapViewControllerC(bool plotMode)
    : COGOMapViewControllerC(plotMode), m_arrowSymbol(new GUI::LineSymbolC), m_plainSymbol(new GUI::LineSymbolC),
      m_dashedSymbol(new GUI::LineSymbolC), m_dashedArrowSymbol(new GUI::LineSymbolC),
      m_solutionIcon(new GUI::PointSymbolIconC)
{
    SetTxtApplicationId(TXT::APP);
    GUI::ArrowDefC arrow;
    arrow.SetStyle(XMV_ARROW_STYLE);
    m_arrowSymbol->SetArrow(arrow, XMV_ARROW_POSITION);
    m_dashedSymbol->SetLinePattern(XMV_DASHED);
    m_dashedArrowSymbol->SetLinePattern(XMV_DASHED);
    m_dashedArrowSymbol->SetArrow(arrow, XMV_ARROW_POSITION);
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i] = new GUI::TextSymbolC;
        m_labels[i]->SetText(StringC(TXT::APP, XMV_TOK_LABELS[i]));
        m_labels[i]->SetFont(0);
    }
    m_solutionIcon->SetBitmap(XMV_SOLUTION_BITMAP, 0, 0, 0);
    // Each slot gets an empty shape at once, because ExtendToView and BuildGeometry dereference
    // the slots without a null check.
    for (std::size_t i = 0; i < 2; ++i) {
        m_lines[i] = new GMP::LineC;
        m_construction[i] = new GMP::LineC;
        m_circles[i] = new GMP::CircularArcC;
        m_solutions[i] = new GMP::Point3DC;
    }
    // The method line is the starting focus; OnMapActivated treats it as point 1, so the first
    // pick goes there.
    SetActiveControlID(XmvDlgT::CCF_METHOD);
}

// The controller can hold either the intersection's own model or the result model, which refers to
// an intersection. Both lead to the same kind of data here; any other model gives null, which
// callers must check.
IntersectionModelC* IntersectionMapViewControllerC::Model() const
{
    if (auto* intersection = dynamic_cast<IntersectionModelC*>(GetModel())) {
        return intersection;
    }
    auto* result = dynamic_cast<IntersectionResultModelC*>(GetModel());
    return result != nullptr ? &result->Intersection() : nullptr;
}

// The model remembers the control only when it is the intersection model itself. With a result
// model just the controller's own id changes, unlike in Model(), which looks through to the
// intersection.
void IntersectionMapViewControllerC::SetActiveControl(long control)
{
    if (auto* model = dynamic_cast<IntersectionModelC*>(GetModel())) {
        model->m_activeControl = control;
    }
    SetActiveControlID(control);
}

// A geographic frame counts in degrees rather than in a length unit, so a bearing line without a
// solution needs a different length there. Without a frame the plain length is used.
double IntersectionMapViewControllerC::LineLength(const GMP::SpatialReferenceC* frame)
{
    return frame != nullptr && static_cast<long>(frame->GetSystemKind()) == XMV_GEOGRAPHIC ? LINE_LENGTH_GEOGRAPHIC
                                                                                            : LINE_LENGTH;
}

void IntersectionMapViewControllerC::UpdateMessageLine() const
{
    const long active = GetActiveControl();
    if (!IsInPlotMode() && active >= XmvDlgT::CCF_POINT_1 && active <= XmvDlgT::CCF_POINT_4) {
        // The prompt is found by adding the control's distance from point 1 to the first token:
        // control 103 gives TOK_CHOOSE_POINT_1 + 2. The four tokens and the four control ids must
        // therefore stay consecutive and in the same order.
        GUI::DesktopC::Instance()->MessageShow(
            static_cast<unsigned short>(TOK_CHOOSE_POINT_1 + active - XmvDlgT::CCF_POINT_1), TXT::APP);
    }
}

void IntersectionMapViewControllerC::OnMapActivated()
{
    const IntersectionModelC* model = Model();
    if (!GetSurveyPointLayer() || model == nullptr) {
        return;
    }
    if (IsInPlotMode()) {
        // Only the four-point method uses points 3 and 4. For the others these may still hold
        // values from an earlier choice of method, so they are left out of the plot; the fifth
        // point is added in each case.
        const std::size_t count = model->m_method == XmvModelT::METHOD_POINTS ? 4 : 2;
        std::vector<ODM::DbTechnicalPointRefC> known(model->m_points.begin(), model->m_points.begin() + count);
        known.push_back(model->m_fifth);
        ShowPlotPoints(known, XMV_LOG_SOURCE);
    } else if (ABL::SelectionC* selection = GetSurveyPointLayer()->GetSelection()) {
        selection->RemoveAll();
        long active = 0;
        // A value line stands for the point it belongs to, so the map selects that point and the
        // next pick replaces it. Focus on offset 2 (110) becomes point 2 (102), which is index 1
        // in m_points. An id outside the page leaves the selection empty and the active control as
        // it was.
        switch (GetActiveControl()) {
        case XmvDlgT::CCF_POINT_2:
        case XmvDlgT::CCF_BEARING_2:
        case XmvDlgT::CCF_DISTANCE_2:
        case XmvDlgT::CCF_OFFSET_2: active = XmvDlgT::CCF_POINT_2; break;
        case XmvDlgT::CCF_POINT_3: active = XmvDlgT::CCF_POINT_3; break;
        case XmvDlgT::CCF_POINT_4: active = XmvDlgT::CCF_POINT_4; break;
        case XmvDlgT::CCF_METHOD:
        case XmvDlgT::CCF_POINT_1:
        case XmvDlgT::CCF_BEARING_1:
        case XmvDlgT::CCF_DISTANCE_1:
        case XmvDlgT::CCF_OFFSET_1: active = XmvDlgT::CCF_POINT_1; break;
        default: break;
        }
        if (active != 0) {
            const ODM::DbTechnicalPointRefC& point = model->m_points[static_cast<std::size_t>(active - XmvDlgT::CCF_POINT_1)];
            if (!point.IsNull()) {
                (void)selection->Add(point);
            }
            SetActiveControl(active);
        }
        DrawSelected();
    }
    // RefreshApplicationData sets m_method only after the geometry was built. Setting it here as
    // well keeps ExtendToView on the current method when building fails.
    m_method = model->m_method;
    RefreshApplicationData();
    // The order counts: the refresh makes new lines, the fit settles the view, and only then can
    // the lines be stretched to the view's extent.
    FitResults(false);
    ExtendToView();
    UpdateMessageLine();
}

void IntersectionMapViewControllerC::OnMapEvent(unsigned short event, unsigned long parameter)
{
    ABL::SelectionC* selection = GetSurveyPointLayer() ? GetSurveyPointLayer()->GetSelection() : nullptr;
    IntersectionModelC* model = Model();
    if (event != EVENT_PICK || IsInPlotMode() || model == nullptr || selection == nullptr ||
        selection->GetCount() == 0) {
        return; // nothing picked: nothing to take
    }
    while (selection->GetCount() > 1) {
        (void)selection->RemoveFirst(); // the newest pick stays
    }
    const long active = GetActiveControl();
    if (active >= XmvDlgT::CCF_POINT_1 && active <= XmvDlgT::CCF_POINT_4) {
        try {
            ABL::TransactionManagerC transaction;
            // The point and its id are read inside the transaction and stored only after the
            // commit. A database error thus leaves the model with its old point and the matching
            // old id, and the active control does not move on.
            transaction.Begin(true, false);
            const ODM::DbTechnicalPointRefC point = selection->GetTechPointRef(0);
            const StringC id(point->GetAbstractPoint()->GetPointId());
            transaction.Commit();
            const auto index = static_cast<std::size_t>(active - XmvDlgT::CCF_POINT_1);
            model->m_points[index] = point;
            model->m_pointIds[index] = id;
            const bool points = model->m_method == XmvModelT::METHOD_POINTS;
            // The four-point method goes round 1, 2, 3, 4 and back to 1; the others alternate
            // between 1 and 2. Picking past the last point therefore starts to replace the first
            // one.
            const long next = active == XmvDlgT::CCF_POINT_1                ? XmvDlgT::CCF_POINT_2
                              : active == XmvDlgT::CCF_POINT_2 && points    ? XmvDlgT::CCF_POINT_3
                              : active == XmvDlgT::CCF_POINT_3              ? XmvDlgT::CCF_POINT_4
                                                                           : XmvDlgT::CCF_POINT_1;
            SetActiveControl(next);
        } catch (const ODM::DbErrorC&) {
            // the model keeps its point
        }
    }
    if (auto* screen = dynamic_cast<IntersectionControllerC*>(GetParentBase())) {
        (void)screen->CalculateResults(true); // a failed calculation draws what it can
    }
    RefreshApplicationData();
    ExtendToView();
    DrawSelected();
    // The layer and the selection are up to date by now; this parameter value only leaves out the
    // repaint of the map.
    if (parameter != XMV_NO_REDRAW) {
        RefreshMap();
    }
    UpdateMessageLine();
}

// Turns the model's values into map shapes. It returns false when a point the method needs has no
// place, a shape can't be created, the database fails or the method is unknown;
// RefreshApplicationData then leaves the layer empty. A missing solution is no failure.
bool IntersectionMapViewControllerC::BuildGeometry(const IntersectionModelC& model)
{
    // Starting from empty shapes keeps those of an earlier method or solution from showing up
    // again. It also drops what ExtendToView did, so that has to run again after each build.
    for (std::size_t i = 0; i < 2; ++i) {
        m_lines[i] = new GMP::LineC;
        m_construction[i] = new GMP::LineC;
        m_circles[i] = new GMP::CircularArcC;
        m_solutions[i] = new GMP::Point3DC;
    }
    const GUI::MapViewC* view = GetMapView();
    std::array<std::optional<GMP::Point3DC>, 4> points;
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (std::size_t i = 0; i < points.size(); ++i) {
            points[i] = MapPlaceOf(model.m_points[i], view);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(XMV_LOG_SOURCE, __LINE__, 100, "DB error: %s\n", error.what());
        return false;
    }
    std::optional<GMP::Point3DC> s1 = xmvPlaced(model.m_solution1) ? MapPlaceOf(model.m_solution1, view) : std::nullopt;
    std::optional<GMP::Point3DC> s2 = xmvPlaced(model.m_solution2) ? MapPlaceOf(model.m_solution2, view) : std::nullopt;
    const GMP::RefCountPtrC<GMP::CoordSysDefI> system = GMP::GetActiveCoordSysDef();
    const double length = LineLength(system ? system->GetSpatialReference().Get() : nullptr);
    const std::array<double, 2> bearings{model.m_bearing1, model.m_bearing2};
    const std::array<double, 2> distances{model.m_distance1, model.m_distance2};
    const std::array<double, 2> offsets{model.m_offset1, model.m_offset2};
    // Line k from point k along bearing k, its construction line to the
    // solution (or along the bearing without one).
    auto bearingLine = [&](std::size_t k) {
        if (!points[k]) {
            return false;
        }
        // With a solution and no offset the line ends at the solution, and the construction line
        // covers the same stretch.
        if (s1 && offsets[k] == 0.0) {
            return xmvBetween(*m_lines[k], *points[k], *s1) && xmvBetween(*m_construction[k], *points[k], *s1);
        }
        if (!xmvAlong(*m_lines[k], *points[k], bearings[k], length)) {
            return false;
        }
        // The offset shifts only the start of the construction line. The bearing line stays on the
        // point itself, so the two run side by side.
        GMP::Point3DC start(*points[k]);
        if (offsets[k] != 0.0 && !xmvSideways(*m_lines[k], offsets[k], start)) {
            return false;
        }
        return s1 ? xmvBetween(*m_construction[k], start, *s1) : xmvAlong(*m_construction[k], start, bearings[k], length);
    };
    // The line through points a and b, its construction line from the one
    // farther from the solution, moved sideways by the offset, to it.
    auto pointsLine = [&](std::size_t k, std::size_t a, std::size_t b) {
        if (!points[a] || !points[b] || !xmvBetween(*m_lines[k], *points[a], *points[b])) {
            return false;
        }
        if (!s1) {
            return xmvBetween(*m_construction[k], *points[a], *points[b]);
        }
        double fromA = 0.0;
        double fromB = 0.0;
        (void)points[a]->GetClosestDistance(*s1, fromA, GMP::GeometryC::eDim2D);
        (void)points[b]->GetClosestDistance(*s1, fromB, GMP::GeometryC::eDim2D);
        // Starting from the farther point makes the construction line span more of the known line;
        // on a tie it starts at a. Going from b to a swaps left and right, so the offset changes
        // its sign: with a 4 and b 9 from the solution, the line starts at b and an offset of 3
        // becomes -3.
        const bool fromSecond = fromB > fromA;
        const GMP::Point3DC& origin = fromSecond ? *points[b] : *points[a];
        const GMP::Point3DC& towards = fromSecond ? *points[a] : *points[b];
        const double offset = fromSecond ? -offsets[k] : offsets[k];
        GMP::LineC through;
        if (!xmvBetween(through, origin, towards)) {
            return false;
        }
        GMP::Point3DC start(origin);
        if (offset != 0.0 && !xmvSideways(through, offset, start)) {
            return false;
        }
        return xmvBetween(*m_construction[k], start, *s1);
    };
    switch (model.m_method) {
    case XmvModelT::METHOD_BEARING_BEARING:
        if (!bearingLine(0) || !bearingLine(1)) {
            return false;
        }
        break;
    case XmvModelT::METHOD_BEARING_DISTANCE:
        // The only circle of this method sits in slot 0 but belongs to point 2 and distance 2.
        // Slot 1 of the lines takes the chord between the two solutions and stays empty unless
        // both exist.
        if (!bearingLine(0) || !points[1] || !xmvCircle(*m_circles[0], *points[1], distances[1])) {
            return false;
        }
        if (s1 && s2 && !xmvBetween(*m_lines[1], *s1, *s2)) {
            return false;
        }
        break;
    case XmvModelT::METHOD_DISTANCE_DISTANCE:
        if (!points[0] || !points[1] || !xmvCircle(*m_circles[0], *points[0], distances[0]) ||
            !xmvCircle(*m_circles[1], *points[1], distances[1])) {
            return false;
        }
        break;
    case XmvModelT::METHOD_POINTS:
        if (!pointsLine(0, 0, 1) || !pointsLine(1, 2, 3)) {
            return false;
        }
        // Two lines cross in one point, so a second solution in the model is not taken over. The
        // bearing-bearing method gets the same result from the check further down.
        s2.reset();
        break;
    default: return false;
    }
    if (s1) {
        *m_solutions[0] = *s1;
    }
    if (s2 && model.m_method != XmvModelT::METHOD_BEARING_BEARING) {
        *m_solutions[1] = *s2;
    }
    return true;
}

// Moves the end of each construction line to where its direction leaves the view, whatever its
// length was. Two circles have no such lines, and the bearing-distance method has one.
void IntersectionMapViewControllerC::ExtendToView()
{
    const GUI::MapViewC* view = GetMapView();
    if (view == nullptr || m_method == XmvModelT::METHOD_DISTANCE_DISTANCE) {
        return;
    }
    const GUI::MapExtentT extent = view->GetFilterExtent();
    if (!extent.valid) {
        return;
    }
    const std::size_t count = m_method == XmvModelT::METHOD_BEARING_DISTANCE ? 1 : 2;
    for (std::size_t k = 0; k < count; ++k) {
        GMP::LineC& line = *m_construction[k];
        const GMP::Point3DC* start = line.GetFromPoint();
        if (line.IsEmpty() || start == nullptr) {
            continue;
        }
        double direction = line.GetDirection();
        (void)MAT::AdjustAngle(direction, 0.0, 2 * std::numbers::pi);
        const double dx = std::cos(direction);
        const double dy = std::sin(direction);
        // The reach is the distance to the nearer of the two edges the line is heading for. From
        // (40, 20) with direction (0.6, 0.8) and a view up to x 100 and y 60, x allows 60 / 0.6 =
        // 100 and y allows 40 / 0.8 = 50. The smaller one wins and the line ends at (70, 60).
        double reach = std::numeric_limits<double>::infinity();
        if (dx > 0) {
            reach = std::min(reach, (extent.maxX - start->GetX()) / dx);
        } else if (dx < 0) {
            reach = std::min(reach, (extent.minX - start->GetX()) / dx);
        }
        if (dy > 0) {
            reach = std::min(reach, (extent.maxY - start->GetY()) / dy);
        } else if (dy < 0) {
            reach = std::min(reach, (extent.minY - start->GetY()) / dy);
        }
        // Zero or less means the start is already on or beyond an edge it is heading for. A start
        // outside on the opposite side still has a positive reach, so its line is drawn through to
        // the far edge.
        if (!std::isfinite(reach) || reach <= 0) {
            continue; // a start outside the view keeps its line
        }
        const GMP::Point3DC from(*start);
        GMP::Point3DC end(from);
        end.SetX(from.GetX() + reach * dx);
        end.SetY(from.GetY() + reach * dy);
        GMP::RefCountPtrC<GMP::LineC> extended = new GMP::LineC;
        if (xmvBetween(*extended, from, end)) {
            *m_construction[k] = *extended;
        }
    }
}

void IntersectionMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    if (!layer) {
        return;
    }
    // Clearing comes before the checks, so without a model or usable geometry the map shows
    // nothing rather than the previous intersection.
    layer->RemoveAllElements();
    const IntersectionModelC* model = Model();
    if (model == nullptr || !BuildGeometry(*model)) {
        return;
    }
    m_method = model->m_method;
    auto solution = [&](std::size_t i, std::size_t label) {
        if (!m_solutions[i]->IsEmpty()) {
            AddDrawing(*layer, m_solutions[i].Get(), m_solutionIcon.Get());
            AddDrawing(*layer, m_solutions[i].Get(), m_labels[label].Get());
        }
    };
    auto construction = [&] {
        AddDrawing(*layer, m_construction[0].Get(), m_dashedSymbol.Get());
        AddDrawing(*layer, m_construction[1].Get(), m_dashedSymbol.Get());
    };
    switch (m_method) {
    case XmvModelT::METHOD_BEARING_BEARING:
    case XmvModelT::METHOD_POINTS: {
        GUI::SymbolC* symbol = m_method == XmvModelT::METHOD_POINTS ? m_plainSymbol.Get() : m_arrowSymbol.Get();
        AddDrawing(*layer, m_lines[0].Get(), symbol);
        AddDrawing(*layer, m_lines[1].Get(), symbol);
        solution(0, 0);
        construction();
        break;
    }
    case XmvModelT::METHOD_BEARING_DISTANCE:
        AddDrawing(*layer, m_lines[0].Get(), m_arrowSymbol.Get());
        AddDrawing(*layer, m_lines[1].Get(), m_dashedArrowSymbol.Get());
        AddDrawing(*layer, m_circles[0].Get(), m_plainSymbol.Get());
        construction();
        solution(0, 1);
        solution(1, 2);
        break;
    // BuildGeometry has already refused unknown methods, so only distance-distance gets here.
    default:
        AddDrawing(*layer, m_circles[0].Get(), m_plainSymbol.Get());
        AddDrawing(*layer, m_circles[1].Get(), m_plainSymbol.Get());
        solution(0, 1);
        solution(1, 2);
        break;
    }
}

} // namespace COG
