// Auto points of the survey screen on the replayed baseline: rover 3040 in
// the receiver's place with base 0759 heard as RTCM 3. Screen 114 is opened
// on a new job with auto points switched on in the receiver's settings
// (automatic start); every replayed epoch's measurement is read back from
// the sensor, the rules of the settings are applied to it here, and a
// fresh connection to the job must then hold exactly those points, under
// the ids the engine showed before each, at the positions measured. A
// store the job refuses is shown and the engine goes on; the keys of the
// auto-points page follow the engine.
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Cpi/CPI_Sensor.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "GBL_AutoLogging.h"
#include "Gpi/GPI_Sensor.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "appframe/ABL_AutoLogPage.h"
#include "appframe/ABL_SurveyTabbedDlg.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Keys.h"

#include <geodesic.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using GBL::SurveyControllerC;

// A measurement the engine was handed, as the sensor tells it.
struct AutoSeenT {
    // Milliseconds into the GPS week, not a running total: Replay reduces the epoch's time modulo
    // one week, so a later epoch can carry a smaller value than an earlier one.
    unsigned long milliseconds;
    SDI::PositionC position;
    bool usable; // 3D, quality status 7, not static, 3D CQ within 0.5 m
    std::u16string idShown; // the engine's next id before this epoch
};

// All points of coordinate class 35 in the job.
std::vector<ODM::DbTechnicalPointRefC> autoStoredPoints(ODM::DbDatabaseC* database)
{
    // ExpectStored looks single points up with the same class number, 32, so the total counted
    // here and the look-ups by id speak of the same set of points.
    ODM::DbTechPointCoordinateClassFilterC ofClass(32);
    ODM::DbTechPointStatusFilterC anyStatus(0, 0);
    // The list is handed the addresses of the two filters. They are declared in this scope so that
    // they live until the iteration below is finished.
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofClass);
    filters.AppendFilter(&anyStatus);
    ODM::DbTechnicalPointIteratorC iterator;
    ODM::DbTechnicalPointExtentC(database, true).Select(&filters, nullptr, iterator, nullptr);
    std::vector<ODM::DbTechnicalPointRefC> found;
    ODM::DbTechnicalPointRefC element;
    // The same reference is filled again on each pass, so its value is copied into the vector
    // before the next call. A job without matching points gives an empty vector.
    while (iterator.Next(element)) {
        found.push_back(element);
    }
    return found;
}

// Metres between two WGS 84 positions (radians), by PROJ's geodesic.
double autoGeodesicMetres(const SDI::PositionC& a, const SDI::PositionC& b)
{
    // Semi-major axis and flattening of WGS 84. The geodesic routine takes degrees, latitude
    // before longitude, so the radians are multiplied by about 57.29578. Height does not enter:
    // two points one above the other are 0 m apart here, which is why ExpectStored compares the
    // third ordinate separately.
    geod_geodesic wgs84;
    geod_init(&wgs84, 6378137.0, 1.0 / 298.257223563);
    constexpr double DEG = 180.0 / std::numbers::pi;
    double s12 = 0.0;
    geod_inverse(&wgs84, a.GetCoords().GetOrd1() * DEG, a.GetCoords().GetOrd2() * DEG, b.GetCoords().GetOrd1() * DEG,
                 b.GetCoords().GetOrd2() * DEG, &s12, nullptr, nullptr);
    return s12;
}

// Fixture for a fixed order of calls: SwitchAutoPointsOn writes the settings, OpenOnJob opens the
// screen that reads them, Replay feeds epochs and notes what was measured, and ExpectStored closes
// everything and reads the job back. The rule that picks the expected points stands in the tests,
// so it is worked out apart from the engine.
class GblAutoLoggingTest : public GBL::TEST::SurveyReplayTest {
protected:
    static constexpr unsigned char ITEM_TIME = 0;
    static constexpr unsigned char ITEM_DISTANCE = 1;
    // Used both for the receiver's settings and for the usable flag in Replay, so the two cannot
    // drift apart. 0.5 is exact in binary, so the cast to float changes nothing at the limit
    // itself.
    static constexpr double CQ_LIMIT = 0.5;

    void TearDown() override
    {
        // The write failure is lifted first, because a fatal assertion may have left the refusal
        // test while it was armed, and the clean-up below must not run into it. Screens go before
        // the jobs they work on, and the base fixture comes last.
        ST4I_FailWriteAfter(-1);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    // Auto points in the job, started with the screen, by `criteria`.
    static constexpr unsigned char STORE_IN_JOB = 1;
    static constexpr unsigned char STORE_IN_RAW_DATA = 0;

    // Call it before OpenOnJob: the start criterion is automatic, so the settings have to stand
    // when the screen makes its engine. The interval is in milliseconds and the distance in
    // metres. Both are filled in whichever criterion is chosen; a test's expectation applies just
    // the chosen one.
    static void SwitchAutoPointsOn(unsigned char criteria, uint32_t interval, float distance,
                                   unsigned char storage = STORE_IN_JOB)
    {
        QCF::RawDataAutoLogConfigC item;
        QCF::RawDataAutoLogConfigC::DataT data;
        data.autoLoggingOn = true;
        data.criteria = criteria;
        data.criteriaTime = BSS::TIM::GpsC(0, interval);
        data.criteriaDistance = distance;
        data.pointStorageType = storage;
        data.startCriteria = 0;    // automatic start
        data.cqMonitorOn = true;
        data.cqLimit = static_cast<float>(CQ_LIMIT);
        data.beepCriteria = 2; // never
        item.setData(data);
        ASSERT_EQ(CPI::RC_OK, item.activate(false));
    }

    // The auto points' ids run on from `text` (numbers counted by one).
    static void UseAutoPointTemplate(const char16_t* text)
    {
        CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
        ASSERT_NE(configurator, nullptr);
        CCF::IDG::IdGeneratorCollectionC& templates = *configurator->getIdGeneratorCollection();
        // Numeric counting with step 1 turns A0100 into A0101, A0102 and so on. The new template
        // counts for auto points once SetCurrent has assigned it to their category; a handle of 2
        // or less is taken as a failure.
        const long handle = templates.CreateNew(text, CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
        ASSERT_GT(handle, 2);
        ASSERT_EQ(templates.SetCurrent(handle, CPI::ID_CAT_AUTO_POINTS), CPI::RC_OK);
    }

    // The ids of `points` run on by one from the template's series "A0100"
    // (a change of template that reaches the engine late may have handed
    // out its first id already).
    static void ExpectSeries(const std::vector<AutoSeenT>& points)
    {
        // Guards the access to the first element below. An empty list would otherwise be undefined
        // behaviour instead of a failed test.
        ASSERT_FALSE(points.empty());
        const std::string first = UTL::NarrowToUtf8(points[0].idShown);
        ASSERT_TRUE(first == "A0100" || first == "A0101") << first;
        // The letter is cut off and the rest read as decimal in spite of its leading zero: "A0101"
        // gives 101. The point at index 2 must then show 101 + 2, padded to four digits, which is
        // "A0103". A gap or a repeated id fails at the point where it occurs.
        const int n = std::stoi(first.substr(1));
        for (std::size_t i = 0; i < points.size(); ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "A%04d", n + static_cast<int>(i));
            EXPECT_EQ(UTL::NarrowToUtf8(points[i].idShown), id) << "point " << i;
        }
    }

    // Opens the screen on the job with the id template already in place, and returns null after a
    // reported failure, since a function with a return value cannot use the fatal assertions.
    // Callers must test the result. The raw-data log is started after the screen, so an engine
    // that needs this log may not be running yet on return.
    SurveyControllerC* OpenOnJob(const char* job)
    {
        UseAutoPointTemplate(u"A0100");
        if (!startOrbits()) {
            ADD_FAILURE() << "orbits";
            return nullptr;
        }
        GBL::TEST::activateSurveyJob(job);
        SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
        if (screen != nullptr) {
            GBL::TEST::startSurveyRawDataLog();
        }
        return screen;
    }

    // Replays epochs [first, last) and records what the engine was handed.
    void Replay(SurveyControllerC& screen, std::size_t first, std::size_t last, std::vector<AutoSeenT>& seen)
    {
        GBL::AutoLogEngineC* engine = screen.GetAutoLogEngine();
        ASSERT_NE(engine, nullptr);
        // Cut off at the end of the recording, so a range that runs past it adds fewer entries
        // than asked for, without an error.
        for (std::size_t k = first; k < last && k < m_rover.epochs.size(); ++k) {
            // Copied before the epoch is delivered: once a point is stored the engine shows the
            // following id, and this one could no longer be read.
            const std::u16string shown(engine->GetPointModel()->GetPointId().View());
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
            // One week is 7 * 24 * 3600 * 1000 = 604800000 ms. An epoch 5 s into a week gives
            // 5000, the form in which the measurement's own time is compared below.
            const auto week = static_cast<unsigned long>(m_rover.epochs[k].time.getTotalMs() % 604800000LL);
            // Waits until the screen's model shows this epoch's time. Going on earlier could pair
            // the epoch with the measurement before it.
            ASSERT_TRUE(deliverUntil([&] { return screen.GetModel()->GetMeasData().GetTime().getMilliseconds() == week; }))
                << "epoch " << k;
            GUI::PresentationLoopC::ProcessPending();
            // One handle serves for both position and measurement, so the two belong together. The
            // time check below makes sure that they are of this epoch.
            const unsigned short handle = CPI::Sensor()->GetMeasHandleLast();
            AutoSeenT s{week, SDI::PositionC(), false, shown};
            SDI::GPSMeasDataC meas;
            ASSERT_TRUE(CPI::Sensor()->GetPosition(handle, s.position));
            ASSERT_TRUE(GPI::Sensor()->GetMeasurement(handle, meas));
            ASSERT_EQ(meas.GetTime().getMilliseconds(), week);
            float cq = 0.0f;
            // The tests run from left to right: cq is compared after CalculateCQ has reported
            // success, so its initial 0 can never pass for a good quality.
            s.usable = s.position.GetNumOfDimensions() == 3 && s.position.GetQuality().GetStatus() == 7 &&
                       !meas.IsStatic() && s.position.CalculateCQ(3, cq) && cq <= CQ_LIMIT;
            // Unusable epochs are kept as well. After a call that replayed one epoch, seen.back()
            // is therefore that epoch, whatever its quality.
            seen.push_back(s);
        }
    }

    // The points in the job against those expected: ids, order, positions.
    static void ExpectStored(const char* job, const std::vector<AutoSeenT>& expected)
    {
        // Screens, survey and open jobs are let go before the job is opened afresh, so the
        // comparison reads what was stored and not what the screen still holds. Pointers to the
        // screen or its engine must not be used after this call, which makes it the last step of a
        // test.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::SurveyController()->deactivateSurvey();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::FreshJobC fresh(job);
        const std::vector<ODM::DbTechnicalPointRefC> points = autoStoredPoints(fresh.database());
        // The equal count shuts out surplus points. Together with exactly one hit for each
        // expected id, and distinct ids, it means that the job holds these points and no others.
        ASSERT_EQ(points.size(), expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            // Looked up by id, so the order in which the iterator delivered the points plays no
            // part in the pairing.
            const std::vector<ODM::DbTechnicalPointRefC> ofId =
                ABL::TEST::pointsOf(fresh.database(), expected[i].idShown.c_str(), 32);
            ASSERT_EQ(ofId.size(), 1u) << UTL::NarrowToUtf8(expected[i].idShown);
            const SDI::PositionC stored = ofId[0]->GetPosition();
            // A tenth of a millimetre, horizontally here and in height on the next line, because
            // the geodesic leaves height out.
            EXPECT_LT(autoGeodesicMetres(stored, expected[i].position), 1e-4);
            EXPECT_NEAR(stored.GetCoords().GetOrd3(), expected[i].position.GetCoords().GetOrd3(), 1e-4);
            SDI::GPSMeasDataC meas;
            ASSERT_TRUE(ofId[0]->GetGPSMeasData(&meas));
            // The time ties the point to its epoch. Positions alone might not tell neighbouring
            // epochs apart when the antenna hardly moves.
            EXPECT_EQ(meas.GetTime().getMilliseconds(), expected[i].milliseconds);
            const ODM::DbApplicationRefC creator = ofId[0]->GetCreatorApplication();
            ASSERT_FALSE(creator.IsNull());
            EXPECT_EQ(creator->GetApplType(), SurveyControllerC::APPL_SURVEY);
        }
    }
};

TEST_F(GblAutoLoggingTest, TimeModeStoresEveryUsableMeasurementAMinuteAfterTheLastUnderTheNextId)
{
    constexpr uint32_t INTERVAL = 60000;
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_TIME, INTERVAL, 2.0f));
    SurveyControllerC* screen = OpenOnJob("AUTOTIME");
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetAutoLogEngine(), nullptr);
    ASSERT_TRUE(screen->GetAutoLogEngine()->IsRunning()) << "started with the screen";
    std::vector<AutoSeenT> seen;
    ASSERT_NO_FATAL_FAILURE(Replay(*screen, 0, 24, seen));

    std::vector<AutoSeenT> expected;
    for (const AutoSeenT& s : seen) {
        // The interval runs from the last point taken, not from the last epoch. After a point at
        // 100000 ms, a measurement at 130000 is passed over (30000) and one at 160000 is taken
        // (60000, the limit included). A time smaller than the last point's means that a new week
        // has begun, and that measurement is taken at once.
        if (s.usable && (expected.empty() || s.milliseconds < expected.back().milliseconds ||
                         s.milliseconds - expected.back().milliseconds >= INTERVAL)) {
            expected.push_back(s);
        }
    }
    // Three points mean that the interval was waited out at least twice; with a single point the
    // rule would not have been tried at all.
    ASSERT_GE(expected.size(), 3u) << "the replay gives usable positions";
    ExpectSeries(expected);
    // Read before ExpectStored, which destroys the screen and with it the way to the engine.
    EXPECT_EQ(screen->GetAutoLogEngine()->GetPointModel()->GetAutoStoredPointsCount(), expected.size());
    ExpectStored("AUTOTIME", expected);
}

} // namespace

namespace {

TEST_F(GblAutoLoggingTest, DistanceModeStoresAMeasurementOnceItLiesTheDistanceFromTheLastPoint)
{
    // The same float goes into the settings and into the comparison below, so both sides work with
    // one threshold although 0.01 has no exact binary form.
    constexpr float DISTANCE = 0.01f;
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_DISTANCE, 200, DISTANCE));
    SurveyControllerC* screen = OpenOnJob("AUTODIST");
    ASSERT_NE(screen, nullptr);
    std::vector<AutoSeenT> seen;
    ASSERT_NO_FATAL_FAILURE(Replay(*screen, 0, 30, seen));

    std::vector<AutoSeenT> expected;
    std::size_t usable = 0;
    for (const AutoSeenT& s : seen) {
        usable += s.usable ? 1 : 0;
        // Measured from the last point taken, so small movements add up. With steps of 4 mm in one
        // direction the distances are 4, 8 and 12 mm, and the third measurement is taken. The
        // first usable one needs no distance.
        if (s.usable && (expected.empty() || autoGeodesicMetres(expected.back().position, s.position) >= DISTANCE)) {
            expected.push_back(s);
        }
    }
    ASSERT_GE(expected.size(), 2u);
    // Without this check, an engine that stores all usable measurements would pass whenever each
    // of them happened to lie far enough away.
    EXPECT_LT(expected.size(), usable) << "some measurements lie closer than the distance";
    ExpectSeries(expected);
    ExpectStored("AUTODIST", expected);
}

TEST_F(GblAutoLoggingTest, AStoreTheJobRefusesIsShownAndTheNextMeasurementTakesItsId)
{
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_TIME, 30000, 2.0f));
    SurveyControllerC* screen = OpenOnJob("AUTOREFUSED");
    ASSERT_NE(screen, nullptr);
    GBL::AutoLogEngineC* engine = screen->GetAutoLogEngine();
    ASSERT_NE(engine, nullptr);
    std::vector<AutoSeenT> seen;
    std::size_t k = 0;
    // One epoch at a time, until the engine counts its first point. The loop leaves k at the first
    // epoch not yet replayed, and the steps below go on from there.
    for (; k < m_rover.epochs.size() && engine->GetPointModel()->GetAutoStoredPointsCount() == 0; ++k) {
        ASSERT_NO_FATAL_FAILURE(Replay(*screen, k, k + 1, seen));
    }
    ASSERT_EQ(engine->GetPointModel()->GetAutoStoredPointsCount(), 1u);
    // A copy, not a reference: later calls of Replay append to the vector and may move its
    // elements.
    const AutoSeenT first = seen.back();
    const std::u16string nextId(engine->GetPointModel()->GetPointId().View());

    const auto refusals = [] {
        int count = 0;
        for (const std::string& line : loggedTexts()) {
            // Searching backwards from position 0 can match at the start of the line alone, so a
            // line that mentions the message further on is not counted.
            count += line.rfind("Message 9997", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    // Taken as a baseline, so that refusals logged earlier do not count. The check after the
    // replay asks for exactly one more.
    const int before = refusals();
    ABL::MessageAnswersC::SetHeadless(true); // the job's error box answers itself
    // Armed for a single epoch. That epoch must be usable and due by the 30 s interval, or no
    // store would be tried and nothing refused; the usable flag is checked right after.
    ST4I_FailWriteAfter(0);
    ASSERT_NO_FATAL_FAILURE(Replay(*screen, k, k + 1, seen));
    ST4I_FailWriteAfter(-1);
    ASSERT_TRUE(seen.back().usable);
    EXPECT_EQ(refusals(), before + 1) << "the job's refusal is shown";
    EXPECT_TRUE(engine->IsRunning()) << "auto points go on";
    EXPECT_EQ(engine->GetPointModel()->GetAutoStoredPointsCount(), 1u);
    EXPECT_EQ(std::u16string(engine->GetPointModel()->GetPointId().View()), nextId) << "the id stays";

    ASSERT_NO_FATAL_FAILURE(Replay(*screen, k + 1, k + 2, seen));
    ASSERT_TRUE(seen.back().usable);
    EXPECT_EQ(engine->GetPointModel()->GetAutoStoredPointsCount(), 2u);
    // The refused epoch is left out of the list, so the count in ExpectStored also proves that it
    // left no point behind. The second point must bear the id that was shown before the refusal
    // and stayed.
    ExpectStored("AUTOREFUSED", {first, seen.back()});
}

TEST_F(GblAutoLoggingTest, TheAutoPointsPageKeysFollowTheEngineAndTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_TIME, 30000, 2.0f));
    SurveyControllerC* screen = OpenOnJob("AUTOKEYS");
    ASSERT_NE(screen, nullptr);
    auto* dialog = dynamic_cast<ABL::SurveyTabbedDlgC*>(screen->GetDialog(SurveyControllerC::DLG_SURVEY));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(screen->GetAutoLogEngine(), nullptr);
    // Fetched once and used again after the engine has been switched off, so the steps rely on the
    // settings model outliving the engine.
    GBL::AutoPntsConfigModelC* settings = screen->GetAutoLogEngine()->GetAutoPntsModel();
    ASSERT_NE(settings, nullptr);
    // A key without a definition is reported as NO_KEY, so the table can state "no key" like any
    // other expected value.
    const auto key = [](GUI::FncKeys index) {
        const FKDef* definition = GUI::DesktopC::Instance()->FKDefinitionGet(index);
        return definition != nullptr ? definition->usTok : FKDef::NO_KEY;
    };
    const auto select = [dialog](int page) {
        ASSERT_TRUE(dialog->SelectPage(page));
        GUI::PresentationLoopC::ProcessPending();
    };
    // One action and the state expected after it: whether an engine exists, whether it runs, the
    // number of pages, and the functions on F1 and F3.
    struct StepT {
        const char* what;
        std::function<void()> act;
        bool engine, running;
        int pages;
        unsigned short f1, f3;
    };
    // After the survey page and the code page.
    constexpr int AUTO_POINTS_PAGE = 2;
    // The steps build on one another and cannot be reordered: F1 stops the engine because the step
    // before chose the auto-points page. Switching auto points on again brings that page to the
    // front by itself, so F1 reads stop there without a page being selected.
    const StepT steps[] = {
        {"the survey page at the start: the screen's keys", [] {}, true, true, 3, SurveyControllerC::TOK_OCCUPY,
         FKDef::NO_KEY},
        {"the auto-points page while the engine runs", [&] { select(AUTO_POINTS_PAGE); }, true, true, 3,
         ABL::AutoLogPageC::TOK_STOP, ABL::AutoLogPageC::TOK_STORE},
        {"F1 stops it", [] { GBL::TEST::pressKeys({GUI::KEY_F1}); }, true, false, 3, ABL::AutoLogPageC::TOK_START,
         FKDef::NO_KEY},
        {"F1 starts it again", [] { GBL::TEST::pressKeys({GUI::KEY_F1}); }, true, true, 3,
         ABL::AutoLogPageC::TOK_STOP, ABL::AutoLogPageC::TOK_STORE},
        {"back on the survey page", [&] { select(0); }, true, true, 3, SurveyControllerC::TOK_OCCUPY, FKDef::NO_KEY},
        {"auto points switched off: engine and page go",
         [&] { settings->SetAutoLogAvailable(false); }, false, false, 2,
         SurveyControllerC::TOK_OCCUPY, FKDef::NO_KEY},
        {"switched on: made, started and shown",
         [&] { settings->SetAutoLogAvailable(true); }, true, true, 3,
         ABL::AutoLogPageC::TOK_STOP, ABL::AutoLogPageC::TOK_STORE},
        {"the store kind turns to the receiver's logging: stopped",
         [&] { settings->SetStoreKind(ABL::AutoPntsConfigModelC::ALS_RawData); }, true,
         false, 3, ABL::AutoLogPageC::TOK_START, FKDef::NO_KEY},
    };
    for (const StepT& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        GUI::PresentationLoopC::ProcessPending();
        // Asked for anew after each step, because switching auto points off and on removes the
        // engine and makes another. A missing engine counts as not running.
        GBL::AutoLogEngineC* engine = screen->GetAutoLogEngine();
        ASSERT_EQ(engine != nullptr, step.engine);
        EXPECT_EQ(engine != nullptr && engine->IsRunning(), step.running);
        EXPECT_EQ(dialog->GetPageCount(), step.pages);
        EXPECT_EQ(key(GUI::FK_F1), step.f1);
        EXPECT_EQ(key(GUI::FK_F3), step.f3);
    }
}

TEST_F(GblAutoLoggingTest, TheScreenActivatedAgainStopsTheReceiversAutoLoggingBeforeItsEngineGoes)
{
    constexpr int RAW_DATA_SLOT = 10;
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_TIME, 30000, 2.0f, STORE_IN_RAW_DATA));
    SurveyControllerC* screen = OpenOnJob("AUTOREOPEN");
    ASSERT_NE(screen, nullptr);
    GBL::AutoLogEngineC* first = screen->GetAutoLogEngine();
    ASSERT_NE(first, nullptr);
    // The raw-data log starts after the screen: the receiver's auto logging with it.
    ASSERT_TRUE(first->IsRunning() || first->Start(true));
    ASSERT_TRUE(first->IsRawDataLogging()) << "the receiver logs the auto points";

    // From here on the pointer first must not be used: the activation replaces the engine, so the
    // current one is read from the screen again.
    screen->OnControllerActivated();
    GUI::PresentationLoopC::ProcessPending();
    GBL::AutoLogEngineC* engine = screen->GetAutoLogEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsRunning()) << "the new engine starts the receiver's logging anew";

    engine->Stop(true);
    EXPECT_FALSE(engine->IsRunning());
    QSC::SVY::SurveyControllerC* survey = GBL::SurveyController();
    ASSERT_NE(survey, nullptr);
    // Stopping the slot once more must fail. A success would mean that a logging begun by either
    // engine had still been running after Stop.
    EXPECT_NE(survey->stopAutoLogging(RAW_DATA_SLOT), CPI::RC_OK) << "no logging left running on the receiver";
}

// With store kind 1 the receiver logs the auto points into the survey's
// raw-data file. The file, read back from its layout alone, holds one auto
// point record for each point the receiver counted, and the engine shows
// that count at its next tick.
TEST_F(GblAutoLoggingTest, RawDataAutoPointsFillTheRawDataFile)
{
    constexpr int RAW_DATA_SLOT = 10;
    constexpr uint8_t AUTO_POINT_CLASS = 6;
    ASSERT_NO_FATAL_FAILURE(SwitchAutoPointsOn(ITEM_TIME, 1000, 2.0f, STORE_IN_RAW_DATA));
    SurveyControllerC* screen = OpenOnJob("AUTORAW");
    ASSERT_NE(screen, nullptr);
    GBL::AutoLogEngineC* engine = screen->GetAutoLogEngine();
    ASSERT_NE(engine, nullptr);
    // The raw-data log starts after the screen: the receiver's auto logging with it.
    ASSERT_TRUE(engine->IsRunning() || engine->Start(true));
    ASSERT_TRUE(engine->IsRawDataLogging());
    std::vector<AutoSeenT> seen;
    ASSERT_NO_FATAL_FAILURE(Replay(*screen, 0, 20, seen));
    QSC::SVY::SurveyControllerC* survey = GBL::SurveyController();
    ASSERT_NE(survey, nullptr);
    unsigned long counted = 0;
    ASSERT_EQ(survey->getAutoLoggingStatus(RAW_DATA_SLOT, counted), CPI::RC_OK);
    EXPECT_GT(counted, 0u) << "the receiver logged auto points";
    // The engine takes over the receiver's count at its timer tick, so the clock is moved on by
    // one period before the two are compared.
    GUI::PresentationLoopC::AdvanceTime(GBL::AutoLogEngineC::TIMER_PERIOD);
    EXPECT_EQ(engine->GetPointModel()->GetAutoStoredPointsCount(), counted);

    engine->Stop(true);
    EXPECT_FALSE(engine->IsRawDataLogging());
    // The receiver's logging task may still have logged the last epoch's
    // point after the count above: the file holds what it counts once stopped.
    unsigned long logged = 0;
    ASSERT_EQ(survey->getAutoLoggingStatus(RAW_DATA_SLOT, logged), CPI::RC_OK);
    EXPECT_GE(logged, counted);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    // The log has to be closed before the file is read. The screen goes first, as it still works
    // on the survey.
    survey->deactivateSurvey(); // the raw-data file is closed
    const std::filesystem::path raw = std::filesystem::path(m_root.dir()) / "ata0a" / "Nexo" / "AUTORAW.m00";
    ASSERT_TRUE(std::filesystem::exists(raw)) << raw;
    const DatTest::FileT file = DatTest::readMdb(raw);
    ASSERT_TRUE(file.clean);
    unsigned long autoPoints = 0;
    for (const DatTest::RecordT& record : file.records) {
        // The length is tested before byte 19 is read: a payload of 19 bytes ends at index 18. The
        // conditional binds more loosely than the && chain, so 1 is added when all three
        // conditions hold and 0 otherwise.
        autoPoints += record.id == DAT::MDB::MDB_POINT && record.payload.size() > 19 &&
                              record.payload[19] == AUTO_POINT_CLASS
                          ? 1
                          : 0;
    }
    // Compared with the count taken after the stop, since the earlier one may be short of the last
    // epoch's point.
    EXPECT_EQ(autoPoints, logged);
}

} // namespace
