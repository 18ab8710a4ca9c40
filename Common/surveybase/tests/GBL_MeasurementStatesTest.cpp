// The measuring layer's states with the firmware's occupations: a timed
// next-epoch occupation whose start time has passed, a regular stop that
// leaves no position, and a stop the raw-data log refuses where the user
// answers no to stopping anyway.
#include "GblMeasuringFirmwareFixture.h"
#include "GblMeasuringScreen.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "GBL_Firmware.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace {

using GBL::SS_Inactive;
using GBL::SS_Occupying;
using GBL::SS_Ready;
using GBL::SS_Stopped;
using States = std::vector<GBL::SurveyStateT>;

class GblMeasurementStatesTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    // Changes the two occupation settings and leaves the rest of the stored configuration as read.
    // It is called before the screen is activated, since the activation derives the survey
    // modifier and the start time from it.
    static void WriteOccupation(uint8_t kind, uint8_t startMode)
    {
        QCF::OccupationConfigC config;
        ASSERT_EQ(CPI::RC_OK, config.get());
        config.m_ucPointOccupation = kind;
        config.m_ucAutoOccupy = startMode;
        ASSERT_EQ(CPI::RC_OK, config.activate(false));
    }
    // Local time in the GPS time type, so that it can be compared with the model's start time,
    // which is local as well.
    static BSS::TIM::GpsTimeC LocalNow()
    {
        BSS::TIM::YmdhmsC now;
        now.setFromLocalTime();
        return BSS::TIM::GpsTimeC(now);
    }
};

TEST_F(GblMeasurementStatesTest, PassedTimedStartOfANextEpochOccupationStaysReady)
{
    WriteOccupation(2, 2);
    GBL::TEST::MeasuringScreenC screen;
    screen.ActivateMeasurement();
    EXPECT_EQ(screen.Model().GetSurveyModifier(), 0x110u);
    EXPECT_EQ(screen.shown, (States{SS_Ready}));
    // The start time is the next full minute of local time.
    const SDI::GPSTimeC start = screen.Model().GetStartTime();
    // A remainder of 0 by 60000 ms means a full minute: activated at 10:15:20, the screen proposes
    // 10:16:00.
    EXPECT_EQ(start.getMilliseconds() % 60000, 0u);
    EXPECT_GT(start, LocalNow());

    // Moves the start one minute into the past instead of waiting for the proposed time to go by.
    screen.Model().SetStartTime(BSS::TIM::GpsC(LocalNow()) - 60000u);
    EXPECT_FALSE(screen.StartOccupation());
    EXPECT_TRUE(loggedStarting("Message 1711"));
    EXPECT_EQ(screen.shown, (States{SS_Ready, SS_Ready})) << "forced through SS_Inactive: shown ready again";
    EXPECT_EQ(screen.GetSurveyState(), SS_Ready);
    screen.DeactivateMeasurement();
    EXPECT_EQ(screen.GetSurveyState(), SS_Inactive);
}

TEST_F(GblMeasurementStatesTest, RegularStopWithoutPositionReturnsToReady)
{
    GBL::TEST::MeasuringScreenC screen;
    screen.ActivateMeasurement();
    ASSERT_TRUE(screen.StartOccupation());
    EXPECT_EQ(screen.GetSurveyState(), SS_Occupying);
    // True only says that the stop was accepted. The result arrives later through the message
    // loop, so the return to ready has to be waited for.
    EXPECT_TRUE(screen.StopOccupation());
    ASSERT_TRUE(deliverUntil([&] { return screen.GetSurveyState() == SS_Ready; }));
    EXPECT_TRUE(loggedStarting("Message 1714"));
    // SS_Stopped is missing from the list: without a position there is nothing to store, and the
    // screen goes from occupying straight back to ready.
    EXPECT_EQ(screen.shown, (States{SS_Ready, SS_Occupying, SS_Ready}));
    screen.DeactivateMeasurement();
}

TEST_F(GblMeasurementStatesTest, StopRefusedByTheRawDataLogAndAnsweredNoKeepsRunning)
{
    DAT::DatManagerC* manager = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(manager, nullptr);
    DAT::MDB::MdbConfigRecorderC log;
    log.setDefaultParams();
    log.setMdbLogMode(2);
    log.setLoggingRateStatic(1000);
    ASSERT_EQ(manager->getMultiMDBControl()->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log), CPI::RC_OK);
    GBL::SurveyController()->activateSurvey();
    // The refusal must be in force before the occupation starts. Otherwise the stop below would go
    // through without a question, and the posted key would answer nothing.
    ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->rawDataRefusesStop(); }));

    GBL::TEST::MeasuringScreenC screen;
    screen.ActivateMeasurement();
    ASSERT_TRUE(screen.StartOccupation());
    // The question is asked and answered inside StopOccupation, so its key has to be queued before
    // the call.
    GUI::PresentationLoopC::PostKey(GUI::KEY_F2); // the question's second answer: no
    EXPECT_FALSE(screen.StopOccupation());
    EXPECT_EQ(screen.GetSurveyState(), SS_Occupying);

    // The same occupation is still running and the log still refuses, so the second stop asks
    // again and this time gets the other answer.
    GUI::PresentationLoopC::PostKey(GUI::KEY_F1); // yes: stopped anyway
    EXPECT_TRUE(screen.StopOccupation());
    ASSERT_TRUE(deliverUntil([&] { return screen.GetSurveyState() == SS_Ready; }));
    screen.DeactivateMeasurement();
    // The test activated the survey itself, apart from the screen, and therefore ends it itself.
    GBL::SurveyController()->deactivateSurvey();
}

// A run nobody attends ends the occupation without the question: the
// forced stop follows the refused regular one at once.
TEST_F(GblMeasurementStatesTest, EndingTheOccupationUnattendedAsksNothing)
{
    DAT::DatManagerC* manager = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(manager, nullptr);
    DAT::MDB::MdbConfigRecorderC log;
    log.setDefaultParams();
    log.setMdbLogMode(2);
    log.setLoggingRateStatic(1000);
    ASSERT_EQ(manager->getMultiMDBControl()->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log), CPI::RC_OK);
    GBL::SurveyController()->activateSurvey();
    // This makes the test meaningful: only a log that refuses the regular stop could bring up the
    // question that must not appear.
    ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->rawDataRefusesStop(); }));

    GBL::TEST::MeasuringScreenC screen;
    screen.ActivateMeasurement();
    ASSERT_TRUE(screen.StartOccupation());
    // A question would take this key (no) and keep the occupation running.
    GUI::PresentationLoopC::PostKey(GUI::KEY_F2);
    // Returns true under the same refusal that made StopOccupation ask in the test before, because
    // the forced stop needs no answer.
    EXPECT_TRUE(screen.EndOccupation());
    // The key is still queued, so no box has read it. Had one done so, it would have been used up
    // as the answer no.
    EXPECT_TRUE(GUI::PresentationLoopC::TakeQueuedKey(GUI::KEY_F2)) << "a box was shown";
    ASSERT_TRUE(deliverUntil([&] { return screen.GetSurveyState() == SS_Ready; }));
    screen.DeactivateMeasurement();
    GBL::SurveyController()->deactivateSurvey();
}

} // namespace
