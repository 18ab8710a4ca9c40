#include "appframe/ABL_GridConverter.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_LocalGrid.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"

#include <cmath>
#include <numbers>

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr CrsT::CoordSystemKindT c_cartesian{1};
constexpr CrsT::CoordSystemKindT c_gridConverterEllipsoidal{2};
constexpr CrsT::CoordSystemKindT c_gridConverterGrid{3};
constexpr CrsT::GeodeticDatumKindT c_gridConverterWgs84{0};
constexpr CrsT::GeodeticDatumKindT c_gridConverterLocal{1};
constexpr double c_zoneWidth = 6.0 * std::numbers::pi / 180.0;

bool isWgs84(const SDI::PositionC& position, CrsT::CoordSystemKindT system)
{
    return position.GetCRS().GetSystemKind() == system && position.GetCRS().GetDatumKind() == c_gridConverterWgs84;
}

} // namespace

bool GridConverterC::Initialize(const GMP::Point3DC& start)
{
    if (start.IsEmpty()) {
        return false;
    }
    // Only ellipsoidal coordinates are a latitude and longitude, whether the
    // frame is a geographic one or an unknown one of that kind (a stored
    // geographic line of a job without an ellipsoid); a point of a local
    // grid carries metres, however close to its origin.
    const bool ellipsoidal = start.GetSpatialReference()->GetSystemKind() == c_gridConverterEllipsoidal;
    const bool latitudeLongitude = ellipsoidal && std::abs(start.GetY()) <= std::numbers::pi / 2 &&
                                   std::abs(start.GetX()) <= std::numbers::pi;
    if (!latitudeLongitude) {
        return layAt(std::nullopt); // grid coordinates are no latitude and longitude
    }
    return layAt(GeographicStartT{start.GetY(), start.GetX()});
}

bool GridConverterC::Initialize(const SDI::PositionC& start)
{
    return isWgs84(start, c_gridConverterEllipsoidal) &&
           layAt(GeographicStartT{start.GetCoords().GetOrd1(), start.GetCoords().GetOrd2()});
}

bool GridConverterC::layAt(const std::optional<GeographicStartT>& start)
{
    try {
        CVT::TransformationSetC set;
        const CVT::ActiveCoordSysC active;
        if (active.GetProjection() != nullptr) {
            active.GetInitializedTrfSet(&set);
        } else if (start) {
            const CVT::EllipsoidC wgs84(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                                        CVT::EllipsoidShapeC::kWgs84Flattening);
            set = CVT::LocalGridSystem(wgs84, start->latitude, start->longitude, c_zoneWidth);
        } else {
            return false;
        }
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(set);
        m_set = set;
        m_converter = converter;
    } catch (const CVT::ErrorC&) {
        return false; // a start the projection cannot take leaves the converter as it was
    }
    m_initialized = true;
    return true;
}

bool GridConverterC::Convert(SDI::PositionC& position)
{
    const CrsT& crs = position.GetCRS();
    if (crs.GetSystemKind() == c_gridConverterGrid && crs.GetDatumKind() == c_gridConverterLocal) {
        return true;
    }
    if (!m_initialized || !(isWgs84(position, c_gridConverterEllipsoidal) || isWgs84(position, c_cartesian))) {
        return false;
    }
    const bool cartesian = crs.GetSystemKind() == c_cartesian;
    const CrsT::HeightKindT heightKind = crs.GetHeightKind();
    const double height = position.GetCoords().GetOrd3();
    SDI::PositionC result(position);
    try {
        // An ellipsoidal height stays what it is: only the horizontal part
        // goes into the grid.
        m_converter.Convert2(position, CrsT(c_gridConverterGrid, c_gridConverterLocal, cartesian ? heightKind : CrsT::HeightKindT{0}), result);
    } catch (const CVT::ErrorC&) {
        return false;
    }
    if (!cartesian) {
        result.GetCRS().SetHeightKind(heightKind);
        result.GetCoords().SetOrd3(height);
    }
    position = result;
    return true;
}

} // namespace ABL
