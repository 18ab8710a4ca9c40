#pragma once
// The owned sets of the code attributes: the attribute descriptors of one
// code descriptor and the attribute instances of one code instance, each
// selected by its parent filter and counted in the order of its parent; a
// selection or count may narrow them with a filter or list of the child
// class.
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<CodeAttributeDescriptorC, FT_CodeAttributeDescriptorList>;
extern template class FilteredObjectSetT<CodeAttributeInstanceC, FT_CodeAttributeInstanceList>;

class CodeAttributeDescriptorSetC
    : public FilteredObjectSetT<CodeAttributeDescriptorC, FT_CodeAttributeDescriptorList> {
public:
    static constexpr int32_t c_countKey = CodeAttributeDescriptorC::c_codeDescriptorSortKey;

    explicit CodeAttributeDescriptorSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    CodeAttributeDescriptorSetC(const CodeAttributeDescriptorSetC&) = delete;
    CodeAttributeDescriptorSetC& operator=(const CodeAttributeDescriptorSetC&) = delete;
    ~CodeAttributeDescriptorSetC() override = default;

    // Its exported handle, DbCodeAttributeDescriptorSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<CodeAttributeDescriptorC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

class CodeAttributeInstanceSetC : public FilteredObjectSetT<CodeAttributeInstanceC, FT_CodeAttributeInstanceList> {
public:
    static constexpr int32_t c_countKey = CodeAttributeInstanceC::c_codeInstanceSortKey;

    explicit CodeAttributeInstanceSetC(d_ObjectC* owner) : FilteredObjectSetT(owner) {}
    CodeAttributeInstanceSetC(const CodeAttributeInstanceSetC&) = delete;
    CodeAttributeInstanceSetC& operator=(const CodeAttributeInstanceSetC&) = delete;
    ~CodeAttributeInstanceSetC() override = default;

    // Walks `iterator` from its start to the attribute instance of
    // `descriptor` (compared by object id, job included) and stays on it;
    // false, the iterator at its end, when there is none.
    [[nodiscard]] static bool findByCodeAttributeDescriptor(d_IteratorC<d_RefC<CodeAttributeInstanceC>>& iterator,
                                                            const d_Ref_AnyC& descriptor);

    // Its exported handle, DbCodeAttributeInstanceSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<CodeAttributeInstanceC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }
};

}  // namespace ODM
