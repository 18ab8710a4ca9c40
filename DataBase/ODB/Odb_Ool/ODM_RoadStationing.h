#pragma once
// The stationing of one segment of a road's centerline: which centerline
// and polyline features it belongs to, the segment, the station scope and
// the stations it runs from and to. The roads application gives the
// station values their unit and the scope id its meaning; this class only
// keeps them.
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class RoadStationingC : public PersistentObjectT<RoadStationingC> {
public:
    // Sort keys: 0 unique id, 1 polyline, scope and station from, 2
    // polyline and segment.
    static constexpr int32_t c_sortKeyCount = 3;

    RoadStationingC() = default;
    RoadStationingC(const RoadStationingC& other);
    // As the mapper loads it.
    RoadStationingC(const ObjectIdC& storedId, const d_RefC<FeatureC>& centerline, const d_RefC<FeatureC>& polyline,
                    uint32_t segmentNum, uint16_t stationScopeId, int32_t stationFrom, int32_t stationTo);
    // Marks a stored target modified; 20015 for a feature of another job.
    RoadStationingC& operator=(const RoadStationingC& other);
    ~RoadStationingC() override;

    d_RefC<FeatureC> getCenterline() const { return m_centerline; }
    void setCenterline(const d_RefC<FeatureC>& centerline);
    d_RefC<FeatureC> getPolyline() const { return m_polyline; }
    void setPolyline(const d_RefC<FeatureC>& polyline);
    uint32_t getSegmentNum() const { return m_segmentNum; }
    void setSegmentNum(uint32_t segmentNum);
    uint16_t getStationScopeId() const { return m_stationScopeId; }
    void setStationScopeId(uint16_t stationScopeId);
    int32_t getStationFrom() const { return m_stationFrom; }
    void setStationFrom(int32_t station);
    int32_t getStationTo() const { return m_stationTo; }
    void setStationTo(int32_t station);

    void release_owned_parts() override;
    bool sync_references() override;

private:
    d_RefC<FeatureC> m_centerline;
    d_RefC<FeatureC> m_polyline;
    uint32_t m_segmentNum = 0;
    uint16_t m_stationScopeId = 0;
    int32_t m_stationFrom = 0;
    int32_t m_stationTo = 0;
};

}  // namespace ODM
