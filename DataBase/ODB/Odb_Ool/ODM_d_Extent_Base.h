#pragma once
// All objects of one domain class in one database: a thin owner of the
// extent implementation that the class's mapper makes, adding the checks
// and the transaction mutex around reads. The extent holds its database's
// registry entry, so an extent that outlives its database, or whose
// database was closed, answers 20039 instead of reaching a storage that is
// not there.
#include "ODB/Odb_Ool/ODM_DatabaseRef.h"
#include "ODB/Odb_Ool/ODM_d_Object.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "API_Base.h"

#include <cstdint>

namespace ODM {

class AnyFilterC;
class AnySortCriterionC;
class DbAbortTesterI;
class ExtentImplI;
class d_Iterator_Ref_BaseC;
class d_DatabaseC;

class d_Extent_BaseC : public API::ImplObjectC {
public:
    // 20003 for a null database, 20038 without storage, 20039 when it is
    // not open, 10003 when the storage has no mapper for the class or its
    // mapper makes no extent (abstract points, the job).
    d_Extent_BaseC(d_DatabaseC* database, bool includeSubclasses, DomainClassIDEnumT classId);
    d_Extent_BaseC(const d_Extent_BaseC& other);
    d_Extent_BaseC& operator=(const d_Extent_BaseC& other);
    ~d_Extent_BaseC() override;

    [[nodiscard]] uint32_t cardinality() const;
    [[nodiscard]] bool is_empty() const;
    // Under the storage mutex: the storage's selection (filter and sort
    // criterion may be null) installed in `iterator`, and its count.
    void select(const AnyFilterC* filter, const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator,
                DbAbortTesterI* abort) const;
    [[nodiscard]] uint32_t count(const AnyFilterC* filter, const AnySortCriterionC* sort, DbAbortTesterI* abort) const;
    // Under the storage mutex: all objects in the order of `sort` (null:
    // the storage's own) installed in `iterator`.
    void setup_iterator(const AnySortCriterionC* sort, d_Iterator_Ref_BaseC& iterator) const;
    // Under the storage mutex: the first object of the selection, or a null
    // reference; whether there is one.
    [[nodiscard]] d_Ref_AnyC select_element(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                            DbAbortTesterI* abort) const;
    [[nodiscard]] bool exists_element(const AnyFilterC* filter, const AnySortCriterionC* sort,
                                      DbAbortTesterI* abort) const;
    // Under the storage mutex: stands `iterator`, a selection of this
    // extent (20009 without one), on the object stored like `object` under
    // the key of `sort` by `comparison` (1 equal key, 2 and 3 forward, 4
    // and 5 backward, 6 the very object); false when there is none.
    [[nodiscard]] bool find(d_Iterator_Ref_BaseC& iterator, d_ObjectC* object, const AnySortCriterionC* sort,
                            int comparison) const;

    d_DatabaseC* get_database() const { return m_database.get_database(); }
    bool get_include_subclasses() const { return m_includeSubclasses; }
    ExtentImplI* get_impl() const { return m_impl; }

protected:
    const DatabaseRefC& database_ref() const { return m_database; }

private:
    // The implementation, once the database is known to be open still.
    ExtentImplI& openImpl(unsigned long line) const;

    DatabaseRefC m_database;
    bool m_includeSubclasses = false;
    ExtentImplI* m_impl = nullptr;
};

} // namespace ODM
