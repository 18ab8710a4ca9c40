// The status controller's own edge cases without a position engine
// (antenna heights announced once per change, one measurement engine at a
// time and its serial number), then on the real 3.3 km baseline: rover 3040
// and base 0759 fed through the position engine's flat interface at their
// recorded rate, the controller's subjects traced and compared with what
// the recording must give.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"
#include "Cdv/Cdv_Mec/tests/MeasEngDouble.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LedI.h"
#include "Csc/CSC_RateController.h"
#include "Csc/CSC_SatelliteStatus.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace CPI;

// Keeps the event codes in order of arrival and drops the parameter, since the tests compare only
// which height was announced and how often.
struct StatusEdgeEventsT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long) override { events.push_back(event); }
    std::vector<unsigned short> events;
};

// Held as the first member of the fixture, so that the task manager exists before the command task
// is constructed.
struct StatusEdgeTaskManagerT {
    StatusEdgeTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// The engine double's version answer: two 16-character texts, the serial
// number the second.
void statusEdgeGiveVersion(CDV::MEC::TEST::MeasEngDoubleC& engine, const char* serial)
{
    engine.versionKnown = true;
    // The serial text is copied without its terminator, so the zeroed bytes end a text shorter
    // than 16 characters, such as "SN-FIRST".
    std::memset(engine.serial, 0, sizeof engine.serial);
    std::memcpy(engine.serial, "FIRMWARE 7.31   ", 16);
    std::memcpy(engine.serial + 16, serial, std::strlen(serial));
}

// The controller gets no LED, and its task is never started; the tests here use only what the
// calls do directly.
class StatusEdgeTest : public ::testing::Test {
protected:
    StatusEdgeTaskManagerT m_manager;
    BSS::TSK::CommandTaskC m_task{48, 48};
    CSC::CommonStatusControllerC m_status{m_task, nullptr};
};

// Static and moving heights are kept apart, each with its own event code. Setting the values that
// are already stored succeeds without an announcement, and a change of the vertical flag alone
// counts as a change.
TEST_F(StatusEdgeTest, AntennaHeightIsAnnouncedOncePerChange)
{
    StatusEdgeEventsT heights;
    heights.attach(m_status.getAntennaHeightSubject());
    // NONE only marks a table row that expects no event; it is not a code the subject sends.
    constexpr unsigned short NONE = 0, STATIC = 2, MOVING = 1;
    struct StepT {
        bool isStatic;
        float height;
        bool vertical;
        unsigned short announced;
    };
    // The steps build on each other, because the controller keeps its heights from row to row. The
    // last row holds only because the static height is still 1.5 and slant from the fourth row,
    // after the moving one went to 2.0.
    const StepT steps[] = {
        {true, 0.0f, true, NONE}, // the defaults
        {true, 1.5f, true, STATIC},
        {true, 1.5f, true, NONE},
        {true, 1.5f, false, STATIC}, // a slant height now
        {true, 1.5f, false, NONE},
        {false, 1.5f, false, MOVING},
        {false, 1.5f, false, NONE},
        {false, 2.0f, false, MOVING},
        {true, 1.5f, false, NONE}, // the moving one changed, not this
    };
    for (const StepT& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.isStatic ? "static " : "moving ") << step.height << " "
                                        << step.vertical);
        // Cleared for each step, so that the comparison of whole lists also fails on a second
        // announcement of the same change.
        heights.events.clear();
        ASSERT_EQ(step.isStatic ? m_status.setStaticAntennaHeight(step.height, step.vertical)
                                : m_status.setMovingAntennaHeight(step.height, step.vertical),
                  RC_OK);
        EXPECT_EQ(heights.events, step.announced == NONE ? std::vector<unsigned short>{}
                                                         : std::vector<unsigned short>{step.announced});
        // Both start with values that differ from the expected ones, so a getter that writes
        // nothing is noticed.
        float height = -1.0f;
        bool vertical = !step.vertical;
        if (step.isStatic) {
            m_status.getStaticAntennaHeight(height, vertical);
        } else {
            m_status.getMovingAntennaHeight(height, vertical);
        }
        EXPECT_EQ(height, step.height);
        EXPECT_EQ(vertical, step.vertical);
    }
    heights.detach();
}

// While an engine is attached, a further attach gives the same code whether it is another engine
// or the same one again. The slot becomes free only when the attached engine itself is detached.
TEST_F(StatusEdgeTest, ASecondMeasurementEngineIsRefusedAndTheFirstStays)
{
    CDV::MEC::TEST::MeasEngDoubleC first, second;
    statusEdgeGiveVersion(first, "SN-FIRST");
    statusEdgeGiveVersion(second, "SN-SECOND");
    ASSERT_EQ(m_status.attachMEController(&first), RC_OK);
    EXPECT_EQ(m_status.attachMEController(&second), 0x200001C);
    EXPECT_EQ(m_status.attachMEController(&first), 0x200001C);
    // Sixteen characters of serial number and the terminator.
    char serial[17] = {};
    ASSERT_EQ(m_status.getMESerialNumber(serial), RC_OK);
    EXPECT_STREQ(serial, "SN-FIRST");
    // The controller hands out the subject of the attached engine itself, so the address also
    // shows which engine it holds.
    EXPECT_EQ(m_status.getWaasResetSubject(), first.getWaasResetSubject());
    EXPECT_EQ(m_status.detachMEController(&second), RC_NA);
    EXPECT_EQ(m_status.detachMEController(&first), RC_OK);
    ASSERT_EQ(m_status.attachMEController(&second), RC_OK);
    ASSERT_EQ(m_status.getMESerialNumber(serial), RC_OK);
    EXPECT_STREQ(serial, "SN-SECOND");
    EXPECT_EQ(m_status.detachMEController(&second), RC_OK);
}

// An answer is needed from an attached engine, and a buffer to put it in; if one of them is
// missing the result is RC_NA. A serial of nullptr in the table means that there is no buffer to
// look at afterwards.
TEST_F(StatusEdgeTest, SerialNumberOfTheMeasurementEngine)
{
    struct CaseT {
        const char* what;
        bool attached;
        bool answers;
        bool buffer;
        long rc;
        const char* serial;
    };
    const CaseT cases[] = {
        {"no engine", false, false, true, RC_NA, ""},
        {"engine without an answer", true, false, true, RC_NA, ""},
        {"no buffer", true, true, false, RC_NA, nullptr},
        {"answered", true, true, true, RC_OK, "0123456789ABCDEF"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        CDV::MEC::TEST::MeasEngDoubleC engine;
        if (c.answers) {
            statusEdgeGiveVersion(engine, "0123456789ABCDEF");
        }
        if (c.attached) {
            ASSERT_EQ(m_status.attachMEController(&engine), RC_OK);
        }
        // The old text shows that a failed call empties the buffer instead of leaving it alone:
        // the first two rows expect "" after RC_NA.
        char serial[17] = "stale";
        EXPECT_EQ(m_status.getMESerialNumber(c.buffer ? serial : nullptr), c.rc);
        if (c.serial != nullptr) {
            EXPECT_EQ(std::string(serial), c.serial);
        }
        // The controller is shared by all rows but the engine lives for one row only. Left
        // attached, it would block the next row's attach and leave the controller with a dangling
        // pointer.
        if (c.attached) {
            EXPECT_EQ(m_status.detachMEController(&engine), RC_OK);
        }
    }
}

// One notification with the epoch in which it came. The member-wise comparison lets a whole trace
// be checked against a table at once.
struct TraceEntryT {
    size_t epoch;
    std::string subject;
    unsigned long event;
    unsigned long param;
    bool operator==(const TraceEntryT&) const = default;
};

// Used by the test framework when traces differ. The parameter is printed in hex, which keeps its
// two 16-bit halves readable: 0x230004 is class 35 with 4. The stream goes back to decimal for the
// next entry.
[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const TraceEntryT& e)
{
 return os << "{" << e.epoch << ", " << e.subject << ", " << e.event << ", 0x" << std::hex << e.param << std::dec << "}";
}

// Records the notifications of several subjects in one trace.
class TraceC {
public:
    class ObserverT : public BSS::TSK::ObserverC {
    public:
        // Keeps a reference to the trace and the bare name pointer, so both must outlive the
        // observer; the test passes string literals as names.
        ObserverT(TraceC& trace, const char* name) : m_trace(trace), m_name(name) {}
        void update(unsigned short event, unsigned long param) override { m_trace.add(m_name, event, param); }

    private:
        TraceC& m_trace;
        const char* m_name;
    };

    void add(const char* subject, unsigned long event, unsigned long param)
    {
        // The subjects notify from different tasks, and the epoch is set by the test's thread, so
        // the list and the epoch share one lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(TraceEntryT{m_epoch, subject, event, param});
    }
    void setEpoch(size_t epoch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_epoch = epoch;
    }
    // In epoch order; within an epoch each subject's notifications in the
    // order they came (different subjects are told on different tasks).
    std::vector<TraceEntryT> entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<TraceEntryT> sorted = m_entries;
        // Ties keep their order of arrival because the sort is stable. Between subjects the names
        // decide, so within an epoch "lol" comes before "type" and "type" before "used", and the
        // expected table must be written in that order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TraceEntryT& a, const TraceEntryT& b) {
            return a.epoch != b.epoch ? a.epoch < b.epoch : a.subject < b.subject;
        });
        return sorted;
    }

private:
    std::mutex m_mutex;
    size_t m_epoch = 0;
    std::vector<TraceEntryT> m_entries;
};

// Reads the status back from inside a notification, as a screen does; it
// would wait for ever if the status lock were held across the notification
// on another thread.
class CallbackObserverC : public BSS::TSK::ObserverC {
public:
    explicit CallbackObserverC(CSC::CommonStatusControllerC& status) : m_status(status) {}
    void update(unsigned short event, unsigned long) override
    {
        POS::PositionC position;
        // The event of the position subject is passed on as the kind of position to read. Only
        // successful reads are counted, so a count above zero proves that the status could be read
        // during a notification.
        if (m_status.getPosition(event, &position, nullptr) == RC_OK) {
            ++read;
        }
    }
    int read = 0;

private:
    CSC::CommonStatusControllerC& m_status;
};

// Keeps the last position state only; -1 means that the LED was not set yet. Memory LED calls are
// ignored.
class LedRecorderC : public CSC::LedIC {
public:
    void setPositionLED(signed char state, signed char, signed char) override { lastState = state; }
    void setMemoryLED(bool, unsigned long, unsigned long) override {}
    signed char lastState = -1;
};

// The solution class is in the upper 16 bits and the kind of solution in the lower ones: 35 *
// 65536 + 4 is 0x230004 for fixed, and 0x230002 stands for float.
constexpr unsigned long FIXED_PARAM = 35u * 65536u + 4u;
constexpr unsigned long FLOAT_PARAM = 35u * 65536u + 2u;

struct StatusRealBaselineTaskManagerT {
    StatusRealBaselineTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// Joins the recorded baseline, the engine, a running command task, the status controller and the
// rate controller. A test feeds one epoch at a time and looks at the results only after the status
// task has caught up.
class StatusRealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_feed = std::make_unique<PosTest::BaselineFeedC>();
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(m_feed->load());
        ASSERT_TRUE(m_feed->configure(true));
        // The task is running before the controller is made and started, so the work that the
        // start hands to it can be done.
        m_task.init(BSS::TSK::StartModeT{});
        m_task.start(BSS::TSK::StartModeT{});
        m_status = std::make_unique<CSC::CommonStatusControllerC>(m_task, &m_led);
        m_status->connect(m_feed->engine.engine);
        m_rates.connect(*m_status);
        m_status->start(BSS::TSK::StartModeT{});
        // Waits for the task to finish the work of the start, so that a test begins with a settled
        // status.
        ASSERT_TRUE(m_barrier.pass(&m_task));
    }
    void TearDown() override
    {
        // SetUp can end early at a failed assertion, before the controller exists. What was
        // connected is released here in the reverse order.
        if (m_status) {
            m_status->stop(BSS::TSK::StopModeT{});
            m_rates.disconnect(*m_status);
            m_status->disconnect(m_feed->engine.engine);
        }
        m_task.stop(BSS::TSK::StopModeT{});
        // The task must have ended before the controller is deleted, since work still queued could
        // reach into it.
        EXPECT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
        // The controller goes before the feed, which owns the engine it was connected to.
        m_status.reset();
        m_feed.reset();
    }

    // Epoch k through the engine, then the status task's work of it.
    void feed(size_t k, uint8_t roverStatus)
    {
        // Replaces the status byte of the recorded epoch, which is how a test imitates a loss of
        // synchronisation.
        m_feed->rover[k].status = roverStatus;
        ASSERT_TRUE(m_feed->feed(k)) << "epoch " << k;
        // The status task works on its own thread. Without the barrier the checks after a feed
        // would race with it.
        ASSERT_TRUE(m_barrier.pass(&m_task));
    }

    StatusRealBaselineTaskManagerT m_manager;
    std::unique_ptr<PosTest::BaselineFeedC> m_feed;
    BSS::TSK::CommandTaskC m_task{48, 48};
    LedRecorderC m_led;
    std::unique_ptr<CSC::CommonStatusControllerC> m_status;
    CSC::RateControllerC m_rates;
    PosTest::BarrierC m_barrier;
};

// The measurement engine marks a time-synchronised epoch with bit 1.
constexpr uint8_t SYNCHRONISED = 0x02;

TEST_F(StatusRealBaselineTest, SubjectsFollowTheRecordingFromFloatToFixedWithLossOfLockAndRateLadder)
{
    TraceC trace;
    // The names are those of the expected table below.
    TraceC::ObserverT type(trace, "type"), used(trace, "used"), lol(trace, "lol");
    type.attach(m_status->getPositionTypeSubject());
    lol.attach(m_status->getLoLSubject());
    used.attach(m_status->getNumSatsUsedSubject());
    CallbackObserverC readBack(*m_status);
    // This observer sits on the position subject and stays out of the trace; it only tests reading
    // back.
    readBack.attach(m_status->getPositionSubject());

    BSS::UTI::RateNodeC logging(200);
    std::vector<unsigned long> rateLadder;
    for (size_t k = 0; k < 12; ++k) {
        trace.setEpoch(k);
        // One epoch in which the engine lost its time synchronisation.
        feed(k, k == 6 ? 0 : SYNCHRONISED);
        // The position rate is checked between two epochs: a node of 200 gives 200, the same node
        // changed to 50 gives 50, and without it the rate returns to 1000. The list is updated by
        // hand because the node was changed while it was attached.
        if (k == 3) {
            m_rates.getPosRateList()->attach(&logging);
            rateLadder.push_back(m_status->getPositionRate());
            logging.setRate(50);
            m_rates.getPosRateList()->update();
            rateLadder.push_back(m_status->getPositionRate());
            m_rates.getPosRateList()->detach(&logging);
            rateLadder.push_back(m_status->getPositionRate());
        }
    }
    EXPECT_EQ(rateLadder, (std::vector<unsigned long>{200, 50, 1000}));

    // Code differential first, float once the base is in, ambiguity checks,
    // fixed at epoch 4; the epoch without synchronisation is a loss of lock
    // and the engine starts over from float.
    const std::vector<TraceEntryT> expected = {
        {0, "type", 3, 40 * 65536 + 2},
        {0, "used", 8 + 8 * 256, 0},
        {1, "type", 0x103, 40 * 65536 + 2},
        {2, "type", 3, FLOAT_PARAM},
        {2, "used", 7 + 7 * 256, 0},
        {3, "type", 0x103, FLOAT_PARAM},
        {4, "type", 3, FIXED_PARAM},
        {5, "type", 0x103, FIXED_PARAM},
        {6, "lol", 0, 0},
        {7, "type", 3, FLOAT_PARAM},
        {8, "type", 0x103, FLOAT_PARAM},
        {10, "type", 0x103, FLOAT_PARAM},
        {11, "type", 3, FIXED_PARAM},
    };
    // In this table a type event is 3 when its parameter differs from that of the type entry
    // before and 0x103 when it is the same. Epochs 6 and 9 have no type entry. The event of "used"
    // packs two counts into its bytes: 8 + 8 * 256 means 8 and 8.
    EXPECT_EQ(trace.entries(), expected);
    EXPECT_GT(readBack.read, 0);
    // The recording ends with a fixed solution at epoch 11, and the LED must show the state that
    // belongs to it.
    EXPECT_EQ(m_led.lastState, 3);
}

// A correction input whose reference reported a logging rate of one
// second, counting how often it is asked.
class LoggingReferenceInputC : public CDV::REL::RTCM3InControllerC {
public:
    // Stands in for the reference's answer and succeeds at each call, so an RC_NA in the test can
    // only come from the controller.
    [[nodiscard]] long getRtmeInReferenceLoggingRate(unsigned long* rateMs) override
    {
        ++asked;
        *rateMs = 1000;
        return RC_OK;
    }
    int asked = 0;
};

// Before a phase solution the controller answers RC_NA by itself and leaves the input alone, which
// the count of 0 proves. With the float solution one query gives exactly one question to the
// input.
TEST_F(StatusRealBaselineTest, ReferenceLoggingRateIsAskedOnlyWithAPhaseSolution)
{
    LoggingReferenceInputC input;
    ASSERT_EQ(m_status->attachRtmeInController(&input), RC_OK);
    unsigned long rate = 0;
    EXPECT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_NA) << "no position yet";
    feed(0, SYNCHRONISED); // code differential, class 40
    EXPECT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_NA);
    EXPECT_EQ(input.asked, 0);
    // The recording still gives a code differential at epoch 1 and the first float at epoch 2, so
    // both epochs are needed.
    feed(1, SYNCHRONISED);
    feed(2, SYNCHRONISED); // float, class 35
    ASSERT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_OK);
    EXPECT_EQ(rate, 1000u);
    EXPECT_EQ(input.asked, 1);
    // The input is local to the test while the controller lives until TearDown, so it is taken off
    // here.
    EXPECT_EQ(m_status->detachRtmeInController(&input), RC_OK);
}

// Initial coordinates go to the NV-RAM, the engine and the measurement
// engine while the controller has no position at all; once the recording
// gave one they are ignored.
TEST_F(StatusRealBaselineTest, InitialCoordinatesAreTakenOnlyBeforeTheFirstPosition)
{
    TestSupport::TempDir root{"status_nvram"};
    // Set before the services are made, so that the NV-RAM works in the temporary directory from
    // its start.
    BSS::HAL::PathMapC::setRootPath(root.slashed().c_str());
    {
        BSS::BasicSysServiceControllerC services;
        BSS::HAL::CommonNvRamControllerC& nvram = *services.getCommonHardwareController()->getNvRamController();
        // The NV-RAM is initialised before the controller is connected to the services and can use
        // it.
        nvram.initNvRam(services.getCommonHardwareController()->getFlashBackup());
        m_status->connect(services);
        CDV::MEC::TEST::MeasEngDoubleC measEngine;
        ASSERT_EQ(m_status->attachMEController(&measEngine), RC_OK);
        // The attach may already have told the engine a position, so the checks count from here
        // and not from zero.
        const int told = measEngine.initPosCount;

        POS_COORDS near{};
        // The station is given in cartesian coordinates, but the initial coordinates are
        // geographic. The checks below compare the third ordinate without a tolerance, since the
        // value must pass through unchanged.
        ASSERT_EQ(POS_CTL_Cart2Geo(POS_COORDS{{RealBaseline::kStaticRover[0], RealBaseline::kStaticRover[1],
                                               RealBaseline::kStaticRover[2]}},
                                   &near),
                  RC_OK);
        ODM::CoordinatePointC first(near.c[0], near.c[1], near.c[2]);
        ASSERT_EQ(m_status->setInitCoords(first), RC_OK);
        ODM::CoordinatePointC stored;
        ASSERT_EQ(m_status->getInitCoords(stored), RC_OK);
        EXPECT_EQ(stored.getOrd3(), near.c[2]);
        EXPECT_EQ(measEngine.initPosCount, told + 1);
        EXPECT_EQ(measEngine.initPos.position[2], near.c[2]);
        // Asks the position engine itself, the third place besides the NV-RAM and the measurement
        // engine that must have received the coordinates.
        POS_POINT last{};
        uint8_t fresh = 0;
        ASSERT_EQ(POS::CTL::getLastPosition(&last, &fresh), RC_OK);
        EXPECT_EQ(last.coords.c[2], near.c[2]);

        // The first position is saved as the initial coordinates by itself.
        feed(0, SYNCHRONISED);
        ODM::CoordinatePointC saved;
        ASSERT_EQ(m_status->getInitCoords(saved), RC_OK);
        // Moved by 100 in the third ordinate, so that it cannot be mistaken for the stored point.
        ODM::CoordinatePointC second(near.c[0], near.c[1], near.c[2] + 100.0);
        // The call reports success although the coordinates are ignored. Only reading them back
        // and the unchanged count of the measurement engine show that nothing was taken.
        EXPECT_EQ(m_status->setInitCoords(second), RC_OK);
        ASSERT_EQ(m_status->getInitCoords(stored), RC_OK);
        EXPECT_EQ(stored.getOrd3(), saved.getOrd3());
        EXPECT_NE(stored.getOrd3(), second.getOrd3());
        EXPECT_EQ(measEngine.initPosCount, told + 1);

        // The measurement engine and the services end with this block, but the controller lives on
        // until TearDown. It has to let go of both here, before the NV-RAM is cleaned up.
        EXPECT_EQ(m_status->detachMEController(&measEngine), RC_OK);
        m_status->disconnect(services);
        nvram.cleanup(BSS::TSK::StopModeT{});
    }
    BSS::HAL::PathMapC::setRootPath("");
}

// The satellite status of the recorded epoch: measured by the rover and by
// the reference, every tracked satellite with an orbit placed and of the
// health its orbit gives, the list ordered by the elevations; no almanac
// came, so no almanac time.
TEST_F(StatusRealBaselineTest, SatelliteStatusFollowsTheRecordedEpoch)
{
    constexpr uint8_t MEASURED = CSC::SatStatT::ROVER_MEASURED | CSC::SatStatT::REFERENCE_MEASURED;
    constexpr uint8_t HEALTH = CSC::SatStatT::L1_HEALTH_KNOWN | CSC::SatStatT::L1_HEALTHY |
                               CSC::SatStatT::L2_HEALTH_KNOWN | CSC::SatStatT::L2_HEALTHY;
    CSC::SatelliteStatusT status;
    ASSERT_EQ(m_status->getSatelliteStatus(status), RC_OK);
    // The table is indexed from zero, so entry i belongs to PRN i + 1. Before the first epoch no
    // satellite may be marked as measured or placed.
    for (unsigned i = 0; i < CSC::SatelliteStatusT::SATELLITES; ++i) {
        EXPECT_EQ(status.sats[i].flags & (MEASURED | CSC::SatStatT::ELEV_AZIMUTH), 0) << "PRN " << i + 1;
    }
    // By epoch 3 the base data is in use, as the float solution starts at epoch 2, so both
    // measured flags can be checked.
    const size_t k = 3;
    for (size_t i = 0; i <= k; ++i) {
        feed(i, SYNCHRONISED);
    }
    ASSERT_EQ(m_status->getSatelliteStatus(status), RC_OK);
    EXPECT_EQ(status.valid, 0);
    // Gives the satellites an epoch must report: channels with a PRN from 1 to 32 and bit 0x80
    // set. The set counts a satellite once even if it is on several channels.
    const auto prnsOf = [](const POS_OBSERVATION& epoch) {
        std::set<unsigned> prns;
        for (const POS_OBS_CHANNEL& c : epoch.chan) {
            if (c.uiPrn >= 1 && c.uiPrn <= 32 && (c.flags & 0x80)) {
                prns.insert(c.uiPrn);
            }
        }
        return prns;
    };
    const std::set<unsigned> rover = prnsOf(m_feed->rover[k]);
    const std::set<unsigned> base = prnsOf(m_feed->base[k]);
    // With no satellites the loop over the rover's set would check nothing and still pass.
    ASSERT_FALSE(rover.empty());
    std::set<unsigned> roverMeasured, baseMeasured, placed;
    for (unsigned prn = 1; prn <= 32; ++prn) {
        const CSC::SatStatT& sat = status.sats[prn - 1];
        if (sat.flags & CSC::SatStatT::ROVER_MEASURED) {
            roverMeasured.insert(prn);
        }
        if (sat.flags & CSC::SatStatT::REFERENCE_MEASURED) {
            baseMeasured.insert(prn);
        }
        if (sat.flags & CSC::SatStatT::ELEV_AZIMUTH) {
            placed.insert(prn);
        }
    }
    // Whole sets are compared, so a satellite flagged without a measurement fails as well as one
    // that is missing.
    EXPECT_EQ(roverMeasured, rover);
    EXPECT_EQ(baseMeasured, base);
    constexpr uint8_t HEALTH_KNOWN = CSC::SatStatT::L1_HEALTH_KNOWN | CSC::SatStatT::L2_HEALTH_KNOWN;
    for (unsigned prn : rover) {
        const auto orbit = m_feed->ephemerides.find(static_cast<uint8_t>(prn));
        ASSERT_NE(orbit, m_feed->ephemerides.end()) << "PRN " << prn;
        EXPECT_TRUE(placed.count(prn)) << "PRN " << prn;
        // An orbit health of 0 sets all four health bits. With any other value the health is known
        // on both frequencies but neither is healthy, so only the two "known" bits remain.
        EXPECT_EQ(status.sats[prn - 1].flags & HEALTH, orbit->second.health == 0 ? HEALTH : HEALTH_KNOWN) << "PRN " << prn;
    }
    // Every PRN once, the placed ones in the order of their elevations.
    EXPECT_EQ(std::set<unsigned>(std::begin(status.prnByElevation), std::end(status.prnByElevation)).size(), 32u);
    std::vector<float> elevations;
    for (const uint8_t prn : status.prnByElevation) {
        if (placed.count(prn)) {
            float elevation = 0.0f;
            // The bytes are copied into the float as they are, without a conversion of the value.
            std::memcpy(&elevation, &status.sats[prn - 1].elevation, sizeof elevation);
            elevations.push_back(elevation);
        }
    }
    // Each placed satellite must appear in the order exactly once; otherwise the sort check could
    // pass on an incomplete list.
    EXPECT_EQ(elevations.size(), placed.size());
    // The lowest elevation comes first, and equal elevations are allowed.
    EXPECT_TRUE(std::is_sorted(elevations.begin(), elevations.end())) << ::testing::PrintToString(elevations);
}

} // namespace
