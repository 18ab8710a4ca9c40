#pragma once
// The code instances of one owner - an abstract point, a free code or a
// feature - selected by the owner and its owner type (which the code
// instances of that owner carry), so that owners of different classes with
// one unique id keep their codes apart. Counted by sort key 2; a selection
// or count may narrow them with a code instance filter or list.
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_FilteredObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

extern template class FilteredObjectSetT<CodeInstanceC, FT_CodeInstanceList>;

class CodeInstanceSetC : public FilteredObjectSetT<CodeInstanceC, FT_CodeInstanceList> {
public:
    static constexpr int32_t c_countKey = CodeInstanceC::c_ownerSortKey;

    // Bound by the owner's constructors to the owner and its owner type.
    CodeInstanceSetC(d_ObjectC* owner, CodeInstanceC::CodeOwnerTypeT ownerType);
    CodeInstanceSetC(const CodeInstanceSetC&) = delete;
    CodeInstanceSetC& operator=(const CodeInstanceSetC&) = delete;
    ~CodeInstanceSetC() override = default;

    CodeInstanceC::CodeOwnerTypeT getOwnerType() const { return m_ownerType; }

    // Its exported handle, DbCodeInstanceSetC, made on first request.
    API::BaseC* GetApiBase() const override;

protected:
    [[nodiscard]] std::unique_ptr<FilterC<CodeInstanceC>> makeParentFilter() const override;
    [[nodiscard]] std::int32_t countKey() const override { return c_countKey; }

private:
    const CodeInstanceC::CodeOwnerTypeT m_ownerType;
};

}  // namespace ODM
