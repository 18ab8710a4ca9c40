#pragma once
// Records the correction inputs and outputs fill for the status screens and
// the receiver configuration, and the sensor-type mapping both share.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

namespace CDV::REL {

struct RtmeInObservationStatT {
    uint8_t ucNumSatsLow;  // satellites of the reference epoch
    uint8_t ucNumSatsHigh; // those of them with a valid second-signal measurement
    uint32_t ulAge;        // milliseconds since the last message
    double dQuality;       // percent of the expected messages received
};

constexpr int RTME_OBS_MAX_SATS = 24;

// Validity bits of a satellite record.
constexpr uint8_t RTME_L1_PHASE = 0x01;
constexpr uint8_t RTME_L2_PHASE = 0x02;
constexpr uint8_t RTME_L1_CODE = 0x04;
constexpr uint8_t RTME_L2_CODE = 0x08;

struct RtmeInSatObsT {
    uint8_t uiPrn;
    uint8_t ucValid;
    double dL1Phase;
    double dL2Phase;
    double dL1Code;
    double dL2Code;
};

struct RtmeInObservationDataT {
    uint16_t unWeek;
    uint32_t ulMs;
    uint8_t ucNumSats;
    RtmeInSatObsT aSats[RTME_OBS_MAX_SATS];
};

// The code corrections of the last RTCM 2 message 1/9 epoch, in ascending
// satellite order.
struct RtmeInRtcm1_2SatT {
    uint8_t uiSatId;
    double dPrc; // m, the message 2 delta included
    float fRrc;  // m/s
    uint8_t uiIod;
};
struct RtmeInRtcm1_2ObservationDataT {
    BSS::TIM::GpsC time;
    uint8_t uiNumSat;
    RtmeInRtcm1_2SatT aSats[12];
};

// What a reference station reports about itself: in the system's own
// format (battery charges, remaining logging time) or in CMR (flags).
struct BatteryStatusArvenaReferenceT {
    uint8_t uiPowerSource;
    uint8_t uiCharge[3]; // percent; 255 not known
};
struct MemoryStatusArvenaReferenceT {
    uint8_t bMemDevice;
    uint16_t unLoggingMinutes; // logging memory
    uint16_t unSecondMinutes;  // second memory
};
struct BatteryStatusCMRReferenceT {
    uint8_t bLowBattery;
};
struct MemoryStatusCMRReferenceT {
    uint8_t bLowMemory;
};

// What an output sent of one epoch, for its statistics.
struct RtmeOutEpochSummaryT {
    uint8_t numSats = 0;
    uint8_t numSatsL2 = 0;
    RtmeInObservationDataT sent{};
};

struct RtmeInReferenceStationT {
    char szName[17];
    uint16_t unRefStationId;
    uint8_t ucAntHeightValid;
    float fAntHeight;
    bool bPhaseCentre; // false: ground mark
    double adCoords[3];
};

enum eRefSensorType : uint8_t { eRefSensorUnknown = 0 };

// The reference receiver type of the engine as the sensor type the screens show.
eRefSensorType sensorTypeOfReceiver(uint8_t receiverType);

} // namespace CDV::REL
