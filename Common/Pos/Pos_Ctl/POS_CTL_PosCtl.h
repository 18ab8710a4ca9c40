#pragma once
// Position control: engine configuration, current antenna, receiver type,
// coordinate conversions, history, orbit issues of data and the subjects
// through which the engine announces changes.
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>

namespace BSS::TSK {
class MutexC;
class SubjectC;
}

[[nodiscard]] long POS_CTL_SetConfig(const POS_CTL_CONFIG& config);
long POS_CTL_GetConfig(POS_CTL_CONFIG* config);
// Descriptors and serial numbers are stored terminated within their fields.
long POS_CTL_SetAntennaInfo(const POS_ANT_INFO& antenna);
long POS_CTL_GetAntennaInfo(POS_ANT_INFO* antenna);
long POS_CTL_GetAntennaOffset(POS_ANT_OFFSET* offset);
long POS_CTL_SetReceiverType(uint8_t type);
bool POS_CTL_IsL2Active();
long POS_CTL_DbgSetPosManipulation(uint8_t manipulation);
long POS_CTL_SetKnownInitPos(const POS_POINT& point);
// RC_NA while a static or known-point initialisation runs.
[[nodiscard]] long POS_CTL_StartKinematicAmbInit();
long POS_CTL_StartStaticAmbInit();
long POS_CTL_StopStaticAmbInit();
// Limit 0: none; negative: 30.5 s. POS_RC_NO_KNOWN_POS without a usable
// known point.
[[nodiscard]] long POS_CTL_StartKnownPntAmbInit(int32_t limitMs);
long POS_CTL_StopKnownPntAmbInit();
[[nodiscard]] long POS_CTL_GetAmbInitData(POS_CTL_AMB_INIT_DATA* data);
// Latitude and longitude in radians; in and out may be the same record.
long POS_CTL_Cart2Geo(const POS_COORDS& in, POS_COORDS* out);
long POS_CTL_Geo2Cart(const POS_COORDS& in, POS_COORDS* out);
long POS_CTL_GetHistory(POS_CTL_HISTORY* history);
long POS_CTL_GetNswVersion(POS_CTL_NSW_VERSION* version);
// Per PRN (row PRN-1) the issue of data of the current and the previous
// ephemeris orbit of the orbit task, -1 where there is none.
long POS_CTL_GetOrbitIods(int16_t iods[32][2]);
// RC_OK, or RC_NOTOK when the orbit task's queue refused the wake-up.
[[nodiscard]] long POS_CTL_WakeupOrbitTask();

namespace POS::CTL {

BSS::TSK::SubjectC* getAmbInitSubject();
BSS::TSK::SubjectC* getAmbInitDoneSubject();
BSS::TSK::SubjectC* getAntennaSubject();
BSS::TSK::SubjectC* getConfigSubject();
BSS::TSK::SubjectC* getAmbCheckSubject();
BSS::TSK::SubjectC* getBadRefPosSubject();
BSS::TSK::SubjectC* getBadRefOutPosSubject();
// Told when the reference data stop coming in time (down) and when they
// come again (up).
BSS::TSK::SubjectC* getRefLinkSubject();
constexpr unsigned short EV_REF_LINK_DOWN = 0;
constexpr unsigned short EV_REF_LINK_UP = 1;
BSS::TSK::SubjectC* getDopLimitSubject();

long initControl();
long cleanupControl();

uint8_t getReceiverType();
uint8_t getPosManipulation();
uint8_t getInitKind();
[[nodiscard]] long getKnownPoint(POS_POINT* point);
// Ambiguity-initialisation state change; a negative input is left out.
void changeInitState(int result, int kind);
// Held by whoever starts or stops an initialisation (the kind, the rover's
// static counter, the main engine's mode and known-point state change
// together) and by the ambiguity solver while it works on the main engine
// and hands a check solution over to it.
BSS::TSK::MutexC& initialisationLock();
// The known-point state of the main engine's stored ambiguity table, read
// under the table's lock: the position task rewrites the table every epoch.
int32_t mainKnownPointState();
void appendHistory(uint8_t code, uint16_t value);

} // namespace POS::CTL
