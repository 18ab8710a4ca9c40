#pragma once
// The running firmware replaying rover 3040 of the recorded 3.3 km baseline
// in place of its measurement engine (Qmn/tests/ReplayLog.h): the test
// appends the broadcast ephemerides of the satellites the rover observes and
// then the rover's epochs one by one, each followed by what the test puts
// beside it (m_alongside: for instance the base's corrections, which the
// replay routes to the correction input on serial port 1). The screens run
// on the test's thread with the manual clock (LinkFirmwareFixture.h).
#include "LinkFirmwareFixture.h"

#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qmn/tests/ReplayPeers.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace GBL::TEST {

class RoverReplayTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        if (!RealBaseline::load(&m_rover, &m_base, &m_nav)) {
            GTEST_SKIP() << "the recordings of the real baseline are not there";
        }
        m_log.emplace(); // named in the debug file before the firmware starts
        LinkFirmwareTest::SetUp();
        ASSERT_TRUE(QMN::TEST::ReplayLogC::replaying());
        m_roverEpochs.emplace(POS::ROV::getObservationSubject());
    }
    void TearDown() override
    {
        m_roverEpochs.reset();
        LinkFirmwareTest::TearDown();
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    // The ephemerides of the satellites the rover observes in its first
    // epoch, so that the receiver places exactly those; false when the
    // engine did not fit their orbits.
    bool startOrbits()
    {
        std::set<unsigned> observed;
        for (const POS_OBS_CHANNEL& c : m_rover.epochs.front().chan) {
            if (c.uiPrn != 0) {
                observed.insert(c.uiPrn);
            }
        }
        std::vector<POS_SAT_EPHEMERIS> nav;
        for (const POS_SAT_EPHEMERIS& e : m_nav) {
            if (observed.count(e.prn) != 0) {
                nav.push_back(e);
            }
        }
        return m_log->startOrbits(m_rover.epochs.front(), nav);
    }
    // Appends rover epochs up to `k` (from the next one not appended yet)
    // and waits until the rover store has taken them and the position
    // engine has worked them off: what it derives from an epoch (the
    // satellites' elevations and azimuths among it) is then that of epoch
    // `k`, not of one before it.
    bool replayUpTo(std::size_t k)
    {
        for (; m_appended <= k; ++m_appended) {
            // The recording's receiver held lock on every epoch it wrote.
            POS_OBSERVATION epoch = m_rover.epochs.at(m_appended);
            epoch.status |= CDV::MEC::TEST::EPOCH_LOCKED;
            QMN::TEST::BytesT bytes = m_log->epoch(epoch);
            if (m_alongside) {
                QMN::TEST::append(bytes, m_alongside(m_appended));
            }
            m_log->append(bytes);
        }
        if (!m_roverEpochs->waitFor(k + 1)) {
            return false;
        }
        // The store tells its newest observer first: the counter hears of
        // the epoch before the engine has queued its work on it. An observer
        // attached waits until that notification has reached every one.
        {
            const QMN::TEST::SubjectCounterC settled(POS::ROV::getObservationSubject());
        }
        POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
        BSS::TSK::CommandTaskC* position =
            engine != nullptr ? PosTest::engineTask(*engine, PosTest::TASK_POSITION) : nullptr;
        BSS::TSK::TEST::BarrierC barrier;
        return position != nullptr && barrier.pass(position);
    }

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    // The bytes replayed after rover epoch k; none when empty.
    std::function<QMN::TEST::BytesT(std::size_t k)> m_alongside;

private:
    std::optional<QMN::TEST::ReplayLogC> m_log;
    std::optional<QMN::TEST::SubjectCounterC> m_roverEpochs;
    std::size_t m_appended = 0;
};

} // namespace GBL::TEST
