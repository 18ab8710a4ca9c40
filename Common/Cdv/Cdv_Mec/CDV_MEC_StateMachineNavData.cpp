// Navigation-data bookkeeping of the measurement engine's state machine:
// message 14 announces which issue of each record the engine holds; the
// scan asks for every record that is missing or outdated, one at a time on
// the engine's task, and feeds the collected almanac to the position engine
// once everything matches.
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;
using BSS::TSK::Param0T;

namespace CDV::MEC {

namespace {

// Compares, per navigation record, the issue the engine announces with the issue last received,
// and requests the differing ones until none is left. Incoming messages update the two tables
// under m_navLock and then call procEphemExpUpdated, which queues reqPRNEphem on the engine's
// task. Each run of reqPRNEphem sends at most one request and queues itself again. When a pass
// finds nothing to ask for, the snapshot of the almanac goes to the position engine through
// convertAndFeedAlmanac. Where both locks are needed, m_lock is taken before m_navLock.
constexpr unsigned RECORD_SIZE = 24;

// Both markers mean there is no record: NAV_NONE is the reset value, while NAV_ENGINE_HAS_NONE
// keeps the scan from asking again.
bool isHeld(int32_t received) { return received != MeQX2StateMachineC::NAV_NONE && received != MeQX2StateMachineC::NAV_ENGINE_HAS_NONE; }

} // namespace

// Every index that is not an ephemeris or one of the three named pages falls through to the
// almanac, so the caller must pass a valid index.
uint8_t MeQX2StateMachineC::navSubId(int index)
{
    using namespace CIO::QX2;
    if (index < NAV_IONO) {
        return MSG88_EXTENSION | MSG88_EPHEMERIS;
    }
    switch (index) {
    case NAV_IONO: return MSG88_EXTENSION | MSG88_IONO_UTC;
    case NAV_SF5: return MSG88_EXTENSION | MSG88_SF5_P25;
    case NAV_SF4: return MSG88_EXTENSION | MSG88_SF4_P25;
    default: return MSG88_EXTENSION | MSG88_ALMANAC;
    }
}

void MeQX2StateMachineC::resetNavTables()
{
    GuardC guard(m_navLock);
    // With both tables at NAV_NONE nothing counts as outdated, so a scan requests nothing until
    // message 14 announces an issue.
    std::fill(std::begin(m_received), std::end(m_received), NAV_NONE);
    std::fill(std::begin(m_expected), std::end(m_expected), NAV_NONE);
    m_bScanRunning = false;
    m_bNavChanged = false;
}

void MeQX2StateMachineC::procMsg14(const CIO::QX2::Msg14T& msg)
{
    {
        GuardC guard(m_navLock);
        for (int prn = 1; prn <= 32; ++prn) {
            const uint16_t value = msg.unEphemeris[prn - 1];
            m_expected[prn - 1] = value == CIO::QX2::MSG14_NO_EPHEMERIS ? NAV_NONE : value;
            if (value != CIO::QX2::MSG14_NO_EPHEMERIS) {
                m_owner->trace(MeasEngControllerC::DBG_OBSERVATIONS, "eph exp: [%ld]  %x\n", static_cast<long>(prn),
                               value);
            }
        }
        // Without the flag the almanac issue expected so far stays in force.
        if (msg.uiAlmFlag != 0) {
            // Week and time are packed into one issue number shared by the pages and all almanacs:
            // week 0x2A and time 0x90 give 0x2A90.
            const int32_t r = msg.uiAlmWeek << 8 | msg.uiAlmTime;
            m_owner->trace(MeasEngControllerC::DBG_OBSERVATIONS, "alm exp: w %x t %x (prn %x)\n", msg.uiAlmWeek,
                           msg.uiAlmTime, msg.uiPrn);
            for (unsigned i = NAV_IONO; i < NAV_RECORDS; ++i) {
                // Only a changed issue reopens records the engine lacked; otherwise each repeat of
                // message 14 would have them requested again.
                if (m_expected[i] != r) {
                    m_expected[i] = r;
                    if (m_received[i] == NAV_ENGINE_HAS_NONE) {
                        // The complement can never equal r, so the record now counts as outdated
                        // and the scan asks for it once more.
                        m_received[i] = ~r;
                    }
                }
            }
        }
        m_bNavChanged = true;
    }
    procEphemExpUpdated();
}

// Stores a received record and its issue, then wakes the scan. A repeat of the issue already held
// changes nothing and does not cause another feed. For an ephemeris index the record must be null,
// since the buffer choice below would otherwise end at the subframe 4 page.
void MeQX2StateMachineC::procNavRecord(int index, int32_t reference, const uint8_t* record)
{
    {
        GuardC guard(m_navLock);
        if (m_received[index] == reference) {
            return;
        }
        if (record != nullptr) {
            uint8_t* to = index >= NAV_ALMANAC ? m_almReceiving.satellites[index - NAV_ALMANAC]
                          : index == NAV_IONO  ? m_almReceiving.iono()
                          : index == NAV_SF5   ? m_almReceiving.sf5()
                                               : m_almReceiving.sf4();
            std::memcpy(to, record, RECORD_SIZE);
        }
        m_received[index] = reference;
        m_bNavChanged = true;
        m_bAlmanacFed = false;
    }
    procEphemExpUpdated();
}

// Notes a marker instead of a record. Only NAV_ENGINE_HAS_NONE wakes the scan and makes the
// almanac due for feeding again; other values are just stored.
void MeQX2StateMachineC::procNavRecordMissing(int index, int32_t value)
{
    {
        GuardC guard(m_navLock);
        if (m_received[index] == value) {
            return;
        }
        m_received[index] = value;
        if (value != NAV_ENGINE_HAS_NONE) {
            return;
        }
        m_bNavChanged = true;
        m_bAlmanacFed = false;
    }
    procEphemExpUpdated();
}

void MeQX2StateMachineC::procEphemExpUpdated()
{
    bool start = false;
    {
        GuardC guard(m_navLock);
        m_owner->trace(MeasEngControllerC::DBG_SCAN,
                       "dbg> MeQX2StateMachineC.procEphemExpUpdated (preinit %d, scan1 %d, scan2 %d)\r\n",
                       m_bScanEnabled ? 1 : 0, m_bScanRunning ? 1 : 0, m_bNavChanged ? 1 : 0);
        // The message handlers set m_bNavChanged first, so for them a scan starts only if none is
        // running; a running one sees the new tables on its next pass. Setting m_bScanRunning
        // under the lock keeps two callers from both queueing a scan.
        if (m_bScanEnabled && (!m_bScanRunning || !m_bNavChanged)) {
            m_bScanRunning = true;
            start = true;
        }
    }
    if (start) {
        queue(Param0T(&MeQX2StateMachineC::reqPRNEphem), SCAN_FROM_START,
              static_cast<unsigned long>(m_lIncarnation.load()));
    }
}

void MeQX2StateMachineC::reqPRNEphem(unsigned short index, unsigned long incarnation)
{
    // A scan queued under an earlier incarnation ends here without touching the flags, which now
    // belong to the current one.
    if (static_cast<long>(incarnation) != m_lIncarnation) {
        m_owner->trace(MeasEngControllerC::DBG_SCAN,
                       "dbg> MeasEngController.reqPRNEphem -> old incarnation ignored (%ld, %ld)\r\n",
                       static_cast<long>(incarnation), m_lIncarnation.load());
        return;
    }
    m_owner->trace(MeasEngControllerC::DBG_SCAN, "dbg> MeasEngController.reqPRNEphem(%d, %ld)\r\n", index,
                   static_cast<long>(incarnation));
    if (!m_bScanEnabled) {
        GuardC nav(m_navLock);
        // Left set, this flag would keep later messages from starting a scan once scanning is
        // enabled.
        m_bScanRunning = false;
        m_bNavChanged = false;
        return;
    }
    GuardC guard(m_lock);
    // Kept from before the request, so that a scan overtaken by a new incarnation meanwhile is
    // queued with the old number and dropped.
    const long n = m_lIncarnation;
    int target = index;
    int32_t old = 0;
    int32_t expected = 0;
    {
        GuardC nav(m_navLock);
        if (index != SCAN_FROM_START && index >= NAV_RECORDS) {
            SYS_panicRel("E: MeasEngControllerC::reqPRNEphem(this = 0x%lx): invalid PRNIdx %ld\r\n", SYS_PANIC_TYPE,
                         reinterpret_cast<long>(m_owner), index, __FILE_NAME__, __LINE__);
            m_bScanRunning = false;
            return;
        }
        // A given index is a retry of a failed request. It is repeated as it stands unless the
        // record has since arrived or been reported missing, in which case the search starts over.
        if (index == SCAN_FROM_START || m_received[index] == m_expected[index] ||
            m_received[index] == NAV_ENGINE_HAS_NONE) {
            // Records may keep arriving in m_almReceiving; the feed and getAlmanacData work from
            // this copy.
            m_almFed = m_almReceiving;
            m_bNavChanged = false;
            // The limit cuts off almanacs only: with 4, indexes 0 to 38 are searched, which covers
            // the ephemerides, the three pages and PRN 1 to 4.
            const int limit = NAV_ALMANAC + std::min<int>(m_owner->m_almanacLimit, 32);
            target = -1;
            for (int i = 0; i < limit && target < 0; ++i) {
                m_owner->trace(MeasEngControllerC::DBG_SCAN, "dbg> MeQX2StateMachineC.reqPRNEphem checkExp/Rec PRN = %d\r\n",
                               i);
                if (m_received[i] != m_expected[i] && m_received[i] != NAV_ENGINE_HAS_NONE &&
                    m_expected[i] != NAV_NONE) {
                    target = i;
                }
            }
            if (target < 0) {
                m_bScanRunning = false;
                m_owner->trace(MeasEngControllerC::DBG_SCAN, "dbg> MeQX2StateMachineC.reqPRNEphem completed scan\r\n");
                // Called with m_navLock held, which the callee takes again, so that lock has to be
                // recursive.
                convertAndFeedAlmanac();
                return;
            }
            m_bNavChanged = true;
        }
        old = m_received[target];
        expected = m_expected[target];
    }
    m_owner->trace(MeasEngControllerC::DBG_SCAN, "dbg> MeQX2StateMachineC.reqPRNEphem PRN = %d [old %lx, exp %lx]\r\n",
                   target, static_cast<unsigned long>(old), static_cast<unsigned long>(expected));
    if (m_writePort == nullptr) {
        GuardC nav(m_navLock);
        m_bScanRunning = false;
        m_bNavChanged = false;
        return;
    }
    const uint8_t subId = navSubId(target);
    // Ephemeris index 2 is PRN 3 and almanac index 35 is PRN 1; the pages belong to no satellite
    // and send 0.
    const uint8_t prn = static_cast<uint8_t>(target < NAV_IONO ? target + 1 : target >= NAV_ALMANAC ? target - 34 : 0);
    // m_navLock is free by now because procNavRecord needs it to store the answer.
    const long rc = request(0x88, 200, ExpectT{0x88, true, subId}, m_owner->m_timeout88, 0, 0, subId, prn);
    // Success searches again from the start, failure retries the same record. Queueing instead of
    // looping lets other commands on the task run in between.
    queue(Param0T(&MeQX2StateMachineC::reqPRNEphem), rc == RC_OK ? SCAN_FROM_START : static_cast<unsigned short>(target),
          static_cast<unsigned long>(n));
}

void MeQX2StateMachineC::convertAndFeedAlmanac()
{
    GuardC guard(m_navLock);
    if (m_bAlmanacFed) {
        return;
    }
    m_owner->trace(MeasEngControllerC::DBG_SCAN, "dbg> MeQX2StateMachineC.convertAndFeedAlmanac feed to POS\r\n");
    // Zeroed first, so satellites without an almanac go out with status 0 and only their id filled
    // in.
    POS_SAT_ALMANAC almanac{};
    for (int prn = 1; prn <= 32; ++prn) {
        POS_SAT_ALM_ENTRY& e = almanac.sat[prn - 1];
        e.id = static_cast<uint8_t>(prn);
        if (isHeld(m_received[NAV_ALMANAC + prn - 1])) {
            e.status = 2;
            std::memcpy(e.words, m_almFed.satellites[prn - 1], RECORD_SIZE);
        }
    }
    const struct {
        int index;
        POS_SAT_ALM_PAGE* page;
        const uint8_t* record;
    } pages[] = {{NAV_IONO, &almanac.iono_utc, m_almFed.iono()},
                 {NAV_SF5, &almanac.health1, m_almFed.sf5()},
                 {NAV_SF4, &almanac.health2, m_almFed.sf4()}};
    for (const auto& p : pages) {
        if (m_received[p.index] != NAV_NONE) {
            p.page->status = 2;
            std::memcpy(p.page->words, p.record, RECORD_SIZE);
        }
    }
    const long rc = POS_SAT_SetAlmanac(almanac);
    if (rc != RC_OK) {
        std::printf("E: MeQX2StateMachineC.convertAndFeedAlmanac: the position engine refused the almanac (%lx)\r\n",
                    rc);
    }
    // Set even after a refusal, so the same data is not offered again on every scan; a new or
    // missing record clears it.
    m_bAlmanacFed = true;
}

// Hands out the copy made by the last scan pass. Flags 0 to 31 stand for PRN 1 to 32, followed by
// ionosphere/UTC, subframe 5 and subframe 4.
void MeQX2StateMachineC::getAlmanacData(MeAlmanacT& almanac, bool (&available)[35])
{
    GuardC guard(m_navLock);
    almanac = m_almFed;
    for (int i = 0; i < 32; ++i) {
        available[i] = isHeld(m_received[NAV_ALMANAC + i]);
    }
    available[32] = isHeld(m_received[NAV_IONO]);
    available[33] = isHeld(m_received[NAV_SF5]);
    available[34] = isHeld(m_received[NAV_SF4]);
}

} // namespace CDV::MEC
