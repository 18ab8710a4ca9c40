#pragma once
// Implementation object of CVT::ResidualDistributionC. For the linear radial
// kind the three residual matrices hold the interpolation coefficients.

#include "CVT_Matrix.h"
#include "CVT_ResidualDistribution.h"

namespace CVT {

class ConverterImplC;
class ControlPointPairSetImplC;
class TransformationSetImplC;

class ResidualDistributionImplC : public API::ImplObjectC {
public:
    ResidualDistributionImplC() = default;
    ResidualDistributionImplC(const ResidualDistributionImplC& other) = default;
    ResidualDistributionImplC& operator=(const ResidualDistributionImplC& other) = default;
    ~ResidualDistributionImplC() override;

    API::BaseC* GetApiBase() const override;

    // Takes the pairs' sources, converted by a converter already set up
    // from the definition, and their destination residuals.
    void initialize(const TransformationSetImplC& set, ConverterImplC& converter,
                    const ControlPointPairSetImplC& pairs);

    // Throws 40 "wrong distribution kind" for a kind outside 0 to 4.
    void calculate(const double point[3], double residual[3]) const;

    uint32_t numberPositionPoints = 0; // N
    uint32_t numberHeightPoints = 0;   // M
    ResidualDistributionKindT kind = ResDistNone;
    MatrixC positionPoints;  // N × 3
    MatrixC heightPoints;    // M × 3
    MatrixC firstResiduals;  // N × 1
    MatrixC secondResiduals; // N × 1
    MatrixC heightResiduals; // M × 1
};

} // namespace CVT
