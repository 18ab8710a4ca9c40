// The logging status screen in the running firmware while the survey logs
// raw data: the survey controller's counters, the first enabled ring
// buffer and the points of a real measurement job on the test's drives.
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "Status/GBL_StatusLogging.h"

#include "Api/ODM_DbTransaction.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace GblStatusLoggingTests {

using GBL::TEST::shownValue;
using GBL::TEST::tokenText;

// Text tokens by which shownValue finds a line on the screen. The tests tell two results apart:
// nullopt for a line the page does not have or hides, and an empty string for a line that is there
// without a value.
constexpr unsigned short TOK_LOGGING = 7930;
constexpr unsigned short TOK_MODE = 7931;
constexpr unsigned short TOK_FIRST_COUNT = 7933;
constexpr unsigned short TOK_SECOND_COUNT = 7934;
constexpr unsigned short TOK_POINTS = 7936;
constexpr unsigned short TOK_BUFFER_NO = 7937;
constexpr unsigned short TOK_RING_COUNT = 7939;
constexpr int JOB_POINTS = 3;

// Prepares each source the screen reads from (job, ring buffers, raw-data log) through a helper of
// its own, so a test sets up just what it needs. The helpers use fatal assertions, which leave the
// helper alone; callers wrap them in ASSERT_NO_FATAL_FAILURE to stop the test too.
class StatusLoggingTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void TearDown() override
    {
        // Screens go first, and what they left pending is worked off, before the jobs and then the
        // firmware they read from are taken away.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    static QSC::SVY::SurveyControllerC* survey()
    {
        return QMN::CorvoSystemAccessorC::getCorvoSystemController()->getSurveyController();
    }
    // A measurement job of the system on the CF card holding `points`
    // technical points.
    static void measurementJob(int points)
    {
        using ABL::AppSystemInfoC;
        const ODM::DbDatabaseInfoC info = ABL::TEST::JobFixture::createJob("LOGJOB", AppSystemInfoC::DEVICE_CF_CARD);
        ODM::DbDatabaseC* database = AppSystemInfoC::Instance()->AcquireJob(info, AppSystemInfoC::DEVICE_CF_CARD);
        ASSERT_NE(database, nullptr) << AppSystemInfoC::Instance()->GetLastJobError();
        for (int i = 0; i < points; ++i) {
            // The ids are P1, P2, P3 for three points: the character is '1' plus the index, so it
            // stays a digit for at most nine points.
            const std::u16string id = u"P" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            (void)ABL::TEST::storeMeasurement(database, id.c_str(), ABL::TEST::measuredAt(0.8, 0.2, 400.0 + i), i);
        }
        // Gives back what AcquireJob took for storing; the job is then named as measurement job by
        // its info and device, not by this pointer.
        AppSystemInfoC::Instance()->ReleaseJob(database);
        AppSystemInfoC::Instance()->SetMeasJob(info, AppSystemInfoC::DEVICE_CF_CARD);
    }
    // Ring buffers `numbers` switched on in the current set.
    static void ringBuffersOn(std::initializer_list<unsigned> numbers)
    {
        // The stored set is read first and changed buffer by buffer, so buffers not named in the
        // list keep their settings.
        QCF::RawDataRingBufferConfigC rings;
        ASSERT_EQ(CPI::RC_OK, rings.get());
        for (unsigned number : numbers) {
            auto buffer = rings.getBuffer(number);
            buffer.on = true;
            rings.setBuffer(number, buffer);
        }
        ASSERT_EQ(0, rings.activate(true));
    }
    static void rawDataLogged()
    {
        QCF::RawDataLogConfigC log;
        ASSERT_EQ(CPI::RC_OK, log.get());
        QCF::RawDataLogConfigC::DataT data = log.getData();
        data.logMode = 1;
        log.setData(data);
        ASSERT_EQ(CPI::RC_OK, log.activate(false));
        // The log mode is stored before the survey is activated. Logging need not have begun when
        // the call returns, hence the wait for isLoggingRawData.
        survey()->activateSurvey();
        ASSERT_TRUE(TestSupport::eventually([] { return survey()->isLoggingRawData(); }));
    }
    // One refresh of the screen's timer.
    static void refresh() { GUI::PresentationLoopC::AdvanceTime(GBL::StatusLoggingControllerC::REFRESH_MS); }
    static std::string count(unsigned long value) { return std::to_string(value); }
};

TEST_F(StatusLoggingTest, WhileRawDataIsLoggedTheCountersTheFirstRingBufferAndTheJobsPointsAreShown)
{
    ASSERT_NO_FATAL_FAILURE(measurementJob(JOB_POINTS));
    // Given out of order on purpose: the screen must pick 3, the lowest number, not 5, the first
    // one named.
    ASSERT_NO_FATAL_FAILURE(ringBuffersOn({5, 3}));
    ASSERT_NO_FATAL_FAILURE(rawDataLogged());
    ASSERT_NE(GBL::TEST::openCommand(406), nullptr);
    refresh();
    EXPECT_EQ(shownValue(TOK_LOGGING), tokenText(6343)) << GBL::TEST::screenDump();
    EXPECT_NE(shownValue(TOK_MODE), std::nullopt) << "shown while logging";
    unsigned long first = 0;
    unsigned long second = 0;
    // The expected counts are read after the refresh, so the comparison holds as long as no
    // counter moves between the two.
    ASSERT_EQ(CPI::RC_OK, survey()->getAllObservationCounters(first, second));
    EXPECT_EQ(shownValue(TOK_FIRST_COUNT), count(first));
    EXPECT_EQ(shownValue(TOK_SECOND_COUNT), count(second));
    EXPECT_EQ(shownValue(TOK_POINTS), count(JOB_POINTS));

    // The second tab is the lowest enabled ring buffer's, and the only one.
    auto* tabs = dynamic_cast<GBL::StatusLoggingTabbedDlgC*>(
        GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController()->GetDialog(GBL::StatusLoggingControllerC::DIALOG_ID));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(tabs->GetRingBufferPage(), nullptr);
    EXPECT_EQ(tabs->GetRingBufferPage()->GetBufferNo(), 3);
    EXPECT_EQ(tabs->GetReferencePage(), nullptr) << "no rover";
    // The logging page and the page of buffer 3; buffer 5 is on as well but adds no tab.
    EXPECT_EQ(tabs->GetPageCount(), 2);
    GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(shownValue(TOK_BUFFER_NO), "3") << GBL::TEST::screenDump();
    DAT::MDB::RingBufferStatusDataT ring{};
    ASSERT_EQ(CPI::RC_OK, survey()->getRingBufferStatus(3, ring));
    // The second tab is in front since the cursor key, so this refresh brings its file count up to
    // date before it is compared with the status just read.
    refresh();
    EXPECT_EQ(shownValue(TOK_RING_COUNT), count(ring.files));
}

// A failure of the job database while counting empties the points line;
// the next refresh that counts shows the count again. Without a job the
// line shows 0.
TEST_F(StatusLoggingTest, ADatabaseErrorWhileCountingEmptiesThePointsLine)
{
    ASSERT_NE(GBL::TEST::openCommand(406), nullptr);
    refresh();
    EXPECT_EQ(shownValue(TOK_POINTS), "0") << "no measurement job";
    EXPECT_EQ(shownValue(TOK_LOGGING), tokenText(6342));
    EXPECT_EQ(shownValue(TOK_MODE), std::nullopt) << "hidden while not logging";

    // The job is set while the screen is already open; the refreshes that follow must find it
    // without reopening.
    ASSERT_NO_FATAL_FAILURE(measurementJob(JOB_POINTS));
    {
        // A transaction this task has open already: the count's own
        // transaction cannot begin.
        ODM::DbTransactionC open;
        open.Begin(false, true);
        refresh();
        EXPECT_EQ(shownValue(TOK_POINTS), "") << GBL::TEST::screenDump();
        // Ended before the next refresh, so that the count can begin its own transaction again.
        open.Abort();
    }
    refresh();
    EXPECT_EQ(shownValue(TOK_POINTS), count(JOB_POINTS));
}

TEST_F(StatusLoggingTest, AChangeBetweenStaticAndMovingClosesTheScreen)
{
    ASSERT_NE(GBL::TEST::openCommand(406), nullptr);
    GUI::ApplicationC* screen = GUI::AppMgntC::Instance()->GetActiveApp();
    ASSERT_NE(screen, nullptr);
    // Checked before the notification: otherwise the wait below would also pass if screen 406 had
    // never been in front.
    ASSERT_EQ(screen->GetType(), 406);
    // Sent straight through the status controller's subject, without an occupation. The screen
    // closes while messages are delivered, and no active application at all also counts as closed.
    QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCorvoStatusController()->getStaticFlagSubject()->notify(
        POS::ROV::EV_STATIC_FLAG_RAISED, 0);
    ASSERT_TRUE(deliverUntil([] {
        const GUI::ApplicationC* active = GUI::AppMgntC::Instance()->GetActiveApp();
        return active == nullptr || active->GetType() != 406;
    }));
}

} // namespace GblStatusLoggingTests
