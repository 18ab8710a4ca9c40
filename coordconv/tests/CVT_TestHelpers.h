#pragma once
// What many coordinate conversion tests share: the angle units, the checks of
// a thrown conversion error, and the parts of the classical coordinate system
// definition several tests convert in.

#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

namespace CVT::test {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcSecond = kDeg / 3600.0;

// `call` throws an error of `kind` whose text is the number's table text
// followed by `text`.
inline void expectError(const std::function<void()>& call, long kind, const std::string& text)
{
    const std::string expected = ErrorC(kind).what() + text;
    try {
        call();
        ADD_FAILURE() << "no error, expected " << expected;
    } catch (const ErrorC& e) {
        EXPECT_EQ(e.GetKind(), kind) << expected;
        EXPECT_EQ(std::string(e.what()), expected);
    }
}

// The kind of the error `call` throws; 0 when it throws none.
inline long errorKindOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ErrorC& e) {
        return e.GetKind();
    }
    return 0;
}

inline EllipsoidC besselEllipsoid()
{
    return EllipsoidC(u"Bessel", 6377397.155, 1 / 299.1528128);
}

// A Gauss-Krueger zone, 3 degrees wide about 9 degrees east.
inline ProjectionC gaussKruegerZone(double falseEasting = 3500000)
{
    TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(9 * kDeg);
    tm.SetScale0(1);
    tm.SetFalseE(falseEasting);
    tm.SetFalseN(0);
    tm.SetZoneWidth(3 * kDeg);
    return ProjectionC(u"GK", &tm);
}

// Bessel ellipsoid, a coordinate-frame Helmert datum transformation from
// WGS84 and a Gauss-Krueger zone: the chain of a classical definition.
inline TransformationSetC classicalSystem(bool withProjection = true, double shiftX = -582)
{
    const EllipsoidC bessel = besselEllipsoid();
    const ProjectionC projection = gaussKruegerZone();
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
