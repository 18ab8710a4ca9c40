/*
 * Decides when an engine epoch is computed and which rover and reference records form the pair. A
 * rover epoch is either computed at once against a stored reference or pushed into a ring to wait
 * for its partner. A later reference epoch looks up that rover epoch by time and releases the
 * computation. Both paths share the last and the held reference, the measured latency and one
 * epoch rate. The link state is refreshed at the start of the rover path, because the choice to
 * wait depends on it.
 */
#include "Pos/Pos_Pcc/POS_PCC_ObsSync.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Pcc/POS_PCC_Calc.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"

#include <cmath>
#include <cstring>

using namespace CPI;

using POS::CTL::ObsFrameT;
using POS::CTL::StationObsT;

namespace {

constexpr int64_t OBS_SYNC_MS_PER_WEEK = 604800000;
constexpr uint32_t MAX_INTERVAL_MS = 60000;
constexpr uint8_t STREAM_ROVER = 1;
constexpr uint8_t STREAM_REFERENCE = 2;

CPreProcessing* preprocessor(bool reference)
{
    const POS::PCC::CalcObjectsT& objects = POS::PCC::calcObjects();
    return reference ? objects.poRefPreProc : objects.poRovPreProc;
}

uint8_t stationCount()
{
    const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    // Without a station configuration the receiver counts as a single station, so neither link
    // watch nor pairing takes place.
    return cfg != nullptr ? cfg->stationCount() : 1;
}

int64_t epochMs(const StationObsT& epoch)
{
    return POS::CTL::stationEpochTime(epoch).getTotalMs();
}

uint32_t msOfWeek(const StationObsT& epoch)
{
    // Adding 0.5 before the cast rounds to the nearest millisecond. A product such as
    // 518400199.9999 becomes 518400200, where plain truncation would lose a millisecond and break
    // the modulo tests on full seconds.
    return static_cast<uint32_t>(epoch.tow * 1000.0 + 0.5);
}

int64_t totalMs(const BSS::TIM::GpsC& t)
{
    return t.getTotalMs();
}

// 0 when the two lie in different weeks or more than a minute apart.
uint32_t intervalBetween(int64_t earlier, int64_t later)
{
    // Integer division yields the week number, so 604799000 and 604800000 give 0 although they are
    // one second apart. A gap of exactly 60000 ms is still returned.
    if (earlier / OBS_SYNC_MS_PER_WEEK != later / OBS_SYNC_MS_PER_WEEK || later - earlier > MAX_INTERVAL_MS || later < earlier) {
        return 0;
    }
    return static_cast<uint32_t>(later - earlier);
}

// Time-out of a watched stream: 2.2 intervals, at least the base.
bool timedOut(int64_t epoch, bool intervalKnown, uint32_t interval, int64_t lastReception, uint32_t base)
{
    int64_t limit = base;
    if (intervalKnown) {
        // An interval of 10000 ms gives 22000 ms, which exceeds either base. An interval of 1000
        // ms gives 2200 ms, so the base of 5000 or 15000 ms applies.
        limit = std::max<int64_t>(limit, std::llround(2.2 * interval));
    }
    return !(epoch <= lastReception + limit);
}

} // namespace

POS_PCC_CObsSync::POS_PCC_CObsSync(POS_PCC_CCalc* calc) : m_poCalc(calc) {}

void POS_PCC_CObsSync::noteReferenceArrival(uint8_t flags)
{
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    // Arrivals with the same or an earlier time keep the interval measured before. A gap of more
    // than a minute sets it to 0, which updateLinkState treats as unknown.
    if (m_bArrivalTracked && totalMs(now) > totalMs(m_oLastArrival)) {
        m_ulArrivalInterval = intervalBetween(totalMs(m_oLastArrival), totalMs(now));
    }
    m_bArrivalTracked = true;
    m_oLastArrival = now;
    m_cArrivalFlags = flags;
}

void POS_PCC_CObsSync::reset()
{
    m_bLastRefValid = false;
    m_bHeldRefValid = false;
    std::memset(&m_oLastRef, 0, sizeof m_oLastRef);
    std::memset(&m_oLastRefFrame, 0, sizeof m_oLastRefFrame);
    std::memset(&m_oHeldRef, 0, sizeof m_oHeldRef);
    std::memset(&m_oHeldRefFrame, 0, sizeof m_oHeldRefFrame);
    m_ulRefInterval = 0;
    m_ulArrivalInterval = 0;
    m_bArrivalTracked = false;
    // Both time-outs start as expired, the same state as in a new object.
    m_bRefTimedOut = true;
    m_bArrivalTimedOut = true;
}

void POS_PCC_CObsSync::updateLinkState(const StationObsT& rover)
{
    const bool ambCheck = POS::PCC::isAmbCheckActive();
    const int64_t epoch = epochMs(rover);

    // The rover epoch's time is compared with the time the reference was received, not with the
    // reference's own epoch time.
    const uint32_t refBase =
        m_bHeldRefValid && ((m_oLastRefFrame.status2 & 0x02) || !ambCheck) ? 15000 : 5000;
    const bool refOut = timedOut(epoch, m_ulRefInterval != 0 && m_bLastRefValid, m_ulRefInterval,
                                 totalMs(m_oRefRecvTime), refBase);

    const uint32_t arrivalBase =
        (m_cArrivalFlags & 0x04) && ((m_cArrivalFlags & 0x02) || !ambCheck) ? 15000 : 5000;
    const bool arrivalOut = timedOut(epoch, m_ulArrivalInterval != 0 && m_bArrivalTracked, m_ulArrivalInterval,
                                     totalMs(m_oLastArrival), arrivalBase);

    // Nothing is reported before a reference was stored or an arrival was noted, so a receiver
    // that never had a reference raises no link event.
    if (m_bLastRefValid || m_bArrivalTracked) {
        // The link counts as down only while both watches have expired; one live stream keeps it
        // up. The old state must be read here, before the members are overwritten below.
        const bool wasOut = m_bRefTimedOut && m_bArrivalTimedOut;
        const bool isOut = refOut && arrivalOut;
        if (isOut && !wasOut) {
            POS::CTL::getRefLinkSubject()->notify(POS::CTL::EV_REF_LINK_DOWN, 0);
        } else if (wasOut && !isOut) {
            POS::CTL::getRefLinkSubject()->notify(POS::CTL::EV_REF_LINK_UP, 0);
        }
    }
    m_bRefTimedOut = refOut;
    m_bArrivalTimedOut = arrivalOut;
}

uint32_t POS_PCC_CObsSync::ringRate() const
{
    const uint32_t rate = static_cast<uint32_t>(m_oEpochRate.getRate());
    // Buffering at the epoch rate is chosen while 1.25 times the latency fits into 20 epochs, the
    // ring's size. At a rate of 200 ms the limit is 4000: a latency of 1000 ms gives 1250 and
    // returns 200, a latency of 3500 ms gives 4375 and falls back to 1000. The result is never 0,
    // so it can be used as a divisor.
    if (rate > 0 && rate < 1000 && m_lRefLatency * 1.25 < 20.0 * rate) {
        return rate;
    }
    return 1000;
}

long POS_PCC_CObsSync::synchroniseRover(bool outputSlotsActive, StationObsT* epoch, ObsFrameT* frame,
                                        StationObsT* stations, ObsFrameT* frames, uint8_t* count)
{
    const uint8_t n = stationCount();
    if (n == 2) {
        // Runs before the satellite test, so an empty rover epoch still moves the link watch on.
        updateLinkState(*epoch);
    }
    // The conversion sets the reference flag of avail_flg only for
    // reference-station epochs, so a rover epoch is usable when it holds
    // satellites.
    if (epoch->num_sats <= 0) {
        return POS_RC_PCC_OBS_INVALID;
    }
    if (m_bHeldRefValid && POS::CTL::epochTimeDifference(*epoch, m_oHeldRef) > 60.0) {
        m_bHeldRefValid = false;
    }

    const bool ambCheck = POS::PCC::isAmbCheckActive();
    const int64_t time = epochMs(*epoch);
    const uint32_t ms = msOfWeek(*epoch);
    // Waiting makes sense only while the link is alive and the newest reference is older than this
    // rover epoch.
    bool late = n == 2 && m_bLastRefValid && !m_bRefTimedOut && epochMs(m_oLastRef) < time;
    // With a held reference at hand the epoch waits only if the ambiguity check is active and the
    // last reference lacks bit 0x02. Strict usage cancels even that wait when the held frame has
    // bit 0x08.
    if (late && m_bHeldRefValid) {
        late = !(m_oLastRefFrame.status2 & 0x02) && ambCheck;
        const bool strictUsage = m_cRefUsage == 2 || (m_cRefUsage == 0 && !(frame->status & 0x01));
        if (strictUsage && (m_oHeldRefFrame.status2 & 0x08)) {
            late = false;
        }
    }
    bool compute = false;
    bool buffer = false;
    if (late) {
        // A waiting epoch does not ask the epoch rate; synchroniseReference does that when the
        // partner arrives.
        buffer = ms % ringRate() == 0;
    } else {
        compute = m_oEpochRate.isNextSample(ms);
    }
    const bool feed = !(frame->status & 0x60) && ambCheck && ms % 1000 == 0;

    CPreProcessing* pre = preprocessor(false);
    if (pre != nullptr) {
        // Every rover epoch with satellites is preprocessed, even one that is then dropped. It
        // happens before any copy is taken, because the epoch is changed in place and the ring,
        // the solver and the station array need the result.
        pre->preprocess(epoch);
    }
    if (!compute && !buffer && !feed) {
        return RC_NA;
    }
    if (pre != nullptr) {
        pre->predict(epoch, compute && outputSlotsActive);
    }

    if (buffer) {
        const long rc = m_oRoverRing.push(*epoch, *frame);
        // A full ring is an accepted outcome here; any other code is a panic.
        if (rc != RC_OK && rc != RC_OVERFLOW) {
            SYS_PANIC("rc == RC_OK || rc == RC_OVERFLOW:%lx, %lx", rc, 0);
        }
    }
    if (feed && POS::PCC::calcObjects().storeEpoch) {
        POS::PCC::calcObjects().storeEpoch(STREAM_ROVER, *epoch, *frame);
    }
    // Epochs that were only buffered or fed to the solver end here.
    if (!compute) {
        return RC_NA;
    }

    *count = n;
    // The receiver itself takes the last index: 1 with a reference, 0 when it is alone.
    const int own = n - 1;
    stations[own] = *epoch;
    frames[own] = *frame;
    if (n == 2) {
        const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
        // A reference of exactly the same time is preferred, then the held one if its station is
        // still configured at index 0. Failing both, the record is zeroed so that the caller's
        // array holds no leftovers.
        if (m_bLastRefValid && m_oLastRef.week == epoch->week && epochMs(m_oLastRef) == time) {
            stations[0] = m_oLastRef;
            frames[0] = m_oLastRefFrame;
        } else if (m_bHeldRefValid && cfg != nullptr && cfg->stationIndexOf(m_oHeldRefFrame.station_id) == 0) {
            stations[0] = m_oHeldRef;
            frames[0] = m_oHeldRefFrame;
        } else {
            std::memset(&stations[0], 0, sizeof stations[0]);
            std::memset(&frames[0], 0, sizeof frames[0]);
        }
    }
    return RC_OK;
}

long POS_PCC_CObsSync::synchroniseReference(StationObsT* epoch, ObsFrameT* frame, StationObsT* stations,
                                            ObsFrameT* frames, uint8_t* count)
{
    if (!(epoch->avail_flg & POS::CTL::SO_AVAIL_REFERENCE) || epoch->num_sats < 4) {
        return POS_RC_PCC_OBS_INVALID;
    }
    POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    if (cfg == nullptr) {
        return RC_NA;
    }
    int index = cfg->stationIndexOf(frame->station_id);
    if (index < 0) {
        // An unknown station is offered to the configuration first; if it is refused, the epoch is
        // dropped before preprocessing.
        if (cfg->setReference(frame->station_id) != 0) {
            return RC_NA;
        }
        index = cfg->stationIndexOf(frame->station_id);
    }

    int16_t predicted = 0;
    if (CPreProcessing* pre = preprocessor(true)) {
        pre->preprocess(epoch);
        predicted = pre->predict(epoch, true);
    }
    // The prediction class is written into bits 0x04 and 0x08, and a result of 0 leaves them as
    // received. For PRED_CLASS_RATES a status2 of 0x0A becomes 0x06. This must precede the copies
    // below, which carry the bits into later decisions.
    if (predicted == PRED_CLASS_RATES) {
        frame->status2 = static_cast<uint8_t>((frame->status2 | 0x04) & ~0x08);
    } else if (predicted == PRED_CLASS_RATE_CHANGES) {
        frame->status2 |= 0x0C;
    } else if (predicted != 0) {
        frame->status2 &= static_cast<uint8_t>(~0x0C);
    }

    const int64_t time = epochMs(*epoch);
    // A repeated or older epoch still replaces the last reference, but leaves interval, receive
    // time and latency alone and so does not prolong the time-out. The comparison needs the old
    // record, hence its place before the assignment.
    if (!m_bLastRefValid || time > epochMs(m_oLastRef)) {
        if (m_bLastRefValid) {
            m_ulRefInterval = intervalBetween(epochMs(m_oLastRef), time);
        }
        m_oRefRecvTime = BSS::TIM::GpsC::getCurrentTime();
        m_lRefLatency = static_cast<int32_t>(totalMs(m_oRefRecvTime) - time);
    }
    m_oLastRef = *epoch;
    m_oLastRefFrame = *frame;
    m_bLastRefValid = true;

    const bool ambCheck = POS::PCC::isAmbCheckActive();
    // Bit 0x08 always qualifies an epoch for holding. With bit 0x04 alone it may displace a held
    // 0x08 epoch only without the ambiguity check, or once more than 15 s separate them and the
    // last solution kind is not 8 or 9.
    bool hold = (frame->status2 & 0x08) != 0;
    if (!hold && (frame->status2 & 0x04)) {
        const bool lastFixed = (m_poCalc->lastSolutionKind() & 0x0E) == 0x08;
        hold = !ambCheck || !m_bHeldRefValid || !(m_oHeldRefFrame.status2 & 0x08) ||
               (!lastFixed && POS::CTL::epochTimeDifference(*epoch, m_oHeldRef) > 15.0);
    }
    if (hold) {
        m_oHeldRef = *epoch;
        m_oHeldRefFrame = *frame;
        m_bHeldRefValid = true;
    }

    const uint32_t ms = msOfWeek(*epoch);
    if (ambCheck && ms % 1000 == 0 && POS::PCC::calcObjects().storeEpoch) {
        POS::PCC::calcObjects().storeEpoch(STREAM_REFERENCE, *epoch, *frame);
    }

    BSS::TIM::GpsC delivered;
    // A position for this time or a later one is already out, so a late reference must not trigger
    // an older one.
    if (m_poCalc->lastPositionTime(&delivered) == RC_OK && totalMs(delivered) >= time) {
        return RC_NA;
    }
    if (!m_oEpochRate.isNextSample(ms)) {
        return RC_NA;
    }
    // Only one reference is supported. The test also catches -1, when the station is still unknown
    // after setReference.
    if (index != 0) {
        SYS_PANIC("more than 1 reference", index, 0);
        return RC_NA;
    }
    const uint8_t n = cfg->stationCount();
    // RC_NA means that the ring has no rover epoch for this time, which is a normal outcome and
    // ends the attempt quietly.
    const long rc = m_oRoverRing.find(POS::CTL::stationEpochTime(*epoch), &stations[n - 1], &frames[n - 1]);
    if (rc == RC_NA) {
        return RC_NA;
    }
    if (rc != RC_OK) {
        SYS_PANIC("RetVal == RC_OK || RetVal == RC_NA:%lx, %lx", rc, 0);
        return RC_NA;
    }
    stations[0] = *epoch;
    frames[0] = *frame;
    *count = n;
    return RC_OK;
}
