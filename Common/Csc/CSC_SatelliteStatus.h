#pragma once
// Records the common status controller fills from the position engine:
// per-satellite status and the reference parameters received over the
// correction link.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

namespace CSC {

struct SatStatT {
    static constexpr uint8_t ELEV_AZIMUTH = 0x01;
    static constexpr uint8_t L1_HEALTH_KNOWN = 0x02;
    static constexpr uint8_t L1_HEALTHY = 0x04;
    static constexpr uint8_t L2_HEALTH_KNOWN = 0x08;
    static constexpr uint8_t L2_HEALTHY = 0x10;
    static constexpr uint8_t ROVER_MEASURED = 0x20;
    static constexpr uint8_t REFERENCE_MEASURED = 0x40;

    uint8_t flags = 0;
    uint8_t status = 0;
    uint32_t elevation = 0; // the engine's value, bit for bit
    uint32_t azimuth = 0;
    float roverCN0[2] = {};
    float referenceCN0[2] = {};
};

struct SatelliteStatusT {
    static constexpr unsigned SATELLITES = 32;

    uint8_t valid = 0; // 1 when the almanac time is known
    BSS::TIM::GpsC almanacTime;
    SatStatT sats[SATELLITES];         // entry n for PRN n + 1
    uint8_t prnByElevation[SATELLITES] = {};
};

struct RcvdRefParametersT {
    char antennaDescriptor[32] = {};
    char antennaSerialNumber[32] = {};
    uint8_t antennaSetupId = 0;
    uint8_t antennaType = 0;
    uint8_t offsetsPresent = 0;
    float offsets[6] = {};
    uint8_t receiverType = 0;
};

} // namespace CSC
