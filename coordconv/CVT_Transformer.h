#pragma once
// Applies one transformation to a coordinate triple, forward or backward,
// optionally corrected by a residual distribution. The transformer refers to
// the transformation, which must outlive it. Input and output may be the
// same array.

#include "API_Base.h"

namespace CVT {

class TransformerImplC;
class TransformationC;
class ResidualDistributionC;
class CollocationParameterC;

class TransformerC : public API::HandleT<TransformerC, TransformerImplC> {
public:
    explicit TransformerC(TransformationC* transformation);
    explicit TransformerC(API::ImplObjectC* impl);
    TransformerC(const TransformerC& other);
    TransformerC& operator=(const TransformerC& other);
    ~TransformerC() override;

    void ApplyForward(const double* const in, double* const out);
    void ApplyBackward(const double* const in, double* const out);
    // Forward minus the residual distributed at the input point.
    void ApplyFwdIncResid(const double* const in, ResidualDistributionC* distribution, double* const out);
    // The inverse of ApplyFwdIncResid, found by iteration.
    void ApplyBwdIncResid(const double* const in, ResidualDistributionC* distribution, double* const out);
    void SetCollocationParam(CollocationParameterC parameters);
};

} // namespace CVT
