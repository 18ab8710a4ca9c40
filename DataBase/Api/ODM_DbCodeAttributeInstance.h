#pragma once
// The record of the value of one attribute for one code instance: its
// attribute descriptor, its code instance and one typed value, whatever
// value it is given; CheckComplianceWithDescriptor tells whether the value
// fits the descriptor. The job stores it only with both references set to
// records of the job (40001 for a new record, 40002 for a changed one,
// raised by the commit).
//
// Assigning one record to another marks a stored target modified and
// refuses (20015) a reference into another job than the target's, as the
// reference setters do.
#include "Api/ODM_DbCodeAttributeDescriptorRef.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbVariant.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"

#include <cstdint>

namespace ODM {

class DbCodeAttributeInstanceC;
class DbCodeAttributeInstanceRefC;
class DbCodeAttributeInstanceExtentC;
class DbCodeAttributeInstanceIteratorC;
class DbCodeAttributeInstanceSortCriterionC;
class DbCodeAttributeInstanceFilterC;
class DbCodeAttributeInstanceFilterListC;

struct DbCodeAttributeInstanceKindT {
    using Impl = CodeAttributeInstanceC;
    using Record = DbCodeAttributeInstanceC;
    using Ref = DbCodeAttributeInstanceRefC;
    using Extent = DbCodeAttributeInstanceExtentC;
    using Iterator = DbCodeAttributeInstanceIteratorC;
    using SortCriterion = DbCodeAttributeInstanceSortCriterionC;
    using Filter = DbCodeAttributeInstanceFilterC;
    using FilterList = DbCodeAttributeInstanceFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_CodeAttributeInstanceList;
    static constexpr const char* c_name = "CodeAttributeInstance";
};

class DbCodeAttributeInstanceC : public DbRecordT<DbCodeAttributeInstanceKindT> {
public:
    using ComplianceCheckResultT = CodeAttributeInstanceC::ComplianceCheckResultT;
    using enum CodeAttributeInstanceC::ComplianceCheckResultT;
    // By unique id (the order of creation) or by code instance; any other
    // key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_CodeInstance = 1 };

    using DbRecordT::DbRecordT;
    DbCodeAttributeInstanceC() = default;
    DbCodeAttributeInstanceC(const DbCodeAttributeInstanceC& other) = default;
    DbCodeAttributeInstanceC& operator=(const DbCodeAttributeInstanceC& other) = default;
    ~DbCodeAttributeInstanceC() override = default;

    // A new value of the job, undefined or as a copy of `source` (its
    // references into another job left null): 30018 when the job is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The record owns the handle.
    static DbCodeAttributeInstanceC* CreateCodeAttributeInstance(DbDatabaseC* database);
    static DbCodeAttributeInstanceC* CreateCodeAttributeInstance(DbDatabaseC* database,
                                                                 DbCodeAttributeInstanceC* source);

    [[nodiscard]] DbCodeAttributeDescriptorRefC GetCodeAttributeDescriptor() const;
    // 20015, nothing changed, for a descriptor of another job than the
    // record's.
    void SetCodeAttributeDescriptor(const DbCodeAttributeDescriptorRefC& descriptor);
    [[nodiscard]] DbCodeInstanceRefC GetCodeInstance() const;
    // 20015, nothing changed, for a code instance of another job.
    void SetCodeInstance(const DbCodeInstanceRefC& codeInstance);
    // A copy of the value.
    [[nodiscard]] DbVariantC GetAttributeValue() const;
    void SetAttributeValue(const DbVariantC& value);

    // 0 for an undefined value; 4 without descriptor or for one that fails
    // its own consistency check; 1 for another value type, 2 for another
    // physical quantity kind than the descriptor's; 3 for a number outside
    // the descriptor's range where it asks for one (range bit set, choice
    // list bit clear); else 0. Loading the descriptor needs an active
    // transaction (20047).
    [[nodiscard]] ComplianceCheckResultT CheckComplianceWithDescriptor() const;
};

}  // namespace ODM
