/*
 * Carries the station equation handle's calls to the implementation record behind GetImpl, keeping
 * no values of its own. The centerline changes form on the way: the getter wraps the
 * implementation's reference in a feature handle, and the setter takes the reference out of the
 * handle it is given.
 */
#include "Api/ODM_DbRoadStationEquation.h"

#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbRoadStationEquationExtent.h"

namespace ODM {

namespace {

// The family's handles, entered when the library is loaded.
const bool g_dbRoadStationEquationHandlesEntered = registerKindHandles<DbRoadStationEquationKindT>();

}  // namespace

DbRoadStationEquationC* DbRoadStationEquationC::CreateRoadStationEquation(DbDatabaseC* database)
{
    return create(database);
}

DbRoadStationEquationC* DbRoadStationEquationC::CreateRoadStationEquation(DbDatabaseC* database,
                                                                          DbRoadStationEquationC* source)
{
    return create(database, source);
}

DbFeatureRefC DbRoadStationEquationC::GetCenterline() const
{
    return refHandleOf<DbFeatureRefC>(GetImpl()->getCenterline());
}

void DbRoadStationEquationC::SetCenterline(const DbFeatureRefC& centerline)
{
    // Nothing is compared at this level; the refusal of another job's feature comes out of this
    // call.
    GetImpl()->setCenterline(centerline.GetReference());
}

std::uint16_t DbRoadStationEquationC::GetStationScopeId() const
{
    return GetImpl()->getStationScopeId();
}

void DbRoadStationEquationC::SetStationScopeId(std::uint16_t stationScopeId)
{
    GetImpl()->setStationScopeId(stationScopeId);
}

std::int32_t DbRoadStationEquationC::GetStationBack() const
{
    return GetImpl()->getStationBack();
}

// Back and ahead are set separately and not compared here. In the roads application's unit, a
// point at 1000 m back and 1050 m ahead is held as 10000000 and 10500000.
void DbRoadStationEquationC::SetStationBack(std::int32_t station)
{
    GetImpl()->setStationBack(station);
}

std::int32_t DbRoadStationEquationC::GetStationAhead() const
{
    return GetImpl()->getStationAhead();
}

void DbRoadStationEquationC::SetStationAhead(std::int32_t station)
{
    GetImpl()->setStationAhead(station);
}

}  // namespace ODM
