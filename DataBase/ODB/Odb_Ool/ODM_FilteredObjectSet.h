#pragma once
// An owned set whose callers also select and count its children with a
// filter of their own (a filter of the child class or a list of them):
// the parent filter and the caller's both hold. The two go into a list of
// the class's filter list type ListType, parent filter first, so a
// caller's filter of the parent filter's type (or a list holding one) is
// refused with 20023 as the list refuses it. Without a sort criterion the
// set's own key orders the selection.
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_OwnedObjectSet.h"

#include <cstdint>
#include <memory>

namespace ODM {

template <class Child, std::int32_t ListType>
class FilteredObjectSetT : public OwnedObjectSetT<Child> {
public:
    ~FilteredObjectSetT() override = default;

    // `filter` may be null (the parent filter alone); the list reads it but
    // walks its members with their cursor, hence not const.
    void select(FilterC<Child>* filter, const SortCriterionC<Child>* sort, d_IteratorC<d_RefC<Child>>& iterator) const
    {
        d_DatabaseC* database = this->getDatabase();
        if (database == nullptr) {
            iterator.set_impl(new IteratorImplForEmptySetC());
            return;
        }
        const std::unique_ptr<FilterC<Child>> parent = this->makeParentFilter();
        FilterListC<Child, ListType> filters(false);
        appendFilters(filters, *parent, filter);
        const SortCriterionC<Child> ownOrder(SO_Ascending, this->countKey());
        const d_ExtentC<Child> extent(database, true);
        extent.select(&filters, sort != nullptr ? sort : &ownOrder, iterator, nullptr);
    }

    [[nodiscard]] unsigned long count(FilterC<Child>* filter) const
    {
        d_DatabaseC* database = this->getDatabase();
        if (database == nullptr) {
            return 0;
        }
        const std::unique_ptr<FilterC<Child>> parent = this->makeParentFilter();
        FilterListC<Child, ListType> filters(false);
        appendFilters(filters, *parent, filter);
        const SortCriterionC<Child> ownOrder(SO_Ascending, this->countKey());
        const d_ExtentC<Child> extent(database, true);
        return extent.count(&filters, &ownOrder, nullptr);
    }

protected:
    explicit FilteredObjectSetT(d_ObjectC* owner) : OwnedObjectSetT<Child>(owner) {}
    FilteredObjectSetT& operator=(const FilteredObjectSetT& other)
    {
        OwnedObjectSetT<Child>::operator=(other);
        return *this;
    }

private:
    static void appendFilters(FilterListC<Child, ListType>& filters, FilterC<Child>& parent, FilterC<Child>* filter)
    {
        filters.appendFilter(&parent);
        if (filter != nullptr) {
            filters.appendFilter(filter);
        }
    }
};

}  // namespace ODM
