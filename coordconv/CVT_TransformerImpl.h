#pragma once
// Implementation object of CVT::TransformerC; the converter calls these
// operations directly. Triples are three doubles; input and output may alias.

#include "CVT_CollocationParameterImpl.h"
#include "CVT_Transformer.h"

namespace CVT {

class TransformationImplC;
class ResidualDistributionImplC;

class TransformerImplC : public API::ImplObjectC {
public:
    // Backward iterations of the residual and collocation corrections stop
    // when every component has settled within these limits.
    static constexpr int kMaxResidualIterations = 8;
    static constexpr double kResidualTolerance = 0.0001;
    static constexpr int kMaxSignalIterations = 100;
    static constexpr double kSignalTolerance = 0.01;

    // Without a transformation every application fails as an undefined one.
    TransformerImplC() = default;
    explicit TransformerImplC(const TransformationImplC* transformation);
    TransformerImplC(const TransformerImplC& other) = default;
    TransformerImplC& operator=(const TransformerImplC& other) = default;
    ~TransformerImplC() override;

    API::BaseC* GetApiBase() const override;

    void applyForward(const double in[3], double out[3]) const;
    void applyBackward(const double in[3], double out[3]) const;
    // A null distribution corrects nothing.
    void applyFwdIncResid(const double in[3], const ResidualDistributionImplC* distribution, double out[3]) const;
    void applyBwdIncResid(const double in[3], const ResidualDistributionImplC* distribution, double out[3]) const;

    const TransformationImplC* transformation = nullptr;
    CollocationParameterImplC collocation;
};

} // namespace CVT
