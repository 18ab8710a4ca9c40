#pragma once
// The extent handle of a kind (see ODM_DbKind.h): all records of its class
// in one database, walked, selected, counted and searched.
//
// A kind without filters still offers the filter-taking operations; its
// filter class is only declared, so no filter can be given, and they work
// over all records: Select and Count as SetupIterator and Cardinality do,
// SelectElement the first record, ExistsElement whether there is one.
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbExtentBase.h"
#include "Api/ODM_DbHandleError.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"

#include <cstdint>

namespace ODM {

class DbAbortTesterI;

// How Find compares the pattern with the records under the sort key.
enum CompareTypeEnumT : std::int32_t {
    CT_Equal = 1,
    CT_Greater = 2,
    CT_GreaterEqual = 3,
    CT_Less = 4,
    CT_LessEqual = 5,
    // The very record of the pattern.
    CT_SameObject = 6,
};

template <class Kind>
class DbExtentT : public DbExtentBaseC {
public:
    using Impl = typename Kind::Impl;
    using Record = typename Kind::Record;
    using Ref = typename Kind::Ref;
    using Iterator = typename Kind::Iterator;
    using Filter = typename Kind::Filter;
    using SortCriterion = typename Kind::SortCriterion;

    // Wraps `impl` and takes it over.
    explicit DbExtentT(API::ImplObjectC* impl) : DbExtentBaseC(impl) {}
    // The class's records in `database` (20003 for null, 20039 when it is not
    // open); the flag goes to the storage for classes with subclasses.
    DbExtentT(const DbDatabaseC* database, bool includeSubclasses)
        : DbExtentBaseC(new d_ExtentC<Impl>(database != nullptr ? database->GetImpl() : nullptr, includeSubclasses))
    {
    }
    // 20003 when the source has no extent object.
    DbExtentT(const DbExtentT& other) : DbExtentBaseC(new d_ExtentC<Impl>(*other.GetImpl())) {}
    DbExtentT& operator=(const DbExtentT& other)
    {
        if (&other != this) {
            *GetImpl() = *other.GetImpl();
        }
        return *this;
    }
    ~DbExtentT() override = default;

    [[nodiscard]] d_ExtentC<Impl>* GetImpl() const
    {
        return checkedKindImpl<d_ExtentC<Impl>>(API::BaseC::GetImpl(), Kind::c_name, "Extent", __LINE__);
    }

    // Over all records in the order of `sort` (null: the storage's own).
    void SetupIterator(SortCriterion* sort, Iterator& iterator) { lockedSetupIterator(sortOf(sort), *iterator.GetImpl()); }
    // Over the records that pass `filter` (null: all).
    void Select(Filter* filter, SortCriterion* sort, Iterator& iterator, DbAbortTesterI* abort)
    {
        lockedSelect(filterOf(filter), sortOf(sort), *iterator.GetImpl(), abort);
    }
    // The first record that passes, or a null reference.
    [[nodiscard]] Ref SelectElement(Filter* filter, SortCriterion* sort, DbAbortTesterI* abort)
    {
        return Ref(new d_RefC<Impl>(lockedSelectElement(filterOf(filter), sortOf(sort), abort)));
    }
    [[nodiscard]] bool ExistsElement(Filter* filter, SortCriterion* sort, DbAbortTesterI* abort)
    {
        return lockedExistsElement(filterOf(filter), sortOf(sort), abort);
    }
    [[nodiscard]] unsigned long Count(Filter* filter, SortCriterion* sort, DbAbortTesterI* abort) const
    {
        return lockedCount(filterOf(filter), sortOf(sort), abort);
    }

    // A reference to the record of unique id `uniqueId` in this extent's
    // database; nothing is read until it is dereferenced.
    [[nodiscard]] Ref CreateRefForUniqueId(unsigned long uniqueId) const
    {
        return Ref(new d_RefC<Impl>(GetImpl()->create_ref_for_unique_id(static_cast<std::uint32_t>(uniqueId))));
    }

    // Stands `iterator` (a selection of this extent) on the record that
    // compares with `pattern` by `comparison` under `sort` (required), then
    // on that record under `sort2` when given and ordering otherwise.
    [[nodiscard]] bool Find(Iterator& iterator, const Record& pattern, const SortCriterion* sort,
                            CompareTypeEnumT comparison, const SortCriterion* sort2)
    {
        return lockedFind(*iterator.GetImpl(), pattern.GetImpl(), sortOf(sort), comparison, sortOf(sort2));
    }

private:
    static const SortCriterionC<Impl>* sortOf(const SortCriterion* sort)
    {
        return sort != nullptr ? sort->GetImpl() : nullptr;
    }
    static const FilterC<Impl>* filterOf(const Filter* filter)
    {
        if constexpr (Kind::c_hasFilters) {
            return filter != nullptr ? filter->GetImpl() : nullptr;
        } else {
            // Only declared for such a kind: no filter can be given.
            (void)filter;
            return nullptr;
        }
    }
};

}  // namespace ODM
