#pragma once
// The record of a group of codes of the job's code list: a name of at most
// 32 characters and eight status bits that the job keeps for its callers.
// Code descriptors name their group; a group refers to nothing itself. The
// kind has no filters.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"

#include <cstdint>

namespace ODM {

class DbCodeGroupC;
class DbCodeGroupRefC;
class DbCodeGroupExtentC;
class DbCodeGroupIteratorC;
class DbCodeGroupSortCriterionC;
// The kind has no filters: its extent's filter operations take this class,
// which is only declared.
class DbCodeGroupFilterC;

struct DbCodeGroupKindT {
    using Impl = CodeGroupC;
    using Record = DbCodeGroupC;
    using Ref = DbCodeGroupRefC;
    using Extent = DbCodeGroupExtentC;
    using Iterator = DbCodeGroupIteratorC;
    using SortCriterion = DbCodeGroupSortCriterionC;
    using Filter = DbCodeGroupFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "CodeGroup";
};

class DbCodeGroupC : public DbRecordT<DbCodeGroupKindT> {
public:
    // By unique id or by name; any other key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Name = 1 };

    static constexpr unsigned MAX_NAME_SIZE = CodeGroupC::MAX_NAME_SIZE;

    using DbRecordT::DbRecordT;
    DbCodeGroupC() = default;
    // A name over 32 characters raises 20027; a null name is the empty one.
    explicit DbCodeGroupC(const char16_t* name);
    DbCodeGroupC(const DbCodeGroupC& other) = default;
    // A group is copied only into a new record (the copy constructor,
    // CreateCodeGroup with a source).
    DbCodeGroupC& operator=(const DbCodeGroupC& other) = delete;
    ~DbCodeGroupC() override = default;

    // A new group of the job, unnamed or as a copy of `source`: 30018 when
    // the job is not open for writing, 20047 without an active transaction
    // of the calling task. The group owns the handle.
    static DbCodeGroupC* CreateCodeGroup(DbDatabaseC* database);
    static DbCodeGroupC* CreateCodeGroup(DbDatabaseC* database, DbCodeGroupC* source);

    [[nodiscard]] const char16_t* GetName() const;
    // More than 32 characters raise 20027 and keep the old name.
    void SetName(const char16_t* name);
    [[nodiscard]] unsigned char GetStatus() const;
    // status = (status OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyStatus(unsigned char set, unsigned char clear);
};

}  // namespace ODM
