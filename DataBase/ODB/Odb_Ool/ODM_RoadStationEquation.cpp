/*
 * Stores a pair of stations with their scope and the centerline they belong to, as a persistent
 * record. Each value is set independently, and neither the setters nor assignment compare the back
 * station with the ahead station.
 */
#include "ODB/Odb_Ool/ODM_RoadStationEquation.h"

namespace ODM {

namespace {

constexpr const char* kRoadStationEquationSource = "DataBase/ODB/Odb_Ool/ODM_RoadStationEquation";

}  // namespace

RoadStationEquationC::RoadStationEquationC(const RoadStationEquationC& other)
    : PersistentObjectT(other),
      m_centerline(keptForCopy(other.m_centerline)),
      m_stationScopeId(other.m_stationScopeId),
      m_stationBack(other.m_stationBack),
      m_stationAhead(other.m_stationAhead)
{
}

RoadStationEquationC::RoadStationEquationC(const ObjectIdC& storedId, const d_RefC<FeatureC>& centerline,
                                           uint16_t stationScopeId, int32_t stationBack, int32_t stationAhead)
    : PersistentObjectT(storedId),
      m_centerline(centerline),
      m_stationScopeId(stationScopeId),
      m_stationBack(stationBack),
      m_stationAhead(stationAhead)
{
}

RoadStationEquationC& RoadStationEquationC::operator=(const RoadStationEquationC& other)
{
    if (&other != this) {
        // The centerline is submitted before the stations are overwritten, so a refused reference
        // cannot leave new stations beside the old centerline.
        beginAssignment({&other.m_centerline}, kRoadStationEquationSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_centerline = other.m_centerline;
        m_stationScopeId = other.m_stationScopeId;
        m_stationBack = other.m_stationBack;
        m_stationAhead = other.m_stationAhead;
    }
    return *this;
}

RoadStationEquationC::~RoadStationEquationC()
{
    // Runs before the members are destroyed, so the record's last values are still available.
    record_before_image();
}

void RoadStationEquationC::setCenterline(const d_RefC<FeatureC>& centerline)
{
    assignReference(m_centerline, centerline, "", kRoadStationEquationSource, __LINE__);
}

void RoadStationEquationC::setStationScopeId(uint16_t stationScopeId)
{
    assignValue(m_stationScopeId, stationScopeId);
}

// Changes one half of the pair only. With back 1000 and ahead 1200, setting back to 1500 leaves
// 1500 and 1200 until setStationAhead is called as well.
void RoadStationEquationC::setStationBack(int32_t station)
{
    assignValue(m_stationBack, station);
}

void RoadStationEquationC::setStationAhead(int32_t station)
{
    assignValue(m_stationAhead, station);
}

void RoadStationEquationC::release_owned_parts()
{
    // The centerline is the only reference held; the scope and both stations are left unchanged.
    m_centerline.clear();
}

bool RoadStationEquationC::sync_references()
{
    return d_Ref_AnyC::sync_object_ids({&m_centerline});
}

}  // namespace ODM
