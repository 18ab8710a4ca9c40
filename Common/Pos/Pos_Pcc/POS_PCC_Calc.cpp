/*
 * Runs the positioning step for one observation epoch and passes its results on. processEpoch has
 * the observations synchronised, runs the main engine under the orbit read lock, then serves
 * interpolated positions, the periodic position, reduced reference observations and the satellite
 * elevation table, in that order. The rate setters feed one common epoch rate, from which
 * positions and output pick their own samples. Time and kind of the last delivered position and
 * the static count live in members; they decide whether a later position of the same static
 * occupation is accepted, so the order of resetting, building, accepting and counting matters.
 */
#include "Pos/Pos_Pcc/POS_PCC_Calc.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_ReaderWriterLock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace CPI;

using BSS::TIM::GpsC;
using POS::CTL::ObsFrameT;
using POS::CTL::StationObsT;

namespace {

constexpr double RAD_PER_DEG = 0.017453292519943295;
constexpr double TWO_PI = 6.283185307179586;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double CALC_PI = 3.141592653589793;
constexpr int64_t MS_PER_WEEK = 604800000;
constexpr double SECONDS_PER_WEEK = 604800.0;
// Any other kind takes the reference path in calculateEpoch.
constexpr uint8_t KIND_ROVER = 1;
constexpr int32_t FRAME_LOCAL = 2;
constexpr double HALF_DEGREE = 0.008726646259972;
// Fits the angle used in manipulate: 1e-10 rad per millisecond is 1e-7 rad per second, which on a
// radius of 6378137 m makes 0.6378137 m/s.
constexpr double VELOCITY_STEP = 0.6378137; // m/s per manipulation step

BSS::DBG::DbgLogFileC& refStaObsLog()
{
    static BSS::DBG::DbgLogFileC log("RefStaObs");
    return log;
}

// The orbit table under its read lock for one engine call: the given
// table, else the orbit task's; without either no satellite has an orbit.
class OrbitReadC {
public:
    // The source is chosen once and remembered, so that the destructor releases exactly what was
    // taken here. The empty table is constant and needs no lock.
    explicit OrbitReadC(POS::ORB::OrbitTableC* given) : m_given(given)
    {
        if (m_given != nullptr) {
            m_given->lock().getReadLock()->acquire(-1);
            m_data = &m_given->data();
        } else if ((m_manager = POS::ORB::OrbitManagerC::getInstance()) != nullptr) {
            m_data = m_manager->getOrbits();
        } else {
            m_data = &none();
        }
    }
    ~OrbitReadC()
    {
        if (m_given != nullptr) {
            m_given->lock().getReadLock()->release();
        } else if (m_manager != nullptr) {
            m_manager->releaseOrbits();
        }
    }
    OrbitReadC(const OrbitReadC&) = delete;
    OrbitReadC& operator=(const OrbitReadC&) = delete;

    // The reference may be used only while this object lives; afterwards the lock is gone and the
    // table may change.
    const POS::ORB::OrbitDataT& data() const { return *m_data; }

private:
    static const POS::ORB::OrbitDataT& none()
    {
        static const POS::ORB::OrbitDataT empty = [] {
            POS::ORB::OrbitDataT d{};
            // The index -1 means no orbit. Zeros alone would point every satellite at orbit slot
            // 0.
            std::fill(std::begin(d.asCurrent), std::end(d.asCurrent), int16_t{-1});
            std::fill(std::begin(d.asPrevious), std::end(d.asPrevious), int16_t{-1});
            return d;
        }();
        return empty;
    }

    POS::ORB::OrbitTableC* m_given;
    POS::ORB::OrbitManagerC* m_manager = nullptr;
    const POS::ORB::OrbitDataT* m_data = nullptr;
};

// The static occupation of the own frame: its start (or the epoch) and its
// duration (or zero).
void staticPeriod(const GpsC& epoch, const ObsFrameT& frame, GpsC* start, GpsC* duration)
{
    const GpsC aux(static_cast<unsigned short>(frame.aux_time[0]), frame.aux_time[1]);
    // With a start at 525600000 ms and an epoch at 525630000 ms of the same week, the result is
    // that start and 30 s. A start equal to or later than the epoch counts as no occupation yet.
    if ((frame.status & 0x01) && epoch.getTotalMs() > aux.getTotalMs()) {
        *start = aux;
        *duration = GpsC::fromTotalMs(epoch.getTotalMs() - aux.getTotalMs());
    } else {
        *start = epoch;
        *duration = GpsC();
    }
}

// adCov holds the symmetric matrix packed as 11, 12, 22, 13, 23, 33, hence the indices out of
// sequence. The diagonal is at 0, 2 and 5, which buildPosition relies on for its accuracy figures.
POS_PNT_ERR pointError(const CompInfoRecT& s)
{
    POS_PNT_ERR e{};
    e.m0 = static_cast<float>(s.dSigma0);
    e.q11 = static_cast<float>(s.adCov[0]);
    e.q12 = static_cast<float>(s.adCov[1]);
    e.q13 = static_cast<float>(s.adCov[3]);
    e.q22 = static_cast<float>(s.adCov[2]);
    e.q23 = static_cast<float>(s.adCov[4]);
    e.q33 = static_cast<float>(s.adCov[5]);
    return e;
}

uint16_t dopTenths(float dop)
{
    // The clamp keeps the result within 16 bits: 6553.5 becomes 65535, and 2.34 becomes 23.
    return static_cast<uint16_t>(std::lround(std::min(dop, 6553.5f) * 10.0f));
}

// Callers that get COMP_NO_VELOCITY set both fields, so that the velocity is refused here while
// the position is still used.
bool usableSecond(const CompInfoRecT& second)
{
    return second.sStatus == 0 && second.lQuality != 0;
}

// The test aid of position control: shifts or mirrors the delivered point.
void manipulate(uint8_t setting, POS_POINT* p)
{
    // The angle grows by 6e-6 rad per minute and wraps at a full turn. For a static point
    // epoch_time is the start of the occupation, so the shift stays constant during it. The
    // setting bits are applied in sequence: the east velocity uses the latitude already shifted,
    // and the mirrors act on shifted coordinates.
    const int64_t total = p->epoch_time.getTotalMs();
    const double t = std::fmod(static_cast<double>(total) * 1e-10, TWO_PI);
    double& lat = p->coords.c[0];
    double& lon = p->coords.c[1];
    const bool velocity = p->valid2 & 0x02;
    if (setting & 0x01) {
        if (p->valid1 & POS_V1_COORDS) {
            lat += t;
            while (lat > HALF_PI || lat < -HALF_PI) {
                lat = lat > HALF_PI ? CALC_PI - lat : -CALC_PI - lat;
                lon = -lon;
            }
        }
        if (velocity) {
            p->velocity.north += static_cast<float>(VELOCITY_STEP);
        }
    }
    if (setting & 0x02) {
        p->valid1 |= POS_V1_COORDS;
        lon += t;
        // The angle t is never negative, so only the upper end needs wrapping.
        while (lon > CALC_PI) {
            lon -= TWO_PI;
        }
        if (velocity) {
            p->velocity.east += static_cast<float>(std::cos(lat) * VELOCITY_STEP);
        }
    }
    if (setting & 0x04) {
        p->valid1 |= POS_V1_COORDS;
        lat = -lat;
        if (velocity) {
            p->velocity.north = -p->velocity.north;
        }
    }
    if (setting & 0x08) {
        p->valid1 |= POS_V1_COORDS;
        lon = -lon;
        if (velocity) {
            p->velocity.east = -p->velocity.east;
        }
    }
}

} // namespace

POS_PCC_CCalc::POS_PCC_CCalc() : m_oObsSync(this) {}

void POS_PCC_CCalc::setPositionRate(unsigned long rate)
{
    m_oPosRate.setRate(rate);
    updateCommonRate();
}

void POS_PCC_CCalc::setOutObsRate(uint8_t slot, uint32_t rate)
{
    if (slot >= OUT_SLOTS) {
        return;
    }
    // m_cOutSlots counts the slots with a non-zero rate, so it moves only when a slot is switched
    // on or off, not when one rate replaces another. calculateEpoch tells the rover
    // synchronisation whether it is non-zero.
    if (m_aulOutRate[slot] == 0 && rate != 0) {
        ++m_cOutSlots;
    } else if (m_aulOutRate[slot] != 0 && rate == 0) {
        --m_cOutSlots;
    }
    m_aulOutRate[slot] = rate;
    updateCommonRate();
}

// Kinds 1 to 5 select afDop[kind - 1] in buildPosition; any other kind switches the check off.
void POS_PCC_CCalc::setDopLimit(uint8_t kind, float limit)
{
    m_cDopKind = kind;
    m_fDopLimit = limit;
}

// Until a first position has been delivered this returns RC_NA and leaves the caller's time
// untouched.
long POS_PCC_CCalc::lastPositionTime(GpsC* time) const
{
    if (!m_bLastValid) {
        return RC_NA;
    }
    *time = m_oLastTime;
    return RC_OK;
}

// Has to run after each rate change. The epochs must come often enough for every consumer, since
// positions and output slots only pick samples from them and cannot add any.
void POS_PCC_CCalc::updateCommonRate()
{
    unsigned long rates[OUT_SLOTS + 1];
    unsigned char n = 0;
    if (m_oPosRate.getRate() != 0) {
        rates[n++] = m_oPosRate.getRate();
    }
    for (uint32_t rate : m_aulOutRate) {
        if (rate != 0) {
            rates[n++] = rate;
        }
    }
    BSS::TIM::RateC& epochRate = m_oObsSync.epochRate();
    if (n == 0) {
        epochRate.setRate(0);
    } else if (n == 1) {
        epochRate.setRate(rates[0]);
    } else {
        BSS::TIM::RateC common;
        const bool found = BSS::TIM::RateC::getAllowedCommonRate(rates, n, &common) != nullptr;
        // Without a common rate the maximum system rate is taken instead. With no consumer at all
        // the epoch rate above is 0.
        epochRate.setRate(found ? common.getRate() : BSS::TIM::RateC::getMaxSystemRate());
    }
}

void POS_PCC_CCalc::failPeriodic(const GpsC& start, const GpsC& duration) const
{
    // The last argument tells whether the current static occupation has already delivered a
    // position.
    POS::CTL::failPeriodic(start, duration, m_ulStaticCount > 0);
}

// Wraps calculateEpoch so that the hand-over takes place on each of its return paths, failures
// included, while the caller still gets the result of the calculation.
long POS_PCC_CCalc::processEpoch(uint8_t kind, const StationObsT& in, const ObsFrameT& inFrame)
{
    const long rc = calculateEpoch(kind, in, inFrame);
    // Only now may the ambiguity solver take up what the synchronisation
    // gave it: the step is done with the main engine.
    const POS::PCC::HandOverEpochT& handOver = POS::PCC::calcObjects().handOverEpoch;
    if (handOver) {
        handOver();
    }
    return rc;
}

long POS_PCC_CCalc::calculateEpoch(uint8_t kind, const StationObsT& in, const ObsFrameT& inFrame)
{
    const GpsC now = GpsC::getCurrentTime();
    POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    if (cfg == nullptr) {
        return RC_NA;
    }
    CCalEngine& engine = *getMainEngine();
    StationObsT epoch = in;
    // Working copies, because the synchronisation takes non-const pointers and the caller's input
    // is const.
    ObsFrameT frame = inFrame;
    // Room for the stations and the three reduced output copies.
    StationObsT stations[2 + OUTPUT_SECTIONS]{};
    ObsFrameT frames[2]{};
    uint8_t count = 0;

    if (kind == KIND_ROVER) {
        cfg->noteRoverFlags(frame.status);
        const long rc =
            m_oObsSync.synchroniseRover(m_cOutSlots != 0, &epoch, &frame, stations, frames, &count);
        // Unusable rover observations still owe answers: expired interpolation requests and the
        // periodic position are reported as failed, and the satellite table is brought up to date.
        // Other errors return below without any report.
        if (rc == POS_RC_PCC_OBS_INVALID) {
            // An epoch without a week has no usable time, so the current time of week stands in
            // for expiring the requests.
            const double t = epoch.week != 0 ? epoch.tow : now.getMilliseconds() * 0.001;
            uint16_t id = 0;
            while (engine.tools.expire(t, 0.0, &id) == TAG_EXPIRED) {
                // A request withdrawn meanwhile has nobody left to tell.
                (void)POS::CTL::failInterpolated(id);
            }
            GpsC start, duration;
            staticPeriod(POS::CTL::stationEpochTime(epoch), frame, &start, &duration);
            failPeriodic(start, duration);
            const OrbitReadC orbits(m_pOrbitTable);
            updateSatelliteInfo(static_cast<uint16_t>(epoch.week), epoch.tow, orbits.data());
            return rc;
        }
        if (rc != RC_OK) {
            return rc;
        }
    } else {
        cfg->noteRefFlags(frame.status2);
        const long rc = m_oObsSync.synchroniseReference(&epoch, &frame, stations, frames, &count);
        if (rc != RC_OK) {
            return rc;
        }
    }

    // The own station is the last one: index 1 when another station comes first, index 0 when it
    // is alone. The synchronisation must therefore deliver at least one station with RC_OK.
    const int own = count - 1;
    const StationObsT& ownEpoch = stations[own];
    const ObsFrameT& ownFrame = frames[own];
    const GpsC ownTime = POS::CTL::stationEpochTime(ownEpoch);
    const GpsC aux(static_cast<unsigned short>(ownFrame.aux_time[0]), ownFrame.aux_time[1]);
    // A new occupation starts counting at zero: either the frame is not static, or its start lies
    // after the last delivered position. This must come before buildPosition and failPeriodic,
    // which both read the count.
    if (!(ownFrame.status & 0x01) || (m_bLastValid && m_oLastTime.getTotalMs() < aux.getTotalMs())) {
        m_ulStaticCount = 0;
    }
    GpsC staticStart, staticDuration;
    staticPeriod(ownTime, ownFrame, &staticStart, &staticDuration);

    OutRequestT requests[OUTPUT_SECTIONS]{};
    bool due[OUT_SLOTS] = {};
    int outputs = 0;
    int16_t result = 0;
    {
        // One lock spans the choice of the issues and the computation, so the engine finds the
        // same orbits that the requests name. satellites.pOrbits points into the locked table and
        // must not outlive this block.
        const OrbitReadC orbits(m_pOrbitTable);
        outputs = prepareOutput(count, orbits.data(), stations, requests, due);
        POS::CAL::GeometrySatDataT satellites{};
        satellites.pOrbits = &orbits.data();
        POS::SAT::getEphemerisHealth(ownTime, satellites.asHealth);
        result = engine.position.computeEpoch(stations, count, outputs, satellites, requests,
                                              staticStart.getMilliseconds() * 0.001);
    }
    if (outputs > 0) {
        refStaObsLog().logPrintf("\n--- REFERENCE-OUT STATION_OBSERVATION ---\n");
        // The engine's output copies follow the input stations, so they start at stations[count].
        POS::CTL::dumpStationObs(&stations[count], static_cast<uint8_t>(outputs), refStaObsLog());
    }
    reportAmbiguityState();
    serveInterpolated(stations, frames, count);

    // Epochs may come more often than positions are wanted. Static count, last time and last kind
    // change only on epochs that pass this test or, for the count, through the reset above.
    if (m_oPosRate.isNextSample(ownTime.getMilliseconds())) {
        CompInfoRecT position, velocity;
        initCompInfoRec(&position);
        initCompInfoRec(&velocity);
        const int16_t out = engine.tools.getOutput(own, FRAME_LOCAL, &position, &velocity);
        // The position is still good in this case; only the velocity is marked unusable.
        if (out == COMP_NO_VELOCITY) {
            velocity.lQuality = 0;
            velocity.sStatus = COMP_NO_VELOCITY;
        }
        const double dt = std::fabs(position.dTime - ownEpoch.tow);
        // The second test covers the week change: a solution at 604800.0 and an epoch at 0.0
        // differ by a whole week but are the same moment.
        const bool sameEpoch = dt < 0.0005 || dt > SECONDS_PER_WEEK - 0.0005;
        POS_POINT point{};
        PosFailureT failure{};
        // The order counts: acceptPosition compares the solution kind that buildPosition has just
        // set. Whichever of the two refuses may fill in the failure, which then goes into
        // m_oStatus.
        if ((out == 0 || out == COMP_NO_VELOCITY) && sameEpoch &&
            buildPosition(stations, frames, count, position, velocity, &failure, &point) == RC_OK &&
            acceptPosition(ownFrame, point, &failure)) {
            POS::CTL::deliverPeriodic(point);
            // Stopping at 0xFFFFFFFE keeps the m_ulStaticCount + 1 in buildPosition from wrapping
            // to zero.
            if ((ownFrame.status & 0x01) && m_ulStaticCount < 0xFFFFFFFEu) {
                ++m_ulStaticCount;
            }
            m_oLastTime = ownTime;
            m_bLastValid = true;
            // This kind survives later failures, so acceptPosition compares with the last
            // delivered position, whereas m_cLastKindNow drops to 0 on a failure.
            m_cLastKind = point.solution;
            m_cLastKindNow = point.solution;
            m_oStatus = CalcStatusT{1, {point.solution, 0, 0}, {}};
        } else {
            m_cLastKindNow = 0;
            failPeriodic(staticStart, staticDuration);
            m_oStatus = CalcStatusT{6, {result, out, position.sStatus}, failure};
        }
    }

    // A disagreeing known position is noted but does not hold back the output; any other non-zero
    // result does.
    if ((result == 0 || result == STA_KNOWN_DISAGREES) && outputs > 0) {
        if (result == STA_KNOWN_DISAGREES) {
            cfg->noteBadOutputPosition();
        }
        POS_OBSERVATION sets[OUTPUT_SECTIONS];
        uint8_t selectors[OUTPUT_SECTIONS];
        for (int k = 0; k < outputs; ++k) {
            selectors[k] = requests[k].cMode;
        }
        const long rc = POS::CTL::stationToObservations(&stations[count], ownFrame, selectors, outputs, sets);
        if (rc != RC_OK) {
            SYS_PANIC("rc == RC_OK:%lx, %lx", rc, 0);
        } else {
            // All due slots get the same converted sets; prepareOutput has marked which slots are
            // due.
            for (int slot = 0; slot < OUT_SLOTS; ++slot) {
                if (due[slot]) {
                    POS::REF::handOutObservations(slot, sets, static_cast<uint8_t>(outputs));
                }
            }
        }
    }
    {
        // The lock is taken anew, so the deliveries above run without holding up a writer. The
        // orbits may differ from those used in the computation.
        const OrbitReadC orbits(m_pOrbitTable);
        updateSatelliteInfo(static_cast<uint16_t>(ownEpoch.week), ownEpoch.tow, orbits.data());
    }
    // With output in this step the disagreement was already noted above as one of the output
    // position.
    if (result == STA_KNOWN_DISAGREES && outputs == 0) {
        cfg->noteBadReferencePosition();
    }
    if (engine.general.isFlag2()) {
        engine.general.clearFlag2();
    }
    return RC_OK;
}

// Returns the number of reduced copies the engine shall make, which is zero unless a single
// station is present, an output position is set and a slot is due.
int POS_PCC_CCalc::prepareOutput(uint8_t count, const POS::ORB::OrbitDataT& orbits, const StationObsT* stations,
                                 OutRequestT* requests, bool* due) const
{
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    if (count != 1 || cfg == nullptr || cfg->outputPositionState() == 0) {
        return 0;
    }
    const uint32_t ms = POS::CTL::stationEpochTime(stations[0]).getMilliseconds();
    bool any = false;
    for (int slot = 0; slot < OUT_SLOTS; ++slot) {
        // Rates are in milliseconds: a rate of 5000 is due at 525605000 ms but not at 525606000
        // ms. The zero test comes first to avoid a division by zero.
        due[slot] = m_aulOutRate[slot] != 0 && ms % m_aulOutRate[slot] == 0;
        any = any || due[slot];
    }
    if (!any) {
        return 0;
    }
    // The first section names no orbit issue, the second uses the current orbits and the third the
    // previous ones.
    const int16_t* maps[OUTPUT_SECTIONS] = {nullptr, orbits.asCurrent, orbits.asPrevious};
    for (int section = 0; section < OUTPUT_SECTIONS; ++section) {
        OutRequestT& r = requests[section];
        r.cMode = section == 0 ? 0 : 1;
        for (int k = 0; k < POS_STA_OBS_SATS; ++k) {
            const int prn = stations[0].sat[k].prn;
            int16_t slot = -1;
            // The maps are indexed by PRN and hold a slot in aOrbits. The range check keeps empty
            // or odd satellite entries from reading outside the map.
            if (maps[section] != nullptr && prn >= 1 && prn <= POS_MAX_PRN) {
                slot = maps[section][prn];
            }
            // 0xFFFF stands for a satellite without an orbit in this section.
            r.ausIode[k] = slot >= 0 ? static_cast<uint16_t>(orbits.aOrbits[slot].sIod) : 0xFFFF;
        }
    }
    return OUTPUT_SECTIONS;
}

// Answers the pending requests whose time can now be interpolated. Each turn takes one request,
// identified by id, and either delivers a point or reports a failure.
void POS_PCC_CCalc::serveInterpolated(const StationObsT* stations, const ObsFrameT* frames, uint8_t count)
{
    CCalPositionTools& tools = getMainEngine()->tools;
    const auto own = static_cast<uint8_t>(count - 1);
    // Every answer but "nothing yet" frees a tag, so the loop ends.
    for (int guard = 0; guard <= CTimeTag::ENTRIES; ++guard) {
        uint16_t id = 0;
        CompInfoRecT position, velocity;
        initCompInfoRec(&position);
        initCompInfoRec(&velocity);
        const int16_t rc = tools.interpolate(own, FRAME_LOCAL, &id, &position, &velocity);
        if (rc == TAG_NOTHING_YET) {
            return;
        }
        if (rc == COMP_NO_VELOCITY) {
            velocity.lQuality = 0;
            velocity.sStatus = COMP_NO_VELOCITY;
        } else if (rc != 0) {
            (void)POS::CTL::failInterpolated(id); // withdrawn meanwhile: nobody to tell
            continue;
        }
        POS_POINT point{};
        // A request withdrawn meanwhile has nobody left to answer.
        if (buildPosition(stations, frames, count, position, velocity, nullptr, &point) == RC_OK) {
            point.status |= 0x0001;
            (void)POS::CTL::deliverInterpolated(id, point, position.dTime);
        } else {
            (void)POS::CTL::failInterpolated(id);
        }
    }
}

// Turns an engine solution into a point for delivery. On RC_NA the point is left untouched, and
// failure, which may be null, is filled only when the DOP check refuses.
long POS_PCC_CCalc::buildPosition(const StationObsT* stations, const ObsFrameT* frames, uint8_t count,
                                  const CompInfoRecT& s, const CompInfoRecT& second, PosFailureT* failure,
                                  POS_POINT* p)
{
    POS_ANT_INFO antenna{};
    if (POS_CTL_GetAntennaInfo(&antenna) != RC_OK) {
        antenna = POS_ANT_INFO{};
    }
    const bool heightConstrained = s.sStatus == POS_HEIGHT_AIDED;
    if ((s.sStatus != 0 && !heightConstrained) || s.lQuality == 0) {
        return RC_NA;
    }
    if (m_cDopKind >= 1 && m_cDopKind <= 5) {
        const float dop = s.afDop[m_cDopKind - 1];
        const bool needsHeight = m_cDopKind == 1 || m_cDopKind == 2 || m_cDopKind == 4;
        // A DOP of zero counts as missing. With an aided height, kinds 1, 2 and 4 are refused
        // whatever their value, while kind 3 (hdop) and kind 5 (tdop) are still compared with the
        // limit.
        if (dop == 0.0f || dop > m_fDopLimit || (heightConstrained && needsHeight)) {
            if (failure != nullptr) {
                *failure = PosFailureT{5, m_cDopKind, s.sStatus};
            }
            // Observers are told once per series of refusals; the next solution that passes the
            // check arms the notice again.
            if (!m_bDopNotified) {
                m_bDopNotified = true;
                POS::CTL::getDopLimitSubject()->notify(0, 0);
            }
            return RC_NA;
        }
    }
    m_bDopNotified = false;

    *p = POS_POINT{};
    const int own = count - 1;
    const StationObsT& ownEpoch = stations[own];
    const ObsFrameT& ownFrame = frames[own];
    int week = ownEpoch.week;
    int64_t ms = std::llround(s.dTime * 1000.0);
    if (ms >= MS_PER_WEEK) {
        ms -= MS_PER_WEEK;
    }
    // The solution may lie across the week change from the own epoch. With an epoch at 0.2 s and a
    // solution at 604799.5 s the difference exceeds half a week, so the solution belongs to the
    // week before.
    if (s.dTime - ownEpoch.tow > SECONDS_PER_WEEK / 2) {
        --week;
    } else if (ownEpoch.tow - s.dTime > SECONDS_PER_WEEK / 2) {
        ++week;
    }
    const GpsC solutionTime(static_cast<unsigned short>(week), static_cast<unsigned long>(ms));
    staticPeriod(solutionTime, ownFrame, &p->epoch_time, &p->occupation_time);

    p->status = 0x0C00 | (heightConstrained ? 0x1000 : 0);
    // Standard deviations from the diagonal of the covariance. With dSigma0 0.01 and diagonal 100,
    // 44, 256 they are 0.12 and 0.20, which for a phase solution gives kind 8 below; beyond either
    // limit it is only 4.
    const double horizontal = s.dSigma0 * std::sqrt(s.adCov[0] + s.adCov[2]);
    const double spatial = s.dSigma0 * std::sqrt(s.adCov[0] + s.adCov[2] + s.adCov[5]);
    if (s.lQuality == OBS_PHASE) {
        p->solution = horizontal < 0.3 && spatial < 0.5 ? 8 : 4;
    } else if (s.lQuality == OBS_CODE_DIFF || s.lQuality == OBS_CODE_DIFF_PHASE_COUNTS) {
        p->solution = 4;
    } else {
        p->solution = 2;
    }
    // Corrections carried forward from an older reference epoch.
    if (s.sCorrAge > 0) {
        // acceptPosition ranks a solution of class 8 with this bit below one without it.
        p->solution |= 0x20;
    }
    p->valid1 |= 0x02;
    p->valid4 |= 0x01;

    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    const uint32_t refId = cfg != nullptr ? cfg->referenceId() : 0;
    // Kind 2 uses no reference, so it names none. Otherwise the first other station that has
    // satellites supplies the entry, and bit 0x10 of its frame adds the ionosphere id.
    if (!(p->solution & 0x02) && refId != 0) {
        for (int i = 0; i < count; ++i) {
            if (i == own || stations[i].num_sats == 0) {
                continue;
            }
            p->extra_word = refId;
            p->num_extra = 1;
            if (frames[i].status2 & 0x10) {
                p->num_iono_ids = 1;
                p->iono_id = refId;
            }
            break;
        }
    }

    POS_POINT known{};
    POS_POINT reduced{};
    bool knownUsed = false;
    if (POS::CTL::getInitKind() == 2 && POS::CTL::getKnownPoint(&known) == RC_OK) {
        reduced = known;
        // The converted copy only decides whether the known point is used; the coordinates
        // delivered are the stored ones.
        knownUsed = POS::UTI::convertPoint(&reduced, antenna, known.pos_kind, POS_PK_L1_PHASE_CENTRE) == RC_OK;
    }
    if (knownUsed) {
        p->coords = known.coords;
        p->status |= POS_ST_KNOWN_POINT;
    } else {
        // The engine gives latitude and longitude in degrees, the point holds radians. The height
        // is taken from the L1 phase centre down to the height reference of the antenna.
        p->coords.c[0] = s.adLocal[0] * RAD_PER_DEG;
        p->coords.c[1] = s.adLocal[1] * RAD_PER_DEG;
        p->coords.c[2] = POS::UTI::l1PhaseCentreToHeightReference(s.adLocal[2], antenna);
    }
    p->valid1 |= POS_V1_COORDS;

    p->ant_vert_offset = antenna.vert_offset;
    p->ant_radius = antenna.horz_offset;
    p->valid3 |= POS_V3_ANT_RADIUS;
    p->quality = pointError(s);
    p->valid1 |= POS_V1_QUALITY;
    p->hdop = dopTenths(s.afDop[2]);
    p->vdop = dopTenths(s.afDop[3]);
    p->tdop = dopTenths(s.afDop[4]);
    p->valid1 |= 0x80;
    BaselineCountersT counters{};
    // Copying the bytes avoids reading the byte array through a pointer of another type.
    std::memcpy(&counters, s.aucCounters, sizeof counters);
    p->sats_seen = static_cast<uint8_t>(ownEpoch.num_sats);
    p->sats_mask_l1 = counters.aulAccepted[0];
    p->sats_mask_l2 = counters.aulAccepted[1];
    // The union counts a satellite used on both frequencies once: masks 0111 and 0110 give 3.
    p->sats_used = static_cast<uint8_t>(std::popcount(p->sats_mask_l1 | p->sats_mask_l2));
    p->valid3 |= 0x04;
    p->valid2 |= 0x01;
    if (usableSecond(second)) {
        p->velocity = POS_VELOCITY{static_cast<float>(second.adLocal[0]), static_cast<float>(second.adLocal[1]),
                                   static_cast<float>(second.adLocal[2])};
        p->valid2 |= 0x02;
        p->quality2 = pointError(second);
        p->valid3 |= 0x40;
    }
    if (ownFrame.status & 0x01) {
        p->static_flag = 1;
        // This point is included in advance, because calculateEpoch raises the count only after
        // the point has been accepted and delivered.
        p->static_count = m_ulStaticCount + 1;
    }
    p->valid3 |= POS_V3_STATIC | 0x80;
    const int64_t nowMs =
        GpsC::getCurrentTime().getTotalMs() - std::llround(GpsC::getEstimatedClockBias() * 1000.0);
    const int64_t latency = nowMs - solutionTime.getTotalMs();
    // The field has 16 bits: a solution time ahead of the clock gives 0, and more than 65535 ms
    // gives 0xFFFF instead of wrapping.
    if (latency <= 0) {
        p->latency_ms = 0;
    } else if (latency >= MS_PER_WEEK || latency > 65535) {
        p->latency_ms = 0xFFFF;
    } else {
        p->latency_ms = static_cast<uint16_t>(latency);
    }
    p->valid3 |= 0x10;

    const uint8_t setting = POS::CTL::getPosManipulation();
    // Comes last, since it works on the finished coordinates, velocity and validity bits, and so
    // also shifts a known point.
    if (setting != 0) {
        manipulate(setting, p);
    }
    return RC_OK;
}

// Within one static occupation a position must not be worse than the one delivered before it.
// Outside an occupation, before any delivery, or when the occupation began after the last
// position, everything is accepted.
bool POS_PCC_CCalc::acceptPosition(const ObsFrameT& own, const POS_POINT& point, PosFailureT* failure) const
{
    const GpsC aux(static_cast<unsigned short>(own.aux_time[0]), own.aux_time[1]);
    if (!(own.status & 0x01) || !m_bLastValid || aux.getTotalMs() > m_oLastTime.getTotalMs()) {
        return true;
    }
    // The mask removes the 0x20 bit, leaving 2, 4 or 8 in rising order of quality.
    const uint8_t lastClass = m_cLastKind & 0x0E;
    const uint8_t newClass = point.solution & 0x0E;
    const bool lastFixedNotPredicted = lastClass == 0x08 && !(m_cLastKind & 0x20);
    const bool newFixedPredicted = newClass == 0x08 && (point.solution & 0x20);
    // After an 8, both a 4 and a 0x28 are refused. After a 0x28 an 8 is accepted, and after a 4 so
    // is a 0x24, because the bit matters only within class 8.
    if (newClass < lastClass || (newClass == lastClass && lastFixedNotPredicted && newFixedPredicted)) {
        if (failure != nullptr) {
            *failure = PosFailureT{2, m_cLastKind, point.solution};
        }
        return false;
    }
    return true;
}

// Writes history entries for changes since the previous call, not for states, so a steady solution
// adds nothing. While the check is inactive or the table cannot be read, the remembered state
// stays as it is.
void POS_PCC_CCalc::reportAmbiguityState()
{
    if (!POS::PCC::isAmbCheckActive()) {
        return;
    }
    POS::CAL::FixedAmbOutputT table;
    if (getMainEngine()->general.getAmbTable(&table) != 0) {
        return;
    }
    const SolStateT now{static_cast<uint8_t>(table.lTableFlags & 0x1), static_cast<uint8_t>((table.lTableFlags >> 1) & 0x1),
                        table.sConfirmations, table.bUsable};
    if (now.bFixFlag && !m_abSolState.bFixFlag) {
        POS::CTL::appendHistory(1, 0);
    }
    if (now.bFixFlag2 && !m_abSolState.bFixFlag2) {
        POS::CTL::appendHistory(2, 0);
    }
    if (!now.bFixFlag2 && m_abSolState.bFixFlag2) {
        POS::CTL::appendHistory(3, 0);
    }
    if (now.sConfirmations != m_abSolState.sConfirmations) {
        POS::CTL::appendHistory(4, static_cast<uint16_t>(now.sConfirmations));
    }
    if (now.bUsable && !m_abSolState.bUsable) {
        POS::CTL::appendHistory(5, 0);
    }
    if (!now.bUsable && m_abSolState.bUsable) {
        POS::CTL::appendHistory(6, 0);
    }
    // Must follow all comparisons above, which need the previous state.
    m_abSolState = now;
    // Unlike the history entries this is not tied to a change, so it is repeated on each call
    // while the state lasts.
    if (table.lKnownPointState == 1) {
        POS::CTL::changeInitState(3, -1);
    } else if (table.lKnownPointState >= 3 && table.lKnownPointState <= 5) {
        POS::CTL::changeInitState(4, -1);
    }
}

void POS_PCC_CCalc::updateSatelliteInfo(uint16_t week, double time, const POS::ORB::OrbitDataT& orbits)
{
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    const int own = cfg != nullptr ? cfg->ownStationIndex() : 0;
    CCalPositionTools& tools = getMainEngine()->tools;
    POS_POINT last{};
    uint8_t fresh = 0;
    const bool read = POS::CTL::getLastPosition(&last, &fresh) == RC_OK;
    if (read && (last.valid1 & POS_V1_COORDS)) {
        POS_COORDS xyz{};
        POS_CTL_Geo2Cart(last.coords, &xyz);
        // The last position, made cartesian, serves as the station location for the elevations;
        // without coordinates the update gets a null pointer.
        tools.CElevAzimuth::update(own, time, week, orbits, xyz.c);
    } else {
        tools.CElevAzimuth::update(own, time, week, orbits, nullptr);
    }
    ElevAzTableT table;
    tools.getStation(own, &table);
    // An unchanged merge time means this table has already been published.
    if (table.dMergeTime == m_dSatTableTime) {
        return;
    }
    m_dSatTableTime = table.dMergeTime;
    double mask = 0.0;
    // The satellite masks are trusted only from a fresh position that marks them valid;
    // buildPosition sets that bit along with them.
    const bool keepUsed = read && fresh && (last.valid3 & 0x04);
    if (keepUsed && POS_SAT_GetMinSatElev(&mask) != RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
    }
    POS_SAT_ELEV_AZIMUTH out[POS_MAX_PRN]{};
    for (int prn = 1; prn <= POS_MAX_PRN; ++prn) {
        const ElevAzEntryT& e = table.aEntry[prn];
        if (e.lValid == 0) {
            continue;
        }
        POS_SAT_ELEV_AZIMUTH& o = out[prn - 1];
        o.valid = 1;
        double elevation = e.dElevation * RAD_PER_DEG;
        o.azim = static_cast<float>(e.dAzimuth * RAD_PER_DEG);
        o.state = e.cUnhealthy == 255 ? 2 : (e.cUnhealthy == 1 ? 1 : 0);
        // PRN 1 is bit 0, so the 32-bit masks require POS_MAX_PRN to be at most 32.
        const uint32_t bit = 1u << (prn - 1);
        // A satellite used in the last position that lies less than half a degree under the mask
        // is published just above it, so it does not appear as excluded. With a mask of 10
        // degrees, 9.8 degrees (0.171042 rad) becomes 0.174543 rad.
        if (keepUsed && ((last.sats_mask_l1 | last.sats_mask_l2) & bit) && elevation < mask &&
            elevation > mask - HALF_DEGREE) {
            elevation = mask + 0.00001;
        }
        o.elev = static_cast<float>(elevation);
    }
    // The whole table is passed on; satellites without a valid entry stay zeroed, with valid 0.
    POS::SAT::setElevationTable(out);
}
