#pragma once
// The running firmware replaying rover 3040 of the recorded 3.3 km baseline
// in place of its measurement engine (Qmn/tests/ReplayLog.h): the test
// appends the broadcast ephemerides of the satellites the rover observes and
// then the rover's epochs one by one, each followed by what the test puts
// beside it (m_alongside: for instance the base's corrections, which the
// replay routes to the correction input on serial port 1). The screens run
// on the test's thread with the manual clock (LinkFirmwareFixture.h).
//
// The firmware takes the two streams in on different tasks (the base's
// through the port's decoder), and the ambiguity solver works beside the
// position task: a replayed epoch is only done when the rover and the
// reference store have both taken it in, the position task has worked it
// off and the solver has run on the pair it handed over. Anything less lets
// the solution the test reads depend on how busy the machine is.
#include "LinkFirmwareFixture.h"

#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qmn/tests/ReplayPeers.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace GBL::TEST {

class RoverReplayTest : public LinkFirmwareTest {
protected:
    // A sensor type that takes corrections for RTK.
    static constexpr unsigned short RTK_ROVER_SENSOR = 3;
    // The position engine's code of the base's dual-frequency receiver.
    static constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;
    // Base 0759's RTCM 3 frames by the time of their epoch (ms).
    using BaseFramesT = std::map<int64_t, QMN::TEST::BytesT>;

    void SetUp() override
    {
        if (!RealBaseline::load(&m_rover, &m_base, &m_nav)) {
            GTEST_SKIP() << "the recordings of the real baseline are not there";
        }
        m_log.emplace(); // named in the debug file before the firmware starts
        LinkFirmwareTest::SetUp();
        ASSERT_TRUE(QMN::TEST::ReplayLogC::replaying());
        m_roverEpochs.emplace(POS::ROV::getObservationSubject());
        m_baseEpochs.emplace(POS::REF::getObservationSubject());
    }
    void TearDown() override
    {
        m_baseEpochs.reset();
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
    // Replays rover epochs up to `k` (from the next one not replayed yet),
    // each with what goes beside it, and works each off before the next:
    // the rover store has taken it, the reference store the base epochs
    // replayed beside it, and the position engine and the solver are done
    // with it. What the engine derives from an epoch (the satellites'
    // elevations and azimuths among it) is then that of epoch `k`, not of
    // one before it, and its solution the same however loaded the machine:
    // the solver still at work on one epoch when the position task takes
    // the next would publish its solution over the next one's.
    bool replayUpTo(std::size_t k) { return replay(k, true); }
    // As replayUpTo, each epoch worked off by the stores and the position
    // task only: for a test that holds the solver back.
    bool replayPastTheSolver(std::size_t k) { return replay(k, false); }

    // The ambiguity solver's task of the running firmware; null without one.
    static BSS::TSK::CommandTaskC* solverTask()
    {
        POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
        return engine != nullptr ? PosTest::engineTask(*engine, PosTest::TASK_AMBIGUITY) : nullptr;
    }

    // The rover hears base 0759 as RTCM 3 on the link port: its antenna
    // reference point (1006) is replayed with the first rover epoch, and
    // beside every rover epoch the base's frame of the same time, which
    // `base` (outliving the test) must hold.
    void hearTheBase(const BaseFramesT& base)
    {
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(LINK_PORT);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        entry.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_ANY;
        entry.m_usRtcm3StationId = RelTest::BASE_RTCM3_STATION;
        CSC::convertPosRcvTypeToRcvType(BASE_RECEIVER_IN_ENGINE, entry.m_ucRefReceiverType);
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        m_alongside = [this, &base](std::size_t k) {
            AlongsideT alongside;
            if (k == 0) {
                QMN::TEST::append(alongside.bytes, QMN::TEST::replayedRtcm3(RelTest::baseRtcm3Position()));
            }
            const auto frame = base.find(m_rover.epochs.at(k).time.getTotalMs());
            EXPECT_NE(frame, base.end()) << "no base epoch beside rover epoch " << k;
            if (frame != base.end()) {
                QMN::TEST::append(alongside.bytes, QMN::TEST::replayedRtcm3(frame->second));
                alongside.baseEpochs = 1;
            }
            return alongside;
        };
    }

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    // What is replayed after a rover epoch: its bytes and how many base
    // epochs they carry for the reference store.
    struct AlongsideT {
        QMN::TEST::BytesT bytes;
        std::size_t baseEpochs = 0;
    };
    // What is replayed after rover epoch k; nothing when empty.
    std::function<AlongsideT(std::size_t k)> m_alongside;

private:
    bool replay(std::size_t k, bool solverToo)
    {
        for (; m_appended <= k; ++m_appended) {
            // The recording's receiver held lock on every epoch it wrote.
            POS_OBSERVATION epoch = m_rover.epochs.at(m_appended);
            epoch.status |= CDV::MEC::TEST::EPOCH_LOCKED;
            QMN::TEST::BytesT bytes = m_log->epoch(epoch);
            if (m_alongside) {
                const AlongsideT alongside = m_alongside(m_appended);
                QMN::TEST::append(bytes, alongside.bytes);
                m_baseAppended += alongside.baseEpochs;
            }
            m_log->append(bytes);
            if (!workedOff(m_appended + 1, solverToo)) {
                return false;
            }
        }
        return true;
    }

    // Whether the stores hold `roverEpochs` rover epochs and every base
    // epoch replayed so far, and the position engine (and with `solverToo`
    // the solver) has worked off the last of them.
    bool workedOff(std::size_t roverEpochs, bool solverToo)
    {
        if (!m_roverEpochs->waitFor(roverEpochs) || !m_baseEpochs->waitFor(m_baseAppended)) {
            return false;
        }
        // A store tells its newest observer first: the counter hears of
        // the epoch before the engine has queued its work on it. An observer
        // attached waits until that notification has reached every one.
        {
            const QMN::TEST::SubjectCounterC rover(POS::ROV::getObservationSubject());
            const QMN::TEST::SubjectCounterC base(POS::REF::getObservationSubject());
        }
        POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
        if (engine == nullptr) {
            return false;
        }
        // The position task hands the solver its pair at the end of its
        // step, so the solver's queue holds it once the position task passed.
        BSS::TSK::CommandTaskC* position = PosTest::engineTask(*engine, PosTest::TASK_POSITION);
        BSS::TSK::CommandTaskC* ambiguities = solverTask();
        BSS::TSK::TEST::BarrierC barrier;
        return position != nullptr && ambiguities != nullptr && barrier.pass(position) &&
               (!solverToo || barrier.pass(ambiguities));
    }

    std::optional<QMN::TEST::ReplayLogC> m_log;
    std::optional<QMN::TEST::SubjectCounterC> m_roverEpochs;
    std::optional<QMN::TEST::SubjectCounterC> m_baseEpochs;
    std::size_t m_appended = 0;
    std::size_t m_baseAppended = 0;
};

} // namespace GBL::TEST
