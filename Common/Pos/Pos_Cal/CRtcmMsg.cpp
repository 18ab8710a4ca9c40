/*
 * Turns station observations into corrections, or takes the clock drift out of their rates, in
 * place over a run of records. For a requested record reduce subtracts the computed range to each
 * satellite, using the orbit issue asked for, and then removes a receiver clock estimated as a
 * zenith-weighted mean. That clock is smoothed against the corrections kept from an earlier call,
 * and the clock-free result is kept for the next one, so successive calls depend on each other
 * until reset empties that memory. Records that are not requested keep the satellite motion in
 * their rates.
 */
#include "Pos/Pos_Cal/CRtcmMsg.h"
#include "Pos/Pos_Cal/COrbit.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using POS::CAL::ChannelGeoT;
using POS::CAL::EngineStationsT;
using POS::CAL::GeometrySatDataT;
using POS::CTL::StationObsSatT;
using POS::CTL::StationObsT;

namespace {

constexpr double RTCM_MSG_LAMBDA[3] = {POS::CAL::L1_WAVELENGTH, POS::CAL::L2_WAVELENGTH, POS::CAL::L1_WAVELENGTH};
constexpr uint32_t RTCM_MSG_CODE = POS::CTL::SO_SLOT_CODE;
constexpr uint32_t DOPPLER = POS::CTL::SO_SLOT_DOPPLER;
constexpr uint32_t FIRST_TERM = 0x80000;
constexpr uint32_t SECOND_TERM = 0x100000;
constexpr uint32_t CORRECTIONS = 0x02;

// Weighted means per frequency; a frequency without weight takes frequency 0's.
struct WeightedSumsT {
    double adSum[3] = {};
    double adWeight[3] = {};
    void add(int f, double w, double x)
    {
        adSum[f] += w * x;
        adWeight[f] += w;
    }
    bool any() const { return adWeight[0] > 0.0 || adWeight[1] > 0.0 || adWeight[2] > 0.0; }
    double mean(int f) const
    {
        if (adWeight[f] > 0.0) {
            return adSum[f] / adWeight[f];
        }
        // Without any weight the mean is 0, so subtracting it later changes nothing; smoothClock
        // also reads 0 as no prediction.
        return adWeight[0] > 0.0 ? adSum[0] / adWeight[0] : 0.0;
    }
};

double zenithWeight(double zenithDeg)
{
    if (zenithDeg >= 70.0) {
        return 1e-10;
    }
    // Stretches the angle so that the cosine reaches zero at 70 degrees: zenith 0 gives about 1,
    // and 35 gives the squared cosine of 45 degrees, 0.5. The added 1e-10 keeps the weight
    // positive, so low satellites still give a mean when there are no others.
    const double c = std::cos(zenithDeg * 90.0 / 70.0 * POS::CAL::DEG_TO_RAD);
    return c * c + 1e-10;
}

bool validGeometry(const ChannelGeoT& g) { return g.dZenith < 90.0 && g.dRange != 0.0; }

// Validity of a reduced value: its size, and on frequency 1 its agreement
// with frequency 0.
void checkReduced(StationObsSatT& sat, int frequencies, uint32_t bit, const double values[3], double limit,
                  double agreement)
{
    for (int f = 0; f < frequencies; ++f) {
        if (!(sat.flags[f] & bit)) {
            continue;
        }
        const bool tooLarge = std::fabs(values[f]) > limit;
        // Frequency 0 is handled first, so once its bit is cleared frequency 1 is held to the size
        // limit alone. With an agreement of 0.1, values 0.30 and 0.45 cost frequency 1 its bit
        // while frequency 0 keeps its own. Just the bit changes, not the value.
        const bool disagrees = f == 1 && (sat.flags[0] & bit) && std::fabs(values[1] - values[0]) > agreement;
        if (tooLarge || disagrees) {
            sat.flags[f] &= ~bit;
        }
    }
}

} // namespace

void CRtcmMsg::reset()
{
    for (int f = 0; f < 3; ++f) {
        m_adJumpLimit[0][f] = 100.0;
        m_adJumpLimit[1][f] = 1.0;
    }
    std::memset(&m_previous, 0, sizeof m_previous);
    // 0xFF marks a satellite without an entry; the zeros from the step before would point each
    // satellite at slot 0.
    std::memset(m_previous.aucSatTable, 0xFF, sizeof m_previous.aucSatTable);
    m_previous.dTime = -1.0;
}

// Marks the channels whose satellite has all four values on both frequency 0 and frequency 1. When
// none qualifies the mask is all false, and reduce then sets it to true throughout.
int16_t CRtcmMsg::checkComplete(const StationObsT& obs, bool mask[12]) const
{
    constexpr uint32_t all = RTCM_MSG_CODE | DOPPLER | FIRST_TERM | SECOND_TERM;
    bool any = false;
    for (int k = 0; k < 12; ++k) {
        const StationObsSatT& s = obs.sat[k];
        mask[k] = s.prn != 0 && (s.flags[0] & all) == all && (s.flags[1] & all) == all;
        any = any || mask[k];
    }
    return any ? 0 : RTCM_NOT_FOUND;
}

int16_t CRtcmMsg::findPrevious(uint8_t issue, uint8_t sat, int f) const
{
    if (sat > 32 || m_previous.aucSatTable[sat] == 0xFF) {
        return RTCM_NOT_FOUND;
    }
    const RefCorrSatT& s = m_previous.aSat[m_previous.aucSatTable[sat]];
    // Corrections made with different orbit issues also differ by the change of orbit, so the
    // issue must match. Code and rate are both required because the code prediction uses the rate.
    return s.cIode == issue && s.abCodeValid[f] && s.abRateValid[f] ? 0 : RTCM_NOT_FOUND;
}

// Returns what is left of the new value after taking off the old correction, not the prediction
// itself. An old code correction of 12.0 with rate 0.5 predicts 13.0 after 2 seconds, so a value
// of 13.4 gives 0.4. findPrevious must have returned 0 first, since the table entry is used as an
// index directly.
double CRtcmMsg::predictPrevious(int kind, double value, int f, uint8_t sat, double dt) const
{
    const RefCorrSatT& s = m_previous.aSat[m_previous.aucSatTable[sat]];
    return kind == 0 ? value - (s.adCode[f] + dt * s.adRate[f]) : value - s.adRate[f];
}

int16_t CRtcmMsg::smoothClock(int frequencies, double dt, double current[2][3], const double previous[2][3]) const
{
    if (dt == -1.0) {
        return RTCM_NO_DT;
    }
    // b is the share of the past. For a base below 1 it shrinks as the gap grows, and the cap of
    // 0.99 leaves the new value some influence.
    const double b = std::min(std::pow(m_dSmoothBase, dt), 0.99);
    double smoothed[2][3];
    for (int f = 0; f < frequencies; ++f) {
        for (int kind = 0; kind < 2; ++kind) {
            const double v = previous[kind][f];
            if (v == 0.0) {
                smoothed[kind][f] = current[kind][f];
                continue;
            }
            const double e = current[kind][f] - v;
            if (std::fabs(e) > m_adJumpLimit[kind][f]) {
                // The results go to a local array first, so this return leaves current untouched,
                // including the frequencies already passed.
                return RTCM_CLOCK_JUMP;
            }
            // Equals (1 - b) * current + b * previous: with b = 0.9, a current 10 and a previous 8
            // give 10 - 2 * 0.9 = 8.2.
            smoothed[kind][f] = current[kind][f] - e * b;
        }
    }
    for (int f = 0; f < frequencies; ++f) {
        current[0][f] = smoothed[0][f];
        current[1][f] = smoothed[1][f];
    }
    return 0;
}

// Gives range, range rate and range acceleration from station 0 to the channel's satellite under
// the wanted orbit issue. The ready geometry serves if it was made with that issue; otherwise the
// state is computed from a stored orbit. Returns 1 when there is no usable geometry or orbit and 2
// when the orbit model fails; out is not written in either case.
int16_t CRtcmMsg::rangeFor(const EngineStationsT& stations, const GeometrySatDataT& satellites, int channel,
                           uint16_t issue, double out[3]) const
{
    const ChannelGeoT& g = stations.aGeo[0][channel];
    const uint8_t wanted = static_cast<uint8_t>(issue);
    if (g.cIode == wanted) {
        if (g.cValid != 1) {
            return 1;
        }
        out[0] = g.dRange;
        out[1] = g.dRangeRate;
        out[2] = g.dRangeAcc;
        return 0;
    }
    const POS::ORB::OrbitDataT& orbits = *satellites.pOrbits;
    const auto orbitWithIssue = [&](const int16_t* map) -> const POS::ORB::OrbitT* {
        const int16_t slot = g.cSat <= 32 ? map[g.cSat] : int16_t(-1);
        if (slot < 0 || slot >= POS::ORB::ORBIT_SLOTS || orbits.aOrbits[slot].sPrn == 0 ||
            static_cast<uint8_t>(orbits.aOrbits[slot].sIod) != wanted) {
            return nullptr;
        }
        return &orbits.aOrbits[slot];
    };
    const POS::ORB::OrbitT* orbit = orbitWithIssue(orbits.asPrevious);
    if (orbit == nullptr) {
        orbit = orbitWithIssue(orbits.asCurrent);
    }
    if (orbit == nullptr) {
        return 1;
    }
    const COrbit model;
    SatStateT state{};
    if (model.satelliteState(static_cast<uint16_t>(orbit->sCentreWeek), g.dSatTime, *orbit, &state, nullptr) != 0) {
        return 2;
    }
    double antenna[3];
    POS::CAL::antennaPosition(stations.aStation[0], true, antenna);
    RangeT range{};
    LineOfSightT los{};
    model.rangeAndLos(antenna, state, &range, &los);
    out[0] = range.dRange;
    out[1] = range.dRate;
    out[2] = range.dAcc;
    return 0;
}

// requests[i] belongs to records[first + i], and channel k must mean the same satellite in the
// records, the requests and the geometry of station 0.
int16_t CRtcmMsg::reduce(StationObsT* records, const EngineStationsT& stations, const OutRequestT* requests,
                         const GeometrySatDataT& satellites, int first, int count, int frequencies)
{
    if (count <= 0) {
        return 0;
    }
    frequencies = std::clamp(frequencies, 1, 3);
    bool mask[12];
    // The mask comes from the first record and serves for all of them. It picks the satellites
    // that shape the clock; the others are still corrected. Unless there are exactly two
    // frequencies and at least one complete satellite, all channels take part.
    if (frequencies != 2 || checkComplete(records[first], mask) != 0) {
        for (bool& m : mask) {
            m = true;
        }
    }
    const ChannelGeoT* geo = stations.aGeo[0];
    bool firstRequested = true;
    double dt = -1.0;
    // The first requested-issue slot's clock terms: code, Doppler, first and
    // second correction term.
    double clock[4][3] = {};
    for (int i = 0; i < count; ++i) {
        StationObsT& rec = records[first + i];
        const OutRequestT& req = requests[i];
        if (req.cMode != 0) {
            if (firstRequested && rec.tow >= 0.0 && m_previous.dTime != -1.0) {
                const double d = std::fabs(POS::CAL::wrapWeek(rec.tow - m_previous.dTime));
                dt = d < 0.1 || d > 10.0 ? -1.0 : d;
            }
            WeightedSumsT sums[4], predicted[2];
            double ranges[12][3] = {};
            for (int k = 0; k < 12; ++k) {
                StationObsSatT& sat = rec.sat[k];
                if (sat.prn == 0) {
                    continue;
                }
                const uint8_t issue = static_cast<uint8_t>(req.ausIode[k]);
                if (rangeFor(stations, satellites, k, req.ausIode[k], ranges[k]) != 0) {
                    // A satellite without a range for the wanted issue cannot be corrected.
                    // Zeroing the slot makes its prn 0, which the later loops skip.
                    std::memset(&sat, 0, sizeof sat);
                    continue;
                }
                if (geo[k].dZenith >= 90.0 || ranges[k][0] == 0.0) {
                    sat.prn = 0;
                    continue;
                }
                sat.issue = issue;
                const double w = zenithWeight(geo[k].dZenith);
                for (int f = 0; f < frequencies; ++f) {
                    sat.flags[f] |= CORRECTIONS;
                    sat.range[f] -= ranges[k][0];
                    // Phase is in cycles, hence the division by the wavelength. In the same way
                    // acc is the factor of time squared, so it loses half the acceleration.
                    sat.phase[f] -= ranges[k][0] / RTCM_MSG_LAMBDA[f];
                    sat.doppler[f] = static_cast<float>(sat.doppler[f] - ranges[k][1]);
                    sat.vel[f] = static_cast<float>(sat.vel[f] - ranges[k][1]);
                    sat.acc[f] = static_cast<float>(sat.acc[f] - ranges[k][2] / 2.0);
                    if (!firstRequested || !mask[k]) {
                        continue;
                    }
                    if (sat.flags[f] & RTCM_MSG_CODE) {
                        sums[0].add(f, w, sat.range[f]);
                    }
                    if (sat.flags[f] & DOPPLER) {
                        sums[1].add(f, w, sat.doppler[f]);
                    }
                    if (sat.flags[f] & FIRST_TERM) {
                        sums[2].add(f, w, sat.vel[f]);
                    }
                    if (sat.flags[f] & SECOND_TERM) {
                        sums[3].add(f, w, sat.acc[f]);
                    }
                    // The new value still contains the clock and the kept correction does not, so
                    // their difference is a second estimate of the clock, one that ties it to the
                    // previous record.
                    if (dt != -1.0 && findPrevious(issue, static_cast<uint8_t>(sat.prn), f) == 0) {
                        if (sat.flags[f] & RTCM_MSG_CODE) {
                            predicted[0].add(f, w, predictPrevious(0, sat.range[f], f, static_cast<uint8_t>(sat.prn), dt));
                        }
                        if (sat.flags[f] & FIRST_TERM) {
                            predicted[1].add(f, w, predictPrevious(1, sat.vel[f], f, static_cast<uint8_t>(sat.prn), dt));
                        }
                    }
                }
            }
            // The clock found for the first requested record is used for the later requested ones
            // too, so their corrections share one clock.
            if (firstRequested) {
                for (int c = 0; c < 4; ++c) {
                    for (int f = 0; f < 3; ++f) {
                        clock[c][f] = sums[c].mean(f);
                    }
                }
                // Smoothing covers the code and first-term clocks; those for Doppler and the
                // second term stay plain means.
                if (predicted[0].any() || predicted[1].any()) {
                    double current[2][3], previous[2][3];
                    for (int f = 0; f < 3; ++f) {
                        current[0][f] = clock[0][f];
                        current[1][f] = clock[2][f];
                        previous[0][f] = predicted[0].mean(f);
                        previous[1][f] = predicted[1].mean(f);
                    }
                    // A clock jump leaves the unsmoothed terms in use.
                    if (smoothClock(frequencies, dt, current, previous) == 0) {
                        for (int f = 0; f < 3; ++f) {
                            clock[0][f] = current[0][f];
                            clock[2][f] = current[1][f];
                        }
                    }
                }
            }
            for (StationObsSatT& sat : rec.sat) {
                if (sat.prn == 0) {
                    continue;
                }
                double dop[3] = {}, vel[3] = {}, acc[3] = {};
                for (int f = 0; f < frequencies; ++f) {
                    sat.range[f] -= clock[0][f];
                    sat.phase[f] -= clock[0][f] / RTCM_MSG_LAMBDA[f];
                    sat.doppler[f] = static_cast<float>(sat.doppler[f] - clock[1][f]);
                    sat.vel[f] = static_cast<float>(sat.vel[f] - clock[2][f]);
                    sat.acc[f] = static_cast<float>(sat.acc[f] - clock[3][f]);
                    dop[f] = sat.doppler[f];
                    vel[f] = sat.vel[f];
                    acc[f] = sat.acc[f];
                }
                checkReduced(sat, frequencies, DOPPLER, dop, 10.0, 0.1);
                checkReduced(sat, frequencies, FIRST_TERM, vel, 10.0, 0.1);
                checkReduced(sat, frequencies, SECOND_TERM, acc, 0.1, 0.05);
            }
            if (firstRequested) {
                // Built aside and assigned at the end, because findPrevious still reads the old
                // record inside the loop. The stored values have the clock removed already, which
                // the next call's prediction relies on.
                RefCorrRecT rebuilt{};
                std::memset(rebuilt.aucSatTable, 0xFF, sizeof rebuilt.aucSatTable);
                rebuilt.dTime = rec.tow;
                int n = 0;
                for (int k = 0; k < 12; ++k) {
                    const StationObsSatT& sat = rec.sat[k];
                    if (sat.prn <= 0 || sat.prn > 32 || !mask[k] || geo[k].dZenith >= m_dZenithLimit ||
                        !(sat.flags[0] & RTCM_MSG_CODE || sat.flags[1] & RTCM_MSG_CODE || sat.flags[2] & RTCM_MSG_CODE)) {
                        continue;
                    }
                    RefCorrSatT& out = rebuilt.aSat[n];
                    out.cSat = static_cast<uint8_t>(sat.prn);
                    out.cIode = sat.issue;
                    for (int f = 0; f < frequencies; ++f) {
                        if (sat.flags[f] & RTCM_MSG_CODE) {
                            out.adCode[f] = sat.range[f];
                            out.abCodeValid[f] = 1;
                            ++rebuilt.ausWeighted[f];
                        }
                        // checkReduced has run by now, so a rejected rate is stored as invalid and
                        // findPrevious will refuse the satellite on that frequency next time.
                        if (sat.flags[f] & FIRST_TERM) {
                            out.adRate[f] = sat.vel[f];
                            out.abRateValid[f] = 1;
                        }
                        if (findPrevious(sat.issue, out.cSat, f) == 0 && dt != -1.0) {
                            ++rebuilt.ausPredicted[f];
                        }
                    }
                    rebuilt.aucSatTable[out.cSat] = static_cast<uint8_t>(n++);
                }
                m_previous = rebuilt;
                firstRequested = false;
            }
        } else {
            // This branch estimates a drift for each record from its own satellites, with no
            // smoothing; range and phase are left as they are.
            WeightedSumsT sums[3];
            for (int k = 0; k < 12; ++k) {
                StationObsSatT& sat = rec.sat[k];
                if (sat.prn == 0) {
                    continue;
                }
                if (!validGeometry(geo[k]) || geo[k].cValid != 1) {
                    for (int f = 0; f < 3; ++f) {
                        // The satellite stays in the record, but its rates cannot be compared with
                        // a geometry, so their bits go and the checks further down pass over it.
                        sat.flags[f] &= ~(DOPPLER | FIRST_TERM | SECOND_TERM);
                    }
                    continue;
                }
                if (!mask[k]) {
                    continue;
                }
                const double w = zenithWeight(geo[k].dZenith);
                for (int f = 0; f < frequencies; ++f) {
                    if (sat.flags[f] & DOPPLER) {
                        sums[0].add(f, w, sat.doppler[f] - geo[k].dRangeRate);
                    }
                    if (sat.flags[f] & FIRST_TERM) {
                        sums[1].add(f, w, sat.vel[f] - geo[k].dRangeRate);
                    }
                    if (sat.flags[f] & SECOND_TERM) {
                        sums[2].add(f, w, sat.acc[f] - geo[k].dRangeAcc / 2.0);
                    }
                }
            }
            for (int k = 0; k < 12; ++k) {
                StationObsSatT& sat = rec.sat[k];
                if (sat.prn == 0) {
                    continue;
                }
                double dop[3] = {}, vel[3] = {}, acc[3] = {};
                for (int f = 0; f < frequencies; ++f) {
                    sat.doppler[f] = static_cast<float>(sat.doppler[f] - sums[0].mean(f));
                    sat.vel[f] = static_cast<float>(sat.vel[f] - sums[1].mean(f));
                    sat.acc[f] = static_cast<float>(sat.acc[f] - sums[2].mean(f));
                    // The satellite's motion is taken off just for the check and stays in the
                    // record. With Doppler 512.3, range rate 500.0 and mean 12.0, the record gets
                    // 500.3 and 0.3 is tested against 10.
                    dop[f] = sat.doppler[f] - geo[k].dRangeRate;
                    vel[f] = sat.vel[f] - geo[k].dRangeRate;
                    acc[f] = sat.acc[f] - geo[k].dRangeAcc / 2.0;
                }
                checkReduced(sat, frequencies, DOPPLER, dop, 10.0, 0.1);
                checkReduced(sat, frequencies, FIRST_TERM, vel, 10.0, 0.1);
                checkReduced(sat, frequencies, SECOND_TERM, acc, 0.1, 0.05);
            }
        }
        int16_t satellites = 0;
        for (const StationObsSatT& sat : rec.sat) {
            satellites += sat.prn != 0 ? 1 : 0;
        }
        rec.num_sats = satellites;
    }
    return 0;
}
