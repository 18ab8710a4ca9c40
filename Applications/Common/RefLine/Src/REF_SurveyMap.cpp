/*
 * Keeps the map of a survey run: the reference drawing, a separate layer for selected points, and
 * the moving rover with its line to the reference. Prepare must come first, because it creates the
 * layer without which ShowPoint refuses every point. From then on a list of point ids decides what
 * that layer shows, and each change to the list is followed by setting the layer's filter again.
 * The rover and its foot line are tracking objects with fixed ids, so a new position moves them
 * instead of adding more. Clear empties the list but keeps the layer for the next run.
 */
#include "REF_SurveyMap.h"

#include "REF_ReferenceMap.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Point3D.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_Symbol.h"
#include "utilkit/UTL_LogManagement.h"

namespace REF {

namespace {

constexpr GUI::ColorT LOOK_COLOR{3, 15, 0};
constexpr GUI::ColorT FOOT_LINE_COLOR{0, 15, 0};
constexpr long ICON_TYPE = 1;
constexpr unsigned long LOG_MAP = 100;

// Turning selection off keeps the objects of the layer from being picked on the map.
void lookOnly(ABL::LayerLookC& layer)
{
    layer.SetSymbolColor(LOOK_COLOR);
    layer.SetTextColor(LOOK_COLOR);
    layer.SetSelectable(false);
}

// Tracking object `id` moved to `geometry`, made when it is not there yet.
void placeTrackObject(ABL::TrackLayerC& track, long id, const ABL::TrackLayerC::GeometryPtrT& geometry,
                      const ABL::TrackLayerC::SymbolPtrT& symbol)
{
    // A negative result means that no object has this id, so the first position creates it and
    // later ones move it.
    if (track.AddTrackingPoint(id, geometry, symbol, ABL::TrackLayerC::TSP_NoPath) < 0) {
        (void)track.AddTrackingObject(geometry, symbol, id, ABL::TrackLayerC::TSP_NoPath,
                                      true); // the id is free and the geometry set
    }
}

} // namespace

void SurveyMapC::Prepare(ABL::MapControllerC& controller, ODM::DbDatabaseC* measJob)
{
    ABL::MapDialogC* map = controller.GetMapDialog();
    if (map == nullptr) {
        return;
    }
    if (auto features = map->GetFeatureLayer()) {
        lookOnly(*features);
    }
    if (auto points = map->GetSurveyPointLayer()) {
        lookOnly(*points);
        points->SetIconType(ICON_TYPE);
        points->ShowStationIcon(true);
    }
    if (auto graphics = map->GetGraphicsLayer()) {
        graphics->IgnoreExtent(true); // the reference line reaches on without end
    }
    // Created once: a later Prepare sets the looks of the map's own layers again but adds no
    // second layer and keeps the listed points.
    if (!m_storedLayer) {
        // The layer gets a filter setting of its own, so narrowing it to the listed ids leaves the
        // map's survey point layer as it is.
        m_storedLayer = new ABL::SurveyPointLayerC(measJob, new ABL::DMPointFilterSettingC);
        lookOnly(*m_storedLayer);
        m_storedLayer->IgnoreExtent(true);
        m_storedLayer->SetSpatialReference(map->GetMapView()->GetSpatialReference());
        // The filter is set before the layer joins the controller, so that it is already narrowed
        // when the map gets it.
        ShowListedPoints(); // none yet
        (void)controller.AddLayer(GMP::RefCountPtrC<GUI::LayerC>(m_storedLayer.Get())); // a new layer
    }
}

void SurveyMapC::DrawReference(ABL::MapDialogC* map, const RefLineModelC& reference)
{
    if (map == nullptr || !map->GetGraphicsLayer()) {
        return;
    }
    (void)ReferenceMapC::DrawReference(*map->GetGraphicsLayer(), reference); // none: the layer stays empty
    for (const ODM::DbTechnicalPointRefC& point : ReferenceMapC::ReferencePoints(reference)) {
        (void)ShowPoint(map, point, false); // a point gone from the job is not shown
    }
}

// The id is appended without a search, so a point passed twice is listed twice.
bool SurveyMapC::ShowPoint(ABL::MapDialogC* map, const ODM::DbTechnicalPointRefC& point, bool stored)
{
    if (point.IsNull() || !m_storedLayer) {
        return false;
    }
    // Comes before the database access, so the rover is taken off even when reading the point
    // fails.
    if (stored && map != nullptr && map->GetTrackLayer()) {
        (void)map->GetTrackLayer()->RemoveTrackingObject(TRACK_ROVER); // -1 when it was not shown
        (void)map->RedrawChanges();                                    // always 0
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // The id is read before the list grows, so an error while reading it leaves the list
        // unchanged.
        m_shown.push_back(point->GetUniqueId());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error);
        transaction.HandleError(error, false); // logged just above
        return false;
    }
    ShowListedPoints();
    return true;
}

// Hands over the whole list, not just the last change. The stored-points layer must exist; the
// callers see to that.
void SurveyMapC::ShowListedPoints()
{
    ReferenceMapC::ShowOnly(*m_storedLayer->GetFilterSetting(), m_shown); // made with one
}

void SurveyMapC::TrackRover(ABL::MapDialogC* map, const RefLineModelC& reference, const SDI::PositionC& gridPosition,
                            bool grid)
{
    if (map == nullptr || !map->GetTrackLayer() || !grid) {
        return; // the rover stays where it was last shown
    }
    const GMP::RefCountPtrC<ABL::TrackLayerC> track = map->GetTrackLayer();
    const ABL::TrackLayerC::GeometryPtrT rover(new GMP::Point3DC(ReferenceMapC::GridPoint(reference, gridPosition)));
    GMP::RefCountPtrC<GUI::PointSymbolIconC> icon = new GUI::PointSymbolIconC;
    icon->SetBitmap(BITMAP_ROVER, 3, 0, 1);
    placeTrackObject(*track, TRACK_ROVER, rover, ABL::TrackLayerC::SymbolPtrT(icon.Get()));
    // The foot line is built from the same grid position as the rover, so both move together.
    // Without a foot point the old line is removed, as it would otherwise still start at the
    // previous position.
    const GMP::RefCountPtrC<GMP::LineC> foot = ReferenceMapC::FootLine(reference, gridPosition);
    if (foot) {
        GMP::RefCountPtrC<GUI::LineSymbolC> line = new GUI::LineSymbolC;
        line->SetColor(FOOT_LINE_COLOR);
        line->SetStyle(ReferenceMapC::LINE_STYLE_DASHED);
        placeTrackObject(*track, TRACK_FOOT_LINE, ABL::TrackLayerC::GeometryPtrT(foot.Get()),
                         ABL::TrackLayerC::SymbolPtrT(line.Get()));
    } else {
        (void)track->RemoveTrackingObject(TRACK_FOOT_LINE); // -1 when it was not shown
    }
    UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_MAP,
                             "MapViewController::RefreshTrackPos, before calling RedrawChanges()\n");
    // The result changes only the log text; a failed redraw is not reported to the caller.
    if (map->RedrawChanges() == 0) {
        UTL::LogManagementC::Log(
            __FILE__, __LINE__, LOG_MAP,
            "SurveyControllerC::RefreshTrackPos, returned from RedrawChanges(), function call successful\n");
    } else {
        UTL::LogManagementC::Log(
            __FILE__, __LINE__, LOG_MAP,
            "SurveyControllerC::RefreshTrackPos, returned from RedrawChanges(), function call failed\n");
    }
}

void SurveyMapC::ShowRover(ABL::MapDialogC* map, bool shown)
{
    if (map == nullptr || !map->GetTrackLayer()) {
        return;
    }
    for (const long id : {TRACK_ROVER, TRACK_FOOT_LINE}) {
        (void)map->GetTrackLayer()->ShowTrackingObject(id, shown); // -1 before the first position
    }
    // Hiding redraws at once, because without a position no TrackRover call needs to follow.
    // Showing leaves the drawing to a later redraw, such as the one at the end of TrackRover.
    if (!shown) {
        (void)map->RedrawChanges(); // always 0
    }
}

void SurveyMapC::Clear(ABL::MapDialogC* map)
{
    if (map != nullptr && map->GetTrackLayer()) {
        for (const long id : {TRACK_ROVER, TRACK_FOOT_LINE}) {
            (void)map->GetTrackLayer()->RemoveTrackingObject(id); // -1 when it was not shown
        }
    }
    // The list is emptied even without a map page, so the next run does not start with the points
    // of this one.
    m_shown.clear();
    // Without Prepare there is no layer, and so no filter to set.
    if (m_storedLayer) {
        ShowListedPoints();
    }
}

} // namespace REF
