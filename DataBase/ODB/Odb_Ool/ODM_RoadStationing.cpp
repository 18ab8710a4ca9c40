/*
 * Records the station range of one segment together with references to a centerline and a polyline
 * feature. Loading and assignment set the whole record, while each setter changes a single field
 * without looking at the others. Consistency between segment, scope and range is therefore up to
 * the caller.
 */
#include "ODB/Odb_Ool/ODM_RoadStationing.h"

namespace ODM {

namespace {

constexpr const char* kRoadStationingSource = "DataBase/ODB/Odb_Ool/ODM_RoadStationing";

}  // namespace

RoadStationingC::RoadStationingC(const RoadStationingC& other)
    : PersistentObjectT(other),
      m_centerline(keptForCopy(other.m_centerline)),
      m_polyline(keptForCopy(other.m_polyline)),
      m_segmentNum(other.m_segmentNum),
      m_stationScopeId(other.m_stationScopeId),
      m_stationFrom(other.m_stationFrom),
      m_stationTo(other.m_stationTo)
{
}

RoadStationingC::RoadStationingC(const ObjectIdC& storedId, const d_RefC<FeatureC>& centerline,
                                 const d_RefC<FeatureC>& polyline, uint32_t segmentNum, uint16_t stationScopeId,
                                 int32_t stationFrom, int32_t stationTo)
    : PersistentObjectT(storedId),
      m_centerline(centerline),
      m_polyline(polyline),
      m_segmentNum(segmentNum),
      m_stationScopeId(stationScopeId),
      m_stationFrom(stationFrom),
      m_stationTo(stationTo)
{
}

RoadStationingC& RoadStationingC::operator=(const RoadStationingC& other)
{
    if (&other != this) {
        // Both features are handed over before either is assigned, so a refused polyline does not
        // leave the target with the new centerline and its old polyline.
        beginAssignment({&other.m_centerline, &other.m_polyline}, kRoadStationingSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_centerline = other.m_centerline;
        m_polyline = other.m_polyline;
        m_segmentNum = other.m_segmentNum;
        m_stationScopeId = other.m_stationScopeId;
        m_stationFrom = other.m_stationFrom;
        m_stationTo = other.m_stationTo;
    }
    return *this;
}

RoadStationingC::~RoadStationingC()
{
    // Must stay in the most derived destructor, where the references and station values have not
    // yet been destroyed.
    record_before_image();
}

void RoadStationingC::setCenterline(const d_RefC<FeatureC>& centerline)
{
    assignReference(m_centerline, centerline, "", kRoadStationingSource, __LINE__);
}

void RoadStationingC::setPolyline(const d_RefC<FeatureC>& polyline)
{
    assignReference(m_polyline, polyline, "", kRoadStationingSource, __LINE__);
}

void RoadStationingC::setSegmentNum(uint32_t segmentNum)
{
    assignValue(m_segmentNum, segmentNum);
}

void RoadStationingC::setStationScopeId(uint16_t stationScopeId)
{
    assignValue(m_stationScopeId, stationScopeId);
}

// No comparison with m_stationTo is made here. Moving a range from 0-100 to 200-300 by setting
// this end first gives 200-100 until setStationTo(300) follows, so readers in between see a
// reversed range.
void RoadStationingC::setStationFrom(int32_t station)
{
    assignValue(m_stationFrom, station);
}

void RoadStationingC::setStationTo(int32_t station)
{
    assignValue(m_stationTo, station);
}

// Lets go of both features but keeps the segment number, scope and stations.
void RoadStationingC::release_owned_parts()
{
    m_centerline.clear();
    m_polyline.clear();
}

bool RoadStationingC::sync_references()
{
    // Both references are synchronised in one call, and its result becomes the result for the
    // whole record.
    return d_Ref_AnyC::sync_object_ids({&m_centerline, &m_polyline});
}

}  // namespace ODM
