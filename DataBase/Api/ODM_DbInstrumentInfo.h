#pragma once
// An instrument whose measurements the job holds: its identity data (name,
// type, family, serial numbers, angle accuracy, firmware versions, status)
// and its instrument group. Applications, set-ups and calibrations refer to
// it. Assigning one record to another copies both attributes and marks a
// stored target modified.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"

#include "SDI_InstrumentInfo.h"

#include <cstdint>

namespace ODM {

class DbInstrumentInfoC;
class DbInstrumentInfoRefC;
class DbInstrumentInfoExtentC;
class DbInstrumentInfoIteratorC;
class DbInstrumentInfoSortCriterionC;
// Instrument infos have no filters: the extent's filter operations take
// this class, which is only declared.
class DbInstrumentInfoFilterC;

struct DbInstrumentInfoKindT {
    using Impl = InstrumentInfoC;
    using Record = DbInstrumentInfoC;
    using Ref = DbInstrumentInfoRefC;
    using Extent = DbInstrumentInfoExtentC;
    using Iterator = DbInstrumentInfoIteratorC;
    using SortCriterion = DbInstrumentInfoSortCriterionC;
    using Filter = DbInstrumentInfoFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "InstrumentInfo";
};

class DbInstrumentInfoC : public DbRecordT<DbInstrumentInfoKindT> {
public:
    // By unique id (creation order); any other key sorts so too.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0 };

    using DbRecordT::DbRecordT;
    DbInstrumentInfoC(const DbInstrumentInfoC& other) = default;
    DbInstrumentInfoC& operator=(const DbInstrumentInfoC& other) = default;
    ~DbInstrumentInfoC() override = default;

    // A new instrument info of the job, empty or as a copy of `source`:
    // 30018 when the job is not open for writing, 20047 without an active
    // transaction of the calling task. The record owns the handle.
    static DbInstrumentInfoC* CreateInstrumentInfo(DbDatabaseC* database);
    static DbInstrumentInfoC* CreateInstrumentInfo(DbDatabaseC* database, DbInstrumentInfoC* source);

    [[nodiscard]] SDI::InstrumentInfoDataC GetInstrumentInfoData() const;
    void SetInstrumentInfoData(const SDI::InstrumentInfoDataC& data);
    [[nodiscard]] InstrumentInfoC::InstrumentGroupKindT GetInstrumentGroup() const;
    void SetInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT group);
};

}  // namespace ODM
