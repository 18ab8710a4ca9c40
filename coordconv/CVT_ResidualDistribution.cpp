#include "CVT_ResidualDistribution.h"

#include "API_HandleT.h"
#include "CVT_Error.h"
#include "CVT_ResidualDistributionImpl.h"

#include <cmath>

template class API::HandleT<CVT::ResidualDistributionC, CVT::ResidualDistributionImplC>;

namespace CVT {

namespace {

// Distances below this count as this, so a point on a control point still
// gets a finite weight.
constexpr double kDistanceFloor = 0.000001;

double distanceTo(const double point[3], const MatrixC& points, int32_t row)
{
    const double dx = point[0] - points(row, 0);
    const double dy = point[1] - points(row, 1);
    const double dz = point[2] - points(row, 2);
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d < kDistanceFloor ? kDistanceFloor : d;
}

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

void ResidualDistributionImplC::calculate(const double point[3], double residual[3]) const
{
    const double p[3] = {point[0], point[1], point[2]};
    residual[0] = 0.0;
    residual[1] = 0.0;
    residual[2] = 0.0;
    if (kind == ResDistNone) {
        return;
    }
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

ResidualDistributionC::ResidualDistributionC(API::ImplObjectC* impl) : HandleT(impl)
{
}

ResidualDistributionC::ResidualDistributionC(const ResidualDistributionC& other) = default;

ResidualDistributionC& ResidualDistributionC::operator=(const ResidualDistributionC& other) = default;

ResidualDistributionC::~ResidualDistributionC() = default;

void ResidualDistributionC::CalculateResiduals(const double* const point, double* const residual)
{
    GetImpl()->calculate(point, residual);
}

} // namespace CVT
