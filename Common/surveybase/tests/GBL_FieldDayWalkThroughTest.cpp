// A field day in keys on the replayed baseline (rover 3040 in the
// receiver's place, base 0759 heard as RTCM 3 on the link port), from the
// desktop as a surveyor goes: PROG 1 opens the survey's begin panel, ENTER
// on its job line the jobs, NEW with a name and CONT makes job DAY1, CONT
// opens screen 114; P1 and P2 are occupied (OCUPY, STOP) and stored
// (STORE); SHIFT F6 (QUIT) and YES leave the survey; PROG 2 starts the
// stake-out on the same job, CONT opens the stake page, UP and RIGHT choose
// P1 and the page shows the differences to it; ESC and YES leave it. The
// receiver is switched off and on again: PROG 1 finds job DAY1 on the begin
// panel and in the jobs, screen 114 opens on it, and a fresh process reads
// both points from the drive as they were stored.
//
// The stored points are held against RTKLIB's fixed solution of the epochs
// each occupation took (rnx2rtkp, RealBaseline.h), the antenna height and
// the active antenna's offsets taken off; the stake page's differences
// against the same computed independently: the rover's mark and P1 through
// PROJ into the topocentric frame of the mark, then the plain differences.
//
// The field day's own corrections come from a caster the receiver connects
// to (USER 1 5, SHIFT F4 on the interfaces page); here they come on the
// link port, one base epoch beside each rover epoch, so that each epoch is
// worked off before the next whatever the machine's load.
#include "GBL_BeginPanel.h"
#include "GBL_SurveyController.h"
#include "GblSurveyScreen.h"
#include "Status/GBL_StatusPosition.h"
#include "SurveyReplayFixture.h"

#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "TestSupport.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/tests/AblPointStore.h"
#include "os/Module.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>
#include <proj.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using ScreenTest::Utf8;

// What the walk-through's child is given: the job directory, the job's
// database name and the file it answers in.
constexpr const char* READ_BACK_JOBS = "FS_FIELD_DAY_JOBS";
constexpr const char* READ_BACK_DATABASE = "FS_FIELD_DAY_DATABASE";
constexpr const char* READ_BACK_ANSWER = "FS_FIELD_DAY_ANSWER";

constexpr const char* JOB = "DAY1";
// Positions each occupation takes before STOP.
constexpr unsigned long OCCUPIED_EPOCHS = 5;
// The epochs before the first occupation: the solution fixes within them.
constexpr std::size_t FIRST_OCCUPIED_EPOCH = 10;
// The stored points against RTKLIB's solution of their epochs; the stake
// page's differences (shown to the millimetre) against those of RTKLIB's
// solution of the epoch the page shows.
constexpr double HORIZONTAL_BOUND = 0.02;
constexpr double VERTICAL_BOUND = 0.03;
constexpr double STAKE_HORIZONTAL_BOUND = 0.01;
constexpr double STAKE_VERTICAL_BOUND = 0.015;

// WGS 84 geographic (radians, ellipsoidal height) and geocentric positions,
// and the topocentric frame of a point, by PROJ.
class GeodesyC {
public:
    GeodesyC() : m_geographic(proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4978", "EPSG:4979", nullptr)) {}
    ~GeodesyC() { proj_destroy(m_geographic); }
    GeodesyC(const GeodesyC&) = delete;
    GeodesyC& operator=(const GeodesyC&) = delete;
    bool valid() const { return m_geographic != nullptr; }

    // Latitude, longitude (radians), height of a geocentric position.
    std::array<double, 3> geographicOf(const double xyz[3]) const
    {
        const PJ_COORD out = proj_trans(m_geographic, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0));
        return {out.v[0] * std::numbers::pi / 180.0, out.v[1] * std::numbers::pi / 180.0, out.v[2]};
    }
    // East, north, up of geographic `p` in the topocentric frame at `origin`.
    static std::array<double, 3> topocentric(const std::array<double, 3>& origin, const std::array<double, 3>& p)
    {
        // The origin to a tenth of a millimetre and better: degrees with 12
        // decimals.
        char pipeline[256];
        std::snprintf(pipeline, sizeof pipeline,
                      "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=topocentric +ellps=WGS84 "
                      "+lat_0=%.12f +lon_0=%.12f +h_0=%.6f",
                      origin[0] * 180.0 / std::numbers::pi, origin[1] * 180.0 / std::numbers::pi, origin[2]);
        PJ* frame = proj_create(PJ_DEFAULT_CTX, pipeline);
        EXPECT_NE(frame, nullptr) << pipeline;
        if (frame == nullptr) {
            return {};
        }
        const PJ_COORD out = proj_trans(frame, PJ_FWD, proj_coord(p[1], p[0], p[2], 0));
        proj_destroy(frame);
        return {out.v[0], out.v[1], out.v[2]};
    }

private:
    PJ* m_geographic;
};

class FieldDayWalkThroughTest : public GBL::TEST::SurveyReplayTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        // As the program loads them, in its order: PROG then lists the
        // stake-out.
        for (const char* name : {"stakeapp", "reflineapp"}) {
            OS::ModuleC& plugin = m_plugins.emplace_back();
            ASSERT_TRUE(plugin.open(TestSupport::builtModule(name).c_str())) << plugin.lastError();
        }
        GBL::TEST::SurveyReplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
        m_plugins.clear(); // their screens went with the applications
    }

    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    static std::string Title() { return Utf8(Screen().title); }
    static std::string ScreenDump() { return Screen().Dump(); }
    static GUI::ApplicationC* Active() { return GUI::AppMgntC::Instance()->GetActiveApp(); }
    static GUI::AppBaseC* Shown() { return Active() != nullptr ? Active()->ShownLeaf() : nullptr; }
    template <class T>
    static T* ShownAs()
    {
        return dynamic_cast<T*>(Shown());
    }

    // The value of the body line `label` ("Back      : 0.007 m" gives
    // "Back" and 0.007); nothing when no line carries one of the labels.
    static std::optional<std::pair<std::string, double>> Shown(std::initializer_list<const char*> labels)
    {
        for (const std::string& line : Utf8(Screen().lines)) {
            for (const char* label : labels) {
                const std::size_t colon = line.find(':');
                if (line.rfind(label, 0) == 0 && colon != std::string::npos) {
                    return std::pair{std::string(label), std::strtod(line.c_str() + colon + 1, nullptr)};
                }
            }
        }
        return std::nullopt;
    }

    // Rover epochs from the next one on, each worked off, until the survey
    // model has taken `positions` positions into the running occupation;
    // the geocentric mean of RTKLIB's solution of those epochs.
    void OccupyEpochs(GBL::SurveyControllerC& screen, std::array<double, 3>& truthMean)
    {
        const int64_t first = m_rover.epochs.front().time.getTotalMs();
        double sum[3] = {};
        unsigned long taken = 0;
        while (taken < OCCUPIED_EPOCHS) {
            ASSERT_LT(m_next, m_rover.epochs.size()) << "the recording ended";
            ASSERT_TRUE(replayUpTo(m_next)) << "epoch " << m_next;
            const double* truth = RealBaseline::roverTruth(m_rover.epochs[m_next].time.getTotalMs() - first);
            ASSERT_NE(truth, nullptr);
            for (int i = 0; i < 3; ++i) {
                sum[i] += truth[i];
            }
            ++taken;
            ++m_next;
            ASSERT_TRUE(deliverUntil([&] { return screen.GetModel()->GetStaticEpochs() >= taken; }))
                << "the occupation took " << screen.GetModel()->GetStaticEpochs() << " of " << taken << " epochs";
        }
        for (int i = 0; i < 3; ++i) {
            truthMean[i] = sum[i] / static_cast<double>(taken);
        }
    }

    // From the antenna's phase centre down to the mark: the antenna height
    // and the active antenna's vertical offset and phase-centre offset.
    static double MarkBelowPhaseCentre(double antennaHeight)
    {
        CDT::FIL::AntennaT antenna;
        GBL::StatusController()->getActiveAntenna(antenna);
        const auto floatAt = [&](std::size_t offset) {
            float value = 0.0f;
            std::memcpy(&value, reinterpret_cast<const unsigned char*>(&antenna) + offset, sizeof value);
            return static_cast<double>(value);
        };
        return antennaHeight + floatAt(GBL::StatusPositionControllerC::ANTENNA_VERTICAL_OFFSET_AT) +
               floatAt(GBL::StatusPositionControllerC::ANTENNA_PHASE_CENTRE_AT);
    }

    // The database name of the job named `jobName` on the survey's job
    // device, as its job list finds it; empty when none is.
    static std::string DatabaseOfJob(const char* jobName)
    {
        ODM::DbConnectionC connection;
        EXPECT_TRUE(connection.SelectStorageType(nullptr));
        connection.Connect(ABL::TEST::JobFixture::system().GetDatabasePath(GBL::TEST::SURVEY_JOB_DEVICE, 0).c_str());
        ODM::DbDatabaseInfoC info;
        const std::u16string wanted(jobName, jobName + std::strlen(jobName));
        for (bool more = connection.GetFirstDatabaseInfo(info, true); more; more = connection.GetNextDatabaseInfo(info)) {
            if (info.GetJobName() != nullptr && std::u16string(info.GetJobName()) == wanted) {
                return info.GetDatabaseName();
            }
        }
        return {};
    }

    static std::string JobDirectory()
    {
        return ABL::TEST::JobFixture::system().GetDatabasePath(GBL::TEST::SURVEY_JOB_DEVICE, 0);
    }

    // The receiver switched off and on again on the same drives: the
    // screens go with the firmware, the replayed epochs stay in the log.
    void SwitchOffAndOn()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        QMN::TEST::stopFirmwareAndJoin(m_firmware);
        GUI::DesktopC::Instance()->Reset();
        m_firmware = std::thread(mainFirmware);
        ASSERT_TRUE(QMN::TEST::firmwareRunsEventually()) << QMN::FirmwareStatusC::get().failure;
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
        ABL::InstallMenuKeys();
        GUI::PresentationLoopC::ProcessPending();
    }

    std::list<OS::ModuleC> m_plugins;
    std::size_t m_next = 0; // the next rover epoch to replay
};

TEST_F(FieldDayWalkThroughTest, NewJobTwoPointsStoredAndOneStakedOutByKeysFromTheDesktop)
{
    const GeodesyC geodesy;
    ASSERT_TRUE(geodesy.valid());
    ASSERT_TRUE(startOrbits());
    for (; m_next < FIRST_OCCUPIED_EPOCH; ++m_next) {
        ASSERT_TRUE(replayUpTo(m_next)) << "epoch " << m_next;
    }
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(Active(), nullptr) << "the desktop";

    // PROG 1: the survey's begin panel; ENTER on its job line: the jobs;
    // NEW, the name, CONT: the begin panel on the new job; CONT: screen 114.
    Press({GUI::KEY_PROG, '1'});
    ASSERT_NE(ShownAs<GBL::GPSBeginPanelControllerC>(), nullptr) << ScreenDump();
    Press({GUI::KEY_ENTER, GUI::KEY_F2});
    ASSERT_EQ(Title(), "New job") << ScreenDump();
    Type(JOB);
    Press({GUI::KEY_F1});
    ASSERT_NE(ShownAs<GBL::GPSBeginPanelControllerC>(), nullptr) << ScreenDump();
    Press({GUI::KEY_F1});
    GBL::SurveyControllerC* survey = ShownAs<GBL::SurveyControllerC>();
    ASSERT_NE(survey, nullptr) << ScreenDump();
    EXPECT_EQ(Title(), std::string("Job: ") + JOB);

    // P1 ENTER OCUPY ... STOP STORE, then OCUPY ... STOP STORE under the
    // next id the screen offers, P2.
    std::map<std::string, std::array<double, 3>> truth;
    const double antennaHeight = [&] {
        float height = 0.0f;
        bool vertical = false;
        survey->GetModel()->GetStaticAntHeight().GetHeight(height, vertical);
        return static_cast<double>(height);
    }();
    Type("P1");
    Press({GUI::KEY_ENTER});
    for (const char* id : {"P1", "P2"}) {
        SCOPED_TRACE(id);
        Press({GUI::KEY_F1});
        ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying) << ScreenDump();
        std::array<double, 3>& mean = truth[id];
        ASSERT_NO_FATAL_FAILURE(OccupyEpochs(*survey, mean));
        Press({GUI::KEY_F1});
        ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Stopped) << ScreenDump();
        // The day logs no raw data: the first store says so in a box, once,
        // which ENTER acknowledges.
        if (std::string(id) == "P1") {
            Press({GUI::KEY_F1, GUI::KEY_ENTER});
        } else {
            Press({GUI::KEY_F1});
        }
        ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Ready) << ScreenDump();
    }
    const double markBelow = MarkBelowPhaseCentre(antennaHeight);

    // SHIFT F6 (QUIT) and YES (F1) to the question: the desktop.
    Press({GUI::KEY_SHIFT, GUI::KEY_F6, GUI::KEY_F1});
    ASSERT_EQ(Active(), nullptr) << ScreenDump();

    // The stored points against RTKLIB's fixed solution of their epochs.
    std::map<std::string, std::array<double, 3>> stored;
    const std::string database = DatabaseOfJob(JOB);
    ASSERT_FALSE(database.empty()) << "no job " << JOB << " on the job device";
    {
        GBL::TEST::FreshJobC job(database.c_str());
        for (const char* id : {"P1", "P2"}) {
            SCOPED_TRACE(id);
            const std::u16string wide(id, id + std::strlen(id));
            const auto points = ABL::TEST::pointsOf(job.database(), wide.c_str(), 32);
            ASSERT_EQ(points.size(), 1u);
            const SDI::PositionC position = points[0]->GetPosition();
            EXPECT_EQ(static_cast<long>(position.GetCoordinateSubClass()), 4) << "fixed";
            stored[id] = {position.GetCoords().GetOrd1(), position.GetCoords().GetOrd2(), position.GetCoords().GetOrd3()};
            std::array<double, 3> mark = geodesy.geographicOf(truth[id].data());
            mark[2] -= markBelow;
            const std::array<double, 3> off = GeodesyC::topocentric(mark, stored[id]);
            EXPECT_LT(std::hypot(off[0], off[1]), HORIZONTAL_BOUND) << "east " << off[0] << " north " << off[1];
            EXPECT_LT(std::abs(off[2]), VERTICAL_BOUND) << "up " << off[2];
        }
    }

    // PROG 2: the stake-out's begin panel on the same job; CONT: the stake
    // page on the first design point; UP, RIGHT: P1.
    Press({GUI::KEY_PROG, '2'});
    ASSERT_EQ(Title(), "Stake out") << ScreenDump();
    Press({GUI::KEY_F1, GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT});
    const auto onP1 = [] {
        const std::vector<std::string> lines = Utf8(Screen().lines);
        return lines.size() > 1 && lines[1].find("P1") != std::string::npos; // below the page tabs
    };
    ASSERT_TRUE(deliverUntil(onP1)) << ScreenDump();
    // Epochs until the page shows its differences: those of the last.
    const int64_t first = m_rover.epochs.front().time.getTotalMs();
    const double* now = nullptr;
    const auto showsDifferences = [] {
        const auto value = Shown({"Forward", "Back"});
        const std::vector<std::string> lines = Utf8(Screen().lines);
        return value && std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                   return (line.rfind("Forward", 0) == 0 || line.rfind("Back", 0) == 0) && line.find(" m") != std::string::npos;
               });
    };
    for (int tries = 0; tries < 5 && !showsDifferences(); ++tries) {
        ASSERT_TRUE(replayUpTo(m_next));
        now = RealBaseline::roverTruth(m_rover.epochs[m_next].time.getTotalMs() - first);
        ASSERT_NE(now, nullptr);
        ++m_next;
        // The page takes the positions on its own timer: the manual clock
        // is moved on a second at a time.
        for (int i = 0; i < 5; ++i) {
            GUI::PresentationLoopC::AdvanceTime(1000);
            GUI::PresentationLoopC::ProcessPending();
        }
    }
    ASSERT_TRUE(showsDifferences()) << ScreenDump();
    ASSERT_NE(now, nullptr);

    std::array<double, 3> rover = geodesy.geographicOf(now);
    rover[2] -= markBelow;
    const std::array<double, 3> toDesign = GeodesyC::topocentric(rover, stored["P1"]);
    const auto forward = Shown({"Forward", "Back"});
    const auto left = Shown({"Left", "Right"});
    const auto cut = Shown({"Cut", "Fill", "Delta heig"});
    ASSERT_TRUE(forward && left && cut) << ScreenDump();
    const double shownNorth = forward->first == "Forward" ? forward->second : -forward->second;
    const double shownEast = left->first == "Right" ? left->second : -left->second;
    const double shownDown = cut->first == "Fill" ? -cut->second : cut->second;
    EXPECT_LT(std::hypot(shownNorth - toDesign[1], shownEast - toDesign[0]), STAKE_HORIZONTAL_BOUND) << ScreenDump();
    EXPECT_LT(std::abs(shownDown + toDesign[2]), STAKE_VERTICAL_BOUND) << ScreenDump();

    // ESC and YES leave the stake page for the stake-out's begin panel, ESC
    // that; the receiver is switched off and on again (the simulator ended
    // and started).
    Press({GUI::KEY_ESC, GUI::KEY_F1});
    ASSERT_NE(ShownAs<GBL::GPSBeginPanelControllerC>(), nullptr) << ScreenDump();
    Press({GUI::KEY_ESC});
    ASSERT_EQ(Active(), nullptr) << ScreenDump();
    ASSERT_NO_FATAL_FAILURE(SwitchOffAndOn());

    // PROG 1: the begin panel offers DAY1 again; ENTER: the jobs list it;
    // CONT, CONT: screen 114 on it; SHIFT F6 and YES leave it.
    Press({GUI::KEY_PROG, '1'});
    ASSERT_NE(ShownAs<GBL::GPSBeginPanelControllerC>(), nullptr) << ScreenDump();
    EXPECT_NE(Utf8(Screen().lines).at(0).find(JOB), std::string::npos) << ScreenDump();
    Press({GUI::KEY_ENTER});
    const std::vector<std::string> jobs = Utf8(Screen().lines);
    EXPECT_TRUE(std::any_of(jobs.begin(), jobs.end(), [](const std::string& line) { return line.rfind(JOB, 0) == 0; }))
        << ScreenDump();
    Press({GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_NE(ShownAs<GBL::SurveyControllerC>(), nullptr) << ScreenDump();
    EXPECT_EQ(Title(), std::string("Job: ") + JOB);
    Press({GUI::KEY_SHIFT, GUI::KEY_F6, GUI::KEY_F1});
    ASSERT_EQ(Active(), nullptr) << ScreenDump();

    // A fresh process reads the job from the drive: both points, as stored.
    // The system lets go of its jobs first, as it does when it stops: an
    // open job is another process's to read only once it is closed.
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    const std::filesystem::path answer = std::filesystem::path(m_root.dir()) / "read-back.txt";
    TestSupport::ChildProcess child(
        "/proc/self/exe", {"--gtest_filter=FieldDayReadBack.ReadBackChild"},
        TestSupport::environmentWith({std::string(READ_BACK_JOBS) + "=" + JobDirectory(),
                                      std::string(READ_BACK_DATABASE) + "=" + database,
                                      std::string(READ_BACK_ANSWER) + "=" + answer.string()}),
        std::filesystem::path(m_root.dir()) / "child.txt");
    const std::optional<int> status = child.wait(120000);
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << TestSupport::readText(std::filesystem::path(m_root.dir()) / "child.txt");
    std::ifstream in(answer);
    std::map<std::string, std::array<double, 3>> readBack;
    for (std::string id; in >> id;) {
        std::array<double, 3>& p = readBack[id];
        in >> p[0] >> p[1] >> p[2];
    }
    ASSERT_EQ(readBack.size(), 2u) << TestSupport::readText(answer);
    for (const char* id : {"P1", "P2"}) {
        SCOPED_TRACE(id);
        const std::array<double, 3> off = GeodesyC::topocentric(stored[id], readBack[id]);
        EXPECT_LT(std::hypot(off[0], off[1]), 1e-4);
        EXPECT_LT(std::abs(off[2]), 1e-4);
    }
}

// The child of the test above: the job's points, read by a process of its
// own from the job directory it is given, written "id lat lon height" a
// line each.
TEST(FieldDayReadBack, ReadBackChild)
{
    const char* jobs = std::getenv(READ_BACK_JOBS);
    const char* name = std::getenv(READ_BACK_DATABASE);
    const char* answer = std::getenv(READ_BACK_ANSWER);
    if (jobs == nullptr || name == nullptr || answer == nullptr) {
        GTEST_SKIP() << "runs as the child of the walk-through";
    }
    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(jobs);
    ODM::DbDatabaseC database(name);
    database.UseConnection(&connection);
    database.Open(name, ODM::AS_Read_Only);
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    std::ofstream out(answer);
    out.precision(17);
    for (const char16_t* id : {u"P1", u"P2"}) {
        for (const ODM::DbTechnicalPointRefC& point : ABL::TEST::pointsOf(&database, id, 32)) {
            const SDI::PositionC position = point->GetPosition();
            out << (id == std::u16string_view(u"P1") ? "P1" : "P2") << ' ' << position.GetCoords().GetOrd1() << ' '
                << position.GetCoords().GetOrd2() << ' ' << position.GetCoords().GetOrd3() << '\n';
        }
    }
    transaction.Commit();
    database.Close();
}

} // namespace
