/*
 * Brings the satellite geometry of the stations' channels to the current epoch and turns the
 * modelled delays into correction terms in metres and cycles. updateGeometry drives the rest: it
 * sets station flags and correction ages, marks the satellites that need a full computation, then
 * walks the stations from the last to station 0. A marked satellite is computed from its orbit
 * through satelliteAtTransmit; an unmarked one is extrapolated from the values left in
 * EngineStationsT, so that structure has to survive from epoch to epoch.
 */
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Cal/CElevAzimuth.h"
#include "Pos/Pos_Cal/CIonosphere.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

#include <cmath>
#include <cstring>

namespace POS::CAL {

using POS::CTL::StationObsSatT;
using POS::CTL::StationObsT;

namespace {

// Bits of a slot's flags. The first lets vel serve as the linear term of a correction that grows
// with age, the second adds acc as the quadratic term.
constexpr uint32_t SLOT_RANGE_CORRECTION = 0x80000;
constexpr uint32_t SLOT_RATE_CORRECTION = 0x100000;

// An index outside the table or a slot with sPrn 0 gives null, so callers can pass on a stored
// index without testing it.
const POS::ORB::OrbitT* orbitAt(const POS::ORB::OrbitDataT& orbits, int16_t index)
{
    if (index < 0 || index >= POS::ORB::ORBIT_SLOTS || orbits.aOrbits[index].sPrn == 0) {
        return nullptr;
    }
    return &orbits.aOrbits[index];
}

// The lowest slot with a code, whose range then fixes the transmit time; -1 when there is none.
int firstCode(const StationObsSatT& sat)
{
    for (int f = 0; f < POS_SIGNAL_SLOTS; ++f) {
        if (sat.flags[f] & POS::CTL::SO_SLOT_CODE) {
            return f;
        }
    }
    return -1;
}

int firstCorrection(const StationObsSatT& sat)
{
    for (int f = 0; f < POS_SIGNAL_SLOTS; ++f) {
        if (sat.flags[f] & SLOT_RANGE_CORRECTION) {
            return f;
        }
    }
    return -1;
}

// Station 0 delivers corrections for this satellite rather than observations.
bool isCorrectionSatellite(const EngineStationsT& stations, const StationObsSatT& sat, int station)
{
    return station == 0 && stations.aStation[0].cCorrInUse != 0 && firstCorrection(sat) >= 0;
}

// The value grows as the satellite sinks, so a larger number stands for a poorer signal. At 20
// degrees elevation model 0 gives (1 + 10 exp(-2)) squared, about 5.5, while model 2 gives about
// 1.007; the two agree at 10 degrees, with about 21.9. An unknown model weighs all elevations
// alike.
double elevationWeight(int32_t model, double zenithDeg)
{
    const double e = 90.0 - zenithDeg;
    switch (model) {
    case 0: {
        const double w = 1.0 + 10.0 * std::exp(-e / 10.0);
        return w * w;
    }
    case 1: {
        const double c = std::cos(zenithDeg * DEG_TO_RAD);
        return 1.0 / (c * c);
    }
    case 2: {
        const double x = e / 10.0;
        const double w = 1.0 + 10.0 * std::exp(-x * x * x);
        return w * w;
    }
    default:
        return 1.0;
    }
}

} // namespace

// Adds or removes one week at most, so the argument has to be the difference of two times of week:
// 10 - 604790 = -604780 becomes 20.
double wrapWeek(double dt)
{
    if (dt > 302400.0) {
        return dt - 604800.0;
    }
    if (dt < -302400.0) {
        return dt + 604800.0;
    }
    return dt;
}

// Zero alone does not mark a channel as empty; cValid -1 and weight -1 do, as updateGeometry also
// writes for a channel without a satellite.
void clearStations(EngineStationsT* stations)
{
    std::memset(stations, 0, sizeof *stations);
    for (int s = 0; s < GEO_STATIONS; ++s) {
        for (ChannelGeoT& g : stations->aGeo[s]) {
            g.cValid = -1;
            g.dWeight = -1.0;
        }
    }
}

// The offset is added only when both the caller and the station's lApplyOffset ask for it;
// otherwise the result is the plain position of the block.
void antennaPosition(const StationRecT& station, bool apply, double out[3])
{
    const PosBlockT& p = station.pos;
    for (int i = 0; i < 3; ++i) {
        out[i] = p.adXyz[i];
    }
    if (!apply || station.lApplyOffset == 0) {
        return;
    }
    const double n = station.adAntOffset[0], e = station.adAntOffset[1], u = station.adAntOffset[2];
    // The rotation rows map ECEF to north, east, up; their transpose maps back.
    const double east[3] = {p.adRotEast[0], p.adRotEast[1], 0.0};
    for (int i = 0; i < 3; ++i) {
        out[i] += p.adRotNorth[i] * n + east[i] * e + p.adRotUp[i] * u;
    }
}

// time_offset counts tenths of a second, so the limit of 0.005 s lies well below one count.
bool anyAged(const StationObsT& observation)
{
    for (const StationObsSatT& sat : observation.sat) {
        if (sat.prn != 0 && std::fabs(0.1 * sat.time_offset) > 0.005) {
            return true;
        }
    }
    return false;
}

// Ages run from the station's epoch to t and are positive when the station is behind. A station
// that is off by more than 5 ms, or has a satellite with an age of its own, switches to
// corrections.
void correctionAges(const EngineSettingsT& settings, EngineStationsT* stations, const StationObsT* observations,
                    int count, double t)
{
    for (int s = 0; s < count; ++s) {
        StationRecT& station = stations->aStation[s];
        const StationObsT& obs = observations[s];
        const double tauS = wrapWeek(t - station.dEpochTime);
        station.dCorrAge = tauS;
        const bool aged = anyAged(obs);
        if (std::fabs(tauS) > 0.005 || aged) {
            station.cCorrInUse = 1;
        }
        // Too old or too far ahead: this takes back the cCorrInUse possibly set just above, and
        // the station's channel corrections keep their earlier values.
        if (tauS > 59.999 || tauS < -9.999) {
            station.cEpochFlag = 1;
            station.cCorrInUse = 0;
            continue;
        }
        // The ageing factors; already scaled by the station age when no
        // satellite record carries an age of its own.
        const double tau2 = aged ? 1.0 : tauS * tauS;
        const float withRate[2] = {static_cast<float>(settings.m_dCorrVarWithRate * tau2 * tau2),
                                   static_cast<float>(4.0 * settings.m_dCorrVarWithRate * tau2)};
        const float noRate[2] = {static_cast<float>(settings.m_dCorrVarNoRate * tau2 * tau2),
                                 static_cast<float>(4.0 * settings.m_dCorrVarNoRate * tau2)};
        for (int k = 0; k < GEO_CHANNELS; ++k) {
            const StationObsSatT& sat = obs.sat[k];
            if (sat.prn == 0) {
                continue;
            }
            const double tau = 0.1 * sat.time_offset + tauS;
            const double ratio = aged ? tau * tau : 1.0;
            for (int f = 0; f < POS_SIGNAL_SLOTS; ++f) {
                ChannelCorrectionT& c = stations->aGeo[s][k].aCorr[f];
                // The huge variances remain for a slot without a range correction or with an age
                // outside the limits.
                c = {1e20f, 1e20f, 0.0, 0.0};
                if (!(tau > -9.999 && tau < 59.999) || !(sat.flags[f] & SLOT_RANGE_CORRECTION)) {
                    continue;
                }
                const double r1 = sat.vel[f], r2 = sat.acc[f];
                if (sat.flags[f] & SLOT_RATE_CORRECTION) {
                    c.fVar = static_cast<float>(withRate[0] * ratio * ratio);
                    c.fRateVar = static_cast<float>(withRate[1] * ratio);
                    c.dRange = (r1 + r2 * tau) * tau;
                    c.dRate = 2.0 * r2 * tau;
                } else {
                    c.fVar = static_cast<float>(noRate[0] * ratio * ratio);
                    c.fRateVar = static_cast<float>(noRate[1] * ratio);
                    c.dRange = r1 * tau;
                    c.dRate = 0.0;
                }
            }
        }
    }
}

// Marks are kept by PRN and shared by the stations, so a change seen at one station has the
// satellite computed afresh at the others too. It needs dEpochTime and cCorrInUse of this epoch,
// which updateGeometry sets beforehand.
void markChanges(EngineStationsT* stations, StationObsT* observations, int count, bool marks[33])
{
    for (int s = 0; s < count; ++s) {
        StationObsT& obs = observations[s];
        // A doppler_rate of 20 gives a limit of 54000, 100 gives 10800. With 0 the limit is
        // negative, which keeps the loop over the slots below from running.
        const double limit = obs.doppler_rate != 0 ? 54000.0 / (obs.doppler_rate * 0.05) : -1.0;
        for (int k = 0; k < GEO_CHANNELS; ++k) {
            StationObsSatT& sat = obs.sat[k];
            if (sat.prn <= 0 || sat.prn > 32) {
                continue;
            }
            ChannelGeoT& g = stations->aGeo[s][k];
            const uint8_t corrections = isCorrectionSatellite(*stations, sat, s) ? 1 : 0;
            // dRecvTime is written by a full computation but not by an extrapolation, so the
            // difference grows until it passes 4.95 s and the satellite is computed anew.
            if (std::fabs(wrapWeek(stations->aStation[s].dEpochTime - g.dRecvTime)) > 4.95 ||
                g.cSat != static_cast<uint8_t>(sat.prn)) {
                marks[sat.prn] = true;
            }
            // Away from station 0 corrections is 0, whereas satelliteAtTransmit stores 1 for a
            // satellite that station 0 corrects; once computed, such a satellite is therefore
            // marked again at the next epoch. For station 0 a new issue means another orbit, so
            // the old state must not pass as valid.
            if (g.cCorrections != corrections || (corrections && g.cIode != sat.issue)) {
                marks[sat.prn] = true;
                g.cValid = 0;
            }
            for (int f = 0; f < POS_SIGNAL_SLOTS && limit >= 0.0; ++f) {
                if ((sat.flags[f] & POS::CTL::SO_SLOT_DOPPLER) && std::fabs(sat.doppler[f]) > limit) {
                    // Cleared in the observation itself, so whoever reads it later finds no
                    // Doppler in this slot.
                    sat.flags[f] &= ~POS::CTL::SO_SLOT_DOPPLER;
                    marks[sat.prn] = true;
                }
            }
        }
    }
}

// Chooses the orbit, finds the transmit time from the code range and computes the satellite state
// there. The channel is invalid from the start and becomes valid once the state exists, so every
// early return leaves it unusable. The PRN must lie in 1 to 32, which updateGeometry checks.
int16_t satelliteAtTransmit(const GeometrySatDataT& satellites, EngineStationsT* stations,
                            const StationObsT* observations, int station, int channel, double t, uint16_t week,
                            ElevAzEntryT* entry)
{
    const POS::ORB::OrbitDataT& orbits = *satellites.pOrbits;
    const StationObsSatT& sat = observations[station].sat[channel];
    ChannelGeoT& g = stations->aGeo[station][channel];
    entry->lUse1 = entry->lUse2 = 0;
    entry->lOrbitError = 0;
    g.cValid = -1;
    g.dWeight = -1.0;
    const int prn = sat.prn;
    const POS::ORB::OrbitT* orbit = nullptr;
    int referenceChannel = -1;
    // Corrections from station 0 hold for the orbit issue they were formed with; with another
    // orbit its error would not cancel. The stations may carry the satellite in different
    // channels, hence the search.
    if (station != 0) {
        for (int k = 0; k < GEO_CHANNELS; ++k) {
            if (observations[0].sat[k].prn == sat.prn && isCorrectionSatellite(*stations, observations[0].sat[k], 0)) {
                referenceChannel = k;
            }
        }
    }
    const POS::ORB::OrbitT* current = orbitAt(orbits, orbits.asCurrent[prn]);
    if (referenceChannel >= 0) {
        const uint8_t issue = observations[0].sat[referenceChannel].issue;
        const POS::ORB::OrbitT* previous = orbitAt(orbits, orbits.asPrevious[prn]);
        // The issue has eight bits, so the low byte of sIod is compared: 300 matches issue 44.
        // lUse2 records that the previous orbit served, lUse1 that neither matched and the current
        // one is used regardless.
        if (current != nullptr && static_cast<uint8_t>(current->sIod) == issue) {
            orbit = current;
        } else if (previous != nullptr && static_cast<uint8_t>(previous->sIod) == issue) {
            orbit = previous;
            entry->lUse2 = 1;
        } else {
            orbit = current;
            entry->lUse1 = 1;
        }
    } else {
        orbit = current;
    }
    if (orbit == nullptr || satellites.asHealth[prn - 1] > 0) {
        return -1;
    }
    const int f = firstCode(sat);
    if (f < 0) {
        return GEO_NO_CODE;
    }
    const COrbit model;
    // A receiver clock error is contained in both t and the measured range and drops out, which
    // leaves the satellite's own clock reading. Its offset is then removed. A range of 21000 km is
    // about 0.070 s of travel.
    double transmit = t - sat.range[f] / SPEED_OF_LIGHT;
    transmit -= model.satelliteClock(transmit, prn, orbits.aOrbits, orbit == current ? orbits.asCurrent : orbits.asPrevious);
    const StationRecT& rec = stations->aStation[station];
    // The measured range belongs to the station's own epoch, so it is carried to t with the same
    // linear and quadratic terms as in correctionAges. Without a correction slot this cannot be
    // done and the satellite is given up.
    if (rec.cCorrInUse) {
        const double tau = 0.1 * sat.time_offset + rec.dCorrAge;
        const int c = firstCorrection(sat);
        if (c < 0) {
            return GEO_ORBIT_FAILED;
        }
        transmit -= tau * sat.vel[c] / SPEED_OF_LIGHT;
        if (sat.flags[c] & SLOT_RATE_CORRECTION) {
            transmit -= tau * tau * sat.acc[c] / SPEED_OF_LIGHT;
        }
    }
    int16_t iodc = 0;
    if (model.satelliteState(week, transmit, *orbit, &g.sat, &iodc) != 0) {
        entry->lOrbitError = 1;
        return GEO_ORBIT_FAILED;
    }
    g.dSatTime = transmit;
    g.cValid = 1;
    g.cCorrections = referenceChannel >= 0 ? 1 : 0;
    g.cIode = static_cast<uint8_t>(orbit->sIod);
    // Station 0 sends corrections for this satellite and computes no state itself, so it receives
    // this one. This happens only if the issue matched.
    if (referenceChannel >= 0 && entry->lUse1 == 0) {
        ChannelGeoT& reference = stations->aGeo[0][referenceChannel];
        reference.sat = g.sat;
        reference.cValid = 1;
        reference.cIode = g.cIode;
    }
    return 0;
}

// Needs the zenith angle, satellite time and issue of this channel, so it runs after them. The
// ionospheric part is returned per frequency, while the tropospheric part is added straight to
// dTropo. If a satellite is listed twice, the last entry counts.
void areaCorrection(const AreaCorrectionT& record, EngineStationsT* stations, int station, int channel,
                    double out[2])
{
    out[0] = out[1] = 0.0;
    ChannelGeoT& g = stations->aGeo[station][channel];
    const AreaEntryT* entry = nullptr;
    for (int i = 0; i < record.usCount && i < POS_STA_OBS_SATS; ++i) {
        if (record.aEntry[i].cSat == g.cSat) {
            entry = &record.aEntry[i];
        }
    }
    // A satellite absent from the record loses its validity, whereas a record that is too old,
    // below, merely gives zero terms and leaves the channel valid.
    if (entry == nullptr) {
        g.cValid = -1;
        return;
    }
    if (wrapWeek(g.dSatTime - record.dRefTime) > 180.0) {
        return;
    }
    if (entry->cCheckIssue && entry->cIssue != g.cIode) {
        g.cValid = -1;
        return;
    }
    const PosBlockT& m = stations->aStation[station].pos;
    const PosBlockT& r = stations->aStation[0].pos;
    const double dLat = (m.adGeo[0] - r.adGeo[0]) * DEG_TO_RAD;
    const double dLon = (m.adGeo[1] - r.adGeo[1]) * DEG_TO_RAD;
    const double cosLat = std::cos(m.adGeo[0] * DEG_TO_RAD);
    g.dTropo += 0.0637 * (entry->sN0 * dLat + entry->sE0 * dLon * cosLat);
    const double e = (90.0 - g.dZenith) * DEG_TO_RAD;
    // Slant factor of the broadcast ionosphere model, with the elevation in half circles: about
    // 1.0004 at the zenith and 1.77 at 30 degrees.
    const double x = 0.53 - e / M_PI;
    const double h = 1.0 + 16.0 * x * x * x;
    const double iono = 0.0637 * h * (entry->sNI * dLat + entry->sEI * dLon * cosLat);
    // The factors are 60/77 and 77/60, the ratio of the L2 and L1 frequencies and its inverse. The
    // second term is thus 1.647 times the first, as the inverse square law of the ionosphere
    // demands.
    out[0] = iono * 0.7792207792207791;
    out[1] = iono * 1.2833333333333334;
}

int16_t adjustTropoToStation(EngineStationsT* stations, int station, int other, int channel)
{
    ChannelGeoT& own = stations->aGeo[station][channel];
    if (station == other || own.cValid != 1) {
        return 0;
    }
    // Matched by satellite, since channel order may differ. Both zenith angles must be below 86
    // degrees; without a match the delay stays as it was.
    int match = -1;
    for (int k = 0; k < GEO_CHANNELS && match < 0; ++k) {
        const ChannelGeoT& g = stations->aGeo[other][k];
        if (g.cSat == own.cSat && g.dZenith < 86.0 && own.dZenith < 86.0) {
            match = k;
        }
    }
    if (match < 0) {
        return 0;
    }
    constexpr double R = 6378000.0;
    const StationRecT& s = stations->aStation[station];
    const StationRecT& o = stations->aStation[other];
    ChannelGeoT& ref = stations->aGeo[other][match];
    const double dh = s.pos.adGeo[2] - o.pos.adGeo[2];
    const double zOther = ref.dZenith * DEG_TO_RAD;
    // Law of sines in a spherical Earth: the ray meets the vertical at a smaller angle higher up.
    // For 80 degrees and dh = 1000 m it is about 79.95 degrees.
    const double zPrime = std::asin(R / (R + dh) * std::sin(zOther));
    if (s.aMeteo[0].dPressure == 0.0) {
        const double zenithDelay = std::cos(own.dZenith * DEG_TO_RAD) * own.dTropo;
        const double g = std::cos((zOther + zPrime) / 2.0);
        const ChannelGeoT& same = stations->aGeo[other][channel];
        ref.dTropo = std::cos(same.dZenith * DEG_TO_RAD) * same.dTropo / g;
        own.dTropo = zenithDelay / g + own.dTropo - zenithDelay / std::cos(zPrime);
        return 0;
    }
    // Refractive index minus one from pressure, temperature and vapour pressure; dry air at
    // 1013.25 and 288.15 gives about 273e-6.
    const auto refractivity = [](const TropoMeteoT& m) {
        const double e = vapourPressure(m), t = m.dTemperature;
        return (77.64 * m.dPressure / t - 12.96 * e / t + 371780.0 * e / (t * t)) * 1e-6;
    };
    // Delay in the air between the two station heights, along the slant: a mean of 270e-6 over 100
    // m at the zenith is 27 mm.
    const double slab = (refractivity(s.aMeteo[0]) + refractivity(o.aMeteo[0])) / 2.0 * dh / std::cos(zOther);
    const double old = own.dTropo;
    int16_t status = 0;
    tropoDelay(zPrime * RAD_TO_DEG, s.aMeteo[0], &own.dTropo, &status, nullptr, true);
    own.dTropo = ref.dTropo - (slab + own.dTropo - old);
    return status;
}

// The result is non-zero only for an epoch outside the week. A satellite that cannot be computed
// leaves its channel at cValid -1 and the loop goes on. count must be at least 1, as the last
// station supplies the reference time.
int16_t updateGeometry(const GeometrySatDataT& satellites, const EngineSettingsT& settings,
                       EngineStationsT* stations, StationObsT* observations, int count, int32_t correctionMode,
                       bool force, bool skipElevation, int row, CElevAzimuth* elevations)
{
    for (int s = 0; s < count; ++s) {
        StationRecT& station = stations->aStation[s];
        station.cCorrInUse = station.cEpochFlag = 0;
        station.acSolution[0] = station.acSolution[1] = 0;
        station.dCorrAge = 0.0;
        station.dEpochTime = observations[s].tow;
    }
    bool allReport = true;
    for (int s = 0; s < count; ++s) {
        allReport = allReport && observations[s].num_sats > 0;
    }
    const double roverTime = stations->aStation[count - 1].dEpochTime;
    if (correctionMode == 1) {
        correctionAges(settings, stations, observations, count, roverTime);
    } else if (count >= 2) {
        // Without aged corrections the epochs have to coincide within 5 ms; a mismatch flags both
        // that station and station 0.
        for (int s = 1; s < count; ++s) {
            if (std::fabs(wrapWeek(stations->aStation[s].dEpochTime - stations->aStation[0].dEpochTime)) > 0.005) {
                stations->aStation[s].cEpochFlag = 1;
                stations->aStation[0].cEpochFlag = 1;
            }
        }
    }
    // A step of more than 0.5 ms in station 0's clock offset since the last call for this row
    // forces a full computation of every satellite.
    if (observations[0].avail_flg & POS::CTL::SO_AVAIL_CLOCK) {
        if (std::fabs(observations[0].clk_offs - stations->adClockOffset[row]) > 0.0005) {
            force = true;
        }
        stations->adClockOffset[row] = observations[0].clk_offs;
    }
    bool marks[33] = {};
    if (force) {
        for (bool& m : marks) {
            m = true;
        }
    } else {
        markChanges(stations, observations, count, marks);
    }

    const POS::ORB::OrbitDataT& orbits = *satellites.pOrbits;
    const CIonosphere ionosphere;
    double previousTime = roverTime;
    // The descending order matters. A station with corrections takes over the time of the one
    // handled before it, satelliteAtTransmit fills channels of station 0 ahead of its turn, and
    // station 0 can copy the ionosphere of station 1.
    for (int m = count - 1; m >= 0; --m) {
        StationRecT& station = stations->aStation[m];
        const StationObsT& obs = observations[m];
        const double t = station.cCorrInUse ? previousTime : station.dEpochTime;
        previousTime = t;
        if (t < 0.0 || t > 604800.0) {
            return GEO_EPOCH_OUTSIDE_WEEK;
        }
        if (obs.num_sats <= 0) {
            continue;
        }
        double antenna[3];
        antennaPosition(station, true, antenna);
        const double antennaHeight = station.pos.adGeo[2] + (station.lApplyOffset ? station.adAntOffset[2] : 0.0);
        // Two sets of weather data 100 m apart, from which the change of the troposphere with
        // height is formed below.
        reduceMeteo(antennaHeight, station.pos.adGeo[0], settings.m_meteo, &station.aMeteo[0]);
        reduceMeteo(antennaHeight + 100.0, station.pos.adGeo[0], settings.m_meteo, &station.aMeteo[1]);
        // Only the position moves to the antenna; the rotation rows stay those of the station.
        PosBlockT antennaBlock = station.pos;
        std::memcpy(antennaBlock.adXyz, antenna, sizeof antenna);
        ElevAzTableT table{};
        if (elevations != nullptr) {
            elevations->getStation(m, &table);
        }
        for (int k = 0; k < GEO_CHANNELS; ++k) {
            ChannelGeoT& g = stations->aGeo[m][k];
            const StationObsSatT& sat = obs.sat[k];
            if (sat.prn <= 0 || sat.prn > 32) {
                std::memset(&g, 0, sizeof g);
                g.cValid = -1;
                g.dWeight = -1.0;
                continue;
            }
            const int prn = sat.prn;
            g.cSat = static_cast<uint8_t>(prn);
            ElevAzEntryT& entry = table.aEntry[prn];
            entry.cSat = static_cast<uint8_t>(prn);
            entry.lInUse = 1;
            const bool correctionSat = isCorrectionSatellite(*stations, sat, m);
            // The satellite keeps its full computation and is moved on with constant acceleration.
            // The troposphere, ionosphere and correction terms at the end of the loop are not
            // reached and keep their last values.
            if (!marks[prn]) {
                entry.cKeepGeometry = 1;
                const int f = firstCode(sat);
                if (f < 0 || g.cValid != 1) {
                    continue;
                }
                const double clock = COrbit().satelliteClock(g.dSatTime, prn, orbits.aOrbits, orbits.asCurrent);
                const double now = correctionSat ? t : t - sat.range[f] / SPEED_OF_LIGHT - clock;
                const double j = wrapWeek(now - g.dSatTime);
                // The range has to be advanced before the rate, since it needs the old one: 500
                // m/s and 0.1 m/s2 over 1 s give 500.05 m.
                g.dRange += j * (g.dRangeRate + j * g.dRangeAcc / 2.0);
                g.dRangeRate += j * g.dRangeAcc;
                for (int i = 0; i < 3; ++i) {
                    g.adLos[i] += j * g.adLosRate[i];
                }
                // Moved along so that the next step covers only the time since this one;
                // dSatTimeUsed stays at the last full computation.
                g.dSatTime = now;
                continue;
            }
            // The range is zero because corrections, not observations, arrive here. cValid is left
            // alone: it was set while another station computed this satellite with a matching
            // orbit.
            if (correctionSat) {
                g.dRange = g.dRangeRate = g.dRangeAcc = 0.0;
                g.dSatTime = t;
                g.cCorrections = 1;
                g.cIode = sat.issue;
            } else {
                if (satelliteAtTransmit(satellites, stations, observations, m, k, t,
                                        static_cast<uint16_t>(obs.week), &entry) != 0) {
                    continue;
                }
                RangeT range{};
                LineOfSightT los{};
                COrbit().rangeAndLos(antenna, g.sat, &range, &los);
                g.dRange = range.dRange;
                g.dRangeRate = range.dRate;
                g.dRangeAcc = range.dAcc;
                std::memcpy(g.adLos, los.adUnit, sizeof g.adLos);
                std::memcpy(g.adLosRate, los.adRate, sizeof g.adLosRate);
                entry.cRising = static_cast<int8_t>(range.dRate > 0.0 ? -1 : 1);
            }
            g.dSatTimeUsed = g.dSatTime;
            g.dRecvTime = t;
            if (!skipElevation && !correctionSat) {
                // dRange contains the satellite clock, which is added back to obtain the geometric
                // distance. adLos points from the satellite to the antenna, hence the minus signs.
                const double rho = g.dRange + SPEED_OF_LIGHT * g.sat.dClock;
                const double satPos[3] = {antenna[0] - g.adLos[0] * rho, antenna[1] - g.adLos[1] * rho,
                                          antenna[2] - g.adLos[2] * rho};
                double distance = 0.0;
                directionTo(antennaBlock, satPos, &g.dZenith, &g.dAzimuth, &distance);
                entry.dTime = t;
                entry.dElevation = 90.0 - g.dZenith;
                entry.dAzimuth = g.dAzimuth;
                entry.cComputed = 1;
                entry.lValid = 1;
                g.dWeight = elevationWeight(settings.m_lWeightModel, g.dZenith);
                g.dTropo = g.dTropoDh = g.dTropoWet = 0.0;
                // Outside these heights or below the horizon the three tropospheric values remain
                // zero.
                if (antennaHeight > -1000.0 && antennaHeight < 40000.0 && g.dZenith <= 90.0) {
                    const bool total = m == 0 || (row == 2 && settings.m_lFloatOnly == 0);
                    int16_t status = 0;
                    double above = 0.0, wetAbove = 0.0;
                    tropoDelay(g.dZenith, station.aMeteo[0], &g.dTropo, &status, &g.dTropoWet, total);
                    tropoDelay(g.dZenith, station.aMeteo[1], &above, &status, &wetAbove, total);
                    // Loss of delay per metre of height: 2.40 m here and 2.37 m at 100 m above
                    // give 0.0003. It must be formed before adjustTropoToStation changes dTropo.
                    g.dTropoDh = -(above - g.dTropo) / 100.0;
                    if (settings.m_meteo.lModel == 3) {
                        adjustTropoToStation(stations, m, 0, k);
                    }
                }
            }
            g.adIono[0] = g.adIono[1] = 0.0;
            int copyFrom = -1;
            // With the same values at both stations the ionosphere drops out of their difference.
            // Station 1 has already been handled in this pass.
            if (settings.m_lIonoCopy == 1 && allReport && m == 0 && count >= 2) {
                for (int c = 0; c < GEO_CHANNELS; ++c) {
                    if (stations->aGeo[1][c].cSat == g.cSat) {
                        copyFrom = c;
                    }
                }
            }
            if (copyFrom >= 0) {
                g.adIono[0] = stations->aGeo[1][copyFrom].adIono[0];
                g.adIono[1] = stations->aGeo[1][copyFrom].adIono[1];
            } else if (settings.m_lIonoModel == 4 && orbits.almanac.uiValid) {
                double delay = 0.0;
                ionosphere.klobuchar(t, 90.0 - g.dZenith, g.dAzimuth, station.pos.adGeo[0], station.pos.adGeo[1],
                                     orbits.almanac.adAlpha, orbits.almanac.adBeta, &delay);
                g.adIono[0] = delay;
                g.adIono[1] = delay * L2_IONO_FACTOR;
            }
            // No antenna or satellite model is configured for the engine's
            // stations, so the extra per-frequency terms stay zero.
            g.adExtra[0] = g.adExtra[1] = 0.0;
            double area[2] = {0.0, 0.0};
            if (settings.m_lNoAreaCorrection == 0 && m != 0 && stations->area.cPresent &&
                stations->area.lEnabled == 1) {
                areaCorrection(stations->area, stations, m, k, area);
            }
            // In the metre terms both delays are subtracted. In the cycle terms the ionosphere and
            // the area part change sign, as the carrier phase is advanced by the ionosphere, while
            // the troposphere keeps its sign. An ionosphere of 5 m and a troposphere of 3 m give
            // -8 m here and +2 m before scaling to cycles. The third slot repeats the first.
            g.adCorrMetres[0] = g.adExtra[0] - (g.adIono[0] + g.dTropo) + area[0];
            g.adCorrMetres[1] = g.adExtra[1] - (g.dTropo + g.adIono[1]) + area[1];
            g.adCorrMetres[2] = g.adCorrMetres[0];
            g.adCorrCycles[0] = (g.adIono[0] - g.dTropo - area[0] + g.adExtra[0]) * INVERSE_LAMBDA1;
            g.adCorrCycles[1] = (g.adIono[1] - g.dTropo - area[1] + g.adExtra[1]) * INVERSE_LAMBDA2;
            g.adCorrCycles[2] = g.adCorrCycles[0];
        }
        // table is a local copy, so its new directions reach elevations only through this merge.
        if (elevations != nullptr && !skipElevation && station.lMode != 0 &&
            (row == 1 || (row == 2 && settings.m_lFloatOnly == 1))) {
            table.dMergeTime = t;
            elevations->mergeStation(m, table);
        }
    }
    return 0;
}

} // namespace POS::CAL
