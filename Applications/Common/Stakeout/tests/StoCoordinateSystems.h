#pragma once
// The coordinate system the stake-out tests make active, and PROJ's view of
// it for the independent side of the comparisons.
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <proj.h>

#include <memory>
#include <utility>

namespace STO::TEST {

// UTM 32 on the international ellipsoid, reached from WGS84 by a shift.
inline CVT::TransformationSetC stoUtm32()
{
    const CVT::EllipsoidC hayford(u"Hayford", 6378388.0, 1.0 / 297.0);
    CVT::UtmPrjParamC zone;
    zone.SetZoneNumber(32);
    zone.SetHemisphere(CVT::UtmPrjParamC::Northern);
    const CVT::ProjectionC projection(u"UTM 32", &zone);
    CVT::Helmert3dTrfParamC shift;
    shift.SetShiftdX(-87.0);
    shift.SetShiftdY(-98.0);
    shift.SetShiftdZ(-121.0);
    shift.SetScale(1.0);
    shift.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC none;
    const CVT::TransformationC datum(u"ED50", &shift, none);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &hayford, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

// A WGS84 latitude and longitude (radians) and ellipsoidal height in that
// system: cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +ellps=intl +towgs84=87,98,121
inline PJ_COORD stoProjTransform(double latitude, double longitude, double height)
{
    static const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(
        proj_create(PJ_DEFAULT_CTX, "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-87 +y=-98 "
                                    "+z=-121 +step +inv +proj=cart +ellps=intl +step +proj=utm +zone=32 +ellps=intl"),
        proj_destroy);
    return proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, height, 0.0));
}

// Northing and easting of a point at ellipsoidal height 0.
inline std::pair<double, double> stoProjGrid(double latitude, double longitude)
{
    const PJ_COORD c = stoProjTransform(latitude, longitude, 0.0);
    return {c.enu.n, c.enu.e};
}

} // namespace STO::TEST
