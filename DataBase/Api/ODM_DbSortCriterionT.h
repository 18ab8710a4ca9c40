#pragma once
// The sort criterion handle of a kind (see ODM_DbKind.h). A key outside the
// kind's keys, negative ones included, sorts by key 0.
#include "Api/ODM_DbAnySortCriterion.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"

#include <cstdint>

namespace ODM {

template <class Kind>
class DbSortCriterionT : public DbAnySortCriterionC {
public:
    using Impl = typename Kind::Impl;

    // Order 0, key 0.
    DbSortCriterionT() : DbAnySortCriterionC(new SortCriterionC<Impl>()) {}
    explicit DbSortCriterionT(SortorderEnumT order) : DbAnySortCriterionC(new SortCriterionC<Impl>(order)) {}
    DbSortCriterionT(SortorderEnumT order, std::int32_t key)
        : DbAnySortCriterionC(new SortCriterionC<Impl>(order, key))
    {
    }
    // Wraps `impl` and takes it over.
    explicit DbSortCriterionT(API::ImplObjectC* impl) : DbAnySortCriterionC(impl) {}
    DbSortCriterionT(const DbSortCriterionT& other) : DbAnySortCriterionC(new SortCriterionC<Impl>(*other.GetImpl())) {}
    DbSortCriterionT& operator=(const DbSortCriterionT& other)
    {
        DbAnySortCriterionC::operator=(other);
        return *this;
    }
    ~DbSortCriterionT() override = default;

    // Null (nothing raised) without criterion of the kind.
    [[nodiscard]] SortCriterionC<Impl>* GetImpl() const
    {
        return dynamic_cast<SortCriterionC<Impl>*>(API::BaseC::GetImpl());
    }
};

}  // namespace ODM
