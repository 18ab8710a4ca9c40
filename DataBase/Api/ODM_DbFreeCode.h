#pragma once
// The record of a code recorded on its own, attached to no point or
// feature: the moment it was recorded, the application that recorded it
// and its code instances (owner type 2), which the free code owns.
//
// Assigning one record to another marks a stored target modified and
// refuses (20015) an application of another job than the target's, as the
// setter does; the target keeps its own code instance set.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"

#include <cstdint>

namespace ODM {

class DbFreeCodeC;
class DbFreeCodeRefC;
class DbFreeCodeExtentC;
class DbFreeCodeIteratorC;
class DbFreeCodeSortCriterionC;
class DbFreeCodeFilterC;
class DbFreeCodeFilterListC;
class DbCodeInstanceSetC;

struct DbFreeCodeKindT {
    using Impl = FreeCodeC;
    using Record = DbFreeCodeC;
    using Ref = DbFreeCodeRefC;
    using Extent = DbFreeCodeExtentC;
    using Iterator = DbFreeCodeIteratorC;
    using SortCriterion = DbFreeCodeSortCriterionC;
    using Filter = DbFreeCodeFilterC;
    using FilterList = DbFreeCodeFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_FreeCodeList;
    static constexpr const char* c_name = "FreeCode";
};

class DbFreeCodeC : public DbRecordT<DbFreeCodeKindT> {
public:
    // By unique id, time stamp, or creator application and then time
    // stamp; any other key sorts by unique id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_TimeStamp = 1, SC_CreatorApplication = 2 };

    using DbRecordT::DbRecordT;
    DbFreeCodeC() = default;
    DbFreeCodeC(const DbFreeCodeC& other) = default;
    DbFreeCodeC& operator=(const DbFreeCodeC& other) = default;
    ~DbFreeCodeC() override = default;

    // A new free code of the job, empty or as a copy of `source` (an
    // application of another job left null): 30018 when the job is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The free code owns the handle.
    static DbFreeCodeC* CreateFreeCode(DbDatabaseC* database);
    static DbFreeCodeC* CreateFreeCode(DbDatabaseC* database, DbFreeCodeC* source);

    [[nodiscard]] double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);
    [[nodiscard]] DbApplicationRefC GetCreatorApplication() const;
    // 20015, nothing changed, for an application of another job than the
    // free code's.
    void SetCreatorApplication(DbApplicationRefC application);
    // The free code's code instances, owned by the free code.
    [[nodiscard]] const DbCodeInstanceSetC* GetCodeInstanceSet() const;
};

}  // namespace ODM
