// The survey screen end to end on the replayed baseline: rover 3040 in the
// receiver's place, base 0759 heard as RTCM 3 on the link port. Screen 114
// is opened on a new job by its id, F1 starts the occupation the survey
// settings select (stop after five positions), the static antenna height is
// raised to 0.300 m on line 200 and F1 stores. A fresh connection to the
// job then finds the point, its GNSS data and application record, and the
// reference station heard; positions are held against the independent
// solution of the recordings, converted by PROJ.
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGpsReferenceStationExtent.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "SDI_InstrumentInfo.h"
#include "TestSupport.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbFreeCodeExtent.h"
#include "Api/ODM_DbFreeCodeIterator.h"
#include "utilkit/UTL_TextConvert.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/tests/ScreenFixture.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <numbers>
#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using GBL::SurveyControllerC;

// WGS 84 geocentric to geographic (latitude, longitude in radians, height),
// by PROJ.
class SurveyGeographicC {
public:
    SurveyGeographicC() : m_pj(proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4978", "EPSG:4979", nullptr)) {}
    ~SurveyGeographicC() { proj_destroy(m_pj); }
    SurveyGeographicC(const SurveyGeographicC&) = delete;
    SurveyGeographicC& operator=(const SurveyGeographicC&) = delete;

    bool valid() const { return m_pj != nullptr; }
    // Latitude, longitude (radians) and ellipsoidal height of `xyz`.
    std::array<double, 3> of(const double xyz[3]) const
    {
        const PJ_COORD out = proj_trans(m_pj, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0));
        // EPSG:4979 answers latitude, longitude in degrees.
        return {out.v[0] * std::numbers::pi / 180.0, out.v[1] * std::numbers::pi / 180.0, out.v[2]};
    }

private:
    PJ* m_pj;
};

// Metres between two geographic positions, horizontally (small distances).
double surveyHorizontalMetres(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double EARTH_RADIUS = 6371000.0;
    double dLon = lon1 - lon2;
    dLon = std::remainder(dLon, 2.0 * std::numbers::pi);
    return EARTH_RADIUS * std::hypot(lat1 - lat2, dLon * std::cos(lat1));
}

class GblSurveyEndToEndTest : public GBL::TEST::SurveyReplayTest {
protected:
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        ABL::RemoveMenuKeys();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    static constexpr unsigned long STOP_POSITIONS = 5;
    // Stop after five positions: the survey modifier's automatic stop.
    static void StopAfterFivePositions()
    {
        QCF::OccupationConfigC config;
        ASSERT_EQ(CPI::RC_OK, config.get());
        config.m_bAutoStop = true;
        config.m_ucRealtimeStop = QCF::NUM_POS_INDICATOR;
        config.m_usNumberOfPositions = STOP_POSITIONS;
        ASSERT_EQ(CPI::RC_OK, config.activate(false));
    }

    struct OccupiedT {
        SDI::PositionC position; // at the stop, before the height reduction
        int epochs = 0;          // replayed while the occupation ran
        double truthMean[3] = {}; // the independent solution over those epochs
    };
    // What a run does besides: on the new job before the screen opens, and
    // on the screen before the store key. With `fromDesktop` the screen is
    // reached by keys (PROG, the survey's line, CONT on its begin panel).
    struct ScriptT {
        std::function<void()> onJob;
        std::function<void(SurveyControllerC&)> beforeStore;
        bool fromDesktop = false;
        // The keys that start the occupation, the focus back on the point id
        // after them.
        std::vector<uint16_t> startKeys{GUI::KEY_F1};
    };
    // On a new job "REPLAY": F1 at a fixed epoch, the occupation stops by
    // itself after five positions, line 200 raises the static antenna
    // height to 0.300 m and F1 stores point K1.
    void OccupyAndStore(OccupiedT& result) { OccupyAndStore(result, ScriptT()); }
    void OccupyAndStore(OccupiedT& result, const ScriptT& script)
    {
        ASSERT_TRUE(startOrbits());
        ASSERT_NO_FATAL_FAILURE(StopAfterFivePositions());
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("REPLAY"));
        if (script.onJob) {
            ASSERT_NO_FATAL_FAILURE(script.onJob());
        }
        SurveyControllerC* screen = nullptr;
        if (script.fromDesktop) {
            ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
            GBL::TEST::pressKeys({GUI::KEY_PROG, '1', GUI::KEY_F1});
            GUI::ApplicationC* survey = GUI::AppMgntC::Instance()->GetActiveApp();
            screen = survey != nullptr ? dynamic_cast<SurveyControllerC*>(survey->ShownLeaf()) : nullptr;
        } else {
            screen = GBL::TEST::openSurveyScreen();
        }
        ASSERT_NE(screen, nullptr) << GUI::DesktopC::Instance()->GetScreenText().Dump();
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
        screen->GetModel()->SetPointId(u"K1", true);

        // The epochs before the solution fixed.
        constexpr std::size_t START_EPOCH = 10;
        for (std::size_t k = 0; k < START_EPOCH; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        }
        GUI::PresentationLoopC::ProcessPending();
        for (const uint16_t key : script.startKeys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Occupying) << GUI::DesktopC::Instance()->GetScreenText().Dump();

        // Epoch by epoch until the occupation stopped.
        const int64_t first = m_rover.epochs.front().time.getTotalMs();
        double truthSum[3] = {};
        int& occupied = result.epochs;
        for (std::size_t k = START_EPOCH; k < m_rover.epochs.size() && screen->GetSurveyState() == GBL::SS_Occupying; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
            const double* truth = RealBaseline::roverTruth(m_rover.epochs[k].time.getTotalMs() - first);
            ASSERT_NE(truth, nullptr);
            for (int i = 0; i < 3; ++i) {
                truthSum[i] += truth[i];
            }
            ++occupied;
            // The epoch's position reached the screen, or the stop did; once
            // the model counts the last position the stop is awaited, so that
            // no further epoch is replayed into the occupation's time.
            const auto counted = [&](unsigned long epochs) {
                return screen->GetSurveyState() != GBL::SS_Occupying ||
                       screen->GetModel()->GetStaticEpochs() >= epochs;
            };
            deliverUntil([&] { return counted(static_cast<unsigned long>(occupied)); });
            if (counted(STOP_POSITIONS)) {
                deliverUntil([&] { return screen->GetSurveyState() != GBL::SS_Occupying; });
            }
        }
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Stopped) << "after " << occupied << " epochs, static epochs " << screen->GetModel()->GetStaticEpochs() << " modifier " << screen->GetModel()->GetSurveyModifier() << " progress " << [] { float p = -1; long r = 0; (void)GBL::SurveyController()->getOccupationIndicatorStatus(&p, &r); return p; }();
        result.position = screen->GetModel()->GetPosition();
        EXPECT_EQ(static_cast<long>(result.position.GetCoordinateSubClass()), 4) << "fixed";
        for (int i = 0; i < 3; ++i) {
            result.truthMean[i] = truthSum[i] / occupied;
        }

        // Line 200 below the point id: the static antenna height.
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN});
        for (const char c : std::string("0.3")) {
            GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
        }
        GBL::TEST::pressKeys({GUI::KEY_ENTER});
        float height = 0.0f;
        bool vertical = false;
        screen->GetModel()->GetStaticAntHeight().GetHeight(height, vertical);
        ASSERT_FLOAT_EQ(height, 0.3f);
        if (script.beforeStore) {
            ASSERT_NO_FATAL_FAILURE(script.beforeStore(*screen));
            return;
        }
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    }

    // What a fresh connection finds of the stored point K1: the one fixed
    // point, its GNSS data static over `epochs` epochs of the recording (its
    // occupation time), its application record with the receiver, the one
    // station heard. The point's and the station's positions for the
    // caller's own checks.
    void ExpectStoredWhole(ODM::DbDatabaseC* database, int epochs, SDI::PositionC& point,
                           SDI::PositionC& station) const
    {
        const auto points = ABL::TEST::pointsOf(database, u"K1", 32);
        ASSERT_EQ(points.size(), 1u);
        point = points[0]->GetPosition();
        EXPECT_EQ(static_cast<long>(point.GetCoordinateClass()), 35);
        EXPECT_EQ(static_cast<long>(point.GetCoordinateSubClass()), 4);
        SDI::GPSMeasDataC meas;
        ASSERT_TRUE(points[0]->GetGPSMeasData(&meas));
        EXPECT_TRUE(meas.IsStatic());
        const int64_t interval = m_rover.epochs[1].time.getTotalMs() - m_rover.epochs[0].time.getTotalMs();
        ASSERT_GT(interval, 0);
        const int64_t occupation = meas.GetOccupationTime().getMilliseconds();
        EXPECT_EQ((occupation + interval / 2) / interval, epochs) << "occupation time " << occupation << " ms";

        const ODM::DbApplicationRefC creator = points[0]->GetCreatorApplication();
        ASSERT_FALSE(creator.IsNull());
        EXPECT_EQ(std::u16string(creator->GetApplId()), u"ApplSurvey");
        EXPECT_EQ(creator->GetApplType(), 10001u);
        const ODM::DbInstrumentInfoRefC instrument = creator->GetInstrumentInfo();
        ASSERT_FALSE(instrument.IsNull());
        EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentFamily()), "GPSZento");
        EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentSerialNum()), "4711");

        ODM::DbGpsReferenceStationIteratorC records;
        ODM::DbGpsReferenceStationExtentC(database, false).SetupIterator(nullptr, records);
        ODM::DbGpsReferenceStationRefC record;
        ASSERT_TRUE(records.Next(record));
        station = record->GetStationPoint()->GetPosition();
        EXPECT_FALSE(records.Next(record)) << "one station";
    }
};

TEST_F(GblSurveyEndToEndTest, F1OccupiesStopsAndStoresTheFixedPointWithItsGnssDataAndTheStationHeard)
{
    const SurveyGeographicC geographic;
    ASSERT_TRUE(geographic.valid());
    OccupiedT occupied;
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied));
    const SDI::PositionC& occupation = occupied.position;
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job("REPLAY");
    SDI::PositionC stored;
    SDI::PositionC station;
    ASSERT_NO_FATAL_FAILURE(ExpectStoredWhole(job.database(), occupied.epochs, stored, station));
    EXPECT_EQ(occupied.epochs, static_cast<int>(STOP_POSITIONS));
    const std::array<double, 3> truth = geographic.of(occupied.truthMean);
    EXPECT_LT(surveyHorizontalMetres(stored.GetCoords().GetOrd1(), stored.GetCoords().GetOrd2(), truth[0], truth[1]),
              0.02);
    EXPECT_NEAR(stored.GetCoords().GetOrd3(), occupation.GetCoords().GetOrd3() - 0.3, 1e-3);

    // The station heard, at its antenna reference point (1006).
    const std::array<double, 3> base = geographic.of(RealBaseline::kBase);
    EXPECT_LT(surveyHorizontalMetres(station.GetCoords().GetOrd1(), station.GetCoords().GetOrd2(), base[0], base[1]),
              0.015);
    EXPECT_NEAR(station.GetCoords().GetOrd3(), base[2], 0.015);
}

// The occupation is static: the engine carries its position from epoch to
// epoch. Its unit weight stays that of the observations and its quality
// that of a moving rover at most, bounded by the independent kinematic
// solution's spread over the recording (4.3, 3.0, 10 mm north, east, up).
TEST_F(GblSurveyEndToEndTest, TheStaticOccupationKeepsTheUnitWeightAndQualityOfItsObservations)
{
    OccupiedT occupied;
    ScriptT script;
    script.beforeStore = [](SurveyControllerC&) {};
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied, script));
    const SDI::CoordinateQualityC& quality = occupied.position.GetQuality();
    const SDI::QMatrixC q = quality.GetQMatrix();
    const double sigma0 = quality.GetMeanError();
    const double spatial = sigma0 * std::sqrt(double(q.GetElem11()) + q.GetElem22() + q.GetElem33());
    const double kinematicSpread = std::sqrt(0.0043 * 0.0043 + 0.0030 * 0.0030 + 0.0100 * 0.0100);
    EXPECT_GT(sigma0, 0.0);
    EXPECT_LT(sigma0, 3.0);
    EXPECT_LT(spatial, 3.0 * kinematicSpread) << "sigma0 " << sigma0;
}

// The ambiguity-initialisation menu of screen 114 (SHIFT F4) over a fixed
// solution of the replay: choosing an initialisation asks 1653 first; no
// closes the menu and leaves the solution fixed, yes restarts the engine's
// kinematic initialisation.
TEST_F(GblSurveyEndToEndTest, AnInitialisationOverAFixedSolutionIsAskedFirst)
{
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("INITMENU"));
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    const auto lastSubClass = [] {
        CSC::CommonStatusControllerC* status = GBL::StatusController();
        ODM::PositionC position;
        return status->getPosition(status->getPositionHandleLast(1), &position, nullptr) == CPI::RC_OK
                   ? static_cast<long>(position.getCoordinateSubClass())
                   : -1L;
    };
    constexpr long FIXED = 4;
    std::size_t k = 0;
    for (; k < m_rover.epochs.size() && lastSubClass() != FIXED; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    ASSERT_EQ(lastSubClass(), FIXED) << "no fixed solution in " << k << " epochs";

    // No first: nothing starts, the next epochs stay fixed. Then yes: the
    // restarted initialisation takes the engine off its fixed solution
    // within a few epochs (the engine takes the restart with its next run
    // of the ambiguities, not necessarily with the very next epoch).
    constexpr std::size_t WITHIN_EPOCHS = 5;
    const struct {
        long answer;
        bool leavesFixed;
    } rows[] = {{8, false}, {4, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "answer " << row.answer);
        const std::size_t logged = loggedTexts().size();
        ABL::MessageAnswersC::Push(row.answer);
        screen->OnSHF4Pressed();
        ASSERT_NE(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr);
        GBL::TEST::pressKeys({'1'}); // moving
        ASSERT_GT(loggedTexts().size(), logged);
        EXPECT_EQ(loggedTexts()[logged].rfind("Message 1653", 0), 0u) << loggedTexts()[logged];
        EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr) << "the menu closed";
        EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
        bool leftFixed = false;
        for (std::size_t n = 0; n < WITHIN_EPOCHS && !leftFixed; ++n, ++k) {
            ASSERT_LT(k, m_rover.epochs.size());
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
            leftFixed = lastSubClass() != FIXED;
        }
        EXPECT_EQ(leftFixed, row.leavesFixed);
        for (; k < m_rover.epochs.size() && lastSubClass() != FIXED; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k; // fixed again for the next row
        }
    }
}

constexpr const char* SURVEY_KILL_VARIABLE = "FS_SURVEY_STORED_MARK";

// The same measurement in a child process, killed (SIGKILL) as soon as the
// store key returned: the job it leaves opens with the point whole.
TEST_F(GblSurveyEndToEndTest, KilledRightAfterTheStoreKeyTheJobReopensWithThePointWhole)
{
    TestSupport::TempDir work{"surveykill"};
    const std::filesystem::path stored = work / "stored";
    TestSupport::ChildProcess child(
        "/proc/self/exe", {"--gtest_filter=GblSurveyEndToEndTest.KilledAfterTheStoreChild"},
        TestSupport::environmentWith({"TMPDIR=" + work.path().string(), std::string(SURVEY_KILL_VARIABLE) + "=" + stored.string()}),
        work / "child.txt");
    std::optional<int> status;
    while (!std::filesystem::exists(stored) && !status) {
        status = child.wait(1000);
    }
    ASSERT_FALSE(status.has_value()) << "the child ended on its own\n" << TestSupport::readText(work / "child.txt");
    child.signal(SIGKILL);
    status = child.wait(60000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);

    // The child's drives, made under `work`, become this test's.
    std::filesystem::path childRoot;
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
        if (entry.path().filename().string().rfind("halroot", 0) == 0) {
            childRoot = entry.path();
        }
    }
    ASSERT_FALSE(childRoot.empty()) << TestSupport::readText(work / "child.txt");
    std::filesystem::copy(childRoot / "ata0a", std::filesystem::path(m_root.dir()) / "ata0a",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

    GBL::TEST::FreshJobC job("REPLAY");
    SDI::PositionC point;
    SDI::PositionC station;
    ExpectStoredWhole(job.database(), static_cast<int>(STOP_POSITIONS), point, station);
}

TEST_F(GblSurveyEndToEndTest, KilledAfterTheStoreChild)
{
    const char* mark = std::getenv(SURVEY_KILL_VARIABLE);
    if (mark == nullptr) {
        GTEST_SKIP() << "child process of KilledRightAfterTheStoreKeyTheJobReopensWithThePointWhole";
    }
    OccupiedT occupied;
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied));
    std::FILE* file = std::fopen(mark, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fclose(file), 0);
    for (;;) {
        ::pause(); // until the parent kills this process
    }
}

// The measurement job's code list (ABL::TEST::makeCodeList).
void makeCodeListInJob()
{
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
    ASSERT_NE(job, nullptr);
    (void)ABL::TEST::makeCodeList(job);
}

} // namespace

// The survey reached from the desktop by keys on a job with a code list:
// cursor right shows the code page, where the code TREE and its attributes
// are chosen by keys. A height outside its limits is refused with its
// message and F1 stores nothing; mended, F1 stores K1, and a fresh
// connection finds the point's code with the values entered, once; the
// code stays chosen for the next point and shows on the survey page.
TEST_F(GblSurveyEndToEndTest, ACodeChosenByKeysOnTheCodePageIsStoredWithThePoint)
{
    ABL::MessageAnswersC::SetHeadless(true);
    OccupiedT occupied;
    ScriptT script;
    script.fromDesktop = true;
    script.onJob = makeCodeListInJob;
    script.beforeStore = [](SurveyControllerC& screen) {
        const auto shows = [](const char* text) {
            return GUI::DesktopC::Instance()->GetScreenText().Dump().find(text) != std::string::npos;
        };
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT});
        ASSERT_TRUE(shows("Code group")) << GUI::DesktopC::Instance()->GetScreenText().Dump();
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN});
        ASSERT_TRUE(shows("TREE")) << GUI::DesktopC::Instance()->GetScreenText().Dump();
        ScreenTest::Keys::Type("45");
        GBL::TEST::pressKeys({GUI::KEY_ENTER});
        ScreenTest::Keys::Type("OAK");
        GBL::TEST::pressKeys({GUI::KEY_ENTER});
        ScreenTest::Keys::Type("3");
        GBL::TEST::pressKeys({GUI::KEY_ENTER});
        const std::string refusal = "Height: 45 is outside 1 to 30";
        ASSERT_NE(loggedTexts().back().find(refusal), std::string::npos) << loggedTexts().back();

        const std::size_t before = loggedTexts().size();
        GBL::TEST::pressKeys({GUI::KEY_F1});
        EXPECT_EQ(screen.GetSurveyState(), GBL::SS_Stopped) << "refused: nothing stored";
        bool told = false;
        for (std::size_t i = before; i < loggedTexts().size(); ++i) {
            told = told || loggedTexts()[i].find(refusal) != std::string::npos;
        }
        EXPECT_TRUE(told) << "the store tells the refused value";

        // Up from the free code line, which ENTER on Count moved to.
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP});
        ScreenTest::Keys::Type("12.5");
        GBL::TEST::pressKeys({GUI::KEY_ENTER, GUI::KEY_F1});
        ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
        EXPECT_EQ(std::u16string(screen.GetModel()->GetCodes().GetCodeId().c_str()), u"TREE") << "offered again";
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_LEFT});
        EXPECT_TRUE(shows("TREE")) << "the survey page's code line\n" << GUI::DesktopC::Instance()->GetScreenText().Dump();
    };
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied, script));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    GBL::TEST::FreshJobC job("REPLAY");
    EXPECT_EQ(ABL::TEST::pointsOf(job.database(), u"K1", 32).size(), 1u);
    const auto codes = ABL::TEST::codesOf(job.database(), u"K1", 32);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=12.500000", "Species=OAK", "Count=3"}));
    EXPECT_EQ(ABL::TEST::codeRecordsOf(job.database()), 4u) << "the refused store wrote no code record";
}

// A free code from the desktop: on the code page the code TREE is chosen
// and ENTER on the page's last line records it on its own, which the
// message line tells; F1 then stores K1 with the code as ever. A fresh
// connection finds one free code of the survey's application record owning
// TREE with its attribute values.
TEST_F(GblSurveyEndToEndTest, AFreeCodeRecordedFromTheCodePageIsAFreeCodeOfTheJob)
{
    ABL::MessageAnswersC::SetHeadless(true);
    OccupiedT occupied;
    ScriptT script;
    script.fromDesktop = true;
    script.onJob = makeCodeListInJob;
    script.beforeStore = [](SurveyControllerC& screen) {
        // The code page; TREE; down past its three attributes to the last line.
        GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
                              GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
        ASSERT_NE(GUI::DesktopC::Instance()->GetScreenText().Dump().find("Free code"), std::string::npos)
            << GUI::DesktopC::Instance()->GetScreenText().Dump();
        GBL::TEST::pressKeys({GUI::KEY_ENTER});
        EXPECT_EQ(UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()), "TREE recorded as a free code");
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    };
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied, script));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    GBL::TEST::FreshJobC job("REPLAY");
    ODM::DbFreeCodeIteratorC each;
    ODM::DbFreeCodeExtentC(job.database(), false).SetupIterator(nullptr, each);
    std::vector<ODM::DbFreeCodeRefC> free;
    for (ODM::DbFreeCodeRefC code; each.Next(code);) {
        free.push_back(code);
    }
    ASSERT_EQ(free.size(), 1u);
    ASSERT_FALSE(free[0]->GetCreatorApplication().IsNull()) << "the survey's application record";
    ODM::DbCodeInstanceIteratorC instances;
    free[0]->GetCodeInstanceSet()->SetupIterator(nullptr, instances);
    ODM::DbCodeInstanceRefC instance;
    ASSERT_TRUE(instances.Next(instance));
    EXPECT_EQ(std::u16string(instance->GetDescriptor()->GetCodeId()), u"TREE");
    EXPECT_EQ(static_cast<long>(instance->GetOwnerType()), 2) << "owned by the free code";
    EXPECT_EQ(ABL::TEST::codeRecordsOf(job.database()), 8u) << "the free code's and K1's code, three values each";
    EXPECT_EQ(ABL::TEST::codesOf(job.database(), u"K1", 32).size(), 1u);
}

// Quick coding from the desktop: with the focus on the survey page's code
// line, the digit of the point code TREE starts the occupation as F1 does,
// and F1 stores K1 with that code, its attributes at their defaults.
TEST_F(GblSurveyEndToEndTest, AQuickCodeDigitOccupiesAndTheStoredPointCarriesItsCode)
{
    ABL::MessageAnswersC::SetHeadless(true);
    OccupiedT occupied;
    ScriptT script;
    script.fromDesktop = true;
    script.onJob = makeCodeListInJob;
    // Down to the last line (the code line), its quick code, back up.
    script.startKeys.assign(8, GUI::KEY_CURSOR_DOWN);
    script.startKeys.push_back('1');
    script.startKeys.insert(script.startKeys.end(), 8, GUI::KEY_CURSOR_UP);
    script.beforeStore = [](SurveyControllerC& screen) {
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    };
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied, script));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    GBL::TEST::FreshJobC job("REPLAY");
    const auto codes = ABL::TEST::codesOf(job.database(), u"K1", 32);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ASH", "Count=1"}));
}

// Line coding from the desktop: on the code line the digit of the line
// code FENCE starts no occupation but opens a line of that code; F1 then
// occupies and stores K1, which the line holds.
TEST_F(GblSurveyEndToEndTest, ALineQuickCodeOpensALineThatTheNextStoredPointJoins)
{
    ABL::MessageAnswersC::SetHeadless(true);
    ABL::LinesAreasManagerC::CloseAll();
    OccupiedT occupied;
    ScriptT script;
    script.fromDesktop = true;
    script.onJob = makeCodeListInJob;
    script.startKeys.assign(8, GUI::KEY_CURSOR_DOWN);
    script.startKeys.push_back('2');
    script.startKeys.insert(script.startKeys.end(), 8, GUI::KEY_CURSOR_UP);
    script.startKeys.push_back(GUI::KEY_F1);
    script.beforeStore = [](SurveyControllerC& screen) {
        EXPECT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen.GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    };
    ASSERT_NO_FATAL_FAILURE(OccupyAndStore(occupied, script));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    ABL::LinesAreasManagerC::CloseAll();

    GBL::TEST::FreshJobC job("REPLAY");
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", job.database(), false);
    ASSERT_FALSE(line.IsNull());
    EXPECT_EQ(line->GetFeatureType(), ABL::LinesAreasManagerC::FEATURE_LINE);
    const auto held = ABL::LinesAreasManagerC::GetPoints(line);
    const auto points = ABL::TEST::pointsOf(job.database(), u"K1", 32);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(held[0]->GetUniqueId(), points[0]->GetUniqueId());
}
