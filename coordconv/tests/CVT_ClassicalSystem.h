#pragma once
// The classical coordinate system definition several tests convert in.

#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include "CVT_TestHelpers.h"

namespace CVT::test {

// Bessel ellipsoid, a coordinate-frame Helmert datum transformation from
// WGS84 and a Gauss-Krueger zone: the chain of a classical definition.
inline TransformationSetC classicalSystem(bool withProjection = true, double shiftX = -582)
{
    const EllipsoidC bessel(u"Bessel", 6377397.155, 1 / 299.1528128);
    TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(9 * kDeg);
    tm.SetScale0(1);
    tm.SetFalseE(3500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(3 * kDeg);
    const ProjectionC projection(u"GK", &tm);
    Helmert3dTrfParamC h;
    h.SetShiftdX(shiftX);
    h.SetShiftdY(-105);
    h.SetShiftdZ(-414);
    h.SetRotationX(-1.04 * kArcSecond);
    h.SetRotationY(-0.35 * kArcSecond);
    h.SetRotationZ(3.08 * kArcSecond);
    h.SetScale(1 - 8.3e-6);
    h.SetModelKind(TrfModelAboutCoordinateOrigin);
    ControlPointPairSetC none;
    const TransformationC datum(u"datum", &h, none);
    return TransformationSetC(TransformationSetC::KindT(2), &bessel, nullptr, nullptr,
                              withProjection ? &projection : nullptr, &datum, nullptr, nullptr, u"GK",
                              TransformationSetC::GeodeticDatumKindT(1), ResDistNone);
}

} // namespace CVT::test
