// The observation message of a port, asked for over a serial line (a
// pseudo-terminal): the newest epoch of the rover store once, the answer
// when the store holds none or the answer did not go out, and no once-only
// answer on a later epoch.
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgObservation.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiConfiguredLine.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "os/Clock.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <mutex>
#include <utility>
#include <vector>

namespace OWI {
namespace {

using namespace OWI::TEST;

using OwiObservationTest = ConfiguredLineTest;

class KeptBytesC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(mutex);
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    BytesT take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(bytes, {});
    }
    std::mutex mutex;
    BytesT bytes;
};

constexpr unsigned char OBSERVATIONS = 13;

POS_OBSERVATION epochAt(uint32_t ms)
{
    POS_OBSERVATION epoch{};
    epoch.time = BSS::TIM::GpsC(2300, ms);
    epoch.chan[0].uiPrn = 5;
    epoch.chan[0].flags = 0x80;
    epoch.chan[0].range = 21000000.0;
    return epoch;
}

TEST_F(OwiObservationTest, TheNewestEpochOnce)
{
    POS::ROV::init();
    const BytesT failed = acknowledgement(OBSERVATIONS, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(OBSERVATIONS).frame(), failed)) << "no epoch stored";

    ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(345600000)));
    m_pty.write(OnceC(OBSERVATIONS).frame());
    const BytesT frame = nextFrame();
    ASSERT_GT(frame.size(), 14u);
    EXPECT_EQ(OBSERVATIONS, frame[4]);
    // Week and milliseconds of the epoch, after the id, size and flags bytes.
    const uint32_t ms = frame[8] | frame[9] << 8 | frame[10] << 16 | static_cast<uint32_t>(frame[11]) << 24;
    EXPECT_EQ(345600000u, ms);
    EXPECT_EQ(2300, frame[12] | frame[13] << 8);
}

// On another port whose line refuses every write, the answer is not
// reported done; it is once the line takes it again.
TEST_F(OwiObservationTest, AnAnswerThatDidNotGoOutIsNotReportedDone)
{
    POS::ROV::init();
    ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(345600000)));
    TEST::NullReaderC reader;
    TEST::KeepingWriterC line;
    SubControllerC port{m_owi->getContainer(), &reader, line, 5};
    MsgRequestT once = MsgRequestBuilderC(OBSERVATIONS).rate(RATE_ONCE);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        once.binary = binary ? 1 : 0;
        line.failing = true;
        EXPECT_EQ(RESULT_ANSWER_FAILED, port.procOneShotRequest(once));
        line.failing = false;
        EXPECT_EQ(RESULT_DONE, port.procOneShotRequest(once));
        EXPECT_FALSE(line.written.empty());
        line.written.clear();
    }
}

// A once-only answer takes no part in the epochs that come while it
// exists: nothing of it reaches the port task after it was made.
TEST_F(OwiObservationTest, AOnceOnlyAnswerIgnoresLaterEpochs)
{
    POS::ROV::init();
    SubControllerC& port = *m_owi->getContainer().getSubController(LINE_PORT);
    {
        MsgObservationC once(true, 0, RATE_ONCE, &port, true);
        ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(345600000)));
        // Everything the port task was given so far has run when this has.
        BSS::TSK::TEST::BarrierC drained;
        ASSERT_TRUE(drained.pass(port.getPortTask()));
    }
    // With the store emptied, the first frame on the line is the failure
    // answer to this request, not an observation sent on the notification.
    POS::ROV::init();
    const BytesT failed = acknowledgement(OBSERVATIONS, 0, RESULT_ANSWER_FAILED);
    EXPECT_EQ(failed, answer(OnceC(OBSERVATIONS).frame(), failed));
}

// A port of its own whose output is kept, with the receiver's NV-RAM: the
// observation message made on it as the table makes it, fed epochs through
// the rover store while the receiver's clock follows the epochs. The host's
// clock is held, so the receiver's clock stands where the test set it
// however long making the message or the port task takes.
class ObservationStreamTest : public testing::Test {
protected:
    ObservationStreamTest()
    {
        POS::CTL::initControl();
        POS::ROV::init();
        nvRam().initNvRam(&backup, nullptr);
        container.setCorvoHardwareController(&receiver);
        port.init(BSS::TSK::StartModeT{});
        port.start(BSS::TSK::StartModeT{});
    }
    ~ObservationStreamTest() override
    {
        port.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(port.waitForStop(TestSupport::HANG_BOUND_MS));
        port.cleanup(BSS::TSK::StopModeT{});
        container.setCorvoHardwareController(nullptr);
        nvRam().cleanup(BSS::TSK::StopModeT{});
    }
    QSS::HAL::CorvoNvRamControllerC& nvRam() { return *receiver.getNvRamController(); }
    void setClock(uint32_t ms) { BSS::TIM::GpsC(WEEK, ms).makeToCurrentTime(); }
    // Stores the epoch and waits until the port task ran its notification.
    void feed(uint32_t ms)
    {
        setClock(ms);
        ASSERT_EQ(CPI::RC_OK, POS_ROV_NewObservation(epochAt(ms)));
        BSS::TSK::TEST::BarrierC ran;
        ASSERT_TRUE(ran.pass(port.getPortTask()));
    }
    // The epoch time and the smoothing flag of each observation frame sent.
    std::vector<std::pair<uint32_t, bool>> sent()
    {
        std::vector<std::pair<uint32_t, bool>> frames;
        const BytesT bytes = line.take();
        for (size_t at = 0; at + 14 <= bytes.size();) {
            const size_t length = bytes[at + 2] | bytes[at + 3] << 8;
            EXPECT_EQ(bytes[at + 4], OBSERVATIONS);
            const uint32_t ms = bytes[at + 8] | bytes[at + 9] << 8 | bytes[at + 10] << 16 |
                                static_cast<uint32_t>(bytes[at + 11]) << 24;
            frames.emplace_back(ms, (bytes[at + 7] & 0x04) != 0);
            at += length + 2;
        }
        return frames;
    }

    static constexpr uint16_t WEEK = 2300;
    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } tasks;
    TEST::RamDiskT disk;
    ClockT clock{WEEK, 0};
    BSS::HAL::FlashBackupC backup{nullptr};
    QSS::HAL::HardwareControllerC receiver;
    SubControllerContainerC container;
    KeptBytesC line;
    NullReaderC reader;
    SubControllerC port{container, &reader, line, 1};
};

// At 1 s (rate 4) on a 10 Hz stream one epoch a second goes out, the first
// at or after the next output time; at rate 201 every epoch. Preprocessing
// mode 2 in NV-RAM smooths with interval 1 and reports the smoothing flag
// clear; the default mode smooths and reports it set.
TEST_F(ObservationStreamTest, PeriodicAndOnNewDataOutputsOfASmoothedStream)
{
    constexpr uint32_t START = 345600000;
    struct CaseT {
        const char* name;
        uint8_t mode;
        unsigned char rate;
        bool smoothed;
    };
    const CaseT cases[] = {
        {"1 s, default mode", 0, 4, true},
        {"1 s, mode 2", 2, 4, false},
        {"every epoch, mode 2", 2, RATE_ON_NEW_DATA, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        POS::ROV::init();
        ASSERT_EQ(nvRam().writeUserDefData(1, &c.mode, 1), CPI::RC_OK);
        setClock(START - 300);
        MsgObservationC message(true, 2, c.rate, &port, true);
        if (c.rate != RATE_ON_NEW_DATA) {
            EXPECT_EQ(message.getNextOutputMs(), START);
        }
        std::vector<std::pair<uint32_t, bool>> expected;
        for (uint32_t ms = START - 300; ms < START + 3000; ms += 100) {
            feed(ms);
            if (c.rate == RATE_ON_NEW_DATA || (ms >= START && (ms - START) % 1000 == 0)) {
                expected.emplace_back(ms, c.smoothed);
            }
        }
        EXPECT_EQ(sent(), expected);
    }
}

// Asked for at 1 s through the port's message table, whose output timer
// runs beside it, a 10 Hz stream goes out once a second on the second:
// the epochs drive the output, and nothing schedules it a second time.
TEST_F(ObservationStreamTest, APeriodicRequestThroughTheMessageTableSendsOneEpochPerInterval)
{
    constexpr uint32_t START = 345600000;
    setClock(START - 300);
    MessageTableC& table = port.getMessageTable();
    ASSERT_EQ(RESULT_DONE, table.configureOutput(MsgRequestBuilderC(OBSERVATIONS).binary().rate(4), false));
    std::vector<uint32_t> expected;
    for (uint32_t ms = START - 300; ms < START + 4000; ms += 100) {
        feed(ms);
        if (ms >= START && (ms - START) % 1000 == 0) {
            expected.push_back(ms);
        }
    }
    std::vector<uint32_t> times;
    for (const auto& [ms, smoothed] : sent()) {
        times.push_back(ms);
    }
    EXPECT_EQ(times, expected);
}

} // namespace
} // namespace OWI
