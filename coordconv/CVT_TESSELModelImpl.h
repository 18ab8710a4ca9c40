/*
 * Holds the data of one grid model definition, with setters for just the two file names because
 * these can be refused.
 */
#pragma once
// Implementation object of CVT::TESSELModelC.

#include "CVT_FixedText.h"
#include "CVT_Name.h"
#include "CVT_TESSELModel.h"

namespace CVT {

class TESSELModelImplC : public API::ImplObjectC {
public:
    TESSELModelImplC() = default;
    TESSELModelImplC(const TESSELModelImplC& other) = default;
    TESSELModelImplC& operator=(const TESSELModelImplC& other) = default;
    ~TESSELModelImplC() override;

    API::BaseC* GetApiBase() const override;

    // Both throw 70 when the name does not fit.
    void setFileName(const char* name);
    void setOriginalFileName(const char* name);

    NameC name;
    FixedTextT<TESSELModelC::kMaxFileName> fileName;
    FixedTextT<TESSELModelC::kMaxFileName> originalFileName;
    // A default-constructed model applies no corrections until a kind is set.
    TESSELModelC::TESSELModelKindT modelKind = TESSELModelC::TesselNone;
};

} // namespace CVT
