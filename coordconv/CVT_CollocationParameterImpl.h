#pragma once
// Implementation object of CVT::CollocationParameterC. Observation order:
// rows 0 to W/2 − 1 the first grid coordinates of the position pairs, rows
// W/2 to W − 1 their second coordinates, rows W to V − 1 the heights.

#include "CVT_CollocationParameter.h"
#include "CVT_Matrix.h"

#include <cstdint>

namespace CVT {

class TransformationImplC;
class ControlPointPairSetImplC;

class CollocationParameterImplC : public API::ImplObjectC {
public:
    CollocationParameterImplC() = default;
    CollocationParameterImplC(const CollocationParameterImplC& other) = default;
    CollocationParameterImplC& operator=(const CollocationParameterImplC& other) = default;
    ~CollocationParameterImplC() override;

    API::BaseC* GetApiBase() const override;

    // Weights and observation points from a transformation of the affine
    // kind with collocation and its pairs.
    void initialisizeFromControlPoints(const TransformationImplC& transformation,
                                       const ControlPointPairSetImplC& pairs);

    uint32_t numberObservations = 0;    // V
    uint32_t numberPosObservations = 0; // W
    MatrixC weights;                    // V × 1
    MatrixC observationPoints;          // V × 2: local north, local east
};

} // namespace CVT
