/*
 * Puts the line calculation on a map and feeds points picked there back into the model. TakePick
 * stores a picked point and names the control that takes the next pick, while Recalculate asks the
 * parent screen to compute the point again. RefreshApplicationData rebuilds the whole layer from
 * the model: line, offset line, extension, point and label. It reads the positions that the
 * calculation left in the model, so the drawing matches the inputs only if the calculation has run
 * before the refresh.
 */
#include "COG_LineCalcsMapView.h"

#include "COG_LineCalcs.h"
#include "COG_LineCalcsInput.h"
#include "COG_MapPlaces.h"
#include "COG_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Result.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "utilkit/UTL_LogManagement.h"

#include <numbers>

namespace COG {

namespace {

constexpr int LMV_ARROW_STYLE = 4;
constexpr int LMV_ARROW_POSITION = 2;
constexpr uint32_t LMV_DASHED = 0x33333333;
constexpr unsigned short LMV_POINT_BITMAP = 263;
constexpr unsigned short LMV_TOK_LABEL = 102;
constexpr const char* LMV_LOG_SOURCE = "COG_LineCalcs";

using LmvDlgT = LineCalcsInputDialogC;

} // namespace

// The symbols are made once and shared by all refreshes, whereas the geometries created here are
// only empty starters that RefreshApplicationData replaces. Picking begins with the start point.
LineCalcsMapViewControllerC::LineCalcsMapViewControllerC(bool plotMode)
    : ElementMapViewC(plotMode), m_arrowSymbol(new GUI::LineSymbolC), m_plainSymbol(new GUI::LineSymbolC),
      m_dashedSymbol(new GUI::LineSymbolC),
      m_pointSymbol(new GUI::PointSymbolIconC), m_labelSymbol(new GUI::TextSymbolC), m_line(new GMP::LineC),
      m_extension(new GMP::LineC), m_offset(new GMP::LineC), m_point(new GMP::Point3DC)
{
    GUI::ArrowDefC arrow;
    arrow.SetStyle(LMV_ARROW_STYLE);
    m_arrowSymbol->SetArrow(arrow, LMV_ARROW_POSITION);
    m_dashedSymbol->SetLinePattern(LMV_DASHED);
    m_pointSymbol->SetBitmap(LMV_POINT_BITMAP, 0, 0, 0);
    m_labelSymbol->SetText(StringC(TXT::APP, LMV_TOK_LABEL));
    m_labelSymbol->SetFont(0);
    SetActiveControl(LmvDlgT::CCF_START);
}

// Null when there is no element or it is of another type; PointOf and RefreshApplicationData test
// for that.
LineCalcsModelC* LineCalcsMapViewControllerC::Model() const { return dynamic_cast<LineCalcsModelC*>(Element()); }

unsigned short LineCalcsMapViewControllerC::PromptOf(long control) const
{
    switch (control) {
    case LmvDlgT::CCF_START: return TOK_CHOOSE_START;
    case LmvDlgT::CCF_END: return TOK_CHOOSE_END;
    case LmvDlgT::CCF_OFFSET_POINT: return TOK_CHOOSE_OFFSET;
    default: return 0;
    }
}

ODM::DbTechnicalPointRefC LineCalcsMapViewControllerC::PointOf(long control) const
{
    const LineCalcsModelC* model = Model();
    if (model == nullptr) {
        return {};
    }
    switch (control) {
    case LmvDlgT::CCF_START: return model->m_oStartPointRef;
    case LmvDlgT::CCF_END: return model->m_oEndPointRef;
    case LmvDlgT::CCF_OFFSET_POINT: return model->m_oOffsetPointRef;
    default: return {};
    }
}

// The return value is the control for the next pick, so the picks run in a ring that skips points
// the task or method does not use. Two points with a base point gives 102, 103, 106, 102; two
// points without it gives 102, 103, 102; azimuth and length with a base point gives 102, 106, 102.
// With neither, the start point stays active and each pick replaces it.
long LineCalcsMapViewControllerC::TakePick(long control, const ODM::DbTechnicalPointRefC& point, const StringC& id)
{
    LineCalcsModelC* model = Model();
    const bool twoPoints = model->m_usMethod == LineCalcsModelC::METHOD_TWO_POINTS;
    const bool basePoint = model->m_usTask == LineCalcsModelC::TASK_BASE_POINT;
    switch (control) {
    case LmvDlgT::CCF_START:
        model->m_oStartPointRef = point;
        model->m_strStartPointId = id;
        return twoPoints ? LmvDlgT::CCF_END : basePoint ? LmvDlgT::CCF_OFFSET_POINT : LmvDlgT::CCF_START;
    case LmvDlgT::CCF_END:
        model->m_oEndPointRef = point;
        model->m_strEndPointId = id;
        return basePoint ? LmvDlgT::CCF_OFFSET_POINT : LmvDlgT::CCF_START;
    case LmvDlgT::CCF_OFFSET_POINT:
        model->m_oOffsetPointRef = point;
        model->m_strOffsetPointId = id;
        return LmvDlgT::CCF_START;
    default: return control;
    }
}

void LineCalcsMapViewControllerC::Recalculate()
{
    // Under a parent of another type the cast gives null and nothing is recalculated.
    if (auto* screen = dynamic_cast<LineCalcsControllerC*>(GetParentBase())) {
        (void)screen->CalcLinePoint(true); // a failed calculation draws the line only
    }
}

void LineCalcsMapViewControllerC::RefreshApplicationData()
{
    const GMP::RefCountPtrC<ABL::GraphicsLayerC> layer = GetGraphicsLayer();
    const LineCalcsModelC* model = Model();
    if (!layer || model == nullptr) {
        return;
    }
    layer->RemoveAllElements();
    // Fresh geometries, not the old ones refilled, so that after any early return below the
    // getters report empty shapes for what was not drawn. The dashed flag is reset for the same
    // reason.
    m_line = new GMP::LineC;
    m_extension = new GMP::LineC;
    m_offset = new GMP::LineC;
    m_point = new GMP::Point3DC;
    m_offsetDashed = false;
    std::optional<GMP::Point3DC> start;
    std::optional<GMP::Point3DC> offsetPoint;
    // The start and offset points are database references, so both are resolved inside one
    // transaction. A database error leaves the layer empty, because it was cleared above.
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        start = MapPlaceOf(model->m_oStartPointRef, GetMapView());
        if (model->m_usTask == LineCalcsModelC::TASK_BASE_POINT) {
            offsetPoint = MapPlaceOf(model->m_oOffsetPointRef, GetMapView());
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(LMV_LOG_SOURCE, __LINE__, 100, "DB error: %s\n", error.what());
        return;
    }
    // Taken from the computed position, not from the end point's reference: with azimuth and
    // length there need not be a picked end point.
    const std::optional<GMP::Point3DC> end = MapPlaceOf(model->m_oEndPos, GetMapView());
    if (!start || !end) {
        return; // a line that cannot be placed is not drawn
    }
    (void)m_line->SetSpatialReference(start->GetSpatialReference()); // Create checks it
    if (GMP::Failed(m_line->Create(*start, *end))) {
        return;
    }
    // Added before the result is looked at, so the line stays visible when no point could be
    // computed or placed.
    AddDrawing(*layer, m_line.Get(), m_arrowSymbol.Get());
    if (model->m_usTask == LineCalcsModelC::TASK_SEGMENTATION) {
        return;
    }
    const std::optional<GMP::Point3DC> result = MapPlaceOf(model->m_oResultPos, GetMapView());
    if (!result) {
        return;
    }
    // The offset line starts at the picked offset point for a base point task; otherwise it starts
    // at the foot, which has to be worked out first.
    std::optional<GMP::Point3DC> from = offsetPoint;
    if (model->m_usTask != LineCalcsModelC::TASK_BASE_POINT) {
        // The foot of the point on the line, in the local grid.
        double along = model->m_dDeltaLine;
        double azimuth = model->m_dLineAzimuth;
        // Traverse is given a length that is not negative, so a foot before the start is reached
        // by turning the direction half round. A station of -5 on an azimuth of 30 degrees becomes
        // 5 along 210 degrees.
        if (along < 0) {
            along = -along;
            azimuth += std::numbers::pi;
            (void)MAT::AdjustAngle(azimuth, 0.0, 2 * std::numbers::pi);
        }
        SDI::PositionC foot;
        const long code = MAT::Traverse(foot, model->m_oStartPos, along, azimuth, false, 0.0, MAT::DIST_GRID);
        // Either code means that the plane position was computed; the height is not needed for the
        // foot.
        if (code != MAT::RC_PLANE && code != MAT::RC_PLANE_AND_HEIGHT) {
            return;
        }
        from = MapPlaceOf(foot, GetMapView());
    }
    if (!from) {
        return;
    }
    (void)m_offset->SetSpatialReference(from->GetSpatialReference()); // Create checks it
    if (GMP::Failed(m_offset->Create(*from, *result))) {
        return;
    }
    const double along = model->m_dDeltaLine;
    // On a line of length 100, a station of 120 extends from the end and one of -5 from the start.
    // Stations from 0 to 100, both limits included, need no extension and leave the offset line
    // plain.
    if (along > model->m_dLineLength || along < 0) {
        // Up to the foot as the map places it: the base point itself for
        // task 0.
        const GMP::Point3DC& origin = along < 0 ? *start : *end;
        const GMP::Point3DC& foot = model->m_usTask == LineCalcsModelC::TASK_BASE_POINT ? *result : *from;
        (void)m_extension->SetSpatialReference(origin.GetSpatialReference()); // Create checks it
        if (!GMP::Failed(m_extension->Create(origin, foot))) {
            AddDrawing(*layer, m_extension.Get(), m_dashedSymbol.Get());
        }
        m_offsetDashed = true;
    }
    AddDrawing(*layer, m_offset.Get(), m_offsetDashed ? m_dashedSymbol.Get() : m_plainSymbol.Get());
    *m_point = *result;
    // Icon and label are two elements sharing one geometry, so they cannot drift apart.
    AddDrawing(*layer, m_point.Get(), m_pointSymbol.Get());
    AddDrawing(*layer, m_point.Get(), m_labelSymbol.Get());
}

} // namespace COG
