#pragma once
// The stationing of one stringline as the job stores it: per segment a
// road stationing record (segment number, scope id, stations from and to in
// 0.0001 m). The object knows the stringline's station range and its gaps,
// and finds the segment of a chainage, holding a window of at most 41
// consecutive records around the last one asked for.
//
// Decisions:
// - No job error leaves the object: each read hands it to the transaction
//   manager's error handling and fails (segment 2, range false, first
//   station 0).
// - A stringline without records answers false from GetStationRange once;
//   the range then holds start 1e30, end -1e30, valid, and later calls
//   answer true with that empty range.
#include "WYM_RoadValues.h"

#include <cstdint>
#include <vector>

namespace ODM {
class DbDatabaseC;
class DbRoadStationingC;
class DbRoadStationingRefC;
class DbRoadStationingIteratorC;
} // namespace ODM

namespace WYM {

struct StationingT {
    std::uint32_t segment;
    std::uint16_t scopeId;
    std::int32_t stationFrom; // 0.0001 m
    std::int32_t stationTo;
};

struct ChainageGapT {
    double from;
    double to;
    std::uint16_t scopeId;
};

enum StationingResultT : long { STN_OK = 0, STN_NONE = 2 };

class StringlineStationingC {
public:
    static constexpr unsigned short WINDOW = 41;

    StringlineStationingC() = default;
    virtual ~StringlineStationingC() = default;

    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    void SetUniqueId(unsigned long uniqueId);
    unsigned long GetUniqueId() const { return m_uniqueId; }
    [[nodiscard]] bool GetStationRange(DoubleC* start, DoubleC* end, DoubleC* smallest, DoubleC* largest);
    [[nodiscard]] bool HasStationRange();
    bool IsInChainageGap(const ChainageC& chainage) const;
    [[nodiscard]] long GetSegmentFromStation(StationingT& out, const ChainageC& chainage);
    [[nodiscard]] long GetStationing(StationingT& out, unsigned short scopeId, unsigned long segment);
    double GetFirstStation();

    // The records held now, in the job's order.
    const std::vector<StationingT>& GetCachedStationing() const { return m_cache; }
    const std::vector<ChainageGapT>& GetChainageGaps() const { return m_gaps; }

private:
    ODM::DbDatabaseC* Database() const;
    bool RangeKnown() const;
    bool LoadRange();
    bool LoadWindowAroundSegment(std::uint32_t segment, std::uint16_t scopeId);
    bool LoadWindowAroundChainage(const ChainageC& chainage);
    void FillWindow(ODM::DbRoadStationingIteratorC& iterator);
    bool IsOwn(const ODM::DbRoadStationingRefC& record) const;
    // A record of this stringline, to be completed as a search pattern.
    ODM::DbRoadStationingC Pattern(ODM::DbDatabaseC* database) const;
    const StationingT* FindInCache(std::uint16_t scopeId, std::int32_t stored) const;
    const StationingT* FindSegmentInCache(std::uint16_t scopeId, std::uint32_t segment) const;

    unsigned long m_uniqueId = 0;
    std::vector<StationingT> m_cache;
    std::vector<ChainageGapT> m_gaps;
    DoubleC m_smallest, m_largest, m_start, m_end;
    unsigned short m_window = WINDOW;
    ODM::DbDatabaseC* m_database = nullptr;
};

} // namespace WYM
