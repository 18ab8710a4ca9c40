#pragma once
// Transformation definition: a name, one parameter object of one kind and
// the control point pairs its parameters were determined from. Copies are deep.

#include "API_Base.h"
#include "CVT_TransformationParam.h"

namespace CVT {

class TransformationImplC;
class ControlPointPairSetC;

class TransformationC : public API::HandleT<TransformationC, TransformationImplC> {
public:
    // Empty name, Undefined parameters, no pairs.
    TransformationC();
    explicit TransformationC(API::ImplObjectC* impl);
    // Null name: empty; null parameters: Undefined.
    TransformationC(const char16_t* name, const TransformationParamC* parameters, ControlPointPairSetC& pairs);
    TransformationC(const TransformationC& other);
    TransformationC& operator=(const TransformationC& other);
    ~TransformationC() override;

    // At most 32 characters are kept; null empties the name.
    void SetName(const char16_t* name);
    const char16_t* GetName() const;
    // Stores a deep copy (Undefined for null) in place of the held parameters.
    void SetTransformationParameters(const TransformationParamC* parameters);
    // The held parameters' own handle, valid until they are replaced.
    const TransformationParamC* GetTransformationParameters() const;
    TransformationKindT GetTransformationKind() const;
    void SetControlPointPairs(const ControlPointPairSetC& pairs);
    ControlPointPairSetC GetControlPointPairs() const;
    unsigned long GetNumberControlPointPairs() const;
};

} // namespace CVT
