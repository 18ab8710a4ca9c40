/*
 * Computes collocation weights from control point pairs and an affine transformation whose
 * parameters are already known. Each used pair contributes rows to an affine design matrix, an
 * observation vector and a covariance matrix; the weights are the inverted covariance matrix times
 * what the affine part leaves unexplained. The handle class at the end only forwards to the
 * implementation object, which keeps the weights together with the point locations they belong to.
 */
#include "CVT_CollocationParameter.h"

#include "API_HandleT.h"
#include "CVT_CollocationParameterImpl.h"
#include "CVT_ControlPointImpl.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Error.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationImpl.h"
#include "CVT_TransformationParamImpl.h"

#include <cmath>

template class API::HandleT<CVT::CollocationParameterC, CVT::CollocationParameterImplC>;

namespace CVT {

CollocationParameterImplC::~CollocationParameterImplC() = default;

API::BaseC* CollocationParameterImplC::GetApiBase() const
{
    return lazyApiBase<CollocationParameterC>();
}

void CollocationParameterImplC::initialisizeFromControlPoints(const TransformationImplC& transformation,
                                                              const ControlPointPairSetImplC& pairs)
{
    // The static_cast below relies on this check, which also comes before the first change to a
    // member.
    if (transformation.kind() != TrfAffineCol3d) {
        ErrorC::throwSpecializedError(ErrorC::kTransformationFailure, "Wrong Transformation Type", false);
    }
    const auto& t = static_cast<const AffineCol3dTrfParamImplC&>(transformation.parameters());
    numberObservations = t.numberObservations;
    numberPosObservations = t.numberPosObservations;
    const auto v = static_cast<int32_t>(numberObservations);
    const auto w = static_cast<int32_t>(numberPosObservations);
    // With five position pairs, four of them with height, w is 10, v is 14 and b is 5: first
    // coordinates take rows 0 to 4, second ones 5 to 9, heights 10 to 13.
    const int32_t b = w / 2;
    weights.resize(v, 1, MatrixC::eResizeZero);
    observationPoints.resize(v, 2, MatrixC::eResizeZero);
    const double sp = std::sin(t.phi0), cp = std::cos(t.phi0), sl = std::sin(t.lambda0), cl = std::cos(t.lambda0);
    // Only some elements of a and k are set below; the products count on the others being zero.
    MatrixC a(v, 9);
    MatrixC l(v, 1);
    MatrixC k(v, v);
    MatrixC x(9, 1);
    // The order fixes the columns of a: two factors each for the first coordinate, the second and
    // the height, then the three shifts. A first-coordinate row thus gives n * a11 + e * a12 + x0.
    const double params[9] = {t.a11, t.a12, t.a21, t.a22, t.a31, t.a32, t.x0, t.y0, t.z0};
    for (int32_t i = 0; i < 9; ++i) {
        x(i, 0) = params[i];
    }
    int32_t i = 0;
    int32_t row2 = b;
    int32_t j = w;
    int32_t p = 0;
    int32_t q = 0;
    const double dist2 = t.charDist * t.charDist;
    // Correlation falling with distance: 1 at the same place, 0.368 when the points lie charDist
    // apart. It reads observationPoints, so both rows must be filled before the call.
    const auto signal = [&](int32_t r, int32_t c) {
        const double dn = observationPoints(r, 0) - observationPoints(c, 0);
        const double de = observationPoints(r, 1) - observationPoints(c, 1);
        return std::exp(-(dn * dn + de * de) / dist2);
    };
    // Rows beyond the observation counts would write outside the matrices.
    const auto refuse = [] {
        ErrorC::throwSpecializedError(ErrorC::kTransformationFailure,
                                      "Control Point Pair Set in initializaition of collocation", false);
    };
    ConverterImplC wgs84;
    for (const ControlPointPairImplC& pair : pairs.pairs) {
        ODM::PositionC ellipsoidal;
        wgs84.convert2WGS84EllipsoidalPosition(pair.source.position(), ellipsoidal);
        ODM::PositionC cartesian;
        wgs84.convert2WGS84CartesianPosition(ellipsoidal, cartesian);
        const ODM::CoordinatePointC& c = cartesian.getCoords();
        // Rotates the geocentric vector into north and east axes at phi0, lambda0 without
        // subtracting an origin; the shifts of the affine part take up the constant. For phi0 =
        // lambda0 = 0, n is the third ordinate and e the second.
        const double n = -sp * cl * c.getOrd1() - sp * sl * c.getOrd2() + cp * c.getOrd3();
        const double e = -sl * c.getOrd1() + cl * c.getOrd2();
        const ODM::QMatrixC& cofactors = cartesian.getQuality().getQMatrix();
        const ODM::CoordinatePointC& d = pair.destination.coords;
        if (pair.usesPosition()) {
            if (row2 >= w || i >= b) {
                refuse();
            }
            observationPoints(i, 0) = observationPoints(row2, 0) = n;
            observationPoints(i, 1) = observationPoints(row2, 1) = e;
            l(i, 0) = d.getOrd1();
            l(row2, 0) = d.getOrd2();
            a(i, 0) = n;
            a(i, 1) = e;
            a(i, 6) = 1;
            a(row2, 2) = n;
            a(row2, 3) = e;
            a(row2, 7) = 1;
            k(i, i) = cofactors.getElem11();
            k(row2, row2) = cofactors.getElem22();
            // Links this pair with the position pairs before it. Both coordinates get the same
            // covariance in their own block, written on both sides of the diagonal to keep k
            // symmetric; no term links first with second coordinates, or positions with heights.
            for (int32_t s = 0; s < p; ++s) {
                const double g = t.sigXY * t.sigXY * signal(i, s);
                k(i, s) = k(s, i) = g;
                k(row2, b + s) = k(b + s, row2) = g;
            }
            ++i;
            ++row2;
            ++p;
        }
        if (pair.usesHeight()) {
            if (j >= v) {
                refuse();
            }
            observationPoints(j, 0) = n;
            observationPoints(j, 1) = e;
            l(j, 0) = d.getOrd3();
            a(j, 4) = n;
            a(j, 5) = e;
            a(j, 8) = 1;
            k(j, j) = cofactors.getElem33();
            // Heights have their own variance sigH and their own counter q, as a pair may supply
            // position, height or both.
            for (int32_t s = 0; s < q; ++s) {
                const double g = t.sigH * t.sigH * signal(j, w + s);
                k(j, w + s) = k(w + s, j) = g;
            }
            ++j;
            ++q;
        }
    }
    // From here on k holds its own inverse, which the last product needs.
    matInvert(k);
    MatrixC ax;
    matMul(ax, a, x);
    MatrixC misfit;
    matSub(misfit, l, ax);
    matMul(weights, k, misfit);
}

CollocationParameterC::CollocationParameterC() = default;

CollocationParameterC::CollocationParameterC(API::ImplObjectC* impl) : HandleT(impl)
{
}

CollocationParameterC::CollocationParameterC(const CollocationParameterC& other) = default;

CollocationParameterC& CollocationParameterC::operator=(const CollocationParameterC& other) = default;

CollocationParameterC::~CollocationParameterC() = default;

// The transformation pointer is dereferenced at once and must not be null.
void CollocationParameterC::InitialisizeFromControlPoints(TransformationC* transformation, ControlPointPairSetC& pairs)
{
    GetImpl()->initialisizeFromControlPoints(*transformation->GetImpl(), *pairs.GetImpl());
}

} // namespace CVT
