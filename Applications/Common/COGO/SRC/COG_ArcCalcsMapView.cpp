/*
 * Puts an arc calculation and a segmented element on a map page as geometries in the page's
 * graphics layer. Picks on the arc map go into the shared ArcCalcsModelC, and each pick names the
 * control that waits for the next one. Recalculating is left to the arc screen; the refresh then
 * reads the positions and figures held in the model. Both refreshes clear the layer and replace
 * their geometry objects first, so an early return leaves an empty map. The segmentation map reads
 * its points from the database instead, inside a transaction.
 */
#include "COG_ArcCalcsMapView.h"

#include "COG_ArcCalcs.h"
#include "COG_ArcCalcsInput.h"
#include "COG_MapPlaces.h"
#include "COG_Segmentation.h"
#include "COG_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Result.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_LogManagement.h"

#include <cmath>
#include <numbers>

namespace COG {

namespace {

constexpr uint32_t AMV_DASHED = 0x33333333;
constexpr unsigned short AMV_POINT_BITMAP = 263;
constexpr unsigned short AMV_TOK_LABEL = 102;
constexpr const char* AMV_LOG_SOURCE = "COG_ArcCalcs";

using AmvDlgT = ArcCalcsInputDialogC;
using AmvModelT = ArcCalcsModelC;

} // namespace

ArcCalcsMapViewControllerC::ArcCalcsMapViewControllerC(bool plotMode)
    : ElementMapViewC(plotMode), m_plainSymbol(new GUI::LineSymbolC), m_dashedSymbol(new GUI::LineSymbolC),
      m_pointSymbol(new GUI::PointSymbolIconC),
      m_labelSymbol(new GUI::TextSymbolC), m_arc(new GMP::CircularArcC), m_extension(new GMP::CircularArcC),
      m_offset(new GMP::LineC)
{
    m_dashedSymbol->SetLinePattern(AMV_DASHED);
    m_pointSymbol->SetBitmap(AMV_POINT_BITMAP, 0, 0, 0);
    m_labelSymbol->SetText(StringC(TXT::APP, AMV_TOK_LABEL));
    m_labelSymbol->SetFont(0);
    // Picking begins with the start point; from here on the return value of TakePick names the
    // next control.
    SetActiveControl(AmvDlgT::CCF_START);
}

// Null when the page has no element or one of another type, so PointOf and the refresh test the
// result before using it.
ArcCalcsModelC* ArcCalcsMapViewControllerC::Model() const { return dynamic_cast<ArcCalcsModelC*>(Element()); }

// Gives 0 for a control that takes no point from the map.
unsigned short ArcCalcsMapViewControllerC::PromptOf(long control) const
{
    switch (control) {
    case AmvDlgT::CCF_START: return TOK_CHOOSE_START;
    case AmvDlgT::CCF_SECOND: return TOK_CHOOSE_SECOND;
    case AmvDlgT::CCF_END: return TOK_CHOOSE_END;
    case AmvDlgT::CCF_OFFSET_POINT: return TOK_CHOOSE_OFFSET;
    default: return 0;
    }
}

ODM::DbTechnicalPointRefC ArcCalcsMapViewControllerC::PointOf(long control) const
{
    const ArcCalcsModelC* model = Model();
    if (model == nullptr) {
        return {};
    }
    switch (control) {
    case AmvDlgT::CCF_START: return model->m_oStartPointRef;
    case AmvDlgT::CCF_SECOND: return model->m_oSecondPointRef;
    case AmvDlgT::CCF_END: return model->m_oEndPointRef;
    case AmvDlgT::CCF_OFFSET_POINT: return model->m_oOffsetPointRef;
    default: return {};
    }
}

// Stores the picked point's reference and id together, so the two stay in step, and returns the
// control for the next pick. With the radius method and the base point task the round is start,
// end, offset point, start; with three points and the centre task it is start, second, end, start.
// An unknown control stores nothing and is returned as it came.
long ArcCalcsMapViewControllerC::TakePick(long control, const ODM::DbTechnicalPointRefC& point, const StringC& id)
{
    ArcCalcsModelC* model = Model();
    switch (control) {
    case AmvDlgT::CCF_START:
        model->m_oStartPointRef = point;
        model->m_strStartPointId = id;
        // The radius method has no second point, so its pick is left out.
        return model->m_usMethod == AmvModelT::METHOD_RADIUS ? AmvDlgT::CCF_END : AmvDlgT::CCF_SECOND;
    case AmvDlgT::CCF_SECOND:
        model->m_oSecondPointRef = point;
        model->m_strSecondPointId = id;
        return AmvDlgT::CCF_END;
    case AmvDlgT::CCF_END:
        model->m_oEndPointRef = point;
        model->m_strEndPointId = id;
        return model->m_usTask == AmvModelT::TASK_BASE_POINT ? AmvDlgT::CCF_OFFSET_POINT : AmvDlgT::CCF_START;
    case AmvDlgT::CCF_OFFSET_POINT:
        model->m_oOffsetPointRef = point;
        model->m_strOffsetPointId = id;
        return AmvDlgT::CCF_START;
    default: return control;
    }
}

// Works through the parent screen; under a parent that is not an ArcCalcsControllerC the call does
// nothing.
void ArcCalcsMapViewControllerC::Recalculate()
{
    if (auto* screen = dynamic_cast<ArcCalcsControllerC*>(GetParentBase())) {
        (void)screen->CalcArcPoint(true); // a failed calculation draws the points only
    }
}

void ArcCalcsMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    const ArcCalcsModelC* model = Model();
    if (!layer || model == nullptr) {
        return;
    }
    layer->RemoveAllElements();
    // New objects instead of the old ones refilled: the getters must not hand out the previous arc
    // when one of the returns below is taken.
    m_arc = new GMP::CircularArcC;
    m_extension = new GMP::CircularArcC;
    m_offset = new GMP::LineC;
    if (!model->m_bCalculated) {
        return; // the job's points only
    }
    const GUI::MapViewC* view = GetMapView();
    const std::optional<GMP::Point3DC> start = MapPlaceOf(model->m_oStartPos, view);
    const std::optional<GMP::Point3DC> end = MapPlaceOf(model->m_oEndPos, view);
    const bool threePoints = model->m_usMethod == AmvModelT::METHOD_THREE_POINTS;
    // The radius method has no second point. The start stands in for it so that the common test
    // below passes; Create does not get it in that case.
    const std::optional<GMP::Point3DC> second = threePoints ? MapPlaceOf(model->m_oSecondPos, view) : start;
    const std::optional<GMP::Point3DC> centre = MapPlaceOf(model->m_oCenterPos, view);
    if (!start || !end || !second || !centre) {
        return; // an arc that cannot be placed is not drawn
    }
    // The sign of the radius carries the direction: 50 runs clockwise, -50 counter-clockwise. The
    // arc and its extension must use the same value, or the extension would run round the other
    // side of the circle.
    const bool clockwise = model->m_dArcRadius > 0;
    (void)m_arc->SetSpatialReference(start->GetSpatialReference()); // Create checks it
    // Three points fix the arc by themselves. With the radius method the start and end leave two
    // ways round the circle, which the direction decides.
    const int32_t made = threePoints ? m_arc->Create(*start, *second, *end)
                                     : m_arc->Create(*start, *end, *centre, clockwise);
    if (GMP::Failed(made)) {
        return;
    }
    AddDrawing(*layer, m_arc.Get(), m_plainSymbol.Get());
    if (model->m_usTask == AmvModelT::TASK_SEGMENTATION) {
        return;
    }
    if (model->m_usTask == AmvModelT::TASK_CENTER) {
        // The radius lines are local to the loop and no getter reports them, unlike the arc, the
        // extension and the offset line.
        for (const GMP::Point3DC* to : {&*start, &*end}) {
            GMP::RefCountPtrC<GMP::LineC> radius = new GMP::LineC;
            (void)radius->SetSpatialReference(centre->GetSpatialReference()); // Create checks it
            if (!GMP::Failed(radius->Create(*centre, *to))) {
                AddDrawing(*layer, radius.Get(), m_plainSymbol.Get());
            }
        }
    } else {
        // Segmentation and centre are dealt with above; what remains needs both a base and an
        // offset point. If either cannot be placed, the computed point is not drawn either, but
        // the arc stays.
        const std::optional<GMP::Point3DC> base = MapPlaceOf(model->m_oBasePos, view);
        const std::optional<GMP::Point3DC> offset = MapPlaceOf(model->m_oOffsetPos, view);
        if (!base || !offset) {
            return;
        }
        (void)m_offset->SetSpatialReference(base->GetSpatialReference()); // Create checks it
        if (!GMP::Failed(m_offset->Create(*base, *offset))) {
            AddDrawing(*layer, m_offset.Get(), m_dashedSymbol.Get());
        }
        // The radius is signed, hence the absolute value: -100 gives a circle of about 628.3.
        const double circle = 2 * std::numbers::pi * std::fabs(model->m_dArcRadius);
        // With an arc of 50 on that circle, a distance of 60 lies past the end and -20 before the
        // start. From 0 to 50 the base lies on the arc and needs no extension.
        const bool past = model->m_dDeltaArc > model->m_dArcLength;
        // The upper bound stops the way back from reaching the arc's end. On the same circle it is
        // 578.3: -600 is the same place as 28.3 after the start, which is on the arc already.
        const bool before = model->m_dDeltaArc < 0 && std::fabs(model->m_dDeltaArc) < circle - model->m_dArcLength;
        if (past || before) {
            (void)m_extension->SetSpatialReference(centre->GetSpatialReference()); // Create checks it
            // Both extensions run in the arc's own direction, so the base comes last when it is
            // past the end and first when it is before the start.
            if (!GMP::Failed(past ? m_extension->Create(*end, *base, *centre, clockwise)
                                  : m_extension->Create(*base, *start, *centre, clockwise))) {
                AddDrawing(*layer, m_extension.Get(), m_dashedSymbol.Get());
            }
        }
    }
    if (const std::optional<GMP::Point3DC> result = MapPlaceOf(model->m_oResultPos, view)) {
        // One point object is added twice, once with the icon and once with the label, so both sit
        // at the same place.
        GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(*result);
        AddDrawing(*layer, point.Get(), m_pointSymbol.Get());
        AddDrawing(*layer, point.Get(), m_labelSymbol.Get());
    }
}

SegmentationMapViewControllerC::SegmentationMapViewControllerC()
    : COGOMapViewControllerC(true), m_symbol(new GUI::LineSymbolC), m_line(new GMP::LineC), m_arc(new GMP::CircularArcC)
{
    SetTxtApplicationId(TXT::APP);
}

void SegmentationMapViewControllerC::OnMapActivated()
{
    // Drawing comes before fitting, so that the fit finds the current element and not the one of
    // the last visit.
    RefreshApplicationData();
    FitResults(false);
}

void SegmentationMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    const auto* model = dynamic_cast<const SegmentationModelC*>(GetModel());
    if (!layer || model == nullptr) {
        return;
    }
    layer->RemoveAllElements();
    m_line = new GMP::LineC;
    m_arc = new GMP::CircularArcC;
    std::optional<GMP::Point3DC> start;
    std::optional<GMP::Point3DC> second;
    std::optional<GMP::Point3DC> end;
    try {
        // The model holds references to stored points here, not positions, so placing them reads
        // the database. The places are kept as values, and the drawing after the commit needs no
        // transaction.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        start = MapPlaceOf(model->m_oStartPointRef, GetMapView());
        end = MapPlaceOf(model->m_oEndPointRef, GetMapView());
        if (model->m_ulDefinition == SegmentationModelC::DEF_ARC_THREE_POINTS) {
            second = MapPlaceOf(model->m_oSecondPointRef, GetMapView());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log("COG_Segmentation", __LINE__, 100, "DB error: %s\n", error.what());
        // The layer was cleared above, so a failed read leaves an empty map and not an outdated
        // element.
        return;
    }
    // The second point is not tested here, as a line or an arc by radius has none; the arc branch
    // below deals with it.
    if (!start || !end) {
        return; // an element that cannot be placed is not drawn
    }
    if (model->m_ulElementKind == SegmentationModelC::ELEMENT_LINE) {
        (void)m_line->SetSpatialReference(start->GetSpatialReference()); // Create checks it
        if (!GMP::Failed(m_line->Create(*start, *end))) {
            AddDrawing(*layer, m_line.Get(), m_symbol.Get());
        }
        return;
    }
    (void)m_arc->SetSpatialReference(start->GetSpatialReference()); // Create checks it
    // A second point that could not be placed becomes a failure code, so the one test below covers
    // it as well. The arc by radius needs no centre: its direction follows from the sign of the
    // radius, as on the arc map.
    const int32_t made = model->m_ulDefinition == SegmentationModelC::DEF_ARC_THREE_POINTS
                             ? (second ? m_arc->Create(*start, *second, *end) : GMP::E_FAIL)
                             : m_arc->Create(*start, *end, model->m_dArcRadius, model->m_dArcRadius > 0);
    if (!GMP::Failed(made)) {
        AddDrawing(*layer, m_arc.Get(), m_symbol.Get());
    }
}

} // namespace COG
