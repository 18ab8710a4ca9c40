#pragma once
// What one application run produced or used for one technical point: a
// role name (at most 16 characters; a stored result needs one), a sequence
// number, a time stamp, a 16-bit flag word, the point, the application and
// an optional result block of at most 15000 bytes with the application's
// own values for the point.
//
// The result owns its block and observes it: the first change of the block
// marks the result modified. The block's handle belongs to the block. A
// reference setter, and an assignment of another result, refuses a
// reference into another job than the result's (20015) and changes nothing
// then; an assignment copies every attribute and a copy of the source's
// block (or none), and marks a stored target modified, so that what it
// copied is written at the commit.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"

#include <cstdint>

namespace ODM {

class DbPointResultC;
class DbPointResultRefC;
class DbPointResultExtentC;
class DbPointResultIteratorC;
class DbPointResultSortCriterionC;
class DbPointResultFilterC;
class DbPointResultFilterListC;

struct DbPointResultKindT {
    using Impl = PointResultC;
    using Record = DbPointResultC;
    using Ref = DbPointResultRefC;
    using Extent = DbPointResultExtentC;
    using Iterator = DbPointResultIteratorC;
    using SortCriterion = DbPointResultSortCriterionC;
    using Filter = DbPointResultFilterC;
    using FilterList = DbPointResultFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_PointResultList;
    static constexpr const char* c_name = "PointResult";
};

class DbPointResultC : public DbRecordT<DbPointResultKindT> {
public:
    // By unique id, by technical point, by application, role name and
    // sequence number, by application and time stamp; any other key sorts
    // by unique id.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_TechnicalPoint = 1,
        SC_ApplicationRoleSequence = 2,
        SC_ApplicationTime = 3,
    };

    static constexpr std::size_t MAX_ROLE_ID_SIZE = PointResultC::MAX_ROLE_ID_SIZE;

    using DbRecordT::DbRecordT;
    // A transient result with the defaults: the template of CreatePointResult
    // or the search record of the extent's Find.
    DbPointResultC() = default;
    DbPointResultC(const DbPointResultC& other) = default;
    DbPointResultC& operator=(const DbPointResultC& other) = default;
    ~DbPointResultC() override = default;

    // A new result of the job, with the defaults or as a copy of `source`
    // (its block copied, a reference into another job left null): 30018
    // when the job is not open for writing, 20047 without an active
    // transaction of the calling task; 20003 for a null source. The result
    // owns the handle.
    static DbPointResultC* CreatePointResult(DbDatabaseC* database);
    static DbPointResultC* CreatePointResult(DbDatabaseC* database, DbPointResultC* source);

    [[nodiscard]] const char* GetRoleName() const;
    // More than 16 characters raise 20027 and keep the old name; null is
    // the empty name.
    void SetRoleName(const char* roleName);
    [[nodiscard]] double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);
    [[nodiscard]] unsigned long GetSequenceNumber() const;
    // Kept in 32 bits.
    void SetSequenceNumber(unsigned long sequenceNumber);
    [[nodiscard]] DbTechnicalPointRefC GetTechnicalPoint() const;
    // 20015, nothing changed, for a point of another job.
    void SetTechnicalPoint(const DbTechnicalPointRefC& point);
    [[nodiscard]] DbApplicationRefC GetApplication() const;
    // 20015, nothing changed, for an application of another job.
    void SetApplication(const DbApplicationRefC& application);
    [[nodiscard]] unsigned short GetPointResultFlag() const;
    // (flag OR setMask) AND NOT clearMask: a bit in both ends cleared.
    void ModifyPointResultFlag(unsigned short setMask, unsigned short clearMask);

    // The block; when there is none, the result is marked modified and an
    // empty one named `name` (capacity 15000) is made. The name of a block
    // already there is not compared.
    [[nodiscard]] DbGenericResultC* GetGenericPointResData(const char* name);
    // The result is marked modified, its block destroyed and `block` (null:
    // none) taken over with its handle. 20020, nothing taken, for a capacity
    // over 15000.
    void SetGenericPointResData(DbGenericResultC* block);
    // The block or null, without making one.
    [[nodiscard]] const DbGenericResultC* PeekGenericPointResData() const;
};

}  // namespace ODM
