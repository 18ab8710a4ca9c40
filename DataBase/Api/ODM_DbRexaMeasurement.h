#pragma once
// One total-station observation: the measured values, a purpose (stored in
// one byte: 0 to 255), the set-up, calibration and correction in force,
// the application that took it, the technical point it produced and an
// optional result block of at most 15000 bytes.
//
// The measurement owns its block and observes it: the first change of the
// block marks the measurement modified. The block's handle belongs to the
// block. A reference setter, and an assignment of another measurement,
// refuses a reference into another job than the measurement's (20015) and
// changes nothing then; an assignment copies the values, the purpose, the
// five references and a copy of the source's block (or none), and marks a
// stored target modified, so that what it copied is written at the commit.
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbRexaCalibrationRef.h"
#include "Api/ODM_DbRexaCorrectionRef.h"
#include "Api/ODM_DbRexaInstrumentSetupRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "ODB/Odb_Ool/ODM_AnyFilter.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"

#include <cstdint>

namespace ODM {

class DbRexaMeasurementC;
class DbRexaMeasurementRefC;
class DbRexaMeasurementExtentC;
class DbRexaMeasurementIteratorC;
class DbRexaMeasurementSortCriterionC;
class DbRexaMeasurementFilterC;
class DbRexaMeasurementFilterListC;

struct DbRexaMeasurementKindT {
    using Impl = RexaMeasurementC;
    using Record = DbRexaMeasurementC;
    using Ref = DbRexaMeasurementRefC;
    using Extent = DbRexaMeasurementExtentC;
    using Iterator = DbRexaMeasurementIteratorC;
    using SortCriterion = DbRexaMeasurementSortCriterionC;
    using Filter = DbRexaMeasurementFilterC;
    using FilterList = DbRexaMeasurementFilterListC;
    static constexpr bool c_hasFilters = true;
    static constexpr std::int32_t c_filterBase = FT_RexaMeasurementList;
    static constexpr const char* c_name = "RexaMeasurement";
};

class DbRexaMeasurementC : public DbRecordT<DbRexaMeasurementKindT> {
public:
    using MeasurementPurposeKindT = RexaMeasurementC::MeasurementPurposeKindT;
    // By unique id, by result technical point, by application and time.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_ResultTechPoint = 1, SC_ApplicationTime = 2 };

    using DbRecordT::DbRecordT;
    DbRexaMeasurementC(const DbRexaMeasurementC& other) = default;
    DbRexaMeasurementC& operator=(const DbRexaMeasurementC& other) = default;
    ~DbRexaMeasurementC() override = default;

    // A new measurement of the job, empty or as a copy of `source` (its
    // block copied, a reference into another job left null): 30018 when the
    // job is not open for writing, 20047 without an active transaction of
    // the calling task. The measurement owns the handle.
    static DbRexaMeasurementC* CreateRexaMeasurement(DbDatabaseC* database);
    static DbRexaMeasurementC* CreateRexaMeasurement(DbDatabaseC* database, DbRexaMeasurementC* source);

    [[nodiscard]] SDI::RexaMeasDataC GetRexaMeasData() const;
    void SetRexaMeasData(const SDI::RexaMeasDataC& data);
    [[nodiscard]] MeasurementPurposeKindT GetMeasurementPurpose() const;
    void SetMeasurementPurpose(MeasurementPurposeKindT purpose);
    [[nodiscard]] DbRexaInstrumentSetupRefC GetRexaInstrumentSetup() const;
    void SetRexaInstrumentSetup(const DbRexaInstrumentSetupRefC& setup);
    [[nodiscard]] DbRexaCalibrationRefC GetRexaCalibration() const;
    void SetRexaCalibration(const DbRexaCalibrationRefC& calibration);
    [[nodiscard]] DbRexaCorrectionRefC GetRexaCorrection() const;
    void SetRexaCorrection(const DbRexaCorrectionRefC& correction);
    [[nodiscard]] DbApplicationRefC GetApplication() const;
    void SetApplication(const DbApplicationRefC& application);
    [[nodiscard]] DbTechnicalPointRefC GetResultTechPoint() const;
    void SetResultTechPoint(const DbTechnicalPointRefC& point);

    // The block; when there is none, the measurement is marked modified and
    // an empty one named `name` (capacity 15000) is made. The name of a
    // block already there is not compared.
    [[nodiscard]] DbGenericResultC* GetMeasurementResult(const char* name);
    // The block or null, without making one.
    [[nodiscard]] const DbGenericResultC* PeekMeasurementResult() const;
    // The measurement is marked modified, its block destroyed and `block`
    // taken over; the current block changes nothing. A block cannot be
    // taken away: null raises 20003, and nothing changes. 20020, and
    // nothing taken, for a capacity over 15000.
    void SetMeasurementResult(DbGenericResultC* block);
};

}  // namespace ODM
