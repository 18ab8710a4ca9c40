#pragma once
// The calibration of a total station in force for its measurements: the
// calibration values and the instrument they belong to.
//
// The instrument setter, and an assignment of another calibration, refuses
// an instrument of another job than the calibration's (20015) and changes
// nothing then; an assignment copies both attributes and marks a stored
// target modified, so that what it copied is written at the commit.
#include "Api/ODM_DbInstrumentInfoRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"

#include <cstdint>

namespace ODM {

class DbRexaCalibrationC;
class DbRexaCalibrationRefC;
class DbRexaCalibrationExtentC;
class DbRexaCalibrationIteratorC;
class DbRexaCalibrationSortCriterionC;
// Calibrations have no filters: the extent's filter operations take this
// class, which is only declared.
class DbRexaCalibrationFilterC;

struct DbRexaCalibrationKindT {
    using Impl = RexaCalibrationC;
    using Record = DbRexaCalibrationC;
    using Ref = DbRexaCalibrationRefC;
    using Extent = DbRexaCalibrationExtentC;
    using Iterator = DbRexaCalibrationIteratorC;
    using SortCriterion = DbRexaCalibrationSortCriterionC;
    using Filter = DbRexaCalibrationFilterC;
    static constexpr bool c_hasFilters = false;
    static constexpr const char* c_name = "RexaCalibration";
};

class DbRexaCalibrationC : public DbRecordT<DbRexaCalibrationKindT> {
public:
    // By unique id; any other key sorts so too.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0 };

    using DbRecordT::DbRecordT;
    DbRexaCalibrationC(const DbRexaCalibrationC& other) = default;
    DbRexaCalibrationC& operator=(const DbRexaCalibrationC& other) = default;
    ~DbRexaCalibrationC() override = default;

    // A new calibration of the job, empty or as a copy of `source` (an
    // instrument of another job left null): 30018 when the job is not open
    // for writing, 20047 without an active transaction of the calling task.
    // The calibration owns the handle.
    static DbRexaCalibrationC* CreateRexaCalibration(DbDatabaseC* database);
    static DbRexaCalibrationC* CreateRexaCalibration(DbDatabaseC* database, DbRexaCalibrationC* source);

    [[nodiscard]] SDI::RexaCalibrationDataC GetRexaCalibrationData() const;
    void SetRexaCalibrationData(const SDI::RexaCalibrationDataC& data);
    [[nodiscard]] DbInstrumentInfoRefC GetInstrumentInfo() const;
    void SetInstrumentInfo(const DbInstrumentInfoRefC& instrumentInfo);
};

}  // namespace ODM
