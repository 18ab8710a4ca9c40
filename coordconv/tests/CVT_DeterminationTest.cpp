/*
 * Runs the parameter determinations of the library on small control point sets and checks
 * parameters, residuals, variances and errors. A test builds pairs through addPair, initialises a
 * DeterminationC with the Init call that belongs to the determination, runs it, then reads the
 * parameters and the residuals that were written back into the same pair set. leastSquares and
 * solveNormal give an independent solution for the disturbed Helmert, plane and height cases;
 * collocationCase computes its own affine data. Later tests carry determined parameters and their
 * pair set on into the converter, the residual distribution and the collocation set-up, so there
 * the determination has to run first.
 */
#include "CVT_CollocationParameter.h"
#include "CVT_CollocationParameterImpl.h"
#include "CVT_ControlPointImpl.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Determination.h"
#include "CVT_DeterminationImpl.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_GeoidFileWriter.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ResidualDistribution.h"
#include "CVT_TestHelpers.h"
#include "CVT_TransformationSet.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationParamImpl.h"
#include "CVT_TransformerImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Control points made with known transformations (PROJ's cct as the
// generator; commands beside the values), then disturbed, fed to each
// determination and compared with a least-squares solution computed here
// from the normal equations.

namespace {

using namespace CVT;
using Crs = ODM::CoordinateReferenceSystemC;

using test::kArcSecond;
using test::kDeg;

// Shorthand for the reference system of a control point. In the calls below, system 1 goes with
// cartesian coordinates, 2 with latitude and longitude in radians and 3 with grid coordinates;
// datum 0 is WGS84; height 1 is ellipsoidal and 2 orthometric.
Crs determinationCrs(int system, int datum, int height)
{
    return ConverterImplC::crs(system, datum, height);
}

// One side of a control point pair. The meaning and unit of c depend on crs: metres on three axes
// for cartesian values, radians, radians and metres for geographic ones.
struct PointT {
    Crs crs;
    double c[3];
};

// Appends a pair to the set. The status acts as two bits: 1 uses the position, 2 the height, 3
// both and 0 neither. Pairs are later found by their index in the set, so the order of the calls
// matters to the tests.
void addPair(ControlPointPairSetC& set, uint32_t status, const char16_t* id, const PointT& source, const PointT& dest)
{
    ControlPointPairImplC pair;
    pair.status = status;
    pair.source.crs = source.crs;
    pair.source.coords = ODM::CoordinatePointC(source.c[0], source.c[1], source.c[2]);
    pair.source.pointId.set(id);
    pair.destination.crs = dest.crs;
    pair.destination.coords = ODM::CoordinatePointC(dest.c[0], dest.c[1], dest.c[2]);
    pair.destination.pointId.set(id);
    // Recognisable start values, not residuals. A component that still reads 7, 8 or 9 after a
    // determination was not written, which is how the tests prove that an unused pair or an
    // unobserved component was left alone.
    pair.destinationResidual = ODM::CoordinatePointC(7, 8, 9);
    set.GetImpl()->pairs.push_back(pair);
}

// Solves N x = b by Gaussian elimination with partial pivoting.
std::vector<double> solveNormal(std::vector<std::vector<double>> n, std::vector<double> b)
{
    // n and b are taken by value, so the elimination works on its own copies and leaves the
    // caller's normal equations as they were. The matrix must be square and regular, since each
    // pivot is used as a divisor.
    const size_t u = b.size();
    for (size_t i = 0; i < u; ++i) {
        // Takes the largest remaining entry of the column as pivot. The columns differ widely in
        // size here, for instance 1 for an offset beside thousands of metres for a coordinate, and
        // a small pivot would magnify rounding errors.
        size_t best = i;
        for (size_t r = i + 1; r < u; ++r) {
            if (std::fabs(n[r][i]) > std::fabs(n[best][i])) {
                best = r;
            }
        }
        std::swap(n[i], n[best]);
        std::swap(b[i], b[best]);
        for (size_t r = i + 1; r < u; ++r) {
            const double f = n[r][i] / n[i][i];
            for (size_t c = i; c < u; ++c) {
                n[r][c] -= f * n[i][c];
            }
            b[r] -= f * b[i];
        }
    }
    std::vector<double> x(u);
    // Back substitution from the last unknown upwards. The decrement sits in the condition because
    // i is unsigned: the body sees u-1 down to 0 and the loop ends before i could be used below
    // zero.
    for (size_t i = u; i-- > 0;) {
        double s = b[i];
        for (size_t c = i + 1; c < u; ++c) {
            s -= n[i][c] * x[c];
        }
        x[i] = s / n[i][i];
    }
    return x;
}

// Linear least squares: rows of A and l; returns x, residuals A x − l and vᵀv / (rows − u).
struct ReferenceT {
    std::vector<double> x;
    std::vector<double> v;
    double variance;
};

// Forms N = AᵀA and b = Aᵀl with unit weights, solves for x and then derives the residuals from
// the original rows. It needs at least one row, and more rows than unknowns, because the variance
// is divided by the difference: 8 rows and 4 unknowns give a divisor of 4.
ReferenceT leastSquares(const std::vector<std::vector<double>>& a, const std::vector<double>& l)
{
    const size_t u = a[0].size();
    std::vector<std::vector<double>> n(u, std::vector<double>(u, 0.0));
    std::vector<double> b(u, 0.0);
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t i = 0; i < u; ++i) {
            b[i] += a[r][i] * l[r];
            for (size_t j = 0; j < u; ++j) {
                n[i][j] += a[r][i] * a[r][j];
            }
        }
    }
    ReferenceT ref{solveNormal(n, b), {}, 0.0};
    for (size_t r = 0; r < a.size(); ++r) {
        // Starting from -l gives computed minus observed, the same sign as destinationResidual, so
        // the two can be compared directly.
        double s = -l[r];
        for (size_t i = 0; i < u; ++i) {
            s += a[r][i] * ref.x[i];
        }
        ref.v.push_back(s);
        ref.variance += s * s;
    }
    ref.variance /= static_cast<double>(a.size() - u);
    return ref;
}

// Set-up shared by the tests that need the classical determination without a geoid model: Bessel
// ellipsoid and a Gauss-Krueger projection. The last two arguments stay null.
DeterminationC classical()
{
    const EllipsoidC bessel = test::besselEllipsoid();
    const ProjectionC projection = test::gaussKruegerZone();
    DeterminationC d;
    d.InitClassical(&bessel, &projection, nullptr, nullptr);
    return d;
}

// WGS84 sources (latitude, longitude in degrees, height) and their local
// cartesian destinations:
// cct -d 6 +proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact
//     +convention=coordinate_frame +x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3
const double kHelmert3dPoints[5][6] = {
    {48.5, 10.2, 400, 4166982.899351, 749668.613353, 4753740.458323},
    {47.9, 9.3, 1200, 4227859.685428, 692238.989448, 4709862.694975},
    {49.4, 8.6, 150, 4111498.086380, 621700.298177, 4819282.437743},
    {47.2, 11.1, 2100, 4260987.073803, 835890.488975, 4657985.460829},
    {48.1, 9.9, 520, 4203647.191833, 733560.543618, 4724239.657931},
};
// Disturbances added to the destinations of the second run (m).
const double kNoise[5][3] = {
    {0.012, -0.020, 0.005}, {-0.031, 0.008, 0.017}, {0.004, 0.026, -0.022}, {0.019, -0.011, -0.009}, {-0.007, 0.015, 0.024},
};

TEST(Determination, Helmert3dRecoversTheGeneratingParametersAndTheLeastSquaresSolution)
{
    // The first pass uses the generated destinations as they are and checks against the known
    // parameters. The second adds kNoise, after which no exact answer is known and the reference
    // solution takes over.
    for (bool disturbed : {false, true}) {
        ControlPointPairSetC pairs;
        for (int k = 0; k < 5; ++k) {
            const double* p = kHelmert3dPoints[k];
            PointT dest{determinationCrs(1, 1, 1), {p[3], p[4], p[5]}};
            for (int i = 0; i < 3 && disturbed; ++i) {
                dest.c[i] += kNoise[k][i];
            }
            addPair(pairs, 3, u"P", {determinationCrs(2, 0, 1), {p[0] * kDeg, p[1] * kDeg, p[2]}}, dest);
        }
        // Status 1 offers a position without a height, which the spatial fit cannot use. Its
        // coordinates are far from any real match, so the parameters would be visibly wrong if the
        // pair took part.
        addPair(pairs, 1, u"skipped", {determinationCrs(2, 0, 1), {0.8, 0.2, 0}}, {determinationCrs(1, 1, 1), {1, 2, 3}});
        DeterminationC d = classical();
        Helmert3dTrfParamC params;
        params.SetModelKind(TrfModelAboutCoordinateOrigin);
        double sd[7];
        double variance = -1;
        d.DetermineClassical(pairs, params, sd, variance);
        EXPECT_TRUE(d.GetConverged());
        // Staying below the limit shows that the iteration ended because it converged and not
        // because it ran out of steps.
        EXPECT_LT(d.GetIterations(), DeterminationImplC::kMaxHelmert3dIterations);
        const Helmert3dTrfParamImplC& got = *params.GetImpl();
        // The pair with status 1 takes no part and keeps its residual.
        EXPECT_EQ(pairs.GetImpl()->pairs[5].destinationResidual.getOrd1(), 7.0);

        if (!disturbed) {
            // The destinations are rounded to 1e-6 m, so the parameters come back only
            // approximately. The tolerances are in metres for the shifts, arc seconds for the
            // rotations and parts per million for the scale, which is stored as a factor near 1.
            EXPECT_NEAR(got.shiftdX, -582, 1e-4);
            EXPECT_NEAR(got.shiftdY, -105, 1e-4);
            EXPECT_NEAR(got.shiftdZ, -414, 1e-4);
            EXPECT_NEAR(got.rotationX / kArcSecond, -1.04, 1e-5);
            EXPECT_NEAR(got.rotationY / kArcSecond, -0.35, 1e-5);
            EXPECT_NEAR(got.rotationZ / kArcSecond, 3.08, 1e-5);
            EXPECT_NEAR((got.scale - 1) * 1e6, -8.3, 1e-5);
            EXPECT_LT(variance, 1e-10);
            continue;
        }
        // Reference: Gauss-Newton on the full forward formula with a
        // numerical Jacobian, solved from the normal equations here.
        Helmert3dTrfParamImplC ref;
        // Must be the model the determination was given. With another reference point for the
        // rotation the same fit would have different shifts, and the comparison of shiftdX below
        // would mean nothing.
        ref.modelKind = TrfModelAboutCoordinateOrigin;
        std::vector<std::array<double, 3>> sources;
        for (int k = 0; k < 5; ++k) {
            const double* p = kHelmert3dPoints[k];
            const double lat = p[0] * kDeg, lon = p[1] * kDeg, h = p[2];
            // Geographic to cartesian on the WGS84 ellipsoid, written out here so that the
            // reference does not depend on the library for its source coordinates. e2 = f(2 - f)
            // is the squared first eccentricity and n the radius of curvature in the prime
            // vertical.
            const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
            const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
            sources.push_back({(n + h) * std::cos(lat) * std::cos(lon), (n + h) * std::cos(lat) * std::sin(lon),
                               (n * (1 - e2) + h) * std::sin(lat)});
        }
        // The order of these pointers defines the columns of the Jacobian and the order of the
        // steps and corrections. They point into ref, so changing an entry through them changes
        // what predict computes.
        double* const value[7] = {&ref.shiftdX, &ref.shiftdY, &ref.shiftdZ, &ref.rotationX, &ref.rotationY,
                                  &ref.rotationZ, &ref.scale};
        // Returns the 15 transformed coordinates, three for each source in order. The
        // transformation is built anew at each call so that it works with the values ref holds at
        // that moment.
        const auto predict = [&](std::vector<double>& out) {
            TransformationImplC t;
            t.setParameters(&ref);
            const TransformerImplC tr(&t);
            out.clear();
            for (const auto& s : sources) {
                double o[3];
                tr.applyForward(s.data(), o);
                out.insert(out.end(), o, o + 3);
            }
        };
        ReferenceT solution;
        // A fixed number of steps without a convergence test. Each one linearises about the
        // current ref, solves for corrections and adds them, so solution.x holds increments and
        // not the parameters themselves.
        for (int iteration = 0; iteration < 10; ++iteration) {
            std::vector<double> base;
            predict(base);
            std::vector<std::vector<double>> a(15, std::vector<double>(7));
            // Step sizes for the forward differences: 1 mm for the shifts, 1e-9 for the angles in
            // radians and for the scale. At about 6.4e6 m from the origin 1e-9 moves a point by up
            // to some 6 mm, so all columns come from displacements of similar size, far above the
            // rounding of the coordinates.
            const double steps[7] = {1e-3, 1e-3, 1e-3, 1e-9, 1e-9, 1e-9, 1e-9};
            for (int j = 0; j < 7; ++j) {
                *value[j] += steps[j];
                std::vector<double> moved;
                predict(moved);
                *value[j] -= steps[j];
                for (int r = 0; r < 15; ++r) {
                    a[r][j] = (moved[r] - base[r]) / steps[j];
                }
            }
            std::vector<double> l(15);
            for (int k = 0; k < 5; ++k) {
                for (int i = 0; i < 3; ++i) {
                    // Observed minus predicted at the current parameters, the right-hand side that
                    // belongs to corrections. It has to use base from this same iteration, as the
                    // Jacobian does.
                    l[3 * k + i] = kHelmert3dPoints[k][3 + i] + kNoise[k][i] - base[3 * k + i];
                }
            }
            solution = leastSquares(a, l);
            for (int j = 0; j < 7; ++j) {
                *value[j] += solution.x[j];
            }
        }
        // Residuals are taken from a final forward computation with the converged parameters, not
        // from the last linear solution, so they hold for the full formula.
        std::vector<double> fitted;
        predict(fitted);
        double vtv = 0;
        for (int k = 0; k < 5; ++k) {
            const ODM::CoordinatePointC& r = pairs.GetImpl()->pairs[k].destinationResidual;
            const double given[3] = {kHelmert3dPoints[k][3] + kNoise[k][0], kHelmert3dPoints[k][4] + kNoise[k][1],
                                     kHelmert3dPoints[k][5] + kNoise[k][2]};
            const double v[3] = {fitted[3 * k] - given[0], fitted[3 * k + 1] - given[1], fitted[3 * k + 2] - given[2]};
            EXPECT_NEAR(r.getOrd1(), v[0], 1e-5) << k;
            EXPECT_NEAR(r.getOrd2(), v[1], 1e-5) << k;
            EXPECT_NEAR(r.getOrd3(), v[2], 1e-5) << k;
            vtv += v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        }
        // Five points with three coordinates give 15 observations; seven unknowns leave 8 degrees
        // of freedom. The pair with status 1 must not be counted, or the divisor would be larger.
        EXPECT_NEAR(variance, vtv / (15 - 7), 1e-8);
        EXPECT_NEAR(got.shiftdX, ref.shiftdX, 1e-4);
        // A rotation of 1e-10 rad corresponds to about 0.6 mm at the distance of the points from
        // the origin, and 1e-11 in scale to less than 0.1 mm.
        EXPECT_NEAR(got.rotationZ, ref.rotationZ, 1e-10);
        EXPECT_NEAR(got.scale, ref.scale, 1e-11);
        for (double s : sd) {
            EXPECT_GT(s, 0.0);
        }
    }
}

// Local grid sources and destinations of a plane similarity:
// cct -d 6 +proj=helmert +exact +convention=position_vector +x=10 +y=-20 +rz=3600 +s=12.5
const double kPlanePoints[4][4] = {
    {1000, 2000, 974.954944, 1997.173011},
    {-2500.5, 300.25, -2495.390564, 236.567735},
    {4000, -1500, 4035.619710, -1449.979792},
    {250, 3800, 193.645075, 3783.831891},
};
// Added to the two destination coordinates of the matching row of kPlanePoints, in metres.
const double kPlaneNoise[4][2] = {{0.011, -0.006}, {-0.004, 0.013}, {0.008, 0.002}, {-0.015, -0.009}};

// Builds four pairs that observe a position and a fifth, at index 4, that observes only a height.
// One of the four has status 3, so the plane fits must accept a pair that offers more than a
// position. The heights 100 and 0 do not agree and must not influence the result.
ControlPointPairSetC planePairs(bool disturbed)
{
    ControlPointPairSetC pairs;
    for (int k = 0; k < 4; ++k) {
        const double* p = kPlanePoints[k];
        const double n0 = disturbed ? kPlaneNoise[k][0] : 0.0;
        const double n1 = disturbed ? kPlaneNoise[k][1] : 0.0;
        addPair(pairs, k == 3 ? 3 : 1, u"G", {determinationCrs(3, 1, 2), {p[0], p[1], 100}}, {determinationCrs(3, 2, 2), {p[2] + n0, p[3] + n1, 0}});
    }
    addPair(pairs, 2, u"height only", {determinationCrs(3, 1, 2), {0, 0, 0}}, {determinationCrs(3, 2, 2), {5, 5, 5}});
    return pairs;
}

// The fitted grid position of a source under the determined parameters.
std::array<double, 2> forward(const TransformationParamImplC& p, double x, double y)
{
    // Goes through the library's own forward formula, so a fit can be judged by the positions it
    // produces whatever reference point its parameters are expressed in.
    TransformationImplC t;
    t.setParameters(&p);
    const double in[3] = {x, y, 0};
    double out[3];
    TransformerImplC(&t).applyForward(in, out);
    return {out[0], out[1]};
}

TEST(Determination, PlaneCoresAgainstTheNormalEquations)
{
    DeterminationC d;
    d.InitLocal(nullptr);
    {
        ControlPointPairSetC pairs = planePairs(false);
        Helmert2dTrfParamC params;
        // About the coordinate origin the shifts are the generating 10 and -20. The rotation of
        // 3600 arc seconds is one degree.
        params.SetModelKind(TrfModelAboutCoordinateOrigin);
        double sd[4];
        double variance;
        d.DetermineHelmert2DParameter(pairs, params, sd, variance);
        EXPECT_NEAR(params.GetImpl()->shiftdX, 10, 1e-5);
        EXPECT_NEAR(params.GetImpl()->shiftdY, -20, 1e-5);
        EXPECT_NEAR(params.GetImpl()->rotation / kArcSecond, 3600, 1e-4);
        EXPECT_NEAR((params.GetImpl()->scale - 1) * 1e6, 12.5, 1e-3);
    }
    // Disturbed: similarity (reduced to the centroid, model 2) and affine.
    ControlPointPairSetC pairs = planePairs(true);
    std::vector<std::vector<double>> aSim;
    std::vector<std::vector<double>> aAff;
    std::vector<double> l;
    for (int k = 0; k < 4; ++k) {
        const double x = kPlanePoints[k][0], y = kPlanePoints[k][1];
        // With p = s·cos and q = s·sin of the rotation, the similarity is linear: X = tx + p·x -
        // q·y and Y = ty + p·y + q·x. The unknowns are ordered tx, ty, p, q, and the angle is
        // recovered below as atan2(q, p).
        aSim.push_back({1, 0, x, -y});
        aSim.push_back({0, 1, y, x});
        // Unknowns of the affine map in the order offset, x factor, y factor, first for X and then
        // for Y. That is why a1 is compared with entry 1 and b2 with entry 5.
        aAff.push_back({1, x, y, 0, 0, 0});
        aAff.push_back({0, 0, 0, 1, x, y});
        l.push_back(kPlanePoints[k][2] + kPlaneNoise[k][0]);
        l.push_back(kPlanePoints[k][3] + kPlaneNoise[k][1]);
    }
    const ReferenceT sim = leastSquares(aSim, l);
    const ReferenceT aff = leastSquares(aAff, l);

    Helmert2dTrfParamC helmert;
    double sd[4];
    double variance;
    // No model is set here, and the result is expected to carry model 2. Its shifts refer to the
    // centroid, unlike tx and ty of the reference, so only the rotation, the variance and the
    // fitted positions are compared.
    d.DetermineHelmert2DParameter(pairs, helmert, sd, variance);
    EXPECT_EQ(helmert.GetImpl()->modelKind, 2);
    EXPECT_NEAR(variance, sim.variance, 1e-12);
    EXPECT_NEAR(helmert.GetImpl()->rotation, std::atan2(sim.x[3], sim.x[2]), 1e-12);
    for (int k = 0; k < 4; ++k) {
        const auto fitted = forward(*helmert.GetImpl(), kPlanePoints[k][0], kPlanePoints[k][1]);
        // The reference residual is computed minus given, hence given plus residual is the fitted
        // coordinate.
        EXPECT_NEAR(fitted[0], l[2 * k] + sim.v[2 * k], 1e-8);
        EXPECT_NEAR(fitted[1], l[2 * k + 1] + sim.v[2 * k + 1], 1e-8);
        const ODM::CoordinatePointC& r = pairs.GetImpl()->pairs[k].destinationResidual;
        EXPECT_NEAR(r.getOrd1(), sim.v[2 * k], 1e-9);
        EXPECT_NEAR(r.getOrd2(), sim.v[2 * k + 1], 1e-9);
        EXPECT_EQ(r.getOrd3(), 9.0); // not observed: kept
    }
    // The pair with only a height takes no part in the plane fit, so its start value is still
    // there.
    EXPECT_EQ(pairs.GetImpl()->pairs[4].destinationResidual.getOrd1(), 7.0);

    Affine2dTrfParamC affine;
    double sdAffine[6];
    // Runs on the same pair set as the similarity fit. Eight observations and six unknowns leave
    // two degrees of freedom, against four before.
    d.DetermineAffine2DParameter(pairs, affine, sdAffine, variance);
    EXPECT_NEAR(variance, aff.variance, 1e-12);
    EXPECT_NEAR(affine.GetImpl()->a1, aff.x[1], 1e-12);
    EXPECT_NEAR(affine.GetImpl()->b2, aff.x[5], 1e-12);
    for (int k = 0; k < 4; ++k) {
        const auto fitted = forward(*affine.GetImpl(), kPlanePoints[k][0], kPlanePoints[k][1]);
        EXPECT_NEAR(fitted[0], l[2 * k] + aff.v[2 * k], 1e-8);
        EXPECT_NEAR(fitted[1], l[2 * k + 1] + aff.v[2 * k + 1], 1e-8);
    }
    // Standard deviations of the free unknowns: sqrt(σ0² q_ii), q of the
    // centroid-reduced normal matrix for the offsets.
    EXPECT_GT(sdAffine[1], 0.0);
}

TEST(Determination, HeightPlane)
{
    DeterminationC d;
    d.InitLocal(nullptr);
    // H − h = 0.3 + 2e-4·x − 1e-4·y plus disturbances.
    const double pts[5][3] = {{0, 0, 0.004}, {1000, 0, -0.006}, {0, 1000, 0.002}, {1500, 800, 0.005}, {-700, 400, -0.003}};
    ControlPointPairSetC pairs;
    std::vector<std::vector<double>> a;
    std::vector<double> l;
    double cx = 0, cy = 0;
    for (const auto& p : pts) {
        // The centroid needs a pass of its own before the rows can be formed. For these points it
        // is (360, 440).
        cx += p[0] / 5;
        cy += p[1] / 5;
    }
    for (const auto& p : pts) {
        const double diff = 0.3 + 2e-4 * p[0] - 1e-4 * p[1] + p[2];
        // The destination carries no usable position, so the plane has to be fitted over the
        // source coordinates. Only the height difference of the pair is observed.
        addPair(pairs, 2, u"H", {determinationCrs(3, 1, 2), {p[0], p[1], 50}}, {determinationCrs(4, 1, 2), {0, 0, 50 + diff}});
        // Reducing to the centroid makes the constant independent of the slopes: it becomes the
        // mean difference. Here that is 0.3 + 2e-4·360 - 1e-4·440 = 0.328 plus the mean
        // disturbance 0.0004, so parC is 0.3284 and not 0.3.
        a.push_back({p[0] - cx, p[1] - cy, 1});
        l.push_back(diff);
    }
    const ReferenceT ref = leastSquares(a, l);
    Approx1dTrfParamC plane;
    double sd[3];
    double variance;
    d.DetermineApprox1DParameter(pairs, plane, sd, variance);
    const Approx1dTrfParamImplC& got = *plane.GetImpl();
    EXPECT_NEAR(got.parA, ref.x[0], 1e-12);
    EXPECT_NEAR(got.parB, ref.x[1], 1e-12);
    EXPECT_NEAR(got.parC, ref.x[2], 1e-12);
    EXPECT_NEAR(got.x0, cx, 1e-9);
    EXPECT_NEAR(variance, ref.variance, 1e-15);
    for (int k = 0; k < 5; ++k) {
        // Only the third component is a residual of this fit; the first one must keep its start
        // value.
        EXPECT_NEAR(pairs.GetImpl()->pairs[k].destinationResidual.getOrd3(), ref.v[k], 1e-12);
        EXPECT_EQ(pairs.GetImpl()->pairs[k].destinationResidual.getOrd1(), 7.0);
    }

    // Two pairs: an offset only.
    ControlPointPairSetC two;
    addPair(two, 2, u"A", {determinationCrs(3, 1, 2), {0, 0, 10}}, {determinationCrs(4, 1, 2), {0, 0, 10.5}});
    addPair(two, 3, u"B", {determinationCrs(3, 1, 2), {100, 0, 10}}, {determinationCrs(4, 1, 2), {0, 0, 10.7}});
    // The differences are 0.5 and 0.7, so the offset is their mean 0.6 and the residuals, computed
    // minus given, are 0.1 and -0.1. Their squares sum to 0.02, divided by 2 - 1 degrees of
    // freedom. The second pair has status 3 and counts as a height pair too.
    d.DetermineApprox1DParameter(two, plane, sd, variance);
    EXPECT_NEAR(plane.GetImpl()->parC, 0.6, 1e-12);
    EXPECT_NEAR(variance, 0.02, 1e-12);
    EXPECT_NEAR(two.GetImpl()->pairs[0].destinationResidual.getOrd3(), 0.1, 1e-12);
    EXPECT_NEAR(two.GetImpl()->pairs[1].destinationResidual.getOrd3(), -0.1, 1e-12);
}

TEST(Determination, RefusedDeterminations)
{
    DeterminationC d;
    d.InitLocal(nullptr);
    double sd[7];
    // Shared by the refused calls and checked once at the end, so a call that wrote a variance
    // before failing would be noticed.
    double variance = -1;
    ControlPointPairSetC none;
    addPair(none, 0, u"unused", {determinationCrs(3, 1, 2), {0, 0, 0}}, {determinationCrs(3, 2, 2), {0, 0, 0}});
    // Three points on one straight line. Their six coordinates match the number of affine
    // unknowns, so the set passes the count of observations and fails only when the normal matrix
    // is solved.
    ControlPointPairSetC line;
    for (int k = 0; k < 3; ++k) {
        addPair(line, 1, u"L", {determinationCrs(3, 1, 2), {100.0 * k, 200.0 * k, 0}}, {determinationCrs(3, 2, 2), {100.0 * k + 5, 200.0 * k, 0}});
    }
    // Two points give six observations, one less than the seven unknowns of the spatial
    // transformation.
    ControlPointPairSetC two3d;
    for (int k = 0; k < 2; ++k) {
        const double* p = kHelmert3dPoints[k];
        addPair(two3d, 3, u"T", {determinationCrs(2, 0, 1), {p[0] * kDeg, p[1] * kDeg, p[2]}}, {determinationCrs(1, 1, 1), {p[3], p[4], p[5]}});
    }
    // One refused call with the error kind and text it must produce. The calls capture the
    // surrounding variables by reference, so the sets and parameters they use are declared before
    // the table.
    struct Row {
        const char* what;
        std::function<void()> call;
        long kind;
        const char* text;
    };
    Helmert3dTrfParamC h3;
    Helmert2dTrfParamC h2;
    Affine2dTrfParamC affine;
    Approx1dTrfParamC plane;
    const Row rows[] = {
        {"helmert 3d, all fixed",
         [&] {
             Helmert3dTrfParamC fixed;
             // The flags are a bit for each parameter, set when the parameter is held fixed: 127
             // covers all seven here, 15 the four of the plane similarity and 7 the three of the
             // height plane.
             fixed.SetFlags(127);
             fixed.SetShiftdX(12);
             d.DetermineHelmert3DParameter(two3d, fixed, sd, variance);
         },
         50, "all parameres fixed -> no determination possible"},
        {"helmert 3d, two pairs for seven unknowns", [&] { d.DetermineHelmert3DParameter(two3d, h3, sd, variance); },
         51, "not enough observations -> no determination possible"},
        {"helmert 2d, no position pair", [&] { d.DetermineHelmert2DParameter(none, h2, sd, variance); }, 51,
         "not enough observations -> no determination possible"},
        {"helmert 2d, all fixed",
         [&] {
             Helmert2dTrfParamC fixed;
             fixed.SetFlags(15);
             d.DetermineHelmert2DParameter(line, fixed, sd, variance);
         },
         50, "all parameres fixed -> no determination possible"},
        {"affine, no position pair", [&] { d.DetermineAffine2DParameter(none, affine, sd, variance); }, 51,
         "not enough observations -> no determination possible"},
        {"affine, points on a line", [&] { d.DetermineAffine2DParameter(line, affine, sd, variance); }, 50,
         "singular normal matrix -> no determination possible"},
        {"height plane, all fixed",
         [&] {
             Approx1dTrfParamC fixed;
             // The set has no height pair either, yet the fixed parameters are reported: that
             // check comes before the count of observations.
             fixed.SetFlags(7);
             d.DetermineApprox1DParameter(none, fixed, sd, variance);
         },
         50, "all parameres fixed -> no determination possible"},
        {"height plane, no height pair", [&] { d.DetermineApprox1DParameter(none, plane, sd, variance); }, 51,
         "not enough observations -> no determination possible"},
        {"two-step without its components",
         [&] {
             // A new object on which no Init call was made, because d has already been initialised
             // for the local determination.
             DeterminationC fresh;
             double sd1[3];
             double v1;
             fresh.DetermineTwoStep(line, h2, plane, sd, variance, sd1, v1);
         },
         50, "not initialisized -> no determination possible"},
        {"classical set-up without ellipsoid", [&] { d.InitClassical(nullptr, nullptr, nullptr, nullptr); }, 50,
         "ellipsoid or projection not set"},
        {"two-step set-up without datum", [&] { d.InitTwoStep(nullptr, nullptr, nullptr, nullptr); }, 50,
         "ellipsoid, projection or datum transformation not set"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::expectError(r.call, r.kind, r.text);
    }
    EXPECT_EQ(variance, -1.0); // no failed determination reports a result
    // The collinear affine set: the parameters of a singular system are not written.
    EXPECT_EQ(affine.GetImpl()->a1, 0.0);
}

TEST(Determination, HeightStepWithoutHeightPairsAndTheOneStepProjection)
{
    DeterminationC d;
    // In the one-step determination the projection is a result: tm is filled by the call and the
    // similarity is fitted to the sources projected with it.
    d.InitOneStep(nullptr);
    ControlPointPairSetC pairs;
    const double lat[2] = {46.0, 47.0};
    const double lon[2] = {7.0, 8.0};
    for (int k = 0; k < 2; ++k) {
        // Status 1 leaves the height step without any observation, the case this test is about.
        addPair(pairs, 1, u"W", {determinationCrs(2, 0, 1), {lat[k] * kDeg, lon[k] * kDeg, 500}},
                {determinationCrs(3, 2, 2), {1000.0 * k, 2000.0 * k, 0}});
    }
    Helmert2dTrfParamC helmert;
    Approx1dTrfParamC plane;
    // Values set beforehand to tell what the height step changes. Without height pairs the offset
    // of 4 must be reset to 0 while the height kind is kept; the 5s in sd1 and v1 must likewise be
    // overwritten with 0.
    plane.SetParC(4);
    plane.SetHeightKind(CVT::HeightKindT(1));
    TransverseMercatorPrjParamC tm;
    double sd2[4], sd1[3] = {5, 5, 5};
    double v2, v1 = 5;
    d.DetermineOneStep(pairs, helmert, plane, sd2, v2, sd1, v1, tm);
    // The projection is centred on the mean of the sources, (46 + 47) / 2 and (7 + 8) / 2 degrees,
    // with unit scale and a zone width of 6 degrees.
    EXPECT_NEAR(tm.GetPhi0(), 46.5 * kDeg, 1e-12);
    EXPECT_NEAR(tm.GetLambda0(), 7.5 * kDeg, 1e-12);
    EXPECT_EQ(tm.GetScale0(), 1.0);
    EXPECT_NEAR(tm.GetZoneWidth(), 6 * kDeg, 1e-15);
    EXPECT_EQ(plane.GetParC(), 0.0);
    EXPECT_EQ(plane.GetHeightKind(), 1);
    EXPECT_EQ(sd1[2], 0.0);
    EXPECT_EQ(v1, 0.0);
    // Two points, four unknowns: an exact fit.
    EXPECT_NEAR(v2, 0.0, 1e-12);
}

} // namespace

namespace {

// WGS84 sources whose local grid destinations follow a known affine map of
// their local horizon coordinates (the forward formula of the affine
// transformation with collocation), computed here.
struct CollocationCaseT {
    ControlPointPairSetC pairs;
    // Grid destinations as put into the pairs, disturbances included, for computing distances
    // between them afterwards.
    std::vector<std::array<double, 3>> given;
};

// Makes one pair for each status from the first rows of geo, so at most six statuses may be
// passed, and noise needs a row for each of them. A null noise gives exact affine data.
CollocationCaseT collocationCase(const std::vector<uint32_t>& statuses, const double noise[][3])
{
    const double geo[6][3] = {{46.9, 7.4, 550}, {47.1, 7.9, 620}, {46.6, 8.3, 480}, {47.4, 8.6, 710},
                              {46.8, 7.1, 900}, {47.0, 8.1, 400}};
    const double a11 = 0.99998, a12 = 2e-5, a21 = -1.5e-5, a22 = 1.00003, a31 = 1e-6, a32 = -2e-6;
    const double x0 = 200000, y0 = 600000, z0 = -48;
    const size_t m = statuses.size();
    double phi0 = 0, lambda0 = 0;
    for (size_t k = 0; k < m; ++k) {
        // The horizon is centred on the mean of all points of the case, whatever their status.
        phi0 += geo[k][0] * kDeg / m;
        lambda0 += geo[k][1] * kDeg / m;
    }
    CollocationCaseT c;
    for (size_t k = 0; k < m; ++k) {
        const double lat = geo[k][0] * kDeg, lon = geo[k][1] * kDeg, h = geo[k][2];
        const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
        const double nn = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        const double x = (nn + h) * std::cos(lat) * std::cos(lon);
        const double y = (nn + h) * std::cos(lat) * std::sin(lon);
        const double z = (nn * (1 - e2) + h) * std::sin(lat);
        // North and east in the horizon of the mean point. A height is measured along the point's
        // own normal, which leans against the central one, so it also shifts the point sideways;
        // the last term takes this out to first order. For latitude 47.4 about a mean of 46.96
        // degrees and 710 m height it amounts to 0.44° · 710 m, about 5.5 m.
        const double n = -std::sin(phi0) * std::cos(lambda0) * x - std::sin(phi0) * std::sin(lambda0) * y +
                         std::cos(phi0) * z - (lat - phi0) * h;
        const double e = -std::sin(lambda0) * x + std::cos(lambda0) * y - (lon - lambda0) * h;
        // The third coordinate keeps the ellipsoidal height and adds a small tilt and an offset.
        // The origin is not subtracted from n, which is therefore not zero at the mean point, and
        // x0 must be read with the same convention.
        std::array<double, 3> d = {a11 * n + a12 * e + x0, a21 * n + a22 * e + y0, h + a31 * n + a32 * e + z0};
        for (int i = 0; i < 3 && noise != nullptr; ++i) {
            d[i] += noise[k][i];
        }
        c.given.push_back(d);
        addPair(c.pairs, statuses[k], u"C", {determinationCrs(2, 0, 1), {lat, lon, h}}, {determinationCrs(3, 1, 2), {d[0], d[1], d[2]}});
        // addPair has no argument for the quality, so it is set on the pair just appended. Equal
        // variances without correlation let the points enter alike.
        c.pairs.GetImpl()->pairs.back().source.quality.setQMatrix(ODM::QMatrixC(1e-4f, 0, 0, 1e-4f, 0, 1e-4f));
    }
    return c;
}

TEST(Determination, AffineWithCollocation)
{
    DeterminationC d;
    d.InitInterpolate(nullptr);
    AffineCol3dTrfParamC params;
    double sd[9];
    double variance = -1;
    {
        // Exact affine data: the coefficients come back, nothing is left.
        CollocationCaseT exact = collocationCase({3, 3, 3, 3, 3}, nullptr);
        d.DetermineInterpolate(exact.pairs, params, sd, variance);
        const AffineCol3dTrfParamImplC& p = *params.GetImpl();
        EXPECT_NEAR(p.a11, 0.99998, 1e-9);
        EXPECT_NEAR(p.a22, 1.00003, 1e-9);
        EXPECT_NEAR(p.a32, -2e-6, 1e-9);
        EXPECT_NEAR(p.x0, 200000, 1e-3);
        EXPECT_NEAR(p.z0, -48, 1e-3);
        // Five pairs with status 3 give 15 observations, 10 of them for the position. Nine
        // unknowns remain to be estimated: six coefficients and three offsets.
        EXPECT_EQ(p.numberObservations, 15u);
        EXPECT_EQ(p.numberPosObservations, 10u);
        EXPECT_GT(p.charDist, 0.0);
        EXPECT_NEAR(variance, 0.0, 1e-12);
        for (const ControlPointPairImplC& pair : exact.pairs.GetImpl()->pairs) {
            EXPECT_NEAR(pair.destinationResidual.getOrd1(), 0.0, 1e-4);
            EXPECT_NEAR(pair.destinationResidual.getOrd3(), 0.0, 1e-4);
        }
    }
    {
        // Disturbed by a few centimetres: the coefficients stay close to
        // the generating ones. (The signal at a control point includes its
        // own weight while the covariances hold no signal variance on their
        // diagonal, so the residuals there are not the noise estimate.)
        const double noise[6][3] = {{0.02, -0.01, 0.03}, {-0.015, 0.02, -0.01}, {0.01, 0.005, 0.02},
                                    {-0.02, -0.015, -0.02}, {0.005, 0.01, 0.01}, {0.0, 0.0, 0.0}};
        CollocationCaseT disturbed = collocationCase({3, 3, 3, 3, 2, 1}, noise);
        d.DetermineInterpolate(disturbed.pairs, params, sd, variance);
        const AffineCol3dTrfParamImplC& p = *params.GetImpl();
        // Four complete pairs give 12 observations, the pair with status 2 one height and the pair
        // with status 1 two position coordinates, 15 in all.
        EXPECT_EQ(p.numberObservations, 3u * 4 + 1 + 2);
        EXPECT_NEAR(p.a11, 0.99998, 1e-5);
        EXPECT_NEAR(p.x0, 200000, 0.5);
        EXPECT_TRUE(std::isfinite(variance));
        EXPECT_GE(variance, 0.0);
        for (const ControlPointPairImplC& pair : disturbed.pairs.GetImpl()->pairs) {
            // A pair without a used height keeps its third component.
            EXPECT_LT(std::fabs(pair.destinationResidual.getOrd3() - (pair.usesHeight() ? 0.0 : 9.0)), 0.2);
        }
    }
    // Two position pairs and three heights make nine observations, but four
    // position observations cannot fix six position unknowns: refused as
    // singular, after the one distance between them set the characteristic
    // distance.
    CollocationCaseT nine = collocationCase({3, 3, 2, 2, 2}, nullptr);
    test::expectError([&] { d.DetermineInterpolate(nine.pairs, params, sd, variance); }, 50, "singular normal matrix -> no determination possible");
    const double dn = nine.given[0][0] - nine.given[1][0];
    const double de = nine.given[0][1] - nine.given[1][1];
    // Only the first two pairs have a position, so there is a single distance to average; the
    // characteristic distance is 1.5 times that. It is read from params although the call ended in
    // an error.
    EXPECT_NEAR(params.GetImpl()->charDist, 1.5 * std::hypot(dn, de), 1e-6);
    // Seven observations are too few.
    CollocationCaseT seven = collocationCase({3, 3, 2}, nullptr);
    // Two complete pairs and one height give 3 + 3 + 1 = 7 observations for nine unknowns.
    test::expectError([&] { d.DetermineInterpolate(seven.pairs, params, sd, variance); }, 51, "not enough observations -> no determination possible");
}

} // namespace

namespace {

TEST(Determination, PointsThatCannotBeConvertedAreLeftOutAndListed)
{
    test::TempDirC dir;
    test::GeoidSpecT raster;
    // Nine rows and columns at half a degree span four degrees, 46 to 50 north and 8 to 12 east.
    // The five Helmert points lie inside, while the extra point at latitude 30 is far outside.
    raster.lower = 46 * kDeg;
    raster.left = 8 * kDeg;
    raster.ns = raster.ew = 0.5 * kDeg;
    raster.rows = raster.columns = 9;
    GeoidModelC geoid;
    geoid.SetFileName(dir.write("geoid.bin", test::geoidFile(raster)).c_str());
    geoid.SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT(2));
    geoid.SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(0));
    const EllipsoidC bessel = test::besselEllipsoid();
    const ProjectionC projection = test::gaussKruegerZone(0);
    DeterminationC d;
    d.InitClassical(&bessel, &projection, &geoid, nullptr);

    ControlPointPairSetC pairs;
    for (int k = 0; k < 5; ++k) {
        const double* p = kHelmert3dPoints[k];
        addPair(pairs, 3, u"P", {determinationCrs(2, 0, 1), {p[0] * kDeg, p[1] * kDeg, p[2]}}, {determinationCrs(1, 1, 1), {p[3], p[4], p[5]}});
    }
    // Its destination needs an orthometric height where the geoid file has none.
    addPair(pairs, 3, u"OUTSIDE", {determinationCrs(2, 0, 1), {30 * kDeg, 10 * kDeg, 0}}, {determinationCrs(2, 1, 1), {30 * kDeg, 10 * kDeg, 0}});
    Helmert3dTrfParamC params;
    params.SetModelKind(TrfModelAboutCoordinateOrigin);
    // Asking for orthometric heights is what forces the geoid lookup for the extra point, whose
    // destination is given with an ellipsoidal height.
    params.SetHeightKind(CVT::HeightKindT(2));
    double sd[7];
    double variance;
    d.DetermineClassical(pairs, params, sd, variance);
    // An assertion, because the two checks after it read entry 0 of the list. The failed point
    // does not stop the determination: its id and error kind are recorded and the fit goes on with
    // the rest.
    ASSERT_EQ(d.GetNumExcludedPoints(), 1u);
    EXPECT_EQ(std::u16string(d.GetExcludedPointId(0)), u"OUTSIDE");
    EXPECT_EQ(d.GetExcludedPointError(0), 61);
    // The others alone determine the parameters; the left-out pair keeps its residual.
    EXPECT_NEAR(params.GetImpl()->shiftdX, -582, 1e-4);
    EXPECT_NEAR((params.GetImpl()->scale - 1) * 1e6, -8.3, 1e-5);
    EXPECT_EQ(pairs.GetImpl()->pairs[5].destinationResidual.getOrd1(), 7.0);

    // Given as orthometric, it cannot become the ellipsoidal height the
    // parameters ask for: an error with its id.
    pairs.GetImpl()->pairs[5].destination.crs = determinationCrs(2, 1, 2);
    // The reverse conversion, orthometric to ellipsoidal. This time the determination as a whole
    // ends in an error instead of listing the point.
    params.SetHeightKind(CVT::HeightKindT(1));
    // Caught by hand because the id carried by the error is checked as well as its kind.
    try {
        d.DetermineClassical(pairs, params, sd, variance);
        ADD_FAILURE() << "no error";
    } catch (const ErrorC& e) {
        EXPECT_EQ(e.GetKind(), 54);
        EXPECT_EQ(std::u16string(e.what_t()), u"OUTSIDE");
    }
}

} // namespace

namespace {

TEST(Determination, ResidualsDistributedByTheConverterReproduceTheControlPoints)
{
    // Disturbed Helmert points, determined, then used as the datum
    // transformation of a classical definition with distributed residuals.
    ControlPointPairSetC pairs;
    for (int k = 0; k < 5; ++k) {
        const double* p = kHelmert3dPoints[k];
        addPair(pairs, 3, u"P", {determinationCrs(2, 0, 1), {p[0] * kDeg, p[1] * kDeg, p[2]}},
                {determinationCrs(1, 1, 1), {p[3] + kNoise[k][0], p[4] + kNoise[k][1], p[5] + kNoise[k][2]}});
    }
    DeterminationC d = classical();
    Helmert3dTrfParamC params;
    double sd[7];
    double variance;
    d.DetermineClassical(pairs, params, sd, variance);
    // Guards the purpose of the test: with a perfect fit there would be no residuals to distribute
    // and the comparisons below would pass without showing anything.
    ASSERT_GT(variance, 0.0);

    const EllipsoidC bessel = test::besselEllipsoid();
    // Has to follow the determination, since the pair set handed over must already contain the
    // residuals of this fit.
    const TransformationC datum(u"datum", &params, pairs);
    for (ResidualDistributionKindT kind : {ResDistLinearRadial, ResDistInverseDistance}) {
        // Only the ellipsoid and the datum transformation are given. No projection is needed, as
        // the conversions below stay with cartesian and ellipsoidal coordinates.
        const TransformationSetC set(TransformationSetC::KindT(2), &bessel, nullptr, nullptr, nullptr, &datum, nullptr,
                                     nullptr, u"with residuals", TransformationSetC::GeodeticDatumKindT(1), kind);
        ConverterC converter;
        converter.InitializeFromTransformationSet(set);
        // A second route to the same residuals, made directly from the definition and the pairs,
        // to compare with what the converter applies internally.
        ResidualDistributionC distribution(set, pairs);
        for (int k = 0; k < 5; ++k) {
            const double* p = kHelmert3dPoints[k];
            ODM::PositionC local;
            converter.GetImpl()->convert2LocalCartesianPosition(
                ODM::PositionC(determinationCrs(2, 0, 1), ODM::CoordinatePointC(p[0] * kDeg, p[1] * kDeg, p[2]), {}, {}), local);
            // At a control point the distributed residual is its own: the
            // given destination comes back.
            EXPECT_NEAR(local.getCoords().getOrd1(), p[3] + kNoise[k][0], 1e-6) << kind << " " << k;
            EXPECT_NEAR(local.getCoords().getOrd3(), p[5] + kNoise[k][2], 1e-6) << kind << " " << k;

            // The same through the distribution made from the definition.
            ODM::PositionC cartesian;
            converter.GetImpl()->convert2WGS84CartesianPosition(
                ODM::PositionC(determinationCrs(2, 0, 1), ODM::CoordinatePointC(p[0] * kDeg, p[1] * kDeg, p[2]), {}, {}), cartesian);
            // The distribution is evaluated at the WGS84 cartesian position, the source side of
            // the datum transformation, not at the local one.
            const double at[3] = {cartesian.getCoords().getOrd1(), cartesian.getCoords().getOrd2(),
                                  cartesian.getCoords().getOrd3()};
            double r[3];
            distribution.CalculateResiduals(at, r);
            // At a control point the distribution must return the residual of that point alone,
            // without a share from its neighbours.
            EXPECT_NEAR(r[1], pairs.GetImpl()->pairs[k].destinationResidual.getOrd2(), 1e-6);
        }
        // Back from local cartesian to WGS84 through the iterated inverse.
        ODM::PositionC local;
        ODM::PositionC back;
        const double* p = kHelmert3dPoints[2];
        converter.GetImpl()->convert2LocalCartesianPosition(
            ODM::PositionC(determinationCrs(2, 0, 1), ODM::CoordinatePointC(p[0] * kDeg, p[1] * kDeg, p[2]), {}, {}), local);
        // Going back, the residual depends on the WGS84 position that is being sought, so it
        // cannot be subtracted in one step. The tolerance of 1e-10 rad is about 0.6 mm on the
        // ground.
        converter.GetImpl()->convert2WGS84EllipsoidalPosition(local, back);
        EXPECT_NEAR(back.getCoords().getOrd1(), p[0] * kDeg, 1e-10);
        EXPECT_NEAR(back.getCoords().getOrd3(), p[2], 1e-3);
    }
}

} // namespace

namespace {

TEST(Determination, CollocationParametersFromTheDeterminedTransformation)
{
    DeterminationC d;
    d.InitInterpolate(nullptr);
    AffineCol3dTrfParamC params;
    double sd[9];
    double variance;
    const double noise[6][3] = {{0.02, -0.01, 0.03}, {-0.015, 0.02, -0.01}, {0.01, 0.005, 0.02},
                                {-0.02, -0.015, -0.02}, {0.005, 0.01, 0.01}, {0.0, 0.0, 0.0}};
    CollocationCaseT c = collocationCase({3, 3, 3, 3, 2, 1}, noise);
    d.DetermineInterpolate(c.pairs, params, sd, variance);
    // Built after the determination so that it takes up the fitted coefficients and the
    // observation counts that the collocation set-up is checked against.
    TransformationC transformation(u"interpolate", &params, c.pairs);

    CollocationParameterC collocation;
    collocation.InitialisizeFromControlPoints(&transformation, c.pairs);
    const CollocationParameterImplC& got = *collocation.GetImpl();
    EXPECT_EQ(got.numberObservations, 15u);
    EXPECT_EQ(got.numberPosObservations, 10u);
    // The sizes are asserted first because the checks that follow index up to row 14.
    ASSERT_EQ(got.weights.rows(), 15);
    ASSERT_EQ(got.observationPoints.rows(), 15);
    // A pair's first and second coordinates share their observation point.
    EXPECT_EQ(got.observationPoints(0, 0), got.observationPoints(5, 0));
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_TRUE(std::isfinite(got.weights(i, 0))) << i;
    }

    // More height rows than the parameters counted: refused, not written past.
    ControlPointPairSetC more = c.pairs;
    // Repeats the pair with status 2, giving six heights where the parameters count 15 - 10 = 5.
    // Appending an element of the vector to itself is allowed by the standard library even when
    // the storage has to grow.
    more.GetImpl()->pairs.push_back(more.GetImpl()->pairs[4]);
    CollocationParameterC refused;
    test::expectError([&] { refused.InitialisizeFromControlPoints(&transformation, more); }, 30,
                      "Control Point Pair Set in initializaition of collocation");
}

} // namespace
