#pragma once
// The engine's stations and the geometry of their channels, brought up to
// date once per epoch before any baseline is solved: epoch times and flags,
// correction ages and variances, antenna positions, reduced meteorology and
// per satellite the state at transmission time, range, line of sight,
// elevation weight, tropospheric and ionospheric delays, area corrections
// and the model corrections per frequency. Satellites seen again within a
// few seconds are propagated instead of recomputed.
#include "Pos/Pos_Cal/COrbit.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Cal/POS_CAL_Troposphere.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cstdint>

class CElevAzimuth;
struct ElevAzEntryT;
struct EngineSettingsT;

namespace POS::ORB {
struct OrbitDataT;
}

namespace POS::CAL {

constexpr int GEO_STATIONS = 2;
constexpr int GEO_CHANNELS = 12;
constexpr int16_t GEO_EPOCH_OUTSIDE_WEEK = 15126;
constexpr int16_t GEO_ORBIT_FAILED = 15126;
constexpr int16_t GEO_NO_CODE = 15142;
constexpr double EARTH_ROTATION_PER_METRE = 2.432387742e-13; // rad/m: omega_e / c
constexpr double SPEED_OF_LIGHT = 299792458.0;
constexpr double L2_IONO_FACTOR = 1.6469444444444443;
constexpr double L1_WAVELENGTH = 0.1902936727983649; // m
constexpr double L2_WAVELENGTH = 0.2442102134245683; // m
constexpr double INVERSE_LAMBDA1 = 5.255035468570727;
constexpr double INVERSE_LAMBDA2 = 4.09483283265251341;

// Antenna of a station: name and phase-centre model (flags bit 0: offsets).
struct StationAntennaT {
    char acName[31];
    EngineAntennaT model;
};

struct StationRecT {
    int32_t lType; // 1 known coordinates
    int32_t lMode; // 0 position unknown, else the observation type that established it
    uint8_t aucReserved[25];
    StationAntennaT antenna;
    uint32_t ulReserved;
    uint8_t cReserved;
    uint8_t aucStationData[18];
    double adAntOffset[3]; // north, east, up (m)
    int32_t lApplyOffset;
    TropoMeteoT aMeteo[2]; // at the antenna, 100 m above
    PosBlockT pos;
    double dEstablished; // time the position was established
    double dEpochTime;
    double dCorrAge;
    uint8_t cCorrInUse;
    uint8_t cEpochFlag;
    uint8_t acSolution[2]; // a solution of kind 0 / 1 this epoch
};

struct ChannelCorrectionT {
    float fVar;
    float fRateVar;
    double dRange;
    double dRate;
};

struct ChannelGeoT {
    uint8_t cSat;
    int8_t cValid; // 1 valid, 0 recompute, -1 (255) unset or area corrections unusable
    uint8_t cIode;
    uint8_t cCorrections;
    double dSatTime;
    SatStateT sat;
    uint8_t cUra; // the orbit table keeps no URA: 0
    double dRange, dRangeRate, dRangeAcc;
    double dSatTimeUsed;
    double adLos[3], adLosRate[3];
    double dRecvTime;
    double dZenith;
    double dWeight; // -1.0 until computed
    double dAzimuth;
    double dTropo;
    double dTropoDh;
    double dTropoWet;
    ChannelCorrectionT aCorr[POS_SIGNAL_SLOTS];
    double adIono[2];
    double adExtra[2];
    double adCorrCycles[3];
    double adCorrMetres[3];
};

struct AreaEntryT {
    uint8_t cSat;
    uint8_t cCheckIssue;
    uint8_t cIssue;
    int16_t sNI, sEI, sN0, sE0; // 0.01 ppm
};

struct AreaCorrectionT {
    uint8_t cPresent;
    int32_t lEnabled;
    double dRefTime;
    double adOffset[3];
    uint16_t usCount;
    AreaEntryT aEntry[POS_STA_OBS_SATS];
};

// The stations of the position component with their channel geometry.
struct EngineStationsT {
    StationRecT aStation[GEO_STATIONS];
    ChannelGeoT aGeo[GEO_STATIONS][GEO_CHANNELS];
    AreaCorrectionT area;
    double adClockOffset[4]; // per row: station 0's clock offset last seen
};

// Orbits (ephemerides and broadcast ionosphere) and the ephemeris health per
// satellite (index PRN-1; > 0 unhealthy) that one epoch's geometry uses.
struct GeometrySatDataT {
    const POS::ORB::OrbitDataT* pOrbits;
    int16_t asHealth[32];
};

double wrapWeek(double dt);
void clearStations(EngineStationsT* stations);
void antennaPosition(const StationRecT& station, bool apply, double out[3]);
int16_t updateGeometry(const GeometrySatDataT& satellites, const EngineSettingsT& settings,
                       EngineStationsT* stations, POS::CTL::StationObsT* observations, int count,
                       int32_t correctionMode, bool force, bool skipElevation, int row, CElevAzimuth* elevations);
int16_t satelliteAtTransmit(const GeometrySatDataT& satellites, EngineStationsT* stations,
                            const POS::CTL::StationObsT* observations, int station, int channel, double t,
                            uint16_t week, ElevAzEntryT* entry);
void markChanges(EngineStationsT* stations, POS::CTL::StationObsT* observations, int count, bool marks[33]);
void correctionAges(const EngineSettingsT& settings, EngineStationsT* stations,
                    const POS::CTL::StationObsT* observations, int count, double t);
bool anyAged(const POS::CTL::StationObsT& observation);
// (F1, F2) for the channel, the geometric part added to its dTropo.
void areaCorrection(const AreaCorrectionT& record, EngineStationsT* stations, int station, int channel,
                    double out[2]);
// Model 3: the slant delay of one channel of `station` made consistent with
// the delay of the same satellite at station `other`; the status of the
// delay model, or 0.
int16_t adjustTropoToStation(EngineStationsT* stations, int station, int other, int channel);

} // namespace POS::CAL
