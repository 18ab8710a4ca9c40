#pragma once
// The owned sets of the code attributes: the attribute descriptors of one
// code descriptor and the attribute instances of one code instance, each
// selected by its parent filter and counted by sort key 1.
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"
#include "ODB/Odb_Ool/ODM_OwnedObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

class CodeAttributeDescriptorSetC : public OwnedObjectSetT<CodeAttributeDescriptorC> {
public:
    static constexpr int32_t c_countKey = 1;

    explicit CodeAttributeDescriptorSetC(d_ObjectC* owner) : OwnedObjectSetT(owner, c_countKey) {}
    CodeAttributeDescriptorSetC(const CodeAttributeDescriptorSetC&) = delete;
    CodeAttributeDescriptorSetC& operator=(const CodeAttributeDescriptorSetC&) = delete;
    ~CodeAttributeDescriptorSetC() override = default;

    API::BaseC* GetApiBase() const override { return API::ImplObjectC::GetApiBase(); }

protected:
    [[nodiscard]] std::unique_ptr<FilterC<CodeAttributeDescriptorC>> makeParentFilter() const override;
};

class CodeAttributeInstanceSetC : public OwnedObjectSetT<CodeAttributeInstanceC> {
public:
    static constexpr int32_t c_countKey = 1;

    explicit CodeAttributeInstanceSetC(d_ObjectC* owner) : OwnedObjectSetT(owner, c_countKey) {}
    CodeAttributeInstanceSetC(const CodeAttributeInstanceSetC&) = delete;
    CodeAttributeInstanceSetC& operator=(const CodeAttributeInstanceSetC&) = delete;
    ~CodeAttributeInstanceSetC() override = default;

    // Walks `iterator` from its start to the attribute instance of
    // `descriptor` (compared by object id, job included) and stays on it;
    // false, the iterator at its end, when there is none.
    [[nodiscard]] static bool findByCodeAttributeDescriptor(d_IteratorC<d_RefC<CodeAttributeInstanceC>>& iterator,
                                                            const d_Ref_AnyC& descriptor);

    API::BaseC* GetApiBase() const override { return API::ImplObjectC::GetApiBase(); }

protected:
    [[nodiscard]] std::unique_ptr<FilterC<CodeAttributeInstanceC>> makeParentFilter() const override;
};

}  // namespace ODM
