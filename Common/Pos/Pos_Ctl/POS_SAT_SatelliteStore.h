#pragma once
// Satellite data store: almanac, two ephemerides per satellite, health with
// user overrides, the elevation table and satellite positions.
#include "Pos/Pos_Ctl/POS_Records.h"

namespace BSS::TSK {
class SubjectC;
}

[[nodiscard]] long POS_SAT_SetAlmanac(const POS_SAT_ALMANAC& almanac);
[[nodiscard]] long POS_SAT_GetAlmanac(POS_SAT_ALMANAC* almanac);
[[nodiscard]] long POS_SAT_GetAlmRefTime(POS_GPS_TIME* refTime);
[[nodiscard]] long POS_SAT_GetAlmOrbitData(uint8_t prn, POS_SAT_ALM_ORBIT_DATA* data);
// RC_NA for a record without a valid PRN or without data (not stored).
[[nodiscard]] long POS_SAT_NewEphemeris(const POS_SAT_EPHEMERIS& ephemeris);
// iode -1: the current ephemeris.
[[nodiscard]] long POS_SAT_GetEphemeris(uint8_t prn, int16_t iode, POS_SAT_EPHEMERIS* ephemeris);
long POS_SAT_GetHealth(POS_SAT_HEALTH* withOverrides, POS_SAT_HEALTH* broadcast);
long POS_SAT_SetHealthOverrideForPos(const POS_SAT_HEALTH_OVERRIDES& overrides);
long POS_SAT_GetHealthOverrideForPos(POS_SAT_HEALTH_OVERRIDES* overrides);
long POS_SAT_SetMinSatElevForPos(double radians);
long POS_SAT_GetMinSatElev(double* radians);
long POS_SAT_GetNumVisibleSats(uint8_t* count);
long POS_SAT_GetElevAzimuth(POS_SAT_ELEV_AZIMUTH table[32]);
long POS_SAT_SortPrnByElev(uint8_t prns[32], POS_SAT_ELEV_AZIMUTH* table = nullptr);

namespace POS::SAT {

BSS::TSK::SubjectC* getAlmanacSubject();
BSS::TSK::SubjectC* getEphemerisSubject();
BSS::TSK::SubjectC* getVisibleSatsSubject();
BSS::TSK::SubjectC* getMinElevSubject();

struct IonoParamsT {
    POS_GPS_TIME refTime;
    double alpha[4];
    double beta[4];
};

// Engine start and end.
long init();
long cleanup();

[[nodiscard]] long getIonoParams(IonoParamsT* params);
// Per PRN 1 to 32 (index PRN-1) at the present time.
void getUsableFlags(bool usable[32]);
// Health of the current ephemeris at time t, -1 when none passes the age check.
void getEphemerisHealth(const POS_GPS_TIME& t, int16_t health[32]);
void setElevationTable(const POS_SAT_ELEV_AZIMUTH table[32]);
// POS_RC_SAT_EPH_TOO_OLD beyond 3 h or in another week.
[[nodiscard]] long checkEphemerisAge(const POS_SAT_EPHEMERIS& ephemeris, const POS_GPS_TIME& t);
// Earth-fixed position; POS_RC_SAT_BAD_ORBIT below 2e7 m semi-major axis.
[[nodiscard]] long satPosFromEphemeris(const POS_SAT_EPHEMERIS& ephemeris, double secondsOfWeek, double xyz[3]);
[[nodiscard]] long satPosFromAlmanac(const POS_SAT_ALM_ORBIT_DATA& almanac, uint16_t week, double secondsOfWeek,
                                     double xyz[3]);
// A full week from an 8-bit week number near the full week `near`.
uint16_t expandWeek(uint8_t week8, uint16_t near);

} // namespace POS::SAT
