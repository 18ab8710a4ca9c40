// A project writer that dies: killed before (a budget of) its file-changing
// calls while it adds a session and points at each write-through level,
// into a project that has a session already and into a project it makes
// itself; a writer that exits without closing after its commits; a record
// file the control file does not record, and one made by another process
// since the project list was read.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "KillSweep.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
namespace fs = std::filesystem;
using TestSupport::KillSweep;

// What the writer tells the test it has: the project made, the session
// kept, the points K1..Kn kept.
enum KilledWriterNote : std::int32_t { kJobMade = 1, kSessionKept = 2, kPointsKept = 3 };

constexpr int kWriterPoints = 3;

// How the project stands when the writer starts.
enum class JobAtStart { WithSession, Empty, Missing };

const char* levelName(ST4_SECLEVEL level)
{
    return level == ST4_SECLEVEL_HIGH ? "HIGH" : level == ST4_SECLEVEL_MEDIUM ? "MEDIUM" : "LOW";
}

ST4_PNTCOORD writerPoint(const char* id, std::uint16_t sessionNumber)
{
    ST4_PNTCOORD pair{};
    std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "%s", id);
    pair.stCoord.ucQualityClass = 40;
    pair.stCoord.ucCoordClass = 1;
    pair.stCoord.dX = 100.5;
    pair.stCoord.dY = 200.25;
    pair.stCoord.dZ = 3.0;
    pair.stCoord.usAux1 = sessionNumber;
    return pair;
}

class KilledWriterTest : public St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        m_pristine = m_dir / "pristine";
    }

    // Keeps the work directory as it is now as the state every run starts
    // from.
    void keepAsStart()
    {
        fs::remove_all(m_pristine);
        fs::copy(m_dir / "work", m_pristine, fs::copy_options::recursive);
    }

    // The open-project table entry of a writer that did not close goes with
    // the writer.
    void forgetTheWriter() { ST4I_UnregisterOpenProject(m_work.c_str(), "Job", "PRJ0001"); }

    // Puts the work directory back as it was kept: what each run of a
    // writer starts from.
    void backToStart()
    {
        forgetTheWriter();
        fs::remove_all(m_dir / "work");
        fs::copy(m_pristine, m_dir / "work", fs::copy_options::recursive);
        ST4_ForceProjectListRefresh(true);
    }

    // The writer: opens the project (made first when `start` is Missing),
    // adds session "day" unless there is one, then points K1..K3 of that
    // session, committing after each, and ends without closing. At HIGH an
    // add is kept once it returns, at the other levels once its commit has.
    static void write(JobAtStart start, ST4_SECLEVEL level)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        if (start == JobAtStart::Missing) {
            if (ST4_Create(job) != ST4_OK) {
                throw std::runtime_error("create");
            }
            KillSweep::note(kJobMade);
        }
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK || ST4_SetSecurityLevel(handle, level) != ST4_OK) {
            throw std::runtime_error("open");
        }
        ST4_SESSIONINFO day{};
        std::strcpy(day.szName, "day");
        if (start != JobAtStart::WithSession) {
            if (ST4_Add(handle, day) != ST4_OK || ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("session");
            }
            KillSweep::note(kSessionKept);
        } else if (ST4_Find(handle, day, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL) != ST4_OK) {
            throw std::runtime_error("find session");
        }
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_PNTCOORD pair = writerPoint(("K" + std::to_string(n)).c_str(), day.usSessionNum);
            if (ST4_Add(handle, pair, nullptr, nullptr) != ST4_OK) {
                throw std::runtime_error("add");
            }
            if (level == ST4_SECLEVEL_HIGH) {
                KillSweep::note(kPointsKept, n);
            }
            if (ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("commit");
            }
            KillSweep::note(kPointsKept, n);
        }
    }

    // What a killed writer left: the project opens (or, never made, can be
    // made), every session and point it kept is there, the session counts
    // its coordinates at HIGH, and a point add works.
    void checkLeftovers(JobAtStart start, ST4_SECLEVEL level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(levelName(level)) + ", killed before call " + std::to_string(run.killedBefore) +
                     ": " + run.killedCall());
        forgetTheWriter();
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        ST4_ForceProjectListRefresh(true);  // the writer changed the project's files
        short handle = 0;
        short rc = open("PRJ0001", handle);
        if (start == JobAtStart::Missing && run.last(kJobMade) == 0 && rc == ST4_ERR_NOT_FOUND_DB) {
            ASSERT_EQ(ST4_OK, ST4_Create(job));
            rc = open("PRJ0001", handle);
        }
        ASSERT_EQ(ST4_OK, rc);
        ST4_SESSIONINFO day{};
        std::strcpy(day.szName, "day");
        const bool sessionKept = start == JobAtStart::WithSession || run.last(kSessionKept) != 0;
        rc = ST4_Find(handle, day, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL);
        if (sessionKept) {
            EXPECT_EQ(ST4_OK, rc) << "session lost";
        }
        if (rc != ST4_OK) {
            ASSERT_EQ(ST4_ERR_NOT_FOUND, rc);
            ASSERT_EQ(ST4_OK, ST4_Add(handle, day));
        }
        const std::int64_t kept = run.last(kPointsKept);
        std::uint32_t present = 0;
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_PNTCOORD pair{};
            rc = ST4_GetMain(handle, ("K" + std::to_string(n)).c_str(), pair);
            if (n <= kept) {
                EXPECT_EQ(ST4_OK, rc) << "K" << n << " lost";
            }
            if (rc == ST4_OK) {
                ++present;
                EXPECT_EQ(day.usSessionNum, pair.stCoord.usAux1) << "K" << n;
            }
        }
        if (level == ST4_SECLEVEL_HIGH) {
            ST4_SESSIONINFO probe{};
            probe.usSessionNum = day.usSessionNum;
            ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(5, &probe));
            EXPECT_EQ(present, ST4I_Lib().current->images.sessionInfo.ulPointCount) << "the session's count";
        }
        ST4_PNTCOORD after = writerPoint("AFTER", day.usSessionNum);
        EXPECT_EQ(ST4_OK, ST4_Add(handle, after, nullptr, nullptr)) << "no point add after the kill";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    // Kills the writer at (a budget of) its file-changing calls, at each
    // level, and checks what it left after each kill.
    void sweepWriter(JobAtStart start)
    {
        if (start != JobAtStart::Missing) {
            ST4_PROJECT job = sampleProject("Job", "PRJ0001");
            ASSERT_EQ(ST4_OK, ST4_Create(job));
        }
        if (start == JobAtStart::WithSession) {
            short handle = 0;
            ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
            ST4_SESSIONINFO day{};
            std::strcpy(day.szName, "day");
            ASSERT_EQ(ST4_OK, ST4_Add(handle, day));
            ASSERT_EQ(ST4_OK, ST4_Close(handle));
        }
        keepAsStart();
        for (const ST4_SECLEVEL level : {ST4_SECLEVEL_HIGH, ST4_SECLEVEL_MEDIUM, ST4_SECLEVEL_LOW}) {
            KillSweep(m_dir / "work")
                .before([this] { backToStart(); })
                .budget(40)
                .sweep([start, level] { write(start, level); },
                       [&](const KillSweep::Run& run) {
                           checkLeftovers(start, level, run);
                           return !HasFailure();
                       });
            if (HasFailure()) {
                return;
            }
        }
    }

    fs::path m_pristine;
};

// Suites of their own, so that the sweeps can run side by side.
class ProjectWriterKillTest : public KilledWriterTest {};
class NewProjectWriterKillTest : public KilledWriterTest {};

TEST_F(ProjectWriterKillTest, PointsOfAProjectWithASession)
{
    sweepWriter(JobAtStart::WithSession);
}

// Covers the first session and the first points of a new project too.
TEST_F(NewProjectWriterKillTest, AProjectMadeByTheWriterWithItsFirstSessionAndPoints)
{
    sweepWriter(JobAtStart::Missing);
}

// A writer that ends without closing keeps every point it committed, at
// every level; before the commit wrote the files back, the lower levels
// lost them all.
TEST_F(KilledWriterTest, AWriterThatExitsWithoutClosingKeepsWhatItCommitted)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    keepAsStart();
    const KillSweep harness = KillSweep(m_dir / "work").before([this] { backToStart(); });
    for (const ST4_SECLEVEL level : {ST4_SECLEVEL_HIGH, ST4_SECLEVEL_MEDIUM, ST4_SECLEVEL_LOW}) {
        const KillSweep::Run run = harness.run(0, [level] { write(JobAtStart::Empty, level); });
        ASSERT_EQ(kWriterPoints, run.last(kPointsKept)) << levelName(level);
        checkLeftovers(JobAtStart::Empty, level, run);
    }
}

// A record file that the control file does not record (its writer died
// before recording it) is made again by the next add.
TEST_F(KilledWriterTest, AFileTheControlFileDoesNotRecordIsMadeAgain)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    std::ofstream(m_work + "PRJ0001.X01") << "left by a writer that died";
    ST4_PNTCOORD pair = writerPoint("P1", 0);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr));
    ST4_PNTCOORD found{};
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "P1", found));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A record file that another process made and recorded after this one read
// the project list is taken as it is, not made again.
TEST_F(KilledWriterTest, AFileMadeSinceTheProjectListWasReadIsKept)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    (void)KillSweep(m_dir / "work").before([] {}).run(0, [] {
        ST4_PROJECT p = sampleProject("Job", "PRJ0001");
        short other = 0;
        ST4_PNTCOORD pair = writerPoint("OTHER", 0);
        if (ST4_Open(p, other, ST4_OPEN_EXCLUSIVE) != ST4_OK || ST4_Add(other, pair, nullptr, nullptr) != ST4_OK ||
            ST4_Close(other) != ST4_OK) {
            throw std::runtime_error("the other process");
        }
    });
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_PNTCOORD mine = writerPoint("MINE", 0);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, mine, nullptr, nullptr));
    ST4_PNTCOORD found{};
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "OTHER", found)) << "the other process's point";
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "MINE", found));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

}  // namespace
