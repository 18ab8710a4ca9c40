#pragma once
// What an application keeps about one feature: the application and the
// feature, a role name of at most 16 characters that tells which of the
// application's results it is, a sequence number, a time stamp, a 16-bit
// flag word and a generic result block of at most 15000 bytes.
//
// Every setter marks a stored result modified before it stores the value;
// so does an assignment, which also refuses a reference into another job
// than the target's (20015) and a block over 15000 bytes (20020). A refused
// setter changes nothing and marks nothing.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"

#include <cstdint>

namespace ODM {

class DbFeatureResultC;
class DbFeatureResultRefC;
class DbFeatureResultExtentC;
class DbFeatureResultIteratorC;
class DbFeatureResultSortCriterionC;
class DbFeatureResultFilterC;
class DbFeatureResultFilterListC;

struct DbFeatureResultKindT {
    using Impl = FeatureResultC;
    using Record = DbFeatureResultC;
    using Ref = DbFeatureResultRefC;
    using Extent = DbFeatureResultExtentC;
    using Iterator = DbFeatureResultIteratorC;
    using SortCriterion = DbFeatureResultSortCriterionC;
    using Filter = DbFeatureResultFilterC;
    using FilterList = DbFeatureResultFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = 1400;
    static constexpr const char* c_name = "FeatureResult";
};

class DbFeatureResultC : public DbRecordT<DbFeatureResultKindT> {
public:
    // By unique id; by application, then role name; by application, then
    // time stamp; by feature.
    enum SortCriterionEnumT : std::int32_t {
        SC_UniqueId = 0,
        SC_ApplicationRoleName = 1,
        SC_ApplicationTimeStamp = 2,
        SC_Feature = 3,
    };

    using DbRecordT::DbRecordT;
    DbFeatureResultC() = default;
    DbFeatureResultC(const DbFeatureResultC& other) = default;
    DbFeatureResultC& operator=(const DbFeatureResultC& other) = default;
    ~DbFeatureResultC() override = default;

    // A new result of the job, with the defaults or as a copy of `source`
    // (references into another job left out, the block copied): 30018 when
    // the job is not open for writing, 20047 without an active transaction
    // of the calling task. The result owns the handle.
    static DbFeatureResultC* CreateFeatureResult(DbDatabaseC* database);
    static DbFeatureResultC* CreateFeatureResult(DbDatabaseC* database, DbFeatureResultC* source);

    [[nodiscard]] DbApplicationRefC GetApplication() const;
    // 20015, nothing changed, for an application of another job.
    void SetApplication(const DbApplicationRefC& application);
    [[nodiscard]] DbFeatureRefC GetFeature() const;
    // 20015, nothing changed, for a feature of another job.
    void SetFeature(const DbFeatureRefC& feature);
    [[nodiscard]] const char* GetRoleName() const;
    // More than 16 characters raise 20027 and change nothing; null sets
    // the empty name.
    void SetRoleName(const char* roleName);
    [[nodiscard]] std::uint32_t GetSequenceNumber() const;
    void SetSequenceNumber(std::uint32_t number);
    [[nodiscard]] double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);
    [[nodiscard]] std::uint16_t GetFeatureResultFlag() const;
    // flag = (flag | set) & ~clear.
    void ModifyFeatureResultFlag(std::uint16_t set, std::uint16_t clear);

    // The block; when there is none the result is marked modified and an
    // empty one named `name` (capacity 15000) is made.
    [[nodiscard]] DbGenericResultC* GetGenericFeatureResData(const char* name);
    // The result's block becomes `block` (taken over; null removes the
    // block) and the result is marked modified. 20020 for a capacity over
    // 15000: nothing taken, nothing marked.
    void SetGenericFeatureResData(DbGenericResultC* block);
    [[nodiscard]] const DbGenericResultC* PeekGenericFeatureResData() const;
};

}  // namespace ODM
