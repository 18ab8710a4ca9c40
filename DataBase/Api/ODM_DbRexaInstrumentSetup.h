#pragma once
// Where a total station stood and how it was oriented: the set-up values
// and their modification time, the station, source-station and back-side
// technical points and the instrument used.
//
// A reference setter, and an assignment of another set-up, refuses a
// reference into another job than the set-up's (20015) and changes
// nothing then; an assignment copies every attribute and marks a stored
// target modified, so that what it copied is written at the commit.
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"

#include <cstdint>

namespace ODM {

class DbRexaInstrumentSetupC;
class DbRexaInstrumentSetupRefC;
class DbRexaInstrumentSetupExtentC;
class DbRexaInstrumentSetupIteratorC;
class DbRexaInstrumentSetupSortCriterionC;
// Set-ups have no filters: the extent's filter operations take this class,
// which is only declared.
class DbRexaInstrumentSetupFilterC;

struct DbRexaInstrumentSetupKindT {
    using Impl = RexaInstrumentSetupC;
    using Record = DbRexaInstrumentSetupC;
    using Ref = DbRexaInstrumentSetupRefC;
    using Extent = DbRexaInstrumentSetupExtentC;
    using Iterator = DbRexaInstrumentSetupIteratorC;
    using SortCriterion = DbRexaInstrumentSetupSortCriterionC;
    using Filter = DbRexaInstrumentSetupFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "RexaInstrumentSetup";
};

class DbRexaInstrumentSetupC : public DbRecordT<DbRexaInstrumentSetupKindT> {
public:
    // By unique id; any other key sorts so too.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0 };

    using DbRecordT::DbRecordT;
    DbRexaInstrumentSetupC(const DbRexaInstrumentSetupC& other) = default;
    DbRexaInstrumentSetupC& operator=(const DbRexaInstrumentSetupC& other) = default;
    ~DbRexaInstrumentSetupC() override = default;

    // A new set-up of the job, empty or as a copy of `source` (a reference
    // into another job left null): 30018 when the job is not open for
    // writing, 20047 without an active transaction of the calling task. The
    // set-up owns the handle.
    static DbRexaInstrumentSetupC* CreateRexaInstrumentSetup(DbDatabaseC* database);
    static DbRexaInstrumentSetupC* CreateRexaInstrumentSetup(DbDatabaseC* database, DbRexaInstrumentSetupC* source);

    [[nodiscard]] SDI::RexaSetupDataC GetRexaSetupData() const;
    void SetRexaSetupData(const SDI::RexaSetupDataC& data);
    [[nodiscard]] double GetModificationTime() const;
    void SetModificationTime(double time);
    [[nodiscard]] DbTechnicalPointRefC GetStationTechPoint() const;
    void SetStationTechPoint(const DbTechnicalPointRefC& point);
    [[nodiscard]] DbTechnicalPointRefC GetSourceStationTechPoint() const;
    void SetSourceStationTechPoint(const DbTechnicalPointRefC& point);
    [[nodiscard]] DbTechnicalPointRefC GetBackSideTechPoint() const;
    void SetBackSideTechPoint(const DbTechnicalPointRefC& point);
    [[nodiscard]] DbInstrumentInfoRefC GetInstrumentInfo() const;
    void SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo);
};

}  // namespace ODM
