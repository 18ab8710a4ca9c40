#pragma once
// The position and its measurement annotation as the engine hands them to
// the rest of the system: the shared value types with the few figures of a
// POS_POINT that have no place there (static count, latency, satellite
// masks, second quality).
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"

#include <bit>
#include <cstdint>

namespace POS {

class PositionC : public ODM::PositionC {
public:
    using ODM::PositionC::PositionC;
};

class GPSMeasDataC : public SDI::GPSMeasDataImplC {
public:
    unsigned char getNumSatsUsedL1() const { return static_cast<unsigned char>(std::popcount(m_ulSatsL1)); }
    unsigned char getNumSatsUsedL2() const { return static_cast<unsigned char>(std::popcount(m_ulSatsL2)); }

    uint32_t m_ulStaticCount = 0;
    int16_t m_sLatencyMs = 0;
    uint32_t m_ulSatsL1 = 0;
    uint32_t m_ulSatsL2 = 0;
    ODM::CoordinateQualityC m_quality;
};

namespace REF {

class GPSRefStationDataC : public SDI::GPSRefStationDataImplC {
public:
    static constexpr unsigned STATION_NAME_LENGTH = 17;

    uint32_t m_ulStationWord = 0;
    uint16_t m_uiStationId = 0;
    char16_t m_szStationName[STATION_NAME_LENGTH + 1] = {};
};

} // namespace REF

} // namespace POS
