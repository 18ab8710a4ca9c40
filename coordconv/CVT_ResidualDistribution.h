#pragma once
// Spreads the residuals that a determination left at the control points
// over the whole area.

#include "API_Base.h"

#include <cstdint>

namespace CVT {

class ResidualDistributionImplC;
class TransformationSetC;
class ControlPointPairSetC;

// 0 none; 1 inverse distance; 2 inverse squared distance; 3 inverse distance
// to the power 1.5; 4 linear radial interpolation through the residuals.
enum ResidualDistributionKindT : int32_t {
    ResDistNone = 0,
    ResDistInverseDistance = 1,
    ResDistInverseSquaredDistance = 2,
    ResDistInverseDistance15 = 3,
    ResDistLinearRadial = 4,
};

class ResidualDistributionC : public API::HandleT<ResidualDistributionC, ResidualDistributionImplC> {
public:
    // The distribution a converter set up from the definition builds from
    // the definition's own pairs; `pairs` is not used.
    ResidualDistributionC(TransformationSetC set, ControlPointPairSetC& pairs);
    explicit ResidualDistributionC(API::ImplObjectC* impl);
    ResidualDistributionC(const ResidualDistributionC& other);
    ResidualDistributionC& operator=(const ResidualDistributionC& other);
    ~ResidualDistributionC() override;

    // (0, 0, 0) for kind 0; otherwise the distributed residual at the point,
    // given in the frame the control points were taken in.
    void CalculateResiduals(const double* const point, double* const residual);
};

} // namespace CVT
