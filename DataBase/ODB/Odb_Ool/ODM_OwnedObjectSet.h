#pragma once
// A set of the stored objects of class Child that belong to one owner: a
// standing query. Each call builds, on the owner's database, an extent of
// Child (subclasses included) and the class's parent filter over the owner,
// and lets the storage select or count. An owner without a database (or
// not stored, or whose database is closed) has no children: an iterator
// that is done at once, a count of 0, empty - without asking a storage.
//
// Each set gives its parent filter and the sort key it counts by (the
// storage maps keys to its record indexes); errors of the extent, the
// storage and its lock pass to the caller.
#include "ODB/Odb_Ool/ODM_IteratorImplForEmptySet.h"
#include "ODB/Odb_Ool/ODM_ResultSet_Base.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"

#include <cstdint>
#include <memory>

namespace ODM {

template <class Child>
class OwnedObjectSetT : public ResultSet_BaseC {
public:
    ~OwnedObjectSetT() override = default;

    // The iterator runs over the owner's children in the order of `sort`
    // (null: the storage's own).
    void setupIterator(const SortCriterionC<Child>* sort, d_IteratorC<d_RefC<Child>>& iterator) const
    {
        d_DatabaseC* database = getDatabase();
        if (database == nullptr) {
            iterator.set_impl(new IteratorImplForEmptySetC());
            return;
        }
        const d_ExtentC<Child> extent(database, true);
        const std::unique_ptr<FilterC<Child>> filter = makeParentFilter();
        extent.select(filter.get(), sort, iterator, nullptr);
    }

    [[nodiscard]] unsigned long cardinality() const
    {
        d_DatabaseC* database = getDatabase();
        if (database == nullptr) {
            return 0;
        }
        const d_ExtentC<Child> extent(database, true);
        const std::unique_ptr<FilterC<Child>> filter = makeParentFilter();
        const SortCriterionC<Child> sort(SO_Ascending, countKey());
        return extent.count(filter.get(), &sort, nullptr);
    }

    [[nodiscard]] bool isEmpty() const
    {
        const SortCriterionC<Child> sort(SO_Ascending, countKey());
        d_IteratorC<d_RefC<Child>> iterator;
        setupIterator(&sort, iterator);
        return !iterator.not_done();
    }

    // Deletes the public handle the set made, if any: the owner is freed
    // without its destructor.
    void releaseHandle()
    {
        if (API::BaseC* handle = API::ImplObjectC::GetApiBase()) {
            Disconnect();
            delete handle;
        }
    }

protected:
    explicit OwnedObjectSetT(d_ObjectC* owner) : ResultSet_BaseC(owner) {}
    OwnedObjectSetT& operator=(const OwnedObjectSetT&) { return *this; }

    // The filter that selects the owner's children (the owner is bound).
    [[nodiscard]] virtual std::unique_ptr<FilterC<Child>> makeParentFilter() const = 0;
    // The sort key the set counts by. Asked, not kept: a set is a member of
    // each object that owns one, and most sets' key never changes.
    [[nodiscard]] virtual std::int32_t countKey() const = 0;
};

}  // namespace ODM
