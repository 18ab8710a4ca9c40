/*
 * Keeps running statistics on observation epochs: how long satellites have been tracked, how many
 * epochs were logged while static or moving, and how many cycle slips occurred. newEpoch follows
 * mode and tracking, loggedEpoch adds what was logged, and the getters measure times back from the
 * last logged epoch. For the same epoch newEpoch has to come first, because loggedEpoch counts
 * under the mode it set, and a later mode change would discard the logged time. The public methods
 * share their state under m_lock.
 */
#include "Dat/Dat_Mdb/DAT_MDB_ObsStatistics.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <limits>

namespace DAT::MDB {

using BSS::TSK::GuardC;

namespace {

constexpr uint32_t VALID = 0x80;
constexpr uint32_t CONTINUOUS = 0x01;

// Negative spans become zero; they arise when tracking began at an epoch newer than the last
// logged one.
SDI::GPSTimeC span(int64_t ms) { return BSS::TIM::GpsC::fromTotalMs(ms > 0 ? ms : 0); }

template <class T>
void countUp(T& counter)
{
    // Stops at the type's maximum, since an unsigned counter would otherwise wrap to zero.
    if (counter < std::numeric_limits<T>::max()) {
        ++counter;
    }
}

} // namespace

ObsStatisticsC::ObsStatisticsC() { reset(); }

void ObsStatisticsC::reset()
{
    GuardC guard(m_lock);
    m_static = false;
    m_slipsL1 = m_slipsL2 = 0;
    std::fill(std::begin(m_seen), std::end(m_seen), 0);
    m_modeStart = m_lastEpoch = INVALID;
    std::fill(std::begin(m_sinceL1), std::end(m_sinceL1), INVALID);
    std::fill(std::begin(m_sinceL2), std::end(m_sinceL2), INVALID);
    std::fill(std::begin(m_trackedL1), std::end(m_trackedL1), INVALID);
    std::fill(std::begin(m_trackedL2), std::end(m_trackedL2), INVALID);
    m_staticEpochs = m_movingEpochs = m_staticTotal = m_movingTotal = 0;
}

// Takes no lock itself; newEpoch calls it with m_lock held. The totals survive, and a change to
// moving keeps the slip counts of the static period.
void ObsStatisticsC::restartMode(bool staticMode, int64_t start)
{
    m_static = staticMode;
    // Time queries return RC_NA until an epoch of the new period is logged.
    m_lastEpoch = INVALID;
    std::fill(std::begin(m_sinceL1), std::end(m_sinceL1), INVALID);
    std::fill(std::begin(m_sinceL2), std::end(m_sinceL2), INVALID);
    std::fill(std::begin(m_trackedL1), std::end(m_trackedL1), INVALID);
    std::fill(std::begin(m_trackedL2), std::end(m_trackedL2), INVALID);
    if (staticMode) {
        std::fill(std::begin(m_seen), std::end(m_seen), 0);
        m_slipsL1 = m_slipsL2 = 0;
        m_staticEpochs = 0;
    } else {
        m_movingEpochs = 0;
    }
    m_modeStart = start;
}

void ObsStatisticsC::newEpoch(const POS_OBSERVATION& epoch)
{
    GuardC guard(m_lock);
    const bool staticBit = epoch.status & 0x01;
    const int64_t now = epoch.time.getTotalMs();
    const int64_t periodStart = epoch.aux_time.getTotalMs();
    // A new start time restarts the period even if the mode stays the same, so two static periods
    // in a row are kept apart.
    if (staticBit != m_static || periodStart != m_modeStart) {
        restartMode(staticBit, periodStart);
    }
    POS_OBS_NUM_SATS counts{};
    POS_UTI_CalcObsNumSats(epoch, &counts);
    for (unsigned n = 1; n <= MAX_COUNT; ++n) {
        int64_t& l1 = m_sinceL1[n - 1];
        int64_t& l2 = m_sinceL2[n - 1];
        // Entry n-1 holds since when at least n satellites were tracked. If the count drops from 5
        // to 4, entry 4 becomes INVALID and restarts at the epoch where 5 return, while entries 0
        // to 3 keep their times.
        l1 = counts.num_l1 < n ? INVALID : (l1 == INVALID ? now : l1);
        l2 = counts.num_l2 < n ? INVALID : (l2 == INVALID ? now : l2);
    }
    // Gathered per satellite first, as several channels may carry the same one; a single channel
    // without CONTINUOUS marks the whole band as slipped.
    bool hasL1[POS_MAX_PRN] = {}, hasL2[POS_MAX_PRN] = {}, slipL1[POS_MAX_PRN] = {}, slipL2[POS_MAX_PRN] = {};
    for (const POS_OBS_CHANNEL& c : epoch.chan) {
        if (c.uiPrn < 1 || c.uiPrn > POS_MAX_PRN || !(c.flags & VALID)) {
            continue;
        }
        const bool l2 = POS_ChannelSignal(c) == POS_SIG_L2;
        (l2 ? hasL2 : hasL1)[c.uiPrn - 1] = true;
        (l2 ? slipL2 : slipL1)[c.uiPrn - 1] |= !(c.flags & CONTINUOUS);
    }
    for (unsigned s = 0; s < POS_MAX_PRN; ++s) {
        // Lost gives INVALID, a slip restarts at now, and unbroken tracking keeps its older start.
        m_trackedL1[s] = !hasL1[s] || slipL1[s] ? (hasL1[s] ? now : INVALID) : (m_trackedL1[s] == INVALID ? now : m_trackedL1[s]);
        m_trackedL2[s] = !hasL2[s] || slipL2[s] ? (hasL2[s] ? now : INVALID) : (m_trackedL2[s] == INVALID ? now : m_trackedL2[s]);
    }
}

void ObsStatisticsC::loggedEpoch(const POS_OBSERVATION& epoch)
{
    GuardC guard(m_lock);
    m_lastEpoch = epoch.time.getTotalMs();
    // Without a known period start, the first logged epoch serves as one, giving a span of 0.
    if (m_modeStart == INVALID) {
        m_modeStart = m_lastEpoch;
    }
    POS_OBS_NUM_SATS counts{};
    POS_UTI_CalcObsNumSats(epoch, &counts);
    if (counts.num_sats > 3 && (epoch.status & 0x02)) {
        if (m_static) {
            countUp(m_staticEpochs);
            countUp(m_staticTotal);
        } else {
            countUp(m_movingEpochs);
            countUp(m_movingTotal);
        }
    }
    if (!m_static) {
        return;
    }
    for (const POS_OBS_CHANNEL& c : epoch.chan) {
        if (c.uiPrn < 1 || c.uiPrn > POS_MAX_PRN || !(c.flags & VALID)) {
            continue;
        }
        // Signals 0, 1 and 2 map to bits 1, 2 and 4; higher values share bit 4, which counts as
        // L2.
        const uint8_t signal = static_cast<uint8_t>(1u << std::min<unsigned>(POS_ChannelSignal(c), 2));
        uint8_t& seen = m_seen[c.uiPrn - 1];
        // A signal's first appearance in a static period is no slip. Flags 0x80, 0x80, 0x81 on
        // successive epochs count one slip, at the second.
        if ((seen & signal) && !(c.flags & CONTINUOUS)) {
            countUp(signal == 4 ? m_slipsL2 : m_slipsL1);
        }
        seen |= signal;
    }
}

bool ObsStatisticsC::getStaticMode()
{
    GuardC guard(m_lock);
    return m_static;
}

long ObsStatisticsC::getTimeIndicator(SDI::GPSTimeC& time, bool& staticMode)
{
    GuardC guard(m_lock);
    staticMode = m_static;
    if (m_lastEpoch == INVALID || m_modeStart == INVALID) {
        return CPI::RC_NA;
    }
    time = span(m_lastEpoch - m_modeStart);
    return CPI::RC_OK;
}

long ObsStatisticsC::getNumIntervalObs(uint32_t& count, bool& staticMode)
{
    GuardC guard(m_lock);
    staticMode = m_static;
    count = m_static ? m_staticEpochs : m_movingEpochs;
    return CPI::RC_OK;
}

long ObsStatisticsC::getSatTimeIndicator(bool l2, bool fromModeStart, SDI::GPSTimeC times[MAX_COUNT])
{
    GuardC guard(m_lock);
    if (m_lastEpoch == INVALID) {
        return CPI::RC_NA;
    }
    const int64_t* since = l2 ? m_sinceL2 : m_sinceL1;
    for (unsigned n = 0; n < MAX_COUNT; ++n) {
        // A satellite count not currently reached yields a span of 0.
        const int64_t from = since[n] == INVALID ? m_lastEpoch
                                                 : (fromModeStart && m_modeStart != INVALID ? std::max(since[n], m_modeStart)
                                                                                            : since[n]);
        times[n] = span(m_lastEpoch - from);
    }
    return CPI::RC_OK;
}

unsigned ObsStatisticsC::getNumSatsTrackedFor(uint32_t ms)
{
    GuardC guard(m_lock);
    if (m_lastEpoch == INVALID) {
        return 0;
    }
    unsigned count = 0;
    for (unsigned s = 0; s < POS_MAX_PRN; ++s) {
        const int64_t since = m_trackedL1[s];
        // Tracked since 10000 with the last logged epoch at 40000, a satellite counts for 30000 ms
        // but not for 30001.
        count += since != INVALID && m_lastEpoch - since >= static_cast<int64_t>(ms) ? 1 : 0;
    }
    return count;
}

void ObsStatisticsC::getCycleSlips(uint16_t& l1, uint16_t& l2)
{
    GuardC guard(m_lock);
    l1 = m_slipsL1;
    l2 = m_slipsL2;
}

void ObsStatisticsC::getObservationCounters(uint32_t& staticTotal, uint32_t& movingTotal)
{
    GuardC guard(m_lock);
    staticTotal = m_staticTotal;
    movingTotal = m_movingTotal;
}

} // namespace DAT::MDB
