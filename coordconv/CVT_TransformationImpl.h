#pragma once
// Implementation object of CVT::TransformationC; owns its parameter object
// (never null) and its control point pairs.

#include "CVT_ControlPointImpl.h"
#include "CVT_Name.h"
#include "CVT_Transformation.h"

#include <memory>

namespace CVT {

class TransformationParamImplC;

class TransformationImplC : public API::ImplObjectC {
public:
    TransformationImplC();
    TransformationImplC(const TransformationImplC& other);
    TransformationImplC& operator=(const TransformationImplC& other);
    ~TransformationImplC() override;

    API::BaseC* GetApiBase() const override;

    const TransformationParamImplC& parameters() const { return *m_parameters; }
    TransformationParamImplC& parameters() { return *m_parameters; }
    // Null installs Undefined parameters.
    void setParameters(const TransformationParamImplC* parameters);
    TransformationKindT kind() const;

    NameC name;
    ControlPointPairSetImplC pairs;

private:
    std::unique_ptr<TransformationParamImplC> m_parameters;
};

} // namespace CVT
