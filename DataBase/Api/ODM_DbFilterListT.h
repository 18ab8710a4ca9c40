#pragma once
// The filter list handle of a kind with filters (see ODM_DbKind.h): at most
// one filter of each kind number, all of which must hold. Appending a list
// of the kind appends its members; a second filter of a kind number already
// held is refused (20023), a null filter too (20014).
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"

namespace ODM {

template <class Kind>
class DbFilterListT : public Kind::Filter {
public:
    using Impl = typename Kind::Impl;
    using Filter = typename Kind::Filter;
    using ListImpl = FilterListC<Impl, Kind::c_filterBase>;

    // An empty list; an owning one stores clones of what is appended,
    // otherwise the caller's filters, which must outlive the list.
    explicit DbFilterListT(bool ownsFilters) : Filter(new ListImpl(ownsFilters)) {}
    // Wraps `impl` and takes it over.
    explicit DbFilterListT(API::ImplObjectC* impl) : Filter(impl) {}
    // The source's owning flag, then its filters (clones when owning).
    DbFilterListT(const DbFilterListT& other) : Filter(new ListImpl(*other.GetImpl())) {}
    DbFilterListT& operator=(const DbFilterListT& other)
    {
        if (&other != this) {
            *GetImpl() = *other.GetImpl();
        }
        return *this;
    }
    ~DbFilterListT() override = default;

    void AppendFilter(Filter* filter) { GetImpl()->appendFilter(filter != nullptr ? filter->GetImpl() : nullptr); }
    // The filters' handles in list order; null at the end.
    [[nodiscard]] Filter* GetFirstFilter() { return handleOf<Filter>(GetImpl()->first_filter()); }
    [[nodiscard]] Filter* GetNextFilter() { return handleOf<Filter>(GetImpl()->next_filter()); }
    // An owning list of the kind with clones of the filters.
    [[nodiscard]] DbFilterListT* Clone() const override { return new typename Kind::FilterList(GetImpl()->clone()); }

    [[nodiscard]] ListImpl* GetImpl() const
    {
        return checkedKindImpl<ListImpl>(API::BaseC::GetImpl(), Kind::c_name, "FilterList", __LINE__);
    }
};

}  // namespace ODM
