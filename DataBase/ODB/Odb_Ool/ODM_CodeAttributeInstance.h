#pragma once
// The value of one attribute for one use of a code: it refers to its code
// attribute descriptor and its code instance and holds one typed value. It
// keeps whatever value it is given; whether the value complies with the
// descriptor is told on request.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class CodeAttributeInstanceC : public PersistentObjectT<CodeAttributeInstanceC> {
public:
    // The storage sorts attribute instances by unique id (0) or by code
    // instance (1).
    static constexpr int32_t c_sortKeyCount = 2;
    static constexpr int32_t c_codeInstanceSortKey = 1;

    enum ComplianceCheckResultT : int32_t {
        CR_Compliant = 0,
        CR_ValueTypeDiffers = 1,
        CR_QuantityDiffers = 2,
        CR_OutOfRange = 3,
        CR_DescriptorUnusable = 4,
    };

    CodeAttributeInstanceC() = default;
    CodeAttributeInstanceC(const CodeAttributeInstanceC& other);
    // As the mapper loads it.
    CodeAttributeInstanceC(const ObjectIdC& storedId, const d_RefC<CodeAttributeDescriptorC>& descriptor,
                           const d_RefC<CodeInstanceC>& codeInstance, const VariantC& value);
    // Marks a stored target modified; 20015 for a reference into another job.
    CodeAttributeInstanceC& operator=(const CodeAttributeInstanceC& other);
    ~CodeAttributeInstanceC() override;

    d_RefC<CodeAttributeDescriptorC> getCodeAttributeDescriptor() const { return m_descriptor; }
    void setCodeAttributeDescriptor(const d_RefC<CodeAttributeDescriptorC>& descriptor);
    d_RefC<CodeInstanceC> getCodeInstance() const { return m_codeInstance; }
    void setCodeInstance(const d_RefC<CodeInstanceC>& codeInstance);
    VariantC getAttributeValue() const { return m_value; }
    void setAttributeValue(const VariantC& value);

    // Untyped: compliant. Else the descriptor (loaded through the reference)
    // must be there and consistent, the value of its type and quantity
    // kind, and - where the descriptor has a range and no choice list - a
    // number or Boolean within the range.
    [[nodiscard]] ComplianceCheckResultT checkComplianceWithDescriptor() const;

    void release_owned_parts() override;
    bool sync_references() override;

private:
    d_RefC<CodeAttributeDescriptorC> m_descriptor;
    d_RefC<CodeInstanceC> m_codeInstance;
    VariantC m_value;
};

}  // namespace ODM
