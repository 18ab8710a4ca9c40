#pragma once
// The filter handle base of a kind with filters (see ODM_DbKind.h): the
// kind's filter handles derive from the family's class that derives from
// this, and its filter list from DbFilterListT.
#include "Api/ODM_DbAnyFilter.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_Filter.h"

namespace ODM {

template <class Kind>
class DbFilterT : public DbAnyFilterC {
public:
    using Impl = typename Kind::Impl;

    // Wraps `impl` and takes it over.
    explicit DbFilterT(API::ImplObjectC* impl) : DbAnyFilterC(impl) {}
    ~DbFilterT() override = default;

    [[nodiscard]] DbFilterT* Clone() const override = 0;

    // 20003 without filter object or for a filter of another kind.
    [[nodiscard]] FilterC<Impl>* GetImpl() const
    {
        return checkedKindImpl<FilterC<Impl>>(API::BaseC::GetImpl(), Kind::c_name, "Filter", __LINE__);
    }

protected:
    // The filter object as the concrete filter's class: 20003 without one or
    // for one of another class.
    template <class Filter>
    [[nodiscard]] Filter* typedAs() const
    {
        return checkedKindImpl<Filter>(API::BaseC::GetImpl(), Kind::c_name, "Filter", __LINE__);
    }

    DbFilterT(const DbFilterT& other) : DbAnyFilterC(other) {}
    DbFilterT& operator=(const DbFilterT&) { return *this; }
};

}  // namespace ODM
