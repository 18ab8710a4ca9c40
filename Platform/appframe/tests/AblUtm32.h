#pragma once
// The UTM zone 32 north systems the tests make active, as transformation
// sets of kind 2, and PROJ's view of each for the independent side of the
// comparisons.
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>

namespace ABL::TEST {

inline CVT::TransformationSetC Utm32Of(const CVT::EllipsoidC& ellipsoid, const char16_t* datumName,
                                       const CVT::Helmert3dTrfParamC& fromWgs84)
{
    CVT::UtmPrjParamC zone;
    zone.SetZoneNumber(32);
    zone.SetHemisphere(CVT::UtmPrjParamC::Northern);
    const CVT::ProjectionC projection(u"UTM 32", &zone);
    CVT::ControlPointPairSetC none;
    const CVT::TransformationC datum(datumName, &fromWgs84, none);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &ellipsoid, nullptr, nullptr, &projection,
                                   &datum, nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

// UTM 32 on WGS84, reached from WGS84 without a datum shift;
// PROJ: +proj=utm +zone=32 +ellps=WGS84.
inline CVT::TransformationSetC Utm32OnWgs84()
{
    const CVT::EllipsoidC wgs(u"WGS84", 6378137.0, 1 / 298.257223563);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    return Utm32Of(wgs, u"none", none);
}

// UTM 32 on the international ellipsoid, reached from WGS84 by a shift of
// the centre.
inline CVT::TransformationSetC Utm32OnHayford()
{
    const CVT::EllipsoidC hayford(u"Hayford", 6378388.0, 1.0 / 297.0);
    CVT::Helmert3dTrfParamC shift;
    shift.SetShiftdX(-87.0);
    shift.SetShiftdY(-98.0);
    shift.SetShiftdZ(-121.0);
    shift.SetScale(1.0);
    shift.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    return Utm32Of(hayford, u"ED50", shift);
}

// A WGS84 latitude and longitude (radians) and ellipsoidal height in
// Utm32OnHayford: the pipeline of
//   cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +ellps=intl +towgs84=87,98,121
inline PJ_COORD ProjUtm32OnHayford(double latitude, double longitude, double height)
{
    static const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(
        proj_create(PJ_DEFAULT_CTX, "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +x=-87 +y=-98 "
                                    "+z=-121 +step +inv +proj=cart +ellps=intl +step +proj=utm +zone=32 +ellps=intl"),
        proj_destroy);
    EXPECT_NE(pj, nullptr);
    return proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, height, 0.0));
}

} // namespace ABL::TEST
