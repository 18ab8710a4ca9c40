// A normal occupation on the survey's raw-data log: a regular stop waits
// until a static epoch is counted, the recorded-observation and time
// indicators follow the logged epochs, and the occupation stops itself
// when its count is reached.
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/tests/LoggingFixture.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "os/Clock.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using DAT::MDB::MultiMDBControlC;
using QSC::SVY::NormalOccupationC;

// Keeps the event codes in arrival order and drops the parameter. The vector has no lock, so the
// tests read it only after feed() has passed its barriers through both tasks.
struct RawDataOccupationDoneT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long) override { events.push_back(event); }
    std::vector<unsigned short> events;
};

class RawDataOccupationTest : public ::testing::Test {
protected:
    // Free space is set and the hardware handed over before the manager's init and start, and the
    // manager runs before the survey is connected to it and started.
    RawDataOccupationTest()
    {
        constexpr unsigned long GB = 1ul << 30;
        // Each size is 1ul << 30, that is 1073741824.
        m_hardware.getMemDeviceController()->setFreeMemorySpace(GB, GB, GB, GB, GB, GB, GB, GB, 0x0F, true);
        m_manager.setHardwareController(&m_hardware);
        m_manager.init(BSS::TSK::StartModeT{});
        m_manager.start(BSS::TSK::StartModeT{});
        m_task.start(BSS::TSK::StartModeT{});
        m_survey.connect(m_manager);
        m_survey.start(BSS::TSK::StartModeT{});
        POS::ROV::init();
    }
    // Takes the set-up down from the user to the provider: the survey ends its logging while both
    // tasks still run, then the survey's task has to finish before the manager is stopped and
    // cleaned up.
    ~RawDataOccupationTest() override
    {
        m_survey.deactivateSurvey();
        m_survey.stop(BSS::TSK::StopModeT{});
        m_task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
        m_manager.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_manager.waitForStop(TestSupport::HANG_BOUND_MS));
        m_manager.cleanup(BSS::TSK::StopModeT{});
        POS::ROV::cleanup();
        // This offset is static, so a value left behind would carry over into the next test of the
        // process.
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }
    // Returns void because the ASSERT macros leave the function with a plain return.
    void startSurveyLog()
    {
        DAT::MDB::MdbConfigRecorderC s;
        s.setDefaultParams();
        s.setMdbLogMode(2);
        // In milliseconds; the expected remaining times in the tests below are multiples of this
        // rate.
        s.setLoggingRateStatic(1000);
        s.setObsSmoothing(false);
        ASSERT_EQ(m_manager.getMultiMDBControl()->setLogConfig(MultiMDBControlC::SURVEY_SLOT, s), CPI::RC_OK);
        m_survey.activateSurvey();
        // The logging state is checked only once both tasks have worked off what the activation
        // queued.
        ASSERT_TRUE(settle());
        ASSERT_TRUE(m_survey.isLoggingRawData());
    }
    // The logging task comes first, so that whatever it passes on to the survey's task is already
    // queued there when the second barrier goes through.
    bool settle() { return m_barrier.pass(m_manager.getMultiMDBControl()->getTask()) && m_barrier.pass(&m_task); }
    // Sets the clock 100 ms past the epoch before handing the epoch over, so an epoch at 10000 ms
    // is taken at 10100 ms. False means that the epoch was refused or a barrier did not pass.
    bool feed(uint32_t ms)
    {
        POS_OBSERVATION epoch = DatTest::LoggingFixture::epochAt(ms);
        BSS::TIM::GpsC now = epoch.time;
        now += 100;
        now.makeToCurrentTime();
        return POS_ROV_NewObservation(epoch) == CPI::RC_OK && settle();
    }

    // The host clock held: the firmware clock stands at the epoch a feed
    // set while the survey and the logging take the epoch.
    const OS::UtcClockHoldC m_hold;
    DatTest::TaskManagerT m_taskManager;
    DatTest::DrivesT m_drives;
    // Declared before the manager, which is given its address, and so destroyed after it; m_task
    // precedes m_survey for the same reason.
    BSS::HAL::HardwareControllerC m_hardware;
    DAT::DatManagerC m_manager;
    BSS::TSK::CommandTaskC m_task{48, 48};
    QSC::SVY::SurveyControllerC m_survey{m_task};
    PosTest::BarrierC m_barrier;
};

TEST_F(RawDataOccupationTest, RecordedObservationsDriveTheIndicatorAndTheStop)
{
    startSurveyLog();
    NormalOccupationC occupation;
    RawDataOccupationDoneT done;
    done.attach(occupation.getDoneSubject());
    // With a count of 3, each logged epoch adds a third to the progress.
    occupation.setIndicatorRecObs(3);
    occupation.setAutoStop(true);
    ASSERT_EQ(occupation.attach(m_survey), CPI::RC_OK);
    ASSERT_EQ(occupation.start(), CPI::RC_OK);
    // Nothing static was logged yet: a regular stop waits.
    EXPECT_EQ(occupation.stop(false), QSC::SVY::RC_OCC_STOP_REFUSED);
    ASSERT_TRUE(feed(10000));
    float progress = 0.0f;
    long remaining = 0;
    ASSERT_EQ(occupation.getIndicatorStatus(&progress, &remaining), CPI::RC_OK);
    EXPECT_NEAR(progress, 1.0f / 3.0f, 1e-6);
    // Two of three observations are missing at 1000 ms each, hence 2000.
    EXPECT_EQ(remaining, 2000);
    unsigned long count = 0;
    bool staticMode = false;
    ASSERT_EQ(m_survey.getNumIntervalObs(count, staticMode), CPI::RC_OK);
    EXPECT_EQ(count, 1ul);
    EXPECT_TRUE(staticMode);
    ASSERT_TRUE(feed(11000));
    // Two of three epochs are in, so the automatic stop must not have fired yet.
    EXPECT_TRUE(done.events.empty());
    ASSERT_TRUE(feed(12000));
    ASSERT_EQ(occupation.getIndicatorStatus(&progress, &remaining), CPI::RC_OK);
    EXPECT_FLOAT_EQ(progress, 1.0f);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(done.events.size(), 1u); // stopped by itself
    occupation.detach();
}

TEST_F(RawDataOccupationTest, TimeIndicatorRoundsTheRemainingTimeToTheLoggingRate)
{
    startSurveyLog();
    NormalOccupationC occupation;
    // Deliberately no multiple of the 1000 ms rate, otherwise the rounding would not show.
    occupation.setIndicatorTime(4500);
    ASSERT_EQ(occupation.attach(m_survey), CPI::RC_OK);
    ASSERT_EQ(occupation.start(), CPI::RC_OK);
    ASSERT_TRUE(feed(20000));
    ASSERT_TRUE(feed(21000));
    float progress = 0.0f;
    long remaining = 0;
    ASSERT_EQ(occupation.getIndicatorStatus(&progress, &remaining), CPI::RC_OK);
    SDI::GPSTimeC span;
    bool staticMode = false;
    ASSERT_EQ(m_survey.getTimeIndicator(span, staticMode), CPI::RC_OK);
    // The expectations start from the span the survey itself reports. With 1000 ms elapsed,
    // progress is 1000 / 4500 = 0.222, and the 3500 ms left become (3500 + 999) / 1000 * 1000 =
    // 4000.
    const uint32_t elapsed = span.getMilliseconds();
    EXPECT_NEAR(progress, elapsed / 4500.0, 1e-6);
    // 4500 - elapsed, up to whole seconds of the 1 s logging rate.
    EXPECT_EQ(remaining, static_cast<long>((4500 - elapsed + 999) / 1000 * 1000));
    EXPECT_EQ(occupation.stop(false), CPI::RC_OK); // a static epoch is counted
    occupation.detach();
}

TEST_F(RawDataOccupationTest, WithoutAManagerEveryLoggingRequestIsNotAvailable)
{
    // Shares the running task but is never connected to a manager, which is the only difference
    // from m_survey that matters here.
    QSC::SVY::SurveyControllerC alone{m_task};
    unsigned long count = 0;
    bool staticMode = false;
    EXPECT_FALSE(alone.isLoggingRawData());
    EXPECT_EQ(alone.getNumIntervalObs(count, staticMode), CPI::RC_NA);
    EXPECT_EQ(alone.startAutoLogging(10), CPI::RC_NA);
    EXPECT_EQ(alone.getObsStorageSubject(), nullptr);
    BSS::TIM::GpsC since;
    EXPECT_EQ(alone.get5SatsSinceTime(since), CPI::RC_NA);
    DAT::MDB::SurveyInfoDataT info;
    // Unlike the logging requests, setting the survey info succeeds without a manager.
    EXPECT_EQ(alone.setSurveyInfoData(info), CPI::RC_OK);
    // The connected controller is the counter-check: its subject exists, so the null above comes
    // from the absent manager.
    EXPECT_NE(m_survey.getObsStorageSubject(), nullptr);
}

} // namespace
