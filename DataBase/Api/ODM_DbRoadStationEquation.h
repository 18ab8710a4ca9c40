#pragma once
// One station equation of a centerline: the station on its back side and
// the one on its ahead side, within a station scope. Stations are plain
// integers to the job; the roads application counts them in
// ten-thousandths of a metre.
//
// Every setter marks a stored record modified before it stores the value;
// so does an assignment, which also refuses a centerline of another job
// than the target's (20015), as the centerline setter does. A record is
// written only with its centerline set to a feature of its job.
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbRoadStationEquationRef.h"

#include <cstdint>

namespace ODM {

class DbRoadStationEquationC : public DbRecordT<DbRoadStationEquationKindT> {
public:
    // By unique id; by centerline.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_Centerline = 1 };

    using DbRecordT::DbRecordT;
    DbRoadStationEquationC() = default;
    DbRoadStationEquationC(const DbRoadStationEquationC& other) = default;
    DbRoadStationEquationC& operator=(const DbRoadStationEquationC& other) = default;
    ~DbRoadStationEquationC() override = default;

    // A new record of the job, with the defaults or as a copy of `source`
    // (a centerline of another job left out): 30018 when the job is not
    // open for writing, 20047 without an active transaction of the calling
    // task. The record owns the handle.
    static DbRoadStationEquationC* CreateRoadStationEquation(DbDatabaseC* database);
    static DbRoadStationEquationC* CreateRoadStationEquation(DbDatabaseC* database, DbRoadStationEquationC* source);

    [[nodiscard]] DbFeatureRefC GetCenterline() const;
    // 20015, nothing changed, for a feature of another job.
    void SetCenterline(const DbFeatureRefC& centerline);
    [[nodiscard]] std::uint16_t GetStationScopeId() const;
    void SetStationScopeId(std::uint16_t stationScopeId);
    [[nodiscard]] std::int32_t GetStationBack() const;
    void SetStationBack(std::int32_t station);
    [[nodiscard]] std::int32_t GetStationAhead() const;
    void SetStationAhead(std::int32_t station);
};

}  // namespace ODM
