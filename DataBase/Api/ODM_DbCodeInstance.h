#pragma once
// The record of one use of a code: the code descriptor it applies and its
// owner, the record that carries it - an abstract point (owner type 1), a
// free code (2) or a feature (3), told by the owner type since the owner
// reference may be of any class - with eight status bits and the time of
// its last edit, both given meaning by the applications, and the set of
// its attribute values. The job stores it only with its descriptor set to
// a code of the job and its owner set to a record of the job (40001 for a
// new record, 40002 for a changed one, raised by the commit).
//
// An owner type outside 0 to 3 names no class, so its code instances could
// not be found by their owner: it is refused (20006), nothing changed.
// Assigning one record to another marks a stored target modified and
// refuses (20015) a reference into another job than the target's, as the
// reference setters do; the target keeps its own attribute instance set.
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbRefAny.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"

#include <cstdint>

namespace ODM {

class DbCodeInstanceC;
class DbCodeInstanceRefC;
class DbCodeInstanceExtentC;
class DbCodeInstanceIteratorC;
class DbCodeInstanceSortCriterionC;
class DbCodeInstanceFilterC;
class DbCodeInstanceFilterListC;
class DbCodeAttributeInstanceSetC;
// The owners' families name their code instance sets: their references are
// declared here and completed where they are used.
class DbAbstractPointRefC;
class DbFreeCodeRefC;
class DbFeatureRefC;

struct DbCodeInstanceKindT {
    using Impl = CodeInstanceC;
    using Record = DbCodeInstanceC;
    using Ref = DbCodeInstanceRefC;
    using Extent = DbCodeInstanceExtentC;
    using Iterator = DbCodeInstanceIteratorC;
    using SortCriterion = DbCodeInstanceSortCriterionC;
    using Filter = DbCodeInstanceFilterC;
    using FilterList = DbCodeInstanceFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_CodeInstanceList;
    static constexpr const char* c_name = "CodeInstance";
};

class DbCodeInstanceC : public DbRecordT<DbCodeInstanceKindT> {
public:
    using CodeOwnerTypeT = CodeInstanceC::CodeOwnerTypeT;
    using enum CodeInstanceC::CodeOwnerTypeT;
    // By unique id (the order of creation), code descriptor, owner (owner
    // type, then the owner's unique id) or last edit time; any other key
    // sorts by unique id.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_Descriptor = 1,
        SC_Owner = 2,
        SC_LastEditTime = 3,
    };

    using DbRecordT::DbRecordT;
    DbCodeInstanceC() = default;
    DbCodeInstanceC(const DbCodeInstanceC& other) = default;
    DbCodeInstanceC& operator=(const DbCodeInstanceC& other) = default;
    ~DbCodeInstanceC() override = default;

    // A new code instance of the job, empty or as a copy of `source` (its
    // references into another job left null, the owner type kept; no
    // attribute values copied): 30018 when the job is not open for writing,
    // 20047 without an active transaction of the calling task. The record
    // owns the handle.
    static DbCodeInstanceC* CreateCodeInstance(DbDatabaseC* database);
    static DbCodeInstanceC* CreateCodeInstance(DbDatabaseC* database, DbCodeInstanceC* source);

    [[nodiscard]] DbCodeDescriptorRefC GetDescriptor() const;
    // 20015, nothing changed, for a code of another job than the record's.
    void SetDescriptor(const DbCodeDescriptorRefC& descriptor);
    [[nodiscard]] DbRefAnyC GetOwner() const;
    // The owner and its owner type (1, 2, 3); 20015, nothing changed, for
    // an owner in another job than the record's.
    void SetOwner(const DbAbstractPointRefC& point);
    void SetOwner(const DbFreeCodeRefC& freeCode);
    void SetOwner(const DbFeatureRefC& feature);
    // The type is not compared with the owner's class; a type outside 0 to
    // 3 raises 20006, nothing changed.
    void SetOwner(const DbRefAnyC& owner, CodeOwnerTypeT ownerType);
    [[nodiscard]] CodeOwnerTypeT GetOwnerType() const;
    [[nodiscard]] unsigned char GetCodeInstStatus() const;
    // status = (status OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyCodeInstStatus(unsigned char set, unsigned char clear);
    [[nodiscard]] double GetLastEditTime() const;
    void SetLastEditTime(double time);

    // The record's attribute values, owned by the record; never null.
    [[nodiscard]] const DbCodeAttributeInstanceSetC* GetCodeAttributeInstanceSet() const;
};

}  // namespace ODM
