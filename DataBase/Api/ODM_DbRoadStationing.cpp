/*
 * Passes the stationing handle's calls on to the implementation record behind GetImpl, which holds
 * the values. Centerline and polyline travel as references, wrapped into feature handles on
 * reading and unwrapped on writing, while the numbers pass through unchanged.
 */
#include "Api/ODM_DbRoadStationing.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRoadStationingExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRoadStationingHandlesEntered = registerKindHandles<DbRoadStationingKindT>();

}  // namespace

DbRoadStationingC* DbRoadStationingC::CreateRoadStationing(DbDatabaseC* database)
{
    return create(database);
}

DbRoadStationingC* DbRoadStationingC::CreateRoadStationing(DbDatabaseC* database, DbRoadStationingC* source)
{
    return create(database, source);
}

DbFeatureRefC DbRoadStationingC::GetCenterline() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getCenterline());
}

void DbRoadStationingC::SetCenterline(const DbFeatureRefC& centerline)
{
    GetImpl()->setCenterline(centerline.GetReference());
}

DbFeatureRefC DbRoadStationingC::GetPolyline() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getPolyline());
}

void DbRoadStationingC::SetPolyline(const DbFeatureRefC& polyline)
{
    // As with the centerline, the job check lies behind this call, not in the handle.
    GetImpl()->setPolyline(polyline.GetReference());
}

std::uint32_t DbRoadStationingC::GetSegmentNum() const
{
    return GetImpl()->getSegmentNum();
}

// Sort key 2 orders by polyline and this number, so a change can move the record in that order.
void DbRoadStationingC::SetSegmentNum(std::uint32_t segmentNum)
{
    GetImpl()->setSegmentNum(segmentNum);
}

std::uint16_t DbRoadStationingC::GetStationScopeId() const
{
    return GetImpl()->getStationScopeId();
}

void DbRoadStationingC::SetStationScopeId(std::uint16_t stationScopeId)
{
    GetImpl()->setStationScopeId(stationScopeId);
}

std::int32_t DbRoadStationingC::GetStationFrom() const
{
    return GetImpl()->getStationFrom();
}

// This end takes part in sort key 1, after polyline and scope; the other end does not.
void DbRoadStationingC::SetStationFrom(std::int32_t station)
{
    GetImpl()->setStationFrom(station);
}

std::int32_t DbRoadStationingC::GetStationTo() const
{
    return GetImpl()->getStationTo();
}

// The two ends are not compared here. A segment from 0 m to 250 m is held as 0 and 2500000 in the
// roads application's unit.
void DbRoadStationingC::SetStationTo(std::int32_t station)
{
    GetImpl()->setStationTo(station);
}

}  // namespace ODM
