#pragma once
// The reference line part of the stake-out model: the single stake point as
// entered (station, offset and a height difference or a design height), the
// grid to walk (start station, intervals, pattern, how its points get their
// ids), and the values the stake-out computes: the stake point and the
// measured position relative to the reference, the reference's height and
// direction at the stake point and the arc's radius. Setters only assign;
// nothing is notified.
#include "STO_Types.h"

#include <cstdint>

namespace REF {

class RefLineModelC;

class StakeoutModelC {
public:
    // Grid patterns: every row from the first station again, or back and
    // forth from the station of the last stored point.
    enum GridPatternT : int32_t { GP_RESTART = 0, GP_BACK_AND_FORTH = 1 };
    // Grid point ids: the text of station and offset, or the running ids.
    enum GridPointIdModeT : int32_t { GID_STATION_OFFSET = 0, GID_RUNNING = 1 };

    explicit StakeoutModelC(RefLineModelC* reference) : m_reference(reference) {}
    virtual ~StakeoutModelC() = default;

    RefLineModelC* GetRefLineModel() const { return m_reference; }

    // The single stake point as entered (metres).
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    double GetStation() const { return m_station; }
    void SetStation(double station) { m_station = station; }
    double GetHeightDifference() const { return m_heightDifference; }
    void SetHeightDifference(double difference) { m_heightDifference = difference; }
    double GetDesignHeight() const { return m_designHeight; }
    void SetDesignHeight(double height) { m_designHeight = height; }
    // Set by the entry page when it had a height; after each stake point:
    // whether the stake point is valid and has a height.
    bool IsHeightGiven() const { return m_heightGiven; }
    void SetHeightGiven(bool given) { m_heightGiven = given; }

    double GetGridStartStation() const { return m_gridStartStation; }
    void SetGridStartStation(double station) { m_gridStartStation = station; }
    double GetGridStationInterval() const { return m_gridStationInterval; }
    void SetGridStationInterval(double interval) { m_gridStationInterval = interval; }
    double GetGridOffsetInterval() const { return m_gridOffsetInterval; }
    void SetGridOffsetInterval(double interval) { m_gridOffsetInterval = interval; }
    int32_t GetGridPattern() const { return m_gridPattern; }
    void SetGridPattern(int32_t pattern) { m_gridPattern = pattern; }
    int32_t GetGridPointIdMode() const { return m_gridPointIdMode; }
    void SetGridPointIdMode(int32_t mode) { m_gridPointIdMode = mode; }

    // The height of the reference at the stake station, without offset.
    STO::ValueC GetReferenceHeight() const { return m_referenceHeight; }
    void SetReferenceHeight(const STO::ValueC& v) { m_referenceHeight = v; }
    // The design height the height difference is taken to with height
    // source 2.
    STO::ValueC GetManualDesignHeight() const { return m_manualDesignHeight; }
    void SetManualDesignHeight(const STO::ValueC& v) { m_manualDesignHeight = v; }
    // The measured position relative to the reference.
    STO::ValueC GetCurrentOffset() const { return m_currentOffset; }
    void SetCurrentOffset(const STO::ValueC& v) { m_currentOffset = v; }
    STO::ValueC GetCurrentStation() const { return m_currentStation; }
    void SetCurrentStation(const STO::ValueC& v) { m_currentStation = v; }
    STO::ValueC GetCurrentRemaining() const { return m_currentRemaining; }
    void SetCurrentRemaining(const STO::ValueC& v) { m_currentRemaining = v; }
    STO::ValueC GetCurrentHeightAboveRef() const { return m_currentHeightAboveRef; }
    void SetCurrentHeightAboveRef(const STO::ValueC& v) { m_currentHeightAboveRef = v; }
    // The nominal offset of an arc grid's row; 0 otherwise.
    STO::ValueC GetGridOffset() const { return m_gridOffset; }
    void SetGridOffset(const STO::ValueC& v) { m_gridOffset = v; }
    // The stake point relative to the reference.
    STO::ValueC GetStakeOffset() const { return m_stakeOffset; }
    void SetStakeOffset(const STO::ValueC& v) { m_stakeOffset = v; }
    STO::ValueC GetStakeStation() const { return m_stakeStation; }
    void SetStakeStation(const STO::ValueC& v) { m_stakeStation = v; }
    STO::ValueC GetStakeRemaining() const { return m_stakeRemaining; }
    void SetStakeRemaining(const STO::ValueC& v) { m_stakeRemaining = v; }
    STO::ValueC GetStakeHeightOffset() const { return m_stakeHeightOffset; }
    void SetStakeHeightOffset(const STO::ValueC& v) { m_stakeHeightOffset = v; }
    // Bearing of the line, or of the arc's tangent at the stake station.
    STO::ValueC GetReferenceDirection() const { return m_referenceDirection; }
    void SetReferenceDirection(const STO::ValueC& v) { m_referenceDirection = v; }
    STO::ValueC GetArcRadius() const { return m_arcRadius; }
    void SetArcRadius(const STO::ValueC& v) { m_arcRadius = v; }

private:
    RefLineModelC* m_reference;
    double m_offset = 0.0;
    double m_station = 0.0;
    double m_heightDifference = 0.0;
    double m_designHeight = 0.0;
    bool m_heightGiven = false;
    double m_gridStartStation = 0.0;
    double m_gridStationInterval = 10.0;
    double m_gridOffsetInterval = 10.0;
    int32_t m_gridPattern = GP_BACK_AND_FORTH;
    int32_t m_gridPointIdMode = GID_STATION_OFFSET;
    STO::ValueC m_referenceHeight;
    STO::ValueC m_manualDesignHeight;
    STO::ValueC m_currentOffset;
    STO::ValueC m_currentStation;
    STO::ValueC m_currentRemaining;
    STO::ValueC m_currentHeightAboveRef;
    STO::ValueC m_gridOffset;
    STO::ValueC m_stakeOffset;
    STO::ValueC m_stakeStation;
    STO::ValueC m_stakeRemaining;
    STO::ValueC m_stakeHeightOffset;
    STO::ValueC m_referenceDirection;
    STO::ValueC m_arcRadius;
};

} // namespace REF
