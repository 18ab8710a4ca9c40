/*
 * Compares each observation with the one before and queues a notification for every change in
 * tracked counts, mode or lock. Tracked counts come from the POS utility, locked counts from the
 * channels themselves. Nothing is sent from here: the caller's PendingNotificationsC collects the
 * events, and the new values are stored as the base for the next epoch.
 */
#include "Csc/Csc_Sta/CSC_STA_TrackingStatus.h"

#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <bitset>

namespace CSC::STA {

namespace {
// A channel counts as locked with its measurement valid (bit 7) and its
// lock continuous (bit 0).
constexpr uint32_t LOCKED = 0x81;
constexpr uint8_t STATUS_LOCK = 0x02;

// Reads bits 5 and 6: status 0x00 gives 2, 0x40 gives 1, and 0x20 or 0x60 gives 0.
uint8_t trackingModeOf(uint8_t status)
{
    switch ((status >> 5) & 0x3) {
    case 0:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}
} // namespace

void TrackingStatusC::newObservation(const POS_OBSERVATION& observation, PendingNotificationsC& notifications)
{
    const bool l2Active = POS_CTL_IsL2Active();
    POS_OBS_NUM_SATS counts{};
    POS_UTI_CalcObsNumSats(observation, &counts);

    // One bit per PRN, so a satellite locked on both L1CA and L1P counts once.
    std::bitset<POS_MAX_PRN> lockedL1, lockedL2;
    for (const POS_OBS_CHANNEL& c : observation.chan) {
        if (c.uiPrn < 1 || c.uiPrn > POS_MAX_PRN || (c.flags & LOCKED) != LOCKED) {
            continue;
        }
        const uint8_t signal = POS_ChannelSignal(c);
        if (signal == POS_SIG_L1CA || signal == POS_SIG_L1P) {
            lockedL1.set(c.uiPrn - 1);
        } else if (signal == POS_SIG_L2) {
            lockedL2.set(c.uiPrn - 1);
        }
    }
    const bool lock = (observation.status & STATUS_LOCK) != 0;
    const uint8_t mode = trackingModeOf(observation.status);

    const auto trackedL1 = static_cast<signed char>(counts.num_l1);
    // With L2 off the count is -1, which stays distinct from 0 satellites.
    const auto trackedL2 = l2Active ? static_cast<signed char>(counts.num_l2) : static_cast<signed char>(-1);
    const auto nowL1 = static_cast<signed char>(lockedL1.count());
    const auto nowL2 = l2Active ? static_cast<signed char>(lockedL2.count()) : static_cast<signed char>(-1);

    // L1 goes in the low byte, L2 in the high byte: 9 and 7 give 1801. With L2 off, -1 becomes
    // 255, giving 65289.
    if (trackedL1 != m_trackedL1 || trackedL2 != m_trackedL2) {
        notifications.add(&m_numSatsTrackedSubject,
                          static_cast<unsigned short>(static_cast<uint8_t>(trackedL1) +
                                                      static_cast<uint8_t>(trackedL2) * 256u),
                          0);
    }
    if (mode != m_trackingMode) {
        m_trackingMode = mode;
        notifications.add(&m_trackingModeSubject, mode, 0);
    }
    const signed char before = l2Active ? m_lockedL2 : m_lockedL1;
    const signed char now = l2Active ? nowL2 : nowL1;
    // Fires only on the transition: 5 to 3 reports, 3 to 2 does not.
    if (before >= MIN_LOCKED && m_lock && (now < MIN_LOCKED || !lock)) {
        notifications.add(&m_lolSubject, 0, 0);
    }
    m_trackedL1 = trackedL1;
    m_trackedL2 = trackedL2;
    m_lockedL1 = nowL1;
    m_lockedL2 = nowL2;
    m_lock = lock;
}

void TrackingStatusC::getNumSatsTracked(signed char& l1, signed char& l2) const
{
    l1 = m_trackedL1;
    l2 = m_trackedL2;
}

} // namespace CSC::STA
