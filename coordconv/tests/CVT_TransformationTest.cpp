/*
 * Checks the numbers, copy behaviour and error reports of the coordinate transformation classes
 * with GoogleTest. The usual path fills a parameter object, copies it into a TransformationC and
 * lets a TransformerC built on that turn three doubles forward and back. A TransformationC keeps
 * its own copy of the parameters, so a test that changes them sets them again before it builds the
 * next transformer. Residual and collocation data are filled straight into their Impl objects,
 * with counts and matrix sizes set by hand to agree. Reference values come from PROJ's cct, whose
 * command lines stand beside them, or from arithmetic that can be redone by hand.
 */
#include "CVT_CollocationParameter.h"
#include "CVT_CollocationParameterImpl.h"
#include "CVT_ControlPointPair.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_ResidualDistribution.h"
#include "CVT_ResidualDistributionImpl.h"
#include "CVT_TESSELModel.h"
#include "CVT_TestHelpers.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "CVT_Transformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace {

using namespace CVT;

using test::kArcSecond;
using test::kDeg;
// Eight characters more than the 32 that point identifiers and transformation names keep, so a
// test can see the text cut to its first 32 characters instead of refused.
const std::u16string kForty = u"0123456789012345678901234567890123456789";

// Builds a control point whose class and reference system are fixed, so that tests vary just the
// identifier and the three ordinates. The identifier may be longer than 32 characters; the point
// then holds its beginning.
TransformationControlPointC pointAt(const char16_t* id, double a, double b, double c)
{
    return TransformationControlPointC(id, SDI::PositionC::CoordinateClassEnumT{50},
                                       SDI::CoordinateReferenceSystemC(SDI::CoordinateReferenceSystemC::CoordSystemKindT{3},
                                                                       SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                                                       SDI::CoordinateReferenceSystemC::HeightKindT{2}),
                                       SDI::CoordinatePointC(a, b, c), SDI::CoordinateQualityC());
}

TEST(ControlPoints, IdentifiersStatusAndIndependentCopies)
{
    TransformationControlPointC point = pointAt(kForty.c_str(), 1, 2, 3);
    EXPECT_EQ(std::u16string(point.GetPointId()), kForty.substr(0, 32));
    EXPECT_EQ(point.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{50});
    EXPECT_EQ(TransformationControlPointC().GetCoordinateReferenceSystem().GetDatumKind(),
              SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{1});

    ControlPointPairC pair;
    EXPECT_EQ(pair.GetStatus(), 0u);
    // Each step works on the status the step before it left, so the order of the rows matters.
    // Bits in set are switched on and bits in clear are switched off, and clear wins where both
    // name the same bit: the last row starts from 3, sets 1 and clears 1, and ends at 2.
    const struct {
        uint32_t set, clear, expected;
    } steps[] = {{3, 0, 3}, {1, 2, 1}, {2, 1, 2}, {0, 3, 0}, {3, 0, 3}, {1, 1, 2}};
    for (const auto& s : steps) {
        pair.ModifyStatus(s.set, s.clear);
        EXPECT_EQ(pair.GetStatus(), s.expected) << s.set << "/" << s.clear;
    }

    // The pair is read back into a separate point and that point is moved to (9, 9, 9). The pair
    // must still report 1 as first ordinate, because it owns its source point.
    pair.SetSourcePoint(point);
    TransformationControlPointC source = pair.GetSourcePoint();
    source.SetCoordinatePoint(SDI::CoordinatePointC(9, 9, 9));
    EXPECT_EQ(pair.GetSourcePoint().GetCoordinatePoint().GetOrd1(), 1.0);

    ControlPointPairSetC set;
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_EQ(set.GetNumItems(), 0u);
    // The same pair goes in twice and must become two independent items: a residual written to
    // item 0 leaves item 1 at its zero default. Duplicates are neither merged nor refused.
    set.AddControlPointPair(pair);
    set.AddControlPointPair(pair);
    set.At(0).SetDestinationResidual(SDI::CoordinatePointC(0.1, 0.2, 0.3));
    EXPECT_EQ(set.At(0).GetDestinationResidual().GetOrd2(), 0.2);
    EXPECT_EQ(set.At(1).GetDestinationResidual().GetOrd2(), 0.0);
    // Status 2 is what the table of steps above left in the pair. Clearing both bits in the copied
    // set must not reach the original, which shows that copying a set copies its pairs too.
    ControlPointPairSetC copy(set);
    copy.At(1).ModifyStatus(0, 3);
    EXPECT_EQ(set.At(1).GetStatus(), 2u);
    copy = std::as_const(copy); // assigned to itself
    EXPECT_EQ(copy.GetNumItems(), 2u);
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
}

TEST(Transformation, DefaultsAndDeepCopies)
{
    TransformationC empty;
    EXPECT_EQ(empty.GetTransformationKind(), TrfUndefined);
    EXPECT_EQ(std::u16string(empty.GetName()), u"");
    EXPECT_EQ(empty.GetNumberControlPointPairs(), 0u);
    empty.SetName(kForty.c_str());
    EXPECT_EQ(std::u16string(empty.GetName()), kForty.substr(0, 32));

    // The defaults differ by kind. A fresh 2D affine has zero coefficients and so is not an
    // identity, while a fresh 3D Helmert has scale 1. The height kind also depends on the class,
    // so code that relies on it cannot assume one common default.
    EXPECT_EQ(Affine2dTrfParamC().GetA1(), 0.0);
    EXPECT_EQ(Helmert3dTrfParamC().GetScale(), 1.0);
    EXPECT_EQ(Helmert3dTrfParamC().GetHeightKind(), HeightKindT{1});
    EXPECT_EQ(Approx1dTrfParamC().GetHeightKind(), HeightKindT{2});
    EXPECT_EQ(Hybrid3dTrfParamC().GetHeightKind(), HeightKindT{2});
    EXPECT_EQ(AffineCol3dTrfParamC().GetHeightKind(), HeightKindT{2});

    Helmert2dTrfParamC given;
    given.SetRotation(0.25);
    given.SetShiftdX(5.0);
    ControlPointPairSetC pairs;
    pairs.AddControlPointPair(ControlPointPairC(3, pointAt(u"A", 1, 2, 3), pointAt(u"A", 4, 5, 6),
                                                SDI::CoordinatePointC()));
    TransformationC t(u"plane", &given, pairs);
    // The caller's object changes after the construction. The stored rotation must stay 0.25, and
    // the dynamic_cast shows that the copy kept its concrete type and was not sliced to the base
    // class.
    given.SetRotation(1.0);
    const auto* stored = dynamic_cast<const Helmert2dTrfParamC*>(t.GetTransformationParameters());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetRotation(), 0.25);
    EXPECT_EQ(stored->GetShiftdX(), 5.0);
    EXPECT_EQ(t.GetTransformationKind(), TrfHelmert2d);
    EXPECT_EQ(t.GetNumberControlPointPairs(), 1u);

    // A hybrid clone survives its source.
    Hybrid3dTrfParamC* hybrid = new Hybrid3dTrfParamC();
    // The hybrid holds a whole transformation, with its own parameters, pairs and name. Deleting
    // the source before reading the clone shows that Clone copies this nested object in depth; a
    // shared pointer would dangle here. The caller owns what Clone returns, hence the unique_ptr.
    hybrid->SetLocationTransformation(t);
    std::unique_ptr<TransformationParamC> clone(hybrid->Clone());
    delete hybrid;
    auto* cloned = dynamic_cast<Hybrid3dTrfParamC*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    const TransformationC location = cloned->GetLocationTransformation();
    EXPECT_EQ(location.GetTransformationKind(), TrfHelmert2d);
    EXPECT_EQ(location.GetNumberControlPointPairs(), 1u);
    EXPECT_EQ(std::u16string(location.GetName()), u"plane");

    // The setter receives the very parameters the transformation already holds, so it must not
    // release them before it has taken its copy. Null is a valid argument as well and brings the
    // kind back to undefined.
    t.SetTransformationParameters(t.GetTransformationParameters());
    EXPECT_EQ(t.GetTransformationKind(), TrfHelmert2d);
    t.SetTransformationParameters(nullptr);
    EXPECT_EQ(t.GetTransformationKind(), TrfUndefined);
}

// One input triple with its reference result. With compared at 0 the expected values are ignored
// and just the way back to the input is checked, as the hybrid case does.
struct TripleCase {
    const char* what;
    double in[3];
    double expected[3];
    int compared; // leading components compared with the reference
};

// Applies t forward, compares the leading components with the reference, then goes backward from
// the computed result, not from the rounded reference. The way back therefore tests the inverse
// alone, and does so for all three components whatever compared says.
void expectForwardAndBack(TransformationC& t, const TripleCase& c)
{
    TransformerC transformer(&t);
    double out[3] = {0, 0, 0};
    transformer.ApplyForward(c.in, out);
    for (int k = 0; k < c.compared; ++k) {
        // The references are printed with six decimals, so a tighter bound than a few units of the
        // last decimal would test their rounding.
        EXPECT_NEAR(out[k], c.expected[k], 5e-6) << c.what << " component " << k;
    }
    // Backward in place: input and output are the same array.
    transformer.ApplyBackward(out, out);
    // This bound is narrow for geocentric values: doubles near 4.77 million lie about 9.3e-10
    // apart, so 1e-9 leaves hardly more than one rounding step. A reordered formula in the
    // backward path can be enough to fail here.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[k], c.in[k], 1e-9) << c.what << " back " << k;
    }
}

TEST(Transformer, HelmertAndAffineMatchReferencePipelines)
{
    // cct -d 6 +proj=helmert +exact +convention=coordinate_frame +x=577.326 +y=90.129 +z=463.919
    //     +rx=5.137 +ry=1.474 +rz=5.297 +s=2.4232
    // cct -d 6 +proj=helmert +exact +convention=coordinate_frame +x=-57 +y=19 +z=-33
    //     +rx=-3000 +ry=7000 +rz=-12000 +s=-15.5
    // cct -d 6 +proj=pipeline +step +proj=affine +xoff=-4157000 +yoff=-664000 +zoff=-4775000
    //     +step +proj=helmert (first parameters) +step +proj=affine +xoff=4157000 +yoff=664000 +zoff=4775000
    struct HelmertCase {
        // Rotations are in arc seconds and ppm is the deviation of the scale from 1; the loop
        // below converts both. For example, -15.5 becomes a scale of 0.9999845.
        double shift[3], rot[3], ppm, origin[3];
        TransformationModelKindT model;
        TripleCase values;
    };
    // The third case repeats the first with a rotation origin close to the point. The origin is
    // subtracted before rotating and scaling and added again with the shift, so x is roughly
    // 222.543 + 577.326 + 4157000 = 4157799.869, and the small rotation of the reduced vector
    // accounts for the rest.
    const HelmertCase helmert3d[] = {
        {{577.326, 90.129, 463.919}, {5.137, 1.474, 5.297}, 2.4232, {0, 0, 0}, TrfModelAboutCoordinateOrigin,
         {"small angles", {4157222.543, 664789.307, 4774952.099}, {4157792.894070, 664893.207112, 4775440.738747}, 3}},
        {{-57, 19, -33}, {-3000, 7000, -12000}, -15.5, {0, 0, 0}, TrfModelAboutCoordinateOrigin,
         {"large angles", {4157222.543, 664789.307, 4774952.099}, {3951016.686590, 826414.986907, 4922308.087858}, 3}},
        {{577.326, 90.129, 463.919}, {5.137, 1.474, 5.297}, 2.4232, {4157000, 664000, 4775000},
         TrfModelAboutRotationOrigin,
         {"rotation origin", {4157222.543, 664789.307, 4774952.099}, {4157799.890152, 664879.431004, 4775415.999817}, 3}},
    };
    for (const HelmertCase& h : helmert3d) {
        Helmert3dTrfParamC p;
        p.SetShiftdX(h.shift[0]);
        p.SetShiftdY(h.shift[1]);
        p.SetShiftdZ(h.shift[2]);
        p.SetRotationX(h.rot[0] * kArcSecond);
        p.SetRotationY(h.rot[1] * kArcSecond);
        p.SetRotationZ(h.rot[2] * kArcSecond);
        p.SetScale(1.0 + h.ppm * 1e-6);
        p.SetRotationOriginalX(h.origin[0]);
        p.SetRotationOriginalY(h.origin[1]);
        p.SetRotationOriginalZ(h.origin[2]);
        p.SetModelKind(h.model);
        ControlPointPairSetC none;
        TransformationC t(u"datum", &p, none);
        expectForwardAndBack(t, h.values);
    }

    // A plane rotation counter-clockwise by the angle is PROJ's position
    // vector rotation about z (the height is compared separately: it passes).
    // cct -d 6 +proj=helmert +exact +convention=position_vector +x=10 +y=-20 +rz=3600 +s=12.5
    const TripleCase helmert2d[] = {
        {"plane 1", {1000, 2000, 7}, {974.954944, 1997.173011, 7}, 3},
        {"plane 2", {-2500.5, 300.25, 7}, {-2495.390564, 236.567735, 7}, 3},
    };
    // The angle is one degree. For plane 1, x is 10 + 1.0000125 * (1000 * cos - 2000 * sin), about
    // 974.955. The height of 7 must come through unchanged, since a plane transformation has no
    // say in it.
    for (const TripleCase& c : helmert2d) {
        Helmert2dTrfParamC p;
        p.SetShiftdX(10);
        p.SetShiftdY(-20);
        p.SetRotation(3600 * kArcSecond);
        p.SetScale(1.0 + 12.5e-6);
        p.SetModelKind(TrfModelAboutCoordinateOrigin);
        ControlPointPairSetC none;
        TransformationC t(nullptr, &p, none);
        expectForwardAndBack(t, c);
    }

    // cct -d 6 +proj=pipeline +step +proj=affine +xoff=-500 +yoff=-800 +step +proj=affine +xoff=100
    //     +yoff=-50 +s11=1.0001 +s12=0.002 +s21=-0.003 +s22=0.9998
    Affine2dTrfParamC affine;
    // X0 and Y0 are subtracted before the matrix is applied, A0 and B0 are added afterwards. The
    // point (1000, 2000) reduces to (500, 1200), so x = 100 + 500.05 + 2.4 = 602.45 and y = -50 -
    // 1.5 + 1199.76 = 1148.26.
    affine.SetX0(500);
    affine.SetY0(800);
    affine.SetA0(100);
    affine.SetA1(1.0001);
    affine.SetA2(0.002);
    affine.SetB0(-50);
    affine.SetB1(-0.003);
    affine.SetB2(0.9998);
    ControlPointPairSetC none;
    TransformationC t(nullptr, &affine, none);
    expectForwardAndBack(t, {"affine", {1000, 2000, 5}, {602.45, 1148.26, 5}, 3});
}

TEST(Transformer, SmallCasesOfEachKind)
{
    ControlPointPairSetC none;
    double out[3];

    // A quarter turn makes the sign convention visible: the coordinate frame rotates, so (1, 0, 0)
    // becomes (0, -1, 0). About the origin (1, 1, 0) the reduced vector (0, -1, 0) turns into (-1,
    // 0, 0), and adding the origin back gives (0, 1, 0).
    Helmert3dTrfParamC h3;
    h3.SetRotationZ(std::numbers::pi / 2);
    h3.SetModelKind(TrfModelAboutCoordinateOrigin);
    TransformationC t3(nullptr, &h3, none);
    const double x[3] = {1, 0, 0};
    TransformerC(&t3).ApplyForward(x, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], -1, 1e-15);
    h3.SetModelKind(TrfModelAboutRotationOrigin);
    h3.SetRotationOriginalX(1);
    h3.SetRotationOriginalY(1);
    t3.SetTransformationParameters(&h3);
    TransformerC(&t3).ApplyForward(x, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 1, 1e-15);

    // Here the point itself turns counter-clockwise, opposite in sign to the 3D case: (1, 0) goes
    // to (0, 1) and scale 2 makes it (0, 2).
    Helmert2dTrfParamC h2;
    h2.SetRotation(std::numbers::pi / 2);
    h2.SetScale(2);
    h2.SetModelKind(TrfModelAboutCoordinateOrigin);
    TransformationC t2(nullptr, &h2, none);
    const double p[3] = {1, 0, 42};
    TransformerC(&t2).ApplyForward(p, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 2, 1e-15);
    EXPECT_EQ(out[2], 42);

    // Affine 2D with its all-zero defaults collapses every point.
    Affine2dTrfParamC zero;
    TransformationC ta(nullptr, &zero, none);
    TransformerC(&ta).ApplyForward(p, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // A zero matrix has no inverse. The backward call reports this through a non-finite coordinate
    // and not through an exception, so callers have to test the result themselves.
    TransformerC(&ta).ApplyBackward(p, out);
    EXPECT_FALSE(std::isfinite(out[0]));

    Approx1dTrfParamC plane;
    plane.SetParA(0.001);
    plane.SetParB(-0.002);
    plane.SetParC(1.5);
    plane.SetX0(100);
    plane.SetY0(200);
    TransformationC tp(nullptr, &plane, none);
    // A height plane writes just the third component; 7 and 8 are markers that must survive. The
    // reduced position is (1000, 500), so the height changes by 0.001 * 1000 - 0.002 * 500 + 1.5 =
    // 1.5.
    double kept[3] = {7, 8, 0};
    const double q[3] = {1100, 700, 10};
    TransformerC(&tp).ApplyForward(q, kept);
    EXPECT_EQ(kept[0], 7);
    EXPECT_EQ(kept[1], 8);
    EXPECT_NEAR(kept[2], 10 + 1.0 - 1.0 + 1.5, 1e-12);

    // Hybrid: forward then backward returns the input.
    Hybrid3dTrfParamC hybrid;
    h2.SetScale(1.00001);
    h2.SetShiftdX(25);
    t2.SetTransformationParameters(&h2);
    hybrid.SetLocationTransformation(t2);
    hybrid.SetHeightTransformation(tp);
    TransformationC th(nullptr, &hybrid, none);
    expectForwardAndBack(th, {"hybrid", {1100, 700, 10}, {0, 0, 0}, 0});

    TransformationC undefined;
    TransformerC u(&undefined);
    // The marker shows that the error is raised before anything is written to the output.
    out[0] = 99;
    test::expectError([&] { u.ApplyForward(p, out); }, 30, "Wrong Transformation Type");
    EXPECT_EQ(out[0], 99);
}

// A kind 1 distribution over two position points.
ResidualDistributionC twoPointDistribution()
{
    // Each point carries a residual in one component only, the first point 0.02 in x and the
    // second 0.02 in y, so a result shows directly how much weight each point had. Entries not
    // assigned stay at the zero that eResizeZero gives.
    auto* impl = new ResidualDistributionImplC();
    impl->kind = ResDistInverseDistance;
    impl->numberPositionPoints = 2;
    impl->positionPoints.resize(2, 3, MatrixC::eResizeZero);
    impl->positionPoints(0, 0) = 1000;
    impl->positionPoints(1, 0) = 1100;
    impl->positionPoints(1, 1) = 50;
    impl->firstResiduals.resize(2, 1, MatrixC::eResizeZero);
    impl->secondResiduals.resize(2, 1, MatrixC::eResizeZero);
    impl->firstResiduals(0, 0) = 0.02;
    impl->secondResiduals(1, 0) = 0.02;
    return ResidualDistributionC(impl);
}

TEST(Transformer, ResidualsForwardAndIteratedBackward)
{
    ResidualDistributionC distribution = twoPointDistribution();
    // Equally far from both points, so both weigh the same and each component is half of 0.02. The
    // third component is 0 because the distribution has residuals for the plane alone.
    const double midpoint[3] = {1050, 25, 0};
    double r[3];
    distribution.CalculateResiduals(midpoint, r);
    EXPECT_NEAR(r[0], 0.01, 1e-15);
    EXPECT_NEAR(r[1], 0.01, 1e-15);
    EXPECT_EQ(r[2], 0.0);

    Helmert2dTrfParamC p;
    p.SetShiftdX(3);
    p.SetRotation(0.01);
    ControlPointPairSetC none;
    TransformationC t(nullptr, &p, none);
    TransformerC transformer(&t);
    double fwd[3];
    const double in[3] = {1020, 10, 4};
    transformer.ApplyFwdIncResid(in, &distribution, fwd);
    double plain[3];
    transformer.ApplyForward(in, plain);
    double atIn[3];
    distribution.CalculateResiduals(in, atIn);
    // Residuals are taken at the input position, before the transformation, and subtracted from
    // the transformed point.
    EXPECT_NEAR(fwd[0], plain[0] - atIn[0], 1e-12);
    EXPECT_NEAR(fwd[1], plain[1] - atIn[1], 1e-12);

    // The residuals depend on the source position, which is what the backward call is looking for,
    // so it has to iterate. Hence the looser bound of 1e-4. Input and output are the same array,
    // so the target values must be kept while the estimate changes.
    transformer.ApplyBwdIncResid(fwd, &distribution, fwd);
    EXPECT_NEAR(fwd[0], in[0], 1e-4);
    EXPECT_NEAR(fwd[1], in[1], 1e-4);
    EXPECT_NEAR(fwd[2], in[2], 1e-4);

    // A first result near zero in one component does not end the iteration.
    double out[3];
    const double nearZero[3] = {3.00005, 500, 1};
    // A null distribution is accepted and means no residuals; the second component must then equal
    // the plain backward result exactly.
    transformer.ApplyBwdIncResid(nearZero, nullptr, out);
    double expected[3];
    transformer.ApplyBackward(nearZero, expected);
    EXPECT_EQ(out[1], expected[1]);

    auto* wrong = new ResidualDistributionImplC();
    wrong->kind = ResidualDistributionKindT{7};
    ResidualDistributionC bad(wrong);
    test::expectError([&] { bad.CalculateResiduals(in, r); }, 40, "wrong distribution kind");
}

TEST(Transformer, AffineWithCollocation)
{
    AffineCol3dTrfParamC p;
    p.SetPhi0(47.0 * kDeg);
    p.SetLambda0(8.0 * kDeg);
    p.SetA11(1.0);
    p.SetA22(1.0);
    p.SetA31(0.0001);
    p.SetA32(-0.0002);
    p.SetX0(200000);
    p.SetY0(600000);
    p.SetZ0(-50);
    ControlPointPairSetC none;
    TransformationC t(nullptr, &p, none);

    const EllipsoidShapeC wgs84 = EllipsoidShapeC::wgs84();
    const double geo[3] = {47.01 * kDeg, 8.02 * kDeg, 500};
    double xyz[3];
    wgs84.toCartesian(geo, xyz);

    // Without observations: the affine part plus the height terms.
    TransformerC plain(&t);
    double out[3];
    plain.ApplyForward(xyz, out);
    const double sp = std::sin(p.GetPhi0());
    const double cp = std::cos(p.GetPhi0());
    const double sl = std::sin(p.GetLambda0());
    const double cl = std::cos(p.GetLambda0());
    // The geocentric vector is turned into north and east at (Phi0, Lambda0), then the angle
    // difference times the height is taken off. With 500 m height that is about 0.087 m for 0.01
    // degrees north and 0.175 m for 0.02 degrees east, far above the bound of 1e-6.
    const double n = -sp * cl * xyz[0] - sp * sl * xyz[1] + cp * xyz[2] - (geo[0] - p.GetPhi0()) * geo[2];
    const double e = -sl * xyz[0] + cl * xyz[1] - (geo[1] - p.GetLambda0()) * geo[2];
    EXPECT_NEAR(out[0], n + 200000, 1e-6);
    EXPECT_NEAR(out[1], e + 600000, 1e-6);
    EXPECT_NEAR(out[2], geo[2] + 0.0001 * n - 0.0002 * e - 50, 1e-6);

    // With two position observations the signal moves the result; the
    // backward iteration settles.
    p.SetNumberObservations(2);
    // The parameters now announce two observations while the transformer has no collocation data.
    // Building it still succeeds; the differing counts are detected when a point is transformed.
    p.SetNumberPosObservations(2);
    p.SetSigXY(0.05);
    p.SetCharDist(2000);
    t.SetTransformationParameters(&p);
    TransformerC withSignal(&t);
    try {
        withSignal.ApplyForward(xyz, out);
        FAIL() << "observation counts differ";
    } catch (const ErrorC& e) {
        EXPECT_EQ(e.GetKind(), 30);
        EXPECT_STREQ(e.what(), "A severe transformation failure has occured. diffrent Control Point Pair Set as in "
                               "initializaition of collocation");
    }
    auto* c = new CollocationParameterImplC();
    c->numberObservations = 2;
    c->numberPosObservations = 2;
    c->weights.resize(2, 1, MatrixC::eResizeZero);
    c->weights(0, 0) = 10.0;
    c->weights(1, 0) = -4.0;
    c->observationPoints.resize(2, 2, MatrixC::eResizeZero);
    // Observation points are given in the reduced north and east system, before X0 and Y0 are
    // added. The first lies exactly on the test point, the second 500 m away along both axes.
    c->observationPoints(0, 0) = n;
    c->observationPoints(0, 1) = e;
    c->observationPoints(1, 0) = n + 500;
    c->observationPoints(1, 1) = e + 500;
    withSignal.SetCollocationParam(CollocationParameterC(c));
    withSignal.ApplyForward(xyz, out);
    // Row 0 of the weights moves north and row 1 moves east. North has distance 0, so the signal
    // is 0.0025 * 10 = 0.025. East has a squared distance of 500000 over 4000000, so the factor is
    // exp(-0.125), about 0.882, and the signal is about -0.0088.
    EXPECT_NEAR(out[0], n + 200000 + 0.05 * 0.05 * 10.0, 1e-6);
    const double g = std::exp(-(500.0 * 500.0 * 2) / (2000.0 * 2000.0));
    EXPECT_NEAR(out[1], e + 600000 - 0.05 * 0.05 * 4.0 * g, 1e-6);
    double back[3];
    withSignal.ApplyBackward(out, back);
    double backGeo[3];
    wgs84.toEllipsoidal(back, backGeo);
    EXPECT_NEAR(backGeo[2], geo[2], 0.01);
}

TEST(TransformationSet, DefaultsAndDeepCopies)
{
    TransformationSetC empty;
    EXPECT_EQ(empty.GetKind(), TransformationSetC::KindT{0});
    EXPECT_EQ(std::u16string(empty.GetName()), u"");
    EXPECT_EQ(empty.GetTargetDatum(), TransformationSetC::GeodeticDatumKindT{1});
    EXPECT_EQ(empty.GetResidualDistributionKind(), ResDistNone);
    EXPECT_EQ(empty.GetReferenceEllipsoid(), nullptr);
    EXPECT_EQ(empty.GetGeoidModel(), nullptr);
    EXPECT_EQ(empty.GetTESSELModel(), nullptr);
    EXPECT_EQ(empty.GetProjection(), nullptr);
    EXPECT_EQ(empty.GetDatumTransformation(), nullptr);
    EXPECT_EQ(empty.GetProjectedTransformation(), nullptr);
    EXPECT_EQ(empty.GetLocalTransformation(), nullptr);

    EllipsoidC bessel = test::besselEllipsoid();
    TransformationSetC set;
    set.SetReferenceEllipsoid(&bessel);
    bessel.SetSemiMajorAxis(1.0);
    EXPECT_EQ(set.GetReferenceEllipsoid()->GetSemiMajorAxis(), 6377397.155);

    // Null is allowed for each part and for the name. The same datum object is then set in three
    // places, and each must end up with its own copy that outlives the source set.
    auto* source = new TransformationSetC(TransformationSetC::KindT{4}, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, TransformationSetC::GeodeticDatumKindT{0},
                                          ResDistInverseDistance);
    EXPECT_EQ(source->GetReferenceEllipsoid(), nullptr);
    Helmert3dTrfParamC h;
    h.SetShiftdX(12);
    ControlPointPairSetC pairs;
    pairs.AddControlPointPair(ControlPointPairC());
    TransformationC datum(u"d", &h, pairs);
    source->SetDatumTransformation(&datum);
    source->SetProjectedTransformation(&datum);
    source->SetLocalTransformation(&datum);
    GeoidModelC geoid(u"geoid", "/data/geoid.bin", SDI::CoordinateReferenceSystemC::CoordSystemKindT{2},
                      SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{0});
    source->SetGeoidModel(&geoid);
    TransformationSetC copy(*source);
    delete source;
    for (TransformationC* t :
         {copy.GetDatumTransformation(), copy.GetProjectedTransformation(), copy.GetLocalTransformation()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetNumberControlPointPairs(), 1u);
        EXPECT_EQ(static_cast<const Helmert3dTrfParamC*>(t->GetTransformationParameters())->GetShiftdX(), 12);
    }
    EXPECT_STREQ(copy.GetGeoidModel()->GetFileName(), "/data/geoid.bin");
    EXPECT_EQ(copy.GetResidualDistributionKind(), ResDistInverseDistance);
    copy.SetDatumTransformation(nullptr);
    EXPECT_EQ(copy.GetDatumTransformation(), nullptr);
    // Assigning a set to itself must not free its parts before copying them; the local
    // transformation has to be there afterwards.
    copy = std::as_const(copy); // assigned to itself
    EXPECT_NE(copy.GetLocalTransformation(), nullptr);
}

TEST(Models, FileNamesThatDoNotFitAreRefused)
{
    // A name of exactly kMaxFileName characters is the longest that fits. One more raises error 60
    // and leaves the earlier name in place, since a shortened path could name another file. This
    // differs from identifiers and names, which are cut silently.
    const std::string longest(GeoidModelC::kMaxFileName, 'g');
    GeoidModelC geoid;
    EXPECT_EQ(geoid.GetSystemKind(), SDI::CoordinateReferenceSystemC::CoordSystemKindT{2});
    geoid.SetFileName(longest.c_str());
    EXPECT_EQ(std::string(geoid.GetFileName()), longest);
    const std::string tooLong = longest + "x";
    try {
        geoid.SetFileName(tooLong.c_str());
        FAIL() << "cut file name accepted";
    } catch (const ErrorC& e) {
        EXPECT_EQ(e.GetKind(), 60);
    }
    EXPECT_EQ(std::string(geoid.GetFileName()), longest);

    TESSELModelC grid(u"grid", "a.bin", "a.txt", TESSELModelC::TesselLocalGrid);
    // The grid model refuses the same length and also keeps its old value. A null file name is no
    // error and is stored as empty text.
    EXPECT_THROW(grid.SetOriginalFileName(tooLong.c_str()), ErrorC);
    EXPECT_STREQ(grid.GetOriginalFileName(), "a.txt");
    grid.SetFileName(nullptr);
    EXPECT_STREQ(grid.GetFileName(), "");
}

} // namespace
