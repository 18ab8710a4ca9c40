/*
 * Writes road records that point at features already in the job, found by the unique ids
 * AddPolyline returns. Nothing here checkpoints or commits, so the test brackets the calls with
 * Begin and Commit.
 */
#include "RoadJob.h"

#include "WYM_StationEquation.h"

#include "Api/ODM_DbFeatureExtent.h"

namespace WymTest {

ODM::DbFeatureRefC RoadJobFixture::FeatureRef(unsigned long uniqueId) const
{
    return ODM::DbFeatureExtentC(m_database.get(), true).CreateRefForUniqueId(uniqueId);
}

// One record covers one segment within one station scope, so a line crossing several scopes needs
// several calls.
void RoadJobFixture::AddStationing(unsigned long centreline, unsigned long polyline, std::uint32_t segment,
                                   std::uint16_t scope, double from, double to)
{
    ODM::DbRoadStationingC* record = ODM::DbRoadStationingC::CreateRoadStationing(m_database.get());
    record->SetCenterline(FeatureRef(centreline));
    record->SetPolyline(FeatureRef(polyline));
    record->SetSegmentNum(segment);
    record->SetStationScopeId(scope);
    record->SetStationFrom(WYM::ToStoredStation(from));
    record->SetStationTo(WYM::ToStoredStation(to));
}

void RoadJobFixture::AddEquation(unsigned long centreline, std::uint16_t scope, double back, double ahead)
{
    ODM::DbRoadStationEquationC* record = ODM::DbRoadStationEquationC::CreateRoadStationEquation(m_database.get());
    record->SetCenterline(FeatureRef(centreline));
    record->SetStationScopeId(scope);
    // Stations go through ToStoredStation here as in AddStationing, so both kinds of record hold
    // the same form.
    record->SetStationBack(WYM::ToStoredStation(back));
    record->SetStationAhead(WYM::ToStoredStation(ahead));
}

} // namespace WymTest
