/*
 * Applies a transformation to one point of three doubles, forward or backward. The implementation
 * looks at the kind of the parameters, casts them and calls the matching formula; a hybrid runs
 * two nested transformers on the same point. The variants with residuals build on these calls:
 * forward subtracts the residual found at the source point, and backward iterates because that
 * point is what it is looking for. The collocation kind also needs control point data, which must
 * be set on the transformer beforehand.
 */
#include "CVT_Transformer.h"

#include "API_HandleT.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_ResidualDistribution.h"
#include "CVT_ResidualDistributionImpl.h"
#include "CVT_TransformationParamImpl.h"
#include "CVT_TransformerImpl.h"

#include <cmath>

template class API::HandleT<CVT::TransformerC, CVT::TransformerImplC>;

namespace CVT {

namespace {

void copyTriple(const double in[3], double out[3])
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// Row-major rotation R = R3(rz)·R2(ry)·R1(rx) (rotation of the coordinate frame).
void helmertRotation(const Helmert3dTrfParamImplC& p, double r[3][3])
{
    // The angles go straight into the standard functions and so must be in radians.
    const double cx = std::cos(p.rotationX);
    const double sx = std::sin(p.rotationX);
    const double cy = std::cos(p.rotationY);
    const double sy = std::sin(p.rotationY);
    const double cz = std::cos(p.rotationZ);
    const double sz = std::sin(p.rotationZ);
    // With only rotationZ set, to 90 degrees, r[0][1] is 1 and r[1][0] is -1, so the point (1, 0,
    // 0) becomes (0, -1, 0).
    r[0][0] = cy * cz;
    r[0][1] = cx * sz + sx * sy * cz;
    r[0][2] = sx * sz - cx * sy * cz;
    r[1][0] = -cy * sz;
    r[1][1] = cx * cz - sx * sy * sz;
    r[1][2] = sx * cz + cx * sy * sz;
    r[2][0] = sy;
    r[2][1] = -sx * cy;
    r[2][2] = cx * cy;
}

// The rotation of the angles last asked for on this thread. A conversion runs
// point after point through one transformation; without it the six sines and
// cosines of constant angles were taken again for every point.
const double (&cachedHelmertRotation(const Helmert3dTrfParamImplC& p))[3][3]
{
    // Only the angles form the key. Shift, scale and origin are read afresh by the callers, so
    // changing them needs no recomputation here.
    struct CacheT {
        // NaN never compares equal, so the first call always computes.
        double rx = std::nan(""), ry = std::nan(""), rz = std::nan("");
        double r[3][3];
    };
    // One cache per thread avoids locking. The returned reference shows new content after a call
    // with other angles on the same thread, so a caller must finish with it before asking again.
    thread_local CacheT cache;
    // Exact comparison is intended: the smallest change of an angle has to produce a new matrix.
    if (!(cache.rx == p.rotationX && cache.ry == p.rotationY && cache.rz == p.rotationZ)) {
        helmertRotation(p, cache.r);
        cache.rx = p.rotationX;
        cache.ry = p.rotationY;
        cache.rz = p.rotationZ;
    }
    return cache.r;
}

// Computes scale * R * (in - o) + t + o. Along one axis without rotation, with scale 2, origin 10
// and shift 1, the input 13 gives 2 * 3 + 1 + 10 = 17.
void helmert3dForward(const Helmert3dTrfParamImplC& p, const double in[3], double out[3])
{
    const bool aboutOrigin = p.modelKind == TrfModelAboutCoordinateOrigin;
    const double o[3] = {p.rotationOriginalX, p.rotationOriginalY, p.rotationOriginalZ};
    const double t[3] = {p.shiftdX, p.shiftdY, p.shiftdZ};
    const auto& r = cachedHelmertRotation(p);
    double v[3];
    for (int k = 0; k < 3; ++k) {
        // The reduced point is complete before out is written, because every output component
        // needs all three inputs.
        v[k] = aboutOrigin ? in[k] : in[k] - o[k];
    }
    for (int i = 0; i < 3; ++i) {
        const double rotated = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
        out[i] = p.scale * rotated + t[i] + (aboutOrigin ? 0.0 : o[i]);
    }
}

// Undoes the forward steps in reverse. In the example above, 17 - 1 - 10 = 6, then 6 / 2 = 3, and
// adding the origin gives 13 again. The scale must not be zero.
void helmert3dBackward(const Helmert3dTrfParamImplC& p, const double in[3], double out[3])
{
    const bool aboutOrigin = p.modelKind == TrfModelAboutCoordinateOrigin;
    const double o[3] = {p.rotationOriginalX, p.rotationOriginalY, p.rotationOriginalZ};
    const double t[3] = {p.shiftdX, p.shiftdY, p.shiftdZ};
    const auto& r = cachedHelmertRotation(p);
    double v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = in[k] - t[k] - (aboutOrigin ? 0.0 : o[k]);
    }
    for (int i = 0; i < 3; ++i) {
        // Rᵀ divided by the scale, element by element.
        const double back =
            (r[0][i] / p.scale) * v[0] + (r[1][i] / p.scale) * v[1] + (r[2][i] / p.scale) * v[2];
        out[i] = back + (aboutOrigin ? 0.0 : o[i]);
    }
}

void helmert2dForward(const Helmert2dTrfParamImplC& p, const double in[3], double out[3])
{
    // c and d are the cosine and sine already multiplied by the scale, so the four matrix elements
    // need only these two numbers.
    const double c = p.scale * std::cos(p.rotation);
    const double d = p.scale * std::sin(p.rotation);
    if (p.modelKind == TrfModelAboutCoordinateOrigin) {
        // out[0] is written before in[0] is read for the last time, so in and out must be
        // different arrays. The caller ensures this by passing a local copy.
        out[0] = c * in[0] - d * in[1] + p.shiftdX;
        out[1] = d * in[0] + c * in[1] + p.shiftdY;
    } else {
        const double u = in[0] - p.rotationOriginalX;
        const double v = in[1] - p.rotationOriginalY;
        out[0] = c * u - d * v + p.shiftdX + p.rotationOriginalX;
        out[1] = d * u + c * v + p.shiftdY + p.rotationOriginalY;
    }
    out[2] = in[2];
}

void helmert2dBackward(const Helmert2dTrfParamImplC& p, const double in[3], double out[3])
{
    const double c = p.scale * std::cos(p.rotation);
    const double d = p.scale * std::sin(p.rotation);
    // Since c * c + d * d equals the squared scale, this is the determinant of the forward matrix,
    // and the inverse needs no further trigonometry.
    const double s2 = p.scale * p.scale;
    const bool aboutOrigin = p.modelKind == TrfModelAboutCoordinateOrigin;
    const double x0 = aboutOrigin ? 0.0 : p.rotationOriginalX;
    const double y0 = aboutOrigin ? 0.0 : p.rotationOriginalY;
    // Shift and rotation origin are taken off together. With the coordinate origin model x0 and y0
    // are zero and only the shift remains.
    const double q1 = in[0] - (p.shiftdX + x0);
    const double q2 = in[1] - (p.shiftdY + y0);
    out[0] = (c * q1 + d * q2) / s2 + x0;
    out[1] = (c * q2 - d * q1) / s2 + y0;
    out[2] = in[2];
}

void affine2dForward(const Affine2dTrfParamImplC& p, const double in[3], double out[3])
{
    const double dx = in[0] - p.x0;
    const double dy = in[1] - p.y0;
    out[0] = p.a0 + p.a1 * dx + p.a2 * dy;
    out[1] = p.b0 + p.b1 * dx + p.b2 * dy;
    out[2] = in[2];
}

void affine2dBackward(const Affine2dTrfParamImplC& p, const double in[3], double out[3])
{
    // Inverts the 2x2 matrix by its determinant, which must not be zero. With a1 = 2, b2 = 4, the
    // other two zero and offsets u = 6, v = 8, the determinant is 8 and the point lies 24 / 8 = 3
    // and 16 / 8 = 2 from (x0, y0).
    const double det = p.a1 * p.b2 - p.a2 * p.b1;
    const double u = in[0] - p.a0;
    const double v = in[1] - p.b0;
    out[0] = p.x0 + (p.b2 * u - p.a2 * v) / det;
    out[1] = p.y0 + (p.a1 * v - p.b1 * u) / det;
    out[2] = in[2];
}

// Only the height is written: the hybrid keeps its location result in the
// first two components.
void approx1d(const Approx1dTrfParamImplC& p, const double in[3], double out[3], double sign)
{
    // The correction depends on the plane position and not on the height. The same position with
    // the opposite sign therefore takes off exactly what was added, apart from rounding, and no
    // iteration is needed.
    const double delta = p.parA * (in[0] - p.x0) + p.parB * (in[1] - p.y0) + p.parC;
    // The first two components of out keep what the caller put there.
    out[2] = in[2] + sign * delta;
}

// Local horizon (north, east) of a WGS84 cartesian point about (φ0, λ0).
void localHorizon(const AffineCol3dTrfParamImplC& p, const double x[3], double& n, double& e)
{
    const double sp = std::sin(p.phi0);
    const double cp = std::cos(p.phi0);
    const double sl = std::sin(p.lambda0);
    const double cl = std::cos(p.lambda0);
    // The vector is measured from the earth's centre and not from the point at (φ0, λ0), so n
    // keeps a constant part, about -21 km at 45 degrees latitude. The backward direction has to
    // take the same part into account.
    n = -sp * cl * x[0] - sp * sl * x[1] + cp * x[2];
    e = -sl * x[0] + cl * x[1];
}

void checkObservationCount(const AffineCol3dTrfParamImplC& p, const CollocationParameterImplC& c)
{
    // The parameters and the control point data are set separately. This compares only their
    // counts, so data of equal size from another point set passes.
    if (p.numberObservations != c.numberObservations) {
        ErrorC::throwSpecializedError(ErrorC::kTransformationFailure,
                                      "diffrent Control Point Pair Set as in initializaition of collocation", false);
    }
}

// The collocation signal at a plane point: first coordinates of the position
// pairs, then their second coordinates, then the heights.
void collocationSignal(const AffineCol3dTrfParamImplC& p, const CollocationParameterImplC& c, double n, double e,
                       double signal[3])
{
    // The loop adds to these values, so they must start at zero; without observations the signal
    // stays zero.
    signal[0] = 0.0;
    signal[1] = 0.0;
    signal[2] = 0.0;
    // A position pair contributes two rows. Three position pairs and three heights give
    // numberPosObservations = 6 and numberObservations = 9: rows 0 to 2 hold first coordinates, 3
    // to 5 second coordinates and 6 to 8 heights.
    const uint32_t half = c.numberPosObservations / 2;
    const double d2 = p.charDist * p.charDist;
    for (uint32_t i = 0; i < c.numberObservations; ++i) {
        const int32_t row = static_cast<int32_t>(i);
        const double dn = n - c.observationPoints(row, 0);
        const double de = e - c.observationPoints(row, 1);
        // The influence is 1 at the control point, about 0.37 at charDist and about 0.02 at twice
        // that distance.
        const double g = std::exp(-(dn * dn + de * de) / d2);
        const double w = c.weights(row, 0);
        if (i < c.numberPosObservations) {
            // The squared sigma is the weight of an observation at distance zero. Heights use
            // their own sigma below.
            signal[i < half ? 0 : 1] += p.sigXY * p.sigXY * g * w;
        } else {
            signal[2] += p.sigH * p.sigH * g * w;
        }
    }
}

void affineCol3dForward(const AffineCol3dTrfParamImplC& p, const CollocationParameterImplC& c, const double in[3],
                        double out[3])
{
    // Checked before anything is computed, so out stays untouched when the data does not match.
    checkObservationCount(p, c);
    double n = 0.0;
    double e = 0.0;
    localHorizon(p, in, n, e);
    double geo[3];
    EllipsoidShapeC::wgs84().toEllipsoidal(in, geo);
    const double h = geo[2];
    // Takes off a part proportional to the height, so that points above each other get nearly the
    // same plane coordinates. An angle difference of 0.01 at a height of 500 m removes 5 m.
    const double nr = n - (geo[0] - p.phi0) * h;
    const double er = e - (geo[1] - p.lambda0) * h;
    double signal[3];
    // The signal is evaluated at the reduced horizon position, the system in which the observation
    // points are compared, and not at the affine result.
    collocationSignal(p, c, nr, er, signal);
    out[0] = p.a11 * nr + p.a12 * er + p.x0 + signal[0];
    out[1] = p.a21 * nr + p.a22 * er + p.y0 + signal[1];
    // The ellipsoidal height enters with factor 1; a31 and a32 only tilt it.
    out[2] = h + p.a31 * nr + p.a32 * er + p.z0 + signal[2];
}

// Overwrites m with its inverse, so the caller's matrix is gone afterwards. rhs and result must be
// different arrays, because rhs is read again after result[0] is written. The matrix has to be
// invertible.
void solve3(MatrixC& m, const double rhs[3], double result[3])
{
    matInvert(m);
    for (int32_t i = 0; i < 3; ++i) {
        result[i] = m(i, 0) * rhs[0] + m(i, 1) * rhs[1] + m(i, 2) * rhs[2];
    }
}

// Works back in three stages: undo the affine part, remove the collocation signal by iteration,
// then turn the horizon coordinates into a WGS84 cartesian point by way of the origin (φ0, λ0).
void affineCol3dBackward(const AffineCol3dTrfParamImplC& p, const CollocationParameterImplC& c, const double in[3],
                         double out[3])
{
    checkObservationCount(p, c);
    MatrixC affine(3, 3);
    // Elements (0, 2) and (1, 2) are not assigned; the matrix must start with zeros there for the
    // height to stay out of the plane coordinates.
    affine(0, 0) = p.a11;
    affine(0, 1) = p.a12;
    affine(1, 0) = p.a21;
    affine(1, 1) = p.a22;
    affine(2, 0) = p.a31;
    affine(2, 1) = p.a32;
    affine(2, 2) = 1.0;
    const double reduced[3] = {in[0] - p.x0, in[1] - p.y0, in[2] - p.z0};
    double m[3];
    solve3(affine, reduced, m);

    // The signal depends on the point it corrects: iterate until every
    // component has settled, within a bound.
    double s[3] = {0.0, 0.0, 0.0};
    // Starts away from s so that the loop is entered although s is still zero.
    double previous[3] = {1.0, 1.0, 1.0};
    int iterations = 0;
    while (std::fabs(previous[0] - s[0]) > TransformerImplC::kSignalTolerance ||
           std::fabs(previous[1] - s[1]) > TransformerImplC::kSignalTolerance ||
           std::fabs(previous[2] - s[2]) > TransformerImplC::kSignalTolerance) {
        // The count is tested only when another pass is needed, so a signal that settles on the
        // last permitted pass is still accepted.
        if (++iterations > TransformerImplC::kMaxSignalIterations) {
            ErrorC::throwSpecializedError(ErrorC::kTransformationFailure, "Collocation signal does not converge",
                                          false);
        }
        copyTriple(s, previous);
        // The position is passed by value, computed from the old signal before the function resets
        // s to zero.
        collocationSignal(p, c, m[0] - s[0], m[1] - s[1], s);
    }
    for (int k = 0; k < 3; ++k) {
        // From here on m holds the reduced north and east values and the height.
        m[k] -= s[k];
    }

    const EllipsoidShapeC wgs84 = EllipsoidShapeC::wgs84();
    // The origin point is raised to the height of the sought point, so that the offset solved for
    // below starts at that height.
    const double originGeo[3] = {p.phi0, p.lambda0, m[2]};
    double p0[3];
    wgs84.toCartesian(originGeo, p0);
    const double sp = std::sin(p.phi0);
    const double cp = std::cos(p.phi0);
    const double sl = std::sin(p.lambda0);
    const double cl = std::cos(p.lambda0);
    MatrixC q(3, 3);
    // The first two rows are the north and east directions used by localHorizon. The third passes
    // m[2] through and only makes the matrix square. Its determinant is -sin(φ0), so φ0 must not
    // be zero.
    q(0, 0) = -sp * cl;
    q(0, 1) = -sp * sl;
    q(0, 2) = cp;
    q(1, 0) = -sl;
    q(1, 1) = cl;
    q(2, 2) = 1.0;
    // Subtracts the horizon coordinates of the origin point itself, which removes the constant
    // part left in by localHorizon. What remains is the offset from p0.
    m[0] -= q(0, 0) * p0[0] + q(0, 1) * p0[1] + q(0, 2) * p0[2];
    m[1] -= q(1, 0) * p0[0] + q(1, 1) * p0[1] + q(1, 2) * p0[2];
    double a[3];
    solve3(q, m, a);
    const double cartesian[3] = {a[0] + p0[0], a[1] + p0[1], m[2] + p0[2]};
    double geo[3];
    wgs84.toEllipsoidal(cartesian, geo);
    // Only latitude and longitude are kept from the cartesian point; the height is the one found
    // by the affine and signal steps.
    geo[2] = m[2];
    wgs84.toCartesian(geo, out);
}

void residualAt(const ResidualDistributionImplC* distribution, const double point[3], double residual[3])
{
    // No distribution means a residual of zero, so callers need no separate path for that case.
    if (distribution != nullptr) {
        distribution->calculate(point, residual);
    } else {
        residual[0] = 0.0;
        residual[1] = 0.0;
        residual[2] = 0.0;
    }
}

// The attribute tells the compiler that control does not come back, so the null tests below need
// no return after the call.
[[noreturn]] void throwWrongType()
{
    ErrorC::throwSpecializedError(ErrorC::kTransformationFailure, "Wrong Transformation Type", false);
}

} // namespace

// Keeps the pointer and makes no copy: the transformation must outlive this object. The hybrid
// case depends on this when it builds short-lived transformers over its own parts.
TransformerImplC::TransformerImplC(const TransformationImplC* transformation) : transformation(transformation)
{
}

TransformerImplC::~TransformerImplC() = default;

API::BaseC* TransformerImplC::GetApiBase() const
{
    return lazyApiBase<TransformerC>();
}

void TransformerImplC::applyForward(const double in[3], double out[3]) const
{
    if (transformation == nullptr) {
        throwWrongType();
    }
    // The copy lets a caller pass the same array as in and out, since some formulas write out
    // while they still read their input.
    const double p[3] = {in[0], in[1], in[2]};
    const TransformationParamImplC& parameters = transformation->parameters();
    // The casts are unchecked and rely on the kind being fixed when the parameters are
    // constructed. A new kind needs a case in both directions.
    switch (parameters.GetKind()) {
    case TrfHelmert3d:
        helmert3dForward(static_cast<const Helmert3dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfHelmert2d:
        helmert2dForward(static_cast<const Helmert2dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfAffine2d:
        affine2dForward(static_cast<const Affine2dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfApprox1d:
        approx1d(static_cast<const Approx1dTrfParamImplC&>(parameters), p, out, 1.0);
        break;
    case TrfHybrid3d: {
        const auto& hybrid = static_cast<const Hybrid3dTrfParamImplC&>(parameters);
        // The height correction is evaluated at the source position.
        TransformerImplC(&hybrid.locationTransformation).applyForward(p, out);
        // Reads p and not out. With a height-only transformation this replaces the height from the
        // location step and keeps its first two components. The nested transformers do not receive
        // this object's collocation data.
        TransformerImplC(&hybrid.heightTransformation).applyForward(p, out);
        break;
    }
    case TrfAffineCol3d:
        affineCol3dForward(static_cast<const AffineCol3dTrfParamImplC&>(parameters), collocation, p, out);
        break;
    default:
        throwWrongType();
    }
}

void TransformerImplC::applyBackward(const double in[3], double out[3]) const
{
    if (transformation == nullptr) {
        throwWrongType();
    }
    const double p[3] = {in[0], in[1], in[2]};
    const TransformationParamImplC& parameters = transformation->parameters();
    switch (parameters.GetKind()) {
    case TrfHelmert3d:
        helmert3dBackward(static_cast<const Helmert3dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfHelmert2d:
        helmert2dBackward(static_cast<const Helmert2dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfAffine2d:
        affine2dBackward(static_cast<const Affine2dTrfParamImplC&>(parameters), p, out);
        break;
    case TrfApprox1d:
        approx1d(static_cast<const Approx1dTrfParamImplC&>(parameters), p, out, -1.0);
        break;
    case TrfHybrid3d: {
        const auto& hybrid = static_cast<const Hybrid3dTrfParamImplC&>(parameters);
        // The height correction is evaluated at the source position the
        // location step has just computed.
        TransformerImplC(&hybrid.locationTransformation).applyBackward(p, out);
        // Must come after the location step, because the correction belongs to the source position
        // and only the target position is known before. Passing out twice works because the input
        // is copied first.
        TransformerImplC(&hybrid.heightTransformation).applyBackward(out, out);
        break;
    }
    case TrfAffineCol3d:
        affineCol3dBackward(static_cast<const AffineCol3dTrfParamImplC&>(parameters), collocation, p, out);
        break;
    default:
        throwWrongType();
    }
}

void TransformerImplC::applyFwdIncResid(const double in[3], const ResidualDistributionImplC* distribution,
                                        double out[3]) const
{
    // out may be the same array as in, and the residual is still needed at the source point after
    // out has been written.
    const double p[3] = {in[0], in[1], in[2]};
    applyForward(p, out);
    double r[3];
    residualAt(distribution, p, r);
    for (int k = 0; k < 3; ++k) {
        // A transformed coordinate of 100.00 with a residual of 0.02 becomes 99.98. The backward
        // variant adds the residual again for this reason.
        out[k] -= r[k];
    }
}

void TransformerImplC::applyBwdIncResid(const double in[3], const ResidualDistributionImplC* distribution,
                                        double out[3]) const
{
    // Solves forward(X) − r(X) = in; the iteration goes on until every
    // component has settled.
    const double target[3] = {in[0], in[1], in[2]};
    // x and previous differ at the start so that the first test does not end the loop. The
    // residual starts at zero, which makes the first pass a plain backward transformation.
    double x[3] = {0.0, 0.0, 0.0};
    double r[3] = {0.0, 0.0, 0.0};
    double previous[3] = {1.0, 1.0, 1.0};
    for (int iteration = 0;; ++iteration) {
        if (std::fabs(previous[0] - x[0]) <= kResidualTolerance &&
            std::fabs(previous[1] - x[1]) <= kResidualTolerance &&
            std::fabs(previous[2] - x[2]) <= kResidualTolerance) {
            break;
        }
        // Tested after the convergence check, so the result of the last permitted pass can still
        // be accepted.
        if (iteration == kMaxResidualIterations) {
            ErrorC::throwSpecializedError(ErrorC::kTransformationFailure,
                                          "Residual back-transformation does not converge", false);
        }
        // Starts from the unchanged target each time and adds only the newest residual; adding to
        // the previous t would accumulate corrections.
        const double t[3] = {target[0] + r[0], target[1] + r[1], target[2] + r[2]};
        copyTriple(x, previous);
        applyBackward(t, x);
        residualAt(distribution, x, r);
    }
    // out is written only here, so it keeps its content if the iteration fails.
    copyTriple(x, out);
}

// A null transformation is accepted here and reported by the first apply call. The transformer
// refers to the implementation object of the argument, which must therefore stay alive as long as
// it is used.
TransformerC::TransformerC(TransformationC* transformation)
    : HandleT(new TransformerImplC(transformation != nullptr ? transformation->GetImpl() : nullptr))
{
}

TransformerC::TransformerC(API::ImplObjectC* impl) : HandleT(impl)
{
}

TransformerC::TransformerC(const TransformerC& other) = default;

TransformerC& TransformerC::operator=(const TransformerC& other) = default;

TransformerC::~TransformerC() = default;

void TransformerC::ApplyForward(const double* const in, double* const out)
{
    GetImpl()->applyForward(in, out);
}

void TransformerC::ApplyBackward(const double* const in, double* const out)
{
    GetImpl()->applyBackward(in, out);
}

// A null distribution is allowed and gives the same result as ApplyForward.
void TransformerC::ApplyFwdIncResid(const double* const in, ResidualDistributionC* distribution, double* const out)
{
    GetImpl()->applyFwdIncResid(in, distribution != nullptr ? distribution->GetImpl() : nullptr, out);
}

void TransformerC::ApplyBwdIncResid(const double* const in, ResidualDistributionC* distribution, double* const out)
{
    GetImpl()->applyBwdIncResid(in, distribution != nullptr ? distribution->GetImpl() : nullptr, out);
}

void TransformerC::SetCollocationParam(CollocationParameterC parameters)
{
    // Copies the contents into the transformer, so later changes to the caller's parameters
    // require another call. It has to happen before a collocation transformation is applied, with
    // an observation count matching that of the transformation.
    GetImpl()->collocation = *parameters.GetImpl();
}

} // namespace CVT
