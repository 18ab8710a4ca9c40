#pragma once
// Which chainage range of which centerline one segment of a polyline
// covers: the centerline and polyline features, the segment number, the
// station scope and the stations from and to. Stations are plain integers
// to the job; the roads application counts them in ten-thousandths of a
// metre.
//
// Every setter marks a stored record modified before it stores the value;
// so does an assignment, which also refuses a feature of another job than
// the target's (20015), as the reference setters do. A record is written
// only with its centerline and polyline set to features of its job.
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbRoadStationingRef.h"

#include <cstdint>

namespace ODM {

class DbRoadStationingC : public DbRecordT<DbRoadStationingKindT> {
public:
    // By unique id; by polyline, scope and station from; by polyline and
    // segment.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_PolylineStation = 1, SC_PolylineSegment = 2 };

    using DbRecordT::DbRecordT;
    DbRoadStationingC() = default;
    DbRoadStationingC(const DbRoadStationingC& other) = default;
    DbRoadStationingC& operator=(const DbRoadStationingC& other) = default;
    ~DbRoadStationingC() override = default;

    // A new record of the job, with the defaults or as a copy of `source`
    // (a feature of another job left out): 30018 when the job is not open
    // for writing, 20047 without an active transaction of the calling task.
    // The record owns the handle.
    static DbRoadStationingC* CreateRoadStationing(DbDatabaseC* database);
    static DbRoadStationingC* CreateRoadStationing(DbDatabaseC* database, DbRoadStationingC* source);

    [[nodiscard]] DbFeatureRefC GetCenterline() const;
    // 20015, nothing changed, for a feature of another job.
    void SetCenterline(const DbFeatureRefC& centerline);
    [[nodiscard]] DbFeatureRefC GetPolyline() const;
    void SetPolyline(const DbFeatureRefC& polyline);
    [[nodiscard]] std::uint32_t GetSegmentNum() const;
    void SetSegmentNum(std::uint32_t segmentNum);
    [[nodiscard]] std::uint16_t GetStationScopeId() const;
    void SetStationScopeId(std::uint16_t stationScopeId);
    [[nodiscard]] std::int32_t GetStationFrom() const;
    void SetStationFrom(std::int32_t station);
    [[nodiscard]] std::int32_t GetStationTo() const;
    void SetStationTo(std::int32_t station);
};

}  // namespace ODM
