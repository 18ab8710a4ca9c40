#pragma once
// A coordinate system definition for re-projection tests: WGS84 to a
// Gauss-Krueger grid on Bessel through a datum shift.

#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <numbers>

namespace GMP::test {

// Bessel, a Gauss-Krueger zone at 9 degrees east, and a datum shift from
// WGS84 by translation only (its inverse is exact, as PROJ's towgs84 is).
inline CVT::TransformationSetC GaussKruegerDefinition(double shiftX)
{
    const CVT::EllipsoidC bessel(u"Bessel", 6377397.155, 1 / 299.1528128);
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(9 * (std::numbers::pi / 180.0));
    tm.SetScale0(1);
    tm.SetFalseE(3500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(3 * (std::numbers::pi / 180.0));
    const CVT::ProjectionC projection(u"GK", &tm);
    CVT::Helmert3dTrfParamC shift;
    shift.SetShiftdX(shiftX);
    shift.SetShiftdY(-105);
    shift.SetShiftdZ(-414);
    shift.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC none;
    const CVT::TransformationC datum(u"datum", &shift, none);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &bessel, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"GK", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

} // namespace GMP::test
