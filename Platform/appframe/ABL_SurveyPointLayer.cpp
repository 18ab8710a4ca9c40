/*
 * Turns the job's filtered points into map positions and draws each as a circle with its point id.
 * GetShownPoints rebuilds the shared list m_shown from the database on each call. Draw and
 * GetExtent go through it, while GetLastShownExtent measures the list as the last read left it,
 * without touching the job.
 */
#include "appframe/ABL_SurveyPointLayer.h"

#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_MapDrawing.h"
#include "appframe/ABL_PointListIterator.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_Point3D.h"

namespace ABL {

SurveyPointLayerC::SurveyPointLayerC(ODM::DbDatabaseC* database, DMPointFilterSettingC* setting, long layerId)
    : SurveyLayerC(database, setting, layerId), m_selection(new SelectionC())
{
}

// The result refers to m_shown itself, so the next call invalidates references to its entries.
const std::vector<SurveyPointLayerC::ShownPointT>& SurveyPointLayerC::GetShownPoints() const
{
    m_shown.clear();
    if (GetDatabase() == nullptr) {
        return m_shown;
    }
    const MapDrawingC drawing(*this);
    const bool read = MapDrawingC::ReadFromJob("points", [&] {
        PointListIteratorC list(GetDatabase(), GetFilterSetting(), false);
        for (bool more = list.GetCount() > 0; more; more = list.Advance()) {
            const ODM::DbTechnicalPointRefC point = list.GetCurrentPointRef();
            GMP::Point3DC geoPoint;
            ShownPointT shown;
            // ToMap needs the geoPoint filled by the first call, so the order matters. A point
            // failing either conversion is missing from the drawing and the extent alike.
            if (!DBCommonFunctionsC::MapTechPoint2GeoPoint(point, geoPoint) ||
                !drawing.ToMap(geoPoint, geoPoint.GetSpatialReference(), shown.at)) {
                continue;
            }
            shown.reference = point;
            // Draw looks the selection up by this id, so it still matches after the entries are
            // rebuilt.
            shown.uniqueId = point.GetImpl()->get_object_id().get_unique_id();
            shown.pointId = point->GetAbstractPoint()->GetPointId();
            m_shown.push_back(std::move(shown));
        }
    });
    // Points gathered before a failed read are dropped, so a partial list is not shown.
    if (!read) {
        m_shown.clear();
    }
    return m_shown;
}

GUI::MapExtentT SurveyPointLayerC::GetExtent() const
{
    (void)GetShownPoints();
    return GetLastShownExtent();
}

GUI::MapExtentT SurveyPointLayerC::GetLastShownExtent() const
{
    GUI::MapExtentT extent;
    for (const ShownPointT& point : m_shown) {
        extent.Include(point.at);
    }
    return extent;
}

void SurveyPointLayerC::Draw(GUI::MapDialogC& map)
{
    constexpr GUI::ColorT white{0, 15, 0};
    for (const ShownPointT& point : GetShownPoints()) {
        map.Circle(point.at, 2, m_symbolColor);
        if (m_selection && m_selection->IsSelected(point.uniqueId)) {
            map.TextOn(point.at, point.pointId, white, m_inverseTextColor, 4, -6);
        } else {
            map.Text(point.at, point.pointId, m_textColor, 4, -6);
        }
    }
}

} // namespace ABL
