/*
 * Spreads the residuals found at control points over any other point, so that a transformed
 * position can be corrected to fit its surroundings. Initialisation converts the control points
 * into the target frame and stores them with their residuals, separately for position and height.
 * Calculation then weights the stored values by distance: the inverse-distance kinds form a
 * weighted mean, while the linear radial kind sums coefficients solved beforehand. Initialisation
 * has to come first, and the point passed in must be in the same frame as the stored ones.
 */
#include "CVT_ResidualDistribution.h"

#include "API_HandleT.h"
#include "CVT_ControlPointImpl.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_ConverterImpl.h"
#include "CVT_Error.h"
#include "CVT_ResidualDistributionImpl.h"
#include "CVT_TransformationSet.h"
#include "CVT_TransformationSetImpl.h"

#include <cmath>

// Stands outside namespace CVT because an explicit instantiation has to be placed in a namespace
// enclosing the template.
template class API::HandleT<CVT::ResidualDistributionC, CVT::ResidualDistributionImplC>;

namespace CVT {

namespace {

// Distances below this count as this, so a point on a control point still
// gets a finite weight.
constexpr double kDistanceFloor = 0.000001;

// Three-dimensional distance from the point to one stored row, never below the floor, so weightOf
// does not divide by zero.
double distanceTo(const double point[3], const MatrixC& points, int32_t row)
{
    const double dx = point[0] - points(row, 0);
    const double dy = point[1] - points(row, 1);
    const double dz = point[2] - points(row, 2);
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d < kDistanceFloor ? kDistanceFloor : d;
}

// For d = 4 the weights are 0.25, 0.0625 and 0.125 in the order of the cases. The linear radial
// kind takes the default branch, where the weight is the distance itself and grows with it.
double weightOf(ResidualDistributionKindT kind, double d)
{
    switch (kind) {
    case ResDistInverseDistance:
        return 1.0 / d;
    case ResDistInverseSquaredDistance:
        return 1.0 / (d * d);
    case ResDistInverseDistance15:
        return 1.0 / std::sqrt(d * d * d);
    default:
        return d;
    }
}

} // namespace

ResidualDistributionImplC::~ResidualDistributionImplC() = default;

API::BaseC* ResidualDistributionImplC::GetApiBase() const
{
    return lazyApiBase<ResidualDistributionC>();
}

// Rebuilds the whole state from the set and its pairs. The converter supplies the coordinates; the
// residuals are taken from the pairs as they stand.
void ResidualDistributionImplC::initialize(const TransformationSetImplC& set, ConverterImplC& converter,
                                           const ControlPointPairSetImplC& pairs)
{
    // Everything is cleared before the early return, so a second initialisation keeps no points
    // from the first.
    numberPositionPoints = 0;
    numberHeightPoints = 0;
    kind = set.residualDistributionKind;
    positionPoints.clear();
    heightPoints.clear();
    firstResiduals.clear();
    secondResiduals.clear();
    heightResiduals.clear();
    // With fewer than two pairs the kind stays set but the counts are 0; for a valid kind
    // calculate then returns zeros.
    if (kind == ResDistNone || pairs.size() < 2) {
        return;
    }
    // Definitions 2 and 6 work in WGS84 Cartesian coordinates; 3, 4, 5, 7 and 8 work in the local
    // grid. Others are refused, but only once there is something to distribute.
    const int definition = set.kind;
    const bool wgs84Frame = definition == 2 || definition == 6;
    if (!wgs84Frame && !(definition >= 3 && definition <= 8 && definition != 6)) {
        ErrorC::throwSpecializedError(ErrorC::kResidualFailure, "wrong trfset in initialization", false);
    }
    MatrixC positionDistances;
    MatrixC heightDistances;
    // Adds one point as a new last row and raises the count. For the radial kind it also extends
    // the symmetric matrix of mutual distances; the diagonal is not written and relies on the
    // resize to leave it zero.
    const auto append = [](MatrixC& points, uint32_t& count, const double p[3], MatrixC& distances, bool radial) {
        const auto n = static_cast<int32_t>(count);
        points.resize(n + 1, 3, MatrixC::eResizeKeepZero);
        for (int32_t k = 0; k < 3; ++k) {
            points(n, k) = p[k];
        }
        if (radial) {
            distances.resize(n + 1, n + 1, MatrixC::eResizeKeepZero);
            for (int32_t i = 0; i < n; ++i) {
                const double d = std::sqrt((p[0] - points(i, 0)) * (p[0] - points(i, 0)) +
                                           (p[1] - points(i, 1)) * (p[1] - points(i, 1)) +
                                           (p[2] - points(i, 2)) * (p[2] - points(i, 2)));
                distances(n, i) = d;
                distances(i, n) = d;
            }
        }
        ++count;
    };
    // Writes at the row given by the current count, so it has to run before append, which raises
    // that count. In the other order residuals and points would be one row apart.
    const auto appendValue = [](MatrixC& m, uint32_t row, double value) {
        m.resize(static_cast<int32_t>(row) + 1, 1, MatrixC::eResizeKeepZero);
        m(static_cast<int32_t>(row), 0) = value;
    };
    const bool radial = kind == ResDistLinearRadial;
    // Stores each point where the transformation puts it, since calculate measures distances to
    // these coordinates.
    for (const ControlPointPairImplC& pair : pairs.pairs) {
        ODM::PositionC converted;
        if (wgs84Frame) {
            converter.convert2WGS84CartesianPosition(pair.source.position(), converted);
        } else {
            converter.convert2LocalGridWithout(pair.source.position(), converted, true);
        }
        const ODM::CoordinatePointC& c = converted.getCoords();
        const double p[3] = {c.getOrd1(), c.getOrd2(), c.getOrd3()};
        const ODM::CoordinatePointC& r = pair.destinationResidual;
        // A pair may serve position, height, both or neither, so the same pair can have different
        // row numbers in the two groups.
        if (pair.usesPosition()) {
            appendValue(firstResiduals, numberPositionPoints, r.getOrd1());
            appendValue(secondResiduals, numberPositionPoints, r.getOrd2());
            append(positionPoints, numberPositionPoints, p, positionDistances, radial);
        }
        if (pair.usesHeight()) {
            appendValue(heightResiduals, numberHeightPoints, r.getOrd3());
            append(heightPoints, numberHeightPoints, p, heightDistances, radial);
        }
    }
    // Reached when there are enough pairs but none of them is used for position or height.
    if (numberPositionPoints == 0 && numberHeightPoints == 0) {
        ErrorC::throwSpecializedError(ErrorC::kResidualFailure, "no control point pairs -> distribution not possible",
                                      false);
    }
    // Solves distances × coefficients = residuals. Two points 10 apart with residuals 0.02 and
    // 0.05 get the coefficients 0.005 and 0.002; at the first point the sum is then 0 · 0.005 + 10
    // · 0.002 = 0.02. From here on the residual matrices hold coefficients.
    if (radial) {
        // Coefficients that reproduce every residual at its control point.
        matInvert(positionDistances);
        matInvert(heightDistances);
        // A separate target, so that a product is not written over the matrix it is being computed
        // from.
        MatrixC coefficients;
        matMul(coefficients, positionDistances, firstResiduals);
        firstResiduals = coefficients;
        matMul(coefficients, positionDistances, secondResiduals);
        secondResiduals = coefficients;
        matMul(coefficients, heightDistances, heightResiduals);
        heightResiduals = coefficients;
    }
}

// Height residuals are weighted by the full three-dimensional distance too, but over their own set
// of points.
void ResidualDistributionImplC::calculate(const double point[3], double residual[3]) const
{
    // Copied before the output is zeroed, so `point` and `residual` may be the same array.
    const double p[3] = {point[0], point[1], point[2]};
    residual[0] = 0.0;
    residual[1] = 0.0;
    residual[2] = 0.0;
    if (kind == ResDistNone) {
        return;
    }
    // A range test, which relies on the valid kinds being numbered without gaps between these two
    // enumerators.
    if (kind < ResDistInverseDistance || kind > ResDistLinearRadial) {
        ErrorC::throwSpecializedError(ErrorC::kResidualFailure, "wrong distribution kind", false);
    }
    double sumT = 0.0;
    double sumFirst = 0.0;
    double sumSecond = 0.0;
    for (uint32_t i = 0; i < numberPositionPoints; ++i) {
        const int32_t row = static_cast<int32_t>(i);
        const double t = weightOf(kind, distanceTo(p, positionPoints, row));
        sumT += t;
        sumFirst += t * firstResiduals(row, 0);
        sumSecond += t * secondResiduals(row, 0);
    }
    double sumTh = 0.0;
    double sumHeight = 0.0;
    for (uint32_t j = 0; j < numberHeightPoints; ++j) {
        const int32_t row = static_cast<int32_t>(j);
        const double t = weightOf(kind, distanceTo(p, heightPoints, row));
        sumTh += t;
        sumHeight += t * heightResiduals(row, 0);
    }
    // Turns the weighted sums into means. With inverse distance, points at 1 and 3 with residuals
    // 0.04 and 0.08 give (0.04 + 0.0267) / 1.3333 = 0.05. An empty group has a weight sum of 0 and
    // keeps its zero result. Radial sums are final already and must not be divided.
    if (kind != ResDistLinearRadial) {
        if (sumT != 0.0) {
            sumFirst /= sumT;
            sumSecond /= sumT;
        }
        if (sumTh != 0.0) {
            sumHeight /= sumTh;
        }
    }
    residual[0] = sumFirst;
    residual[1] = sumSecond;
    residual[2] = sumHeight;
}

ResidualDistributionC::ResidualDistributionC(TransformationSetC set, ControlPointPairSetC& /*pairs*/)
    : HandleT(new ResidualDistributionImplC())
{
    // The converter is temporary: the distribution it sets up from the transformation set is
    // copied into this handle's own object and so outlives it.
    ConverterImplC converter;
    converter.initializeFromTransformationSet(*set.GetImpl());
    *GetImpl() = *converter.getResidualDistribution();
}

ResidualDistributionC::ResidualDistributionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

ResidualDistributionC::ResidualDistributionC(const ResidualDistributionC& other) = default;

ResidualDistributionC& ResidualDistributionC::operator=(const ResidualDistributionC& other) = default;

ResidualDistributionC::~ResidualDistributionC() = default;

// Both arrays hold three values: two position components, then height.
void ResidualDistributionC::CalculateResiduals(const double* const point, double* const residual)
{
    GetImpl()->calculate(point, residual);
}

} // namespace CVT
