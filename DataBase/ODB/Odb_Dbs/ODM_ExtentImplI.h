#pragma once
// The storage's side of an extent (all objects of one domain class in one
// database), made by the class's mapper and owned by the object layer's
// extent, which adds the checks and the locks around it.
#include "ODB/Odb_Dbs/ODM_IteratorImplI.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <cstdint>
#include <memory>

namespace ODM {

class AnyFilterC;
class AnySortCriterionC;
class DbAbortTesterI;
class d_ObjectC;

class ExtentImplI {
public:
    virtual ~ExtentImplI() = default;

    [[nodiscard]] virtual ExtentImplI* clone() const = 0;
    // The number of objects of the extent.
    [[nodiscard]] virtual std::uint32_t cardinality() = 0;
    [[nodiscard]] virtual bool is_empty() = 0;
    // A new iterator implementation (owned by the caller) over the objects
    // that pass `filter` (null: all) in the order of `sort` (null: the
    // storage's own); `abort` (may be null) is asked between slices of
    // records and ends the selection early when it says so.
    [[nodiscard]] virtual IteratorImplI* select(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                                DbAbortTesterI* abort) = 0;
    // The number of objects a select with the same arguments would give.
    [[nodiscard]] virtual std::uint32_t count(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                              DbAbortTesterI* abort) = 0;
    // A select of all objects in the order of `sort`.
    [[nodiscard]] IteratorImplI* setup_iterator(const AnySortCriterionC* sort) { return select(nullptr, sort, nullptr); }
    // The first object a select with the same arguments stands on, or a
    // null reference.
    [[nodiscard]] d_Ref_AnyC select_element(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                            DbAbortTesterI* abort)
    {
        const std::unique_ptr<IteratorImplI> iterator(select(filter, sort, abort));
        d_Ref_AnyC element;
        iterator->get_element(element);
        return element;
    }
    // Whether a select with the same arguments stands on an object.
    [[nodiscard]] bool exists_element(const AnyFilterC* filter, const AnySortCriterionC* sort, DbAbortTesterI* abort)
    {
        return std::unique_ptr<IteratorImplI>(select(filter, sort, abort))->not_done();
    }
    // Puts `iterator` (made by this extent's select) on the object stored
    // like `object` under the key of `sort` by `comparison` (1 equal key,
    // 2 and 3 forward, 4 and 5 backward, 6 the very object); false when
    // there is none. An extent that cannot search answers false.
    [[nodiscard]] virtual bool find(IteratorImplI* /*iterator*/, d_ObjectC* /*object*/,
                                    const AnySortCriterionC* /*sort*/, int /*comparison*/)
    {
        return false;
    }

protected:
    ExtentImplI() = default;
    ExtentImplI(const ExtentImplI&) = default;
    ExtentImplI& operator=(const ExtentImplI&) = default;
};

}  // namespace ODM
