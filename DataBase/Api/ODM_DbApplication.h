#pragma once
// The record of one use of an onboard application in a job: its identifier
// (at most 32 characters), domain kind, type, version, two flag words, two
// times, the instrument and total-station set-up it worked with, and two
// generic result blocks (its settings and its results) that it owns and
// observes. Technical points, features and free codes name it as their
// creator; its feature results are its children.
//
// Types below 15000 belong to the system's own applications: they come only
// from construction and copies, and a record of such a type keeps it.
//
// Assigning one record to another marks a stored target modified and
// refuses (20015) a reference into another job than the target's, as the
// reference setters do. IsEqual asks both records to hold a block or
// neither, so that it answers the same whichever side asks.
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_Application.h"

#include <cstdint>

namespace ODM {

// A set-up's family reaches applications through its technical points:
// its reference is declared here and completed where it is used.
class DbRexaInstrumentSetupRefC;
// The measurement family names the application that took a measurement:
// its set and the all-records iterator are declared here.
class DbRexaMeasurementSetC;
class DbAllIteratorC;
class DbAbortTesterI;
// Point and feature results name their application: their sets are
// declared here and completed where they are used.
class DbPointResultSetC;
class DbFeatureResultSetC;

class DbApplicationC;
class DbApplicationRefC;
class DbApplicationExtentC;
class DbApplicationIteratorC;
class DbApplicationSortCriterionC;
class DbApplicationFilterC;
class DbApplicationFilterListC;

struct DbApplicationKindT {
    using Impl = ApplicationC;
    using Record = DbApplicationC;
    using Ref = DbApplicationRefC;
    using Extent = DbApplicationExtentC;
    using Iterator = DbApplicationIteratorC;
    using SortCriterion = DbApplicationSortCriterionC;
    using Filter = DbApplicationFilterC;
    using FilterList = DbApplicationFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_ApplicationList;
    static constexpr const char* c_name = "Application";
};

class DbApplicationC : public DbRecordT<DbApplicationKindT> {
public:
    using ApplDomainKindT = ApplicationC::ApplDomainKindT;
    // By unique id (creation order), type or creation time; any other key
    // sorts by unique id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_ApplType = 1, SC_CreationTime = 2 };

    static constexpr unsigned MAX_APPL_ID_SIZE = ApplicationC::MAX_APPL_ID_SIZE;

    using DbRecordT::DbRecordT;
    // A transient record, the source of CreateApplication: a type over 65535
    // raises 20051, an identifier over 32 characters 20027.
    DbApplicationC(ApplDomainKindT domainKind, unsigned long applType);
    DbApplicationC(const char16_t* applId, ApplDomainKindT domainKind, unsigned long applType);
    DbApplicationC(const DbApplicationC& other) = default;
    DbApplicationC& operator=(const DbApplicationC& other) = default;
    ~DbApplicationC() override = default;

    // A new record of the job with domain kind 0 and type 0, or as a copy of
    // `source` (its references into another job left null): 30018 when the
    // job is not open for writing, 20047 without an active transaction of
    // the calling task. The record owns the handle.
    static DbApplicationC* CreateApplication(DbDatabaseC* database);
    static DbApplicationC* CreateApplication(DbDatabaseC* database, DbApplicationC* source);

    [[nodiscard]] const char16_t* GetApplId() const;
    // More than 32 characters raise 20027 and keep the old identifier.
    void SetApplId(const char16_t* applId);
    [[nodiscard]] unsigned long GetVersion() const;
    void SetVersion(unsigned long version);
    [[nodiscard]] ApplDomainKindT GetApplDomainKind() const;
    void SetApplDomainKind(ApplDomainKindT domainKind);
    [[nodiscard]] unsigned long GetApplType() const;
    // 20051, nothing changed, when the record holds a type below 15000 other
    // than 0 or `applType` lies outside 15000 .. 65535.
    void SetApplType(unsigned long applType);
    [[nodiscard]] unsigned long GetApplInfoFlag() const;
    // (flags OR set) AND NOT clear: a bit in both ends cleared.
    void ModifyApplInfoFlag(unsigned long set, unsigned long clear);
    [[nodiscard]] unsigned long GetLinkedObjectStatus() const;
    void ModifyLinkedObjectStatus(unsigned long set, unsigned long clear);
    [[nodiscard]] double GetCreationTime() const;
    void SetCreationTime(double time);
    [[nodiscard]] double GetModificationTime() const;
    void SetModificationTime(double time);

    // The block; when there is none the record is marked modified and an
    // empty one named `name` (capacity 15000) is made; the name of a block
    // already there is not looked at.
    [[nodiscard]] DbGenericResultC* GetGenericSettings(const char* name);
    // The record is marked modified, its block destroyed and `block` taken
    // over (null removes the block). 20020, nothing taken, for a capacity
    // over 15000.
    void SetGenericSettings(DbGenericResultC* block);
    // The block or null, without making one.
    [[nodiscard]] const DbGenericResultC* PeekGenericSettings() const;
    [[nodiscard]] DbGenericResultC* GetGenericResult(const char* name);
    void SetGenericResult(DbGenericResultC* block);
    [[nodiscard]] const DbGenericResultC* PeekGenericResult() const;

    [[nodiscard]] DbInstrumentInfoRefC GetInstrumentInfo() const;
    // 20015, nothing changed, for a reference into another job than the
    // record's.
    void SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo);
    [[nodiscard]] DbRexaInstrumentSetupRefC GetInstrumentSetup() const;
    void SetInstrumentSetup(const DbRexaInstrumentSetupRefC& instrumentSetup);

    // Whether the job holds a child of that kind of this record; false,
    // without asking the storage, for a record that is not stored.
    [[nodiscard]] bool HasPointResults() const;
    [[nodiscard]] bool HasRexaMeasurements() const;
    [[nodiscard]] bool HasFeatureResults() const;
    // The record's point results, feature results and total-station
    // measurements, owned by the record.
    [[nodiscard]] const DbPointResultSetC* GetPointResultSet() const;
    [[nodiscard]] const DbFeatureResultSetC* GetFeatureResultSet() const;
    [[nodiscard]] const DbRexaMeasurementSetC* GetRexaMeasurementSet() const;

    // Sets `iterator` up over everything this stored record's run logged
    // and stands it on the first item: `excludeMask` is added to the
    // iterator's mask (no bit cleared). 20033 for a record of no job.
    void SelectAllRelatedItems(DbAllIteratorC& iterator, unsigned long excludeMask, DbAbortTesterI* abortTester);

    // The times equal within 2^-52 of the larger's binary exponent, the
    // references when asked, the blocks by their values (both present or
    // both absent), everything else exactly.
    [[nodiscard]] bool IsEqual(const DbApplicationC& other, bool compareReferences) const;
};

}  // namespace ODM
