#pragma once
// Reference station store: everything known about the one reference station
// the rover works with (position, antenna, received parameters, the last six
// reference epochs, a virtual-reference correction) and, when this receiver
// is a reference station itself, the outgoing position and the registered
// out-observation requests. A new link station id clears the store and
// issues a new normalised id (link id | generation << 16).
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>

namespace BSS::TSK {
class SubjectC;
}

// Registered by the correction outputs; called with the real-time lock held.
class POS_REF_COutObsRequest {
public:
    // Output interval in milliseconds, never 0.
    virtual uint32_t GetOutRate() = 0;
    virtual void NewOutObs(const POS_OBSERVATION* sets, uint8_t count) = 0;

protected:
    ~POS_REF_COutObsRequest() = default;
};

[[nodiscard]] long POS_REF_NewObservation(const POS_OBSERVATION& observation);
// Handle: sequence << 8 | slot; 0 the newest epoch.
[[nodiscard]] long POS_REF_GetObservation(uint16_t handle, POS_OBSERVATION* observation);
[[nodiscard]] long POS_REF_GetObsNumSats(uint16_t handle, POS_OBS_NUM_SATS* counts);
[[nodiscard]] long POS_REF_GetCostasCN0(uint16_t handle, POS_OBS_COSTAS_CN0 table[32]);
[[nodiscard]] long POS_REF_NewPosition(const POS_REF_POINT& point, const float* antennaHeight, const POS_PNT_HORZ_OFFSET* offset);
// want: bits 0-1 point kind, bit 2 cartesian, bit 3 without the antenna height correction.
[[nodiscard]] long POS_REF_GetPosition(uint32_t station, uint8_t want, POS_REF_POINT* point);
[[nodiscard]] long POS_REF_GetStationData(uint32_t station, POS_REF_STATION_DATA* data);
// The name ends at its terminator or after 17 characters.
[[nodiscard]] long POS_REF_SetDbInfo(uint32_t normalisedId, uint32_t dbId, const char16_t* name);
long POS_REF_SetParameterCfg(const POS_REF_PARAMETER_CFG& cfg);
long POS_REF_GetParameterCfg(POS_REF_PARAMETER_CFG* cfg);
[[nodiscard]] long POS_REF_NewParameters(const POS_REF_PARAMETERS& parameters);
[[nodiscard]] long POS_REF_GetParameters(uint32_t station, POS_REF_PARAMETERS* parameters);
[[nodiscard]] long POS_REF_GetRcvdParameters(uint32_t station, POS_REF_PARAMETERS* parameters);
[[nodiscard]] long POS_REF_NewVirtualRefStnCorr(const POS_REF_VR_CORRECTION& correction);
long POS_REF_SetRealtimeCfg(const POS_REF_RTIME_CFG& cfg);
long POS_REF_GetRealtimeCfg(POS_REF_RTIME_CFG* cfg);
long POS_REF_EnforceRefMode(bool on);
bool POS_REF_GetRefModeFlag();
[[nodiscard]] long POS_REF_RegisterOutObsRequest(POS_REF_COutObsRequest* request);
[[nodiscard]] long POS_REF_UnregisterOutObsRequest(POS_REF_COutObsRequest* request);
[[nodiscard]] long POS_REF_UpdateOutObsRequest(POS_REF_COutObsRequest* request);
[[nodiscard]] long POS_REF_SetOutPosition(const POS_REF_POINT& point);
[[nodiscard]] long POS_REF_GetOutPosition(uint8_t want, POS_REF_POINT* point, float* antennaHeight, POS_PNT_HORZ_OFFSET* offset);
[[nodiscard]] long POS_REF_GetOutAntenna(POS_ANT_INFO* antenna);
long POS_REF_GetOutReceiverType(uint8_t* type);
bool POS_REF_IsL2Active();

namespace POS::REF {

constexpr int OUT_REQUEST_SLOTS = 10;
// The out-request subject's events, the slot as parameter: a request
// registered or updated, or one withdrawn.
constexpr unsigned short OUT_REQUEST_ASKED = 1;
constexpr unsigned short OUT_REQUEST_WITHDRAWN = 0;

BSS::TSK::SubjectC* getInvalidRefSubject();
BSS::TSK::SubjectC* getParamSubject();
BSS::TSK::SubjectC* getPositionSubject();
BSS::TSK::SubjectC* getStationDataSubject();
BSS::TSK::SubjectC* getRcvParamSubject();
BSS::TSK::SubjectC* getObservationSubject();
BSS::TSK::SubjectC* getCoordinatesSubject();
BSS::TSK::SubjectC* getCorrectionSubject();
BSS::TSK::SubjectC* getRealtimeCfgSubject();
BSS::TSK::SubjectC* getOutRequestSubject();

// Engine start: real-time configuration and requests, outgoing position,
// observation ring, station block, in that order.
long init();
// The store holds nothing to release.
long cleanup();

// RC_NA without a correction.
[[nodiscard]] long getVirtualRefCorrection(uint32_t station, POS_REF_VR_CORRECTION* correction);
// L1 phase centre, geodetic. On failure the id asked for and zero coordinates.
[[nodiscard]] long getReferencePositionL1(uint32_t station, POS_COORDS* coords, uint32_t* normalisedId);
[[nodiscard]] long getOutPositionL1(POS_COORDS* coords);
// 0 for an empty slot.
uint32_t getOutRate(int slot);
// Hands an output epoch to a slot when its time is a multiple of the slot's interval.
void handOutObservations(int slot, const POS_OBSERVATION* sets, uint8_t count);

} // namespace POS::REF
