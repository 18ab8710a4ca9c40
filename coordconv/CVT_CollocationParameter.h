#pragma once
// Collocation weights and the observation points behind them, which the
// affine transformation with collocation turns into a smooth signal.

#include "API_Base.h"

namespace CVT {

class CollocationParameterImplC;
class TransformationC;
class ControlPointPairSetC;

class CollocationParameterC : public API::HandleT<CollocationParameterC, CollocationParameterImplC> {
public:
    // Both counts 0, empty matrices.
    CollocationParameterC();
    explicit CollocationParameterC(API::ImplObjectC* impl);
    CollocationParameterC(const CollocationParameterC& other);
    CollocationParameterC& operator=(const CollocationParameterC& other);
    ~CollocationParameterC() override;

    // `transformation` carries parameters of the affine kind with collocation.
    void InitialisizeFromControlPoints(TransformationC* transformation, ControlPointPairSetC& pairs);
};

} // namespace CVT
