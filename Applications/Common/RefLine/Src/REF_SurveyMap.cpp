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
constexpr long ONLY_LISTED = ABL::DMPointFilterSettingC::c_onlyListedReferences;
constexpr unsigned long LOG_MAP = 100;

void lookOnly(ABL::LayerLookC& layer)
{
    layer.SetSymbolColor(LOOK_COLOR);
    layer.SetTextColor(LOOK_COLOR);
    layer.SetSelectable(false);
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
    if (!m_storedLayer) {
        m_storedLayer = new ABL::SurveyPointLayerC(measJob, new ABL::DMPointFilterSettingC);
        lookOnly(*m_storedLayer);
        m_storedLayer->IgnoreExtent(true);
        m_storedLayer->SetSpatialReference(map->GetMapView()->GetSpatialReference());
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
    RefLineModelC::PointEntryT start;
    RefLineModelC::PointEntryT end;
    if (reference.GetStartEntry(start) && reference.GetEndEntry(end)) {
        (void)ShowPoint(map, start.point, false); // a point gone from the job is not shown
        (void)ShowPoint(map, end.point, false);
        RefLineModelC::PointEntryT second;
        if (reference.IsArcTask() && reference.GetArcMethod() == RefLineModelC::AM_THREE_POINTS &&
            reference.GetSecondEntry(second)) {
            (void)ShowPoint(map, second.point, false);
        }
    }
}

bool SurveyMapC::ShowPoint(ABL::MapDialogC* map, const ODM::DbTechnicalPointRefC& point, bool stored)
{
    if (point.IsNull() || !m_storedLayer) {
        return false;
    }
    if (stored && map != nullptr && map->GetTrackLayer()) {
        (void)map->GetTrackLayer()->RemoveTrackingObject(TRACK_ROVER); // -1 when it was not shown
        (void)map->RedrawChanges();                                    // always 0
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        m_shown.push_back(point->GetUniqueId());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        STO::LogDbError(error, __FILE__, __LINE__);
        transaction.HandleError(error, false); // logged just above
        return false;
    }
    ShowListedPoints();
    return true;
}

void SurveyMapC::ShowListedPoints()
{
    ABL::DMPointFilterSettingC* filter = m_storedLayer->GetFilterSetting(); // made with one
    std::vector<unsigned long> references = m_shown;
    references.push_back(0); // the list's end
    filter->SetReferencesToShow(references.data());
    filter->SetSortOrder(ABL::DMPointFilterSettingC::SORT_BY_POINT_ID);
    filter->SetFunctionalityMode(ONLY_LISTED);
}

void SurveyMapC::TrackRover(ABL::MapDialogC* map, const RefLineModelC& reference, const SDI::PositionC& gridPosition,
                            bool grid)
{
    if (map == nullptr || !map->GetTrackLayer()) {
        return;
    }
    const GMP::RefCountPtrC<ABL::TrackLayerC> track = map->GetTrackLayer();
    const GMP::RefCountPtrC<GMP::LineC> foot = grid ? ReferenceMapC::FootLine(reference, gridPosition) : nullptr;
    if (!foot) {
        (void)track->RemoveTrackingObject(TRACK_ROVER); // -1 when it was not shown
        (void)track->RemoveTrackingObject(TRACK_FOOT_LINE);
    } else {
        const ABL::TrackLayerC::GeometryPtrT rover(new GMP::Point3DC(*foot->GetFromPoint()));
        GMP::RefCountPtrC<GUI::PointSymbolIconC> icon = new GUI::PointSymbolIconC;
        icon->SetBitmap(BITMAP_ROVER, 3, 0, 1);
        const ABL::TrackLayerC::SymbolPtrT roverLook(icon.Get());
        if (track->AddTrackingPoint(TRACK_ROVER, rover, roverLook, ABL::TrackLayerC::TSP_NoPath) < 0) {
            (void)track->AddTrackingObject(rover, roverLook, TRACK_ROVER, ABL::TrackLayerC::TSP_NoPath,
                                           true); // the id is free and the geometry set
        }
        GMP::RefCountPtrC<GUI::LineSymbolC> line = new GUI::LineSymbolC;
        line->SetColor(FOOT_LINE_COLOR);
        line->SetStyle(ReferenceMapC::LINE_STYLE_DASHED);
        const ABL::TrackLayerC::GeometryPtrT footGeometry(foot.Get());
        const ABL::TrackLayerC::SymbolPtrT lineLook(line.Get());
        if (track->AddTrackingPoint(TRACK_FOOT_LINE, footGeometry, lineLook, ABL::TrackLayerC::TSP_NoPath) < 0) {
            (void)track->AddTrackingObject(footGeometry, lineLook, TRACK_FOOT_LINE, ABL::TrackLayerC::TSP_NoPath,
                                           true); // the id is free and the geometry set
        }
    }
    UTL::LogManagementC::Log(__FILE__, __LINE__, LOG_MAP,
                             "MapViewController::RefreshTrackPos, before calling RedrawChanges()\n");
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
    m_shown.clear();
    if (m_storedLayer) {
        ShowListedPoints();
    }
}

} // namespace REF
