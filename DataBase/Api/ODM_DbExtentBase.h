#pragma once
// Base of the extent handles: all records of one class in one database.
// Selections run under the transaction mutex, so they wait for another
// task's writing transaction (at most 30000 ms, then 30010).
#include "API_Base.h"

#include <cstdint>

namespace ODM {

class AnyFilterC;
class AnySortCriterionC;
class DbAbortTesterI;
class d_Extent_BaseC;
class d_Iterator_Ref_BaseC;
class d_ObjectC;
class d_Ref_AnyC;

class DbExtentBaseC : public API::BaseC {
public:
    // Wraps `impl` and takes it over.
    explicit DbExtentBaseC(API::ImplObjectC* impl);
    ~DbExtentBaseC() override = default;

    [[nodiscard]] unsigned long Cardinality() const;
    [[nodiscard]] bool IsEmpty() const;

    // 20003 without extent object.
    [[nodiscard]] d_Extent_BaseC* GetImpl() const;

protected:
    DbExtentBaseC(const DbExtentBaseC& other) : API::BaseC(other) {}
    DbExtentBaseC& operator=(const DbExtentBaseC&) { return *this; }

    // The extent's operations under the transaction mutex (filter and sort
    // criterion may be null).
    void lockedSetupIterator(const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator) const;
    void lockedSelect(const AnyFilterC* filter, const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator,
                      DbAbortTesterI* abort) const;
    [[nodiscard]] d_Ref_AnyC lockedSelectElement(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                                 DbAbortTesterI* abort) const;
    [[nodiscard]] bool lockedExistsElement(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                           DbAbortTesterI* abort) const;
    [[nodiscard]] unsigned long lockedCount(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                            DbAbortTesterI* abort) const;
    // Stands `iterator` on the record stored like `pattern` by `comparison`
    // under `sort` (20003 without), then, when `sort2` orders otherwise, on
    // that very record under `sort2`; false, the iterator unmoved, when
    // there is none. 20009 for an iterator without selection.
    [[nodiscard]] bool lockedFind(d_Iterator_Ref_BaseC& iterator, d_ObjectC* pattern, const AnySortCriterionC* sort,
                                  int comparison, const AnySortCriterionC* sort2) const;
};

}  // namespace ODM
