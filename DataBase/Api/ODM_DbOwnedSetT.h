#pragma once
// The handle of a child collection of a record (see ODM_DbKind.h for the
// kind): the stored records of the kind that belong to one parent, walked,
// selected and counted like the extent's records restricted to the
// parent's children, under the transaction mutex as the extent's calls.
// The parent's object owns the set and its handle; handles are not copied.
//
// A kind whose filters are not offered yet takes a filter class that is
// only declared: its Select and Count work over all the parent's children.
#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbObject.h"
#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include "API_Base.h"

namespace ODM {

template <class Kind, class SetImpl>
class DbOwnedSetT : public API::BaseC {
public:
    using Iterator = typename Kind::Iterator;
    using Filter = typename Kind::Filter;
    using SortCriterion = typename Kind::SortCriterion;

    // Wraps `impl` and takes it over (the parent's set makes its handle so).
    explicit DbOwnedSetT(API::ImplObjectC* impl) : API::BaseC(impl) {}
    DbOwnedSetT(const DbOwnedSetT&) = delete;
    DbOwnedSetT& operator=(const DbOwnedSetT&) = delete;
    ~DbOwnedSetT() override = default;

    // 20003 without set object.
    [[nodiscard]] SetImpl* GetImpl() const
    {
        return checkedKindImpl<SetImpl>(API::BaseC::GetImpl(), Kind::c_name, "Set", __LINE__);
    }

    // The parent record's handle.
    [[nodiscard]] DbObjectC* GetParent() const
    {
        return handleOf<DbObjectC>(GetImpl()->getOwner());
    }
    [[nodiscard]] unsigned long Cardinality() const
    {
        ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
        return GetImpl()->cardinality();
    }
    [[nodiscard]] bool IsEmpty() const
    {
        ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
        return GetImpl()->isEmpty();
    }
    // The children that pass `filter` (null: all).
    [[nodiscard]] unsigned long Count(Filter* filter) const
    {
        ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
        if constexpr (Kind::c_hasFilters) {
            return GetImpl()->count(filter != nullptr ? filter->GetImpl() : nullptr);
        } else {
            (void)filter;  // only declared: none can be given
            return GetImpl()->cardinality();
        }
    }
    // Over the children in the order of `sort` (null: the set's own).
    void SetupIterator(SortCriterion* sort, Iterator& iterator) const
    {
        ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
        GetImpl()->setupIterator(sort != nullptr ? sort->GetImpl() : nullptr, *iterator.GetImpl());
    }
    void Select(Filter* filter, SortCriterion* sort, Iterator& iterator) const
    {
        if constexpr (Kind::c_hasFilters) {
            ObjectLayerLockC lock(NamedMutexC::getTransactionMutex());
            GetImpl()->select(filter != nullptr ? filter->GetImpl() : nullptr, sort != nullptr ? sort->GetImpl() : nullptr,
                              *iterator.GetImpl());
        } else {
            (void)filter;  // only declared: none can be given
            SetupIterator(sort, iterator);
        }
    }
};

}  // namespace ODM
