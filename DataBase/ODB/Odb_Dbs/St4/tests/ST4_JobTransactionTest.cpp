// A job's transaction across its record files: a writer adds a point, its
// point result and a measurement of it (three record files) in one
// transaction and is killed before (a budget of) its file-changing calls, at
// each write-through level; the reopened job holds all three records or none,
// and all three once the commit returned. A checkpoint commits what came
// before it, the same way. A transaction that touches one file leaves no
// commit file; outside a transaction every add still stands on its own. A
// copy of the job's folder made after the kill opens the same way.
// An open that can only read one of the files (write-protected) leaves the
// transaction for the next open to take back whole; a commit the disk
// refuses keeps the files in their transaction until one succeeds, and one
// that can never succeed takes the transaction back for the next.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "KillSweep.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include "GMP_Envelope.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
using St4Test::WriteProtectedProjectFile;
using TestSupport::KillSweep;
namespace jtfs = std::filesystem;

// What the writer tells the test: how many transactions returned committed.
constexpr std::int32_t kTransactionsCommitted = 1;

// Another process holding the writer lock of a record file, as another
// opener's transaction holds it: it takes the lock on a file description
// of its own, says so through a pipe and keeps it until told to let go.
class ForkedWriterLock {
public:
    explicit ForkedWriterLock(const std::string& path)
    {
        if (::pipe(m_held) != 0 || ::pipe(m_go) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            // Without the parent's ends the wait for its word also ends when
            // the parent dies (a test killed while waiting for the lock).
            ::close(m_held[0]);
            ::close(m_go[1]);
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = KRF::kWriterByte;
            lock.l_len = 1;
            const char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'h' : 'n';
            char go = 0;
            const bool told = ::write(m_held[1], &held, 1) == 1 && ::read(m_go[0], &go, 1) >= 0;
            ::_exit(told ? 0 : 1);
        }
    }
    ~ForkedWriterLock()
    {
        release();
        for (const int fd : {m_held[0], m_held[1], m_go[0], m_go[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ForkedWriterLock(const ForkedWriterLock&) = delete;
    ForkedWriterLock& operator=(const ForkedWriterLock&) = delete;

    // Waits for the holder's word: whether it holds the lock.
    bool held()
    {
        char word = 0;
        return m_pid > 0 && ::read(m_held[0], &word, 1) == 1 && word == 'h';
    }
    // The holder lets go of the lock and ends.
    void release()
    {
        if (m_pid <= 0) {
            return;
        }
        const char go = 'g';
        (void)!::write(m_go[1], &go, 1);
        int status = 0;
        (void)::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    int m_held[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    pid_t m_pid = -1;
};

// The records every transaction refers to, made before the writer starts.
struct JobReferents {
    std::uint32_t application = 0;
    std::uint32_t setup = 0;
    std::uint32_t calibration = 0;
    std::uint32_t correction = 0;
};

// How a transaction of the writer ends the one before it.
enum class Ending { Commit, Checkpoint };

// The records of the job in each of the three files.
struct TripleCount {
    int points = 0;
    int results = 0;
    int measurements = 0;
};

class JobTransactionTest : public St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        m_pristine = m_dir / "pristine";
    }

    // The job with the referents of the triples, closed, kept as where every
    // run starts.
    void makeStartingJob()
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(job));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        ST4_APPLICATION application{};
        std::strcpy(application.szApplId, "HiddenPoint");
        ASSERT_EQ(ST4_OK, ST4_Add(handle, application));
        ST4_INSTRUMENT_INFO instrument{};
        std::strcpy(instrument.szInstrId, "TS");
        ASSERT_EQ(ST4_OK, ST4_Add(handle, instrument));
        ST4_REXA_CALIBRATION calibration{};
        calibration.lInfNum = std::int32_t(instrument.ulInfNum);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, calibration));
        ST4_PNTCOORD station = writerPoint("STN");
        ASSERT_EQ(ST4_OK, ST4_Add(handle, station, nullptr, nullptr));
        ST4_INSTRUMENT_SETUP setup{};
        setup.lInfNum = std::int32_t(instrument.ulInfNum);
        setup.lTPntNum = std::int32_t(station.stCoord.ulTPntNum);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, setup));
        ST4_REXA_CORRECTION correction{};
        ASSERT_EQ(ST4_OK, ST4_Add(handle, correction));
        ASSERT_EQ(ST4_OK, ST4_Close(handle));
        s_referents = {application.ulApplNum, setup.ulSetupNum, calibration.ulCalNum, correction.ulSetNum};
        jtfs::remove_all(m_pristine);
        jtfs::copy(m_dir / "work", m_pristine, jtfs::copy_options::recursive);
    }

    void backToStart()
    {
        jtfs::remove_all(m_dir / "work");
        jtfs::copy(m_pristine, m_dir / "work", jtfs::copy_options::recursive);
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    }

    static ST4_PNTCOORD writerPoint(const std::string& id)
    {
        ST4_PNTCOORD pair{};
        std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "%s", id.c_str());
        pair.stCoord.ucQualityClass = 40;
        pair.stCoord.ucCoordClass = 1;
        pair.stCoord.dX = 100.5;
        pair.stCoord.dY = 200.25;
        pair.stCoord.dZ = 3.0;
        return pair;
    }

    // Point H<n>, its point result and its measurement; throws when an add
    // fails (the sweep then names the run).
    // A point, its result and its measurement; the result of the first add
    // that failed, or ST4_OK.
    static short tryTriple(short handle, int n)
    {
        ST4_PNTCOORD point = writerPoint("H" + std::to_string(n));
        short rc = ST4_Add(handle, point, nullptr, nullptr);
        if (rc != ST4_OK) {
            return rc;
        }
        ST4_PNT_RESULTS result{};
        result.ulApplNum = s_referents.application;
        result.ulTPntNum = point.stCoord.ulTPntNum;
        std::strcpy(result.szRole, "Result");
        rc = ST4_Add(handle, result);
        if (rc != ST4_OK) {
            return rc;
        }
        ST4_REXA_MEASUREMENT measurement{};
        measurement.ulApplNum = s_referents.application;
        measurement.ulTPntNum = point.stCoord.ulTPntNum;
        measurement.ulSetupNum = s_referents.setup;
        measurement.ulCalNum = s_referents.calibration;
        measurement.ulCorrNum = s_referents.correction;
        measurement.dTime = 59000.0 + n;
        return ST4_Add(handle, measurement);
    }

    static void addTriple(short handle, int n)
    {
        const short rc = tryTriple(handle, n);
        if (rc != ST4_OK) {
            throw std::runtime_error("triple " + std::to_string(n) + ": " + std::to_string(rc));
        }
    }

    // The writer: opens the job at `level` and writes `transactions` triples
    // (numbered from `first`), one a transaction, each ended as `ending`
    // says (the last by a commit), and ends without closing.
    static void write(ST4_SECLEVEL level, Ending ending, int transactions, ST4_OPENMODE mode = ST4_OPEN_EXCLUSIVE,
                      int first = 1)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        short rc = ST4_Open(job, handle, mode);
        rc = rc != ST4_OK ? rc : ST4_SetSecurityLevel(handle, level);
        rc = rc != ST4_OK ? rc : ST4_OnStartTransaction(handle, 1);
        if (rc != ST4_OK) {
            throw std::runtime_error("open: " + std::to_string(rc));
        }
        for (int n = 1; n <= transactions; ++n) {
            addTriple(handle, first + n - 1);
            const bool last = n == transactions;
            if (ending == Ending::Commit || last) {
                if (ST4_OnCommitTransaction(handle, 1) != ST4_OK ||
                    (!last && ST4_OnStartTransaction(handle, 1) != ST4_OK)) {
                    throw std::runtime_error("commit");
                }
            } else if (ST4_OnCheckPointTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("checkpoint");
            }
            KillSweep::note(kTransactionsCommitted, n);
        }
    }

    // The records of the three files, the station's point included.
    static TripleCount countRecords(short handle)
    {
        TripleCount count;
        ST4_ITERATORSTATE state{};
        ST4_PNTCOORD point{};
        for (short rc = ST4_Read(handle, point, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(handle, point, state, ST4_SEQ_NEXT, 0)) {
            ++count.points;
        }
        ST4_ITERATORSTATE resultState{};
        ST4_PNT_RESULTS result{};
        for (short rc = ST4_Read(handle, result, resultState, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(handle, result, resultState, ST4_SEQ_NEXT, 0)) {
            ++count.results;
        }
        ST4_ITERATORSTATE measurementState{};
        ST4_REXA_MEASUREMENT measurement{};
        for (short rc = ST4_Read(handle, measurement, measurementState, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(handle, measurement, measurementState, ST4_SEQ_NEXT, 0)) {
            ++count.measurements;
        }
        return count;
    }

    // The whole triples of the job opened in another process, as a second
    // opener of a shared job reads it; -1 for triples torn apart or a job
    // that does not open.
    int triplesReadInAnotherProcess()
    {
        return readInAnotherProcess("PRJ0001", [](short handle) {
            const TripleCount count = countRecords(handle);
            const bool whole = count.points - 1 == count.results && count.results == count.measurements;
            return whole ? count.results : -1;
        });
    }

    // What a killed writer left: the job opens, holds whole triples only,
    // every one whose transaction returned, and takes a new triple. In a
    // job opened shared another process reads it first, the same way.
    void checkLeftJob(const char* level, int transactions, const KillSweep::Run& run,
                      ST4_OPENMODE mode = ST4_OPEN_EXCLUSIVE)
    {
        SCOPED_TRACE(std::string(level) + ", killed before call " + std::to_string(run.killedBefore) + ": " +
                     run.killedCall());
        const auto committed = static_cast<int>(run.last(kTransactionsCommitted));
        int read = -1;
        if (mode == ST4_OPEN_SHARED) {
            read = triplesReadInAnotherProcess();
            EXPECT_GE(read, committed) << "the reader found a committed transaction lost or torn";
            EXPECT_LE(read, std::min(committed + 1, transactions));
        }
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle, mode));
        const TripleCount count = countRecords(handle);
        const int triples = count.points - 1;
        EXPECT_EQ(triples, count.results) << "points and point results apart";
        EXPECT_EQ(triples, count.measurements) << "points and measurements apart";
        EXPECT_GE(triples, committed) << "a committed transaction lost";
        EXPECT_LE(triples, std::min(committed + 1, transactions));
        if (read >= 0) {
            EXPECT_EQ(read, triples) << "the reader found another job than the next opener";
        }
        EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.cmt")) << "the commit file outlived the open";
        ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
        addTriple(handle, 99);
        ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
        const TripleCount after = countRecords(handle);
        EXPECT_EQ(count.points + 1, after.points);
        EXPECT_EQ(count.results + 1, after.results);
        EXPECT_EQ(count.measurements + 1, after.measurements);
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    // `copied`: the job is opened from a copy of the work directory made
    // after the kill (every file, hidden ones too, as a backup makes it).
    void sweep(Ending ending, int transactions, bool copied = false, ST4_OPENMODE mode = ST4_OPEN_EXCLUSIVE)
    {
        makeStartingJob();
        struct LevelT {
            const char* name;
            ST4_SECLEVEL level;
        };
        for (const LevelT& level :
             {LevelT{"HIGH", ST4_SECLEVEL_HIGH}, LevelT{"MEDIUM", ST4_SECLEVEL_MEDIUM}, LevelT{"LOW", ST4_SECLEVEL_LOW}}) {
            long tried = 0;
            const KillSweep::Run whole = KillSweep(m_dir / "work")
                                             .before([this] { backToStart(); })
                                             .budget(40)
                                             .sweep([&] { write(level.level, ending, transactions, mode); },
                                                    [&](const KillSweep::Run& run) {
                                                        ++tried;
                                                        if (copied) {
                                                            copyWorkInPlace();
                                                        }
                                                        checkLeftJob(level.name, transactions, run, mode);
                                                        return !HasFailure();
                                                    });
            ASSERT_FALSE(HasFailure());
            EXPECT_EQ(transactions, whole.last(kTransactionsCommitted)) << level.name;
            // At the high level the first transaction makes the
            // point-result file after its commit file: kills in between are
            // among those tried.
            const auto firstCall = [&whole](const std::string& call) {
                return std::find(whole.calls.begin(), whole.calls.end(), call) - whole.calls.begin();
            };
            const std::string work = (m_dir / "work").string();
            // The commit file is made by the first call that gives it its name.
            const auto commitFileMade = std::find_if(whole.calls.begin(), whole.calls.end(), [&](const std::string& c) {
                return c.ends_with(" " + work + "/.PRJ0001.cmt");
            });
            if (level.level == ST4_SECLEVEL_HIGH && mode == ST4_OPEN_EXCLUSIVE) {
                EXPECT_LT(commitFileMade - whole.calls.begin(),
                          firstCall("linkat " + work + "/PRJ0001.X10.new -> " + work + "/PRJ0001.X10"));
            }
            std::printf("%s: %ld of %zu kill points tried\n", level.name, tried, whole.calls.size());
        }
    }

    // The work directory replaced by a copy of itself: the same names, new
    // files.
    void copyWorkInPlace()
    {
        const jtfs::path work = m_dir / "work";
        const jtfs::path copy = m_dir / "copy";
        jtfs::remove_all(copy);
        jtfs::copy(work, copy, jtfs::copy_options::recursive);
        jtfs::remove_all(work);
        jtfs::rename(copy, work);
    }

    // The number of the first call of `run` that renames the staged job
    // record over the control file; 0 for none.
    static long stagedRecordPlacement(const KillSweep::Run& run)
    {
        const auto placing = std::find_if(run.calls.begin(), run.calls.end(), [](const std::string& call) {
            return call.starts_with("rename") && call.find("/.PRJ0001.ncf ") != std::string::npos &&
                   call.ends_with("/PRJ0001.XCF");
        });
        return placing == run.calls.end() ? 0 : long(placing - run.calls.begin()) + 1;
    }

    // What the next opener finds of a writer killed around a checkpoint
    // that adds point C1.
    struct LeftJob {
        std::string comment; // the job record's
        bool checkpointThere = false;
        TripleCount count;
    };
    LeftJob reopenAfterKill()
    {
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        EXPECT_EQ(ST4_OK, open("PRJ0001", handle));
        ST4_PROJECT job{};
        std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
        EXPECT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
        ST4_PNTCOORD c1{};
        std::strcpy(c1.stPntInfo.szPointId, "C1");
        ST4_ITERATORSTATE state{};
        LeftJob left;
        left.checkpointThere = ST4_Find(handle, c1, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0) == ST4_OK;
        left.count = countRecords(handle);
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        left.comment = job.szComment;
        return left;
    }

    static JobReferents s_referents;
    jtfs::path m_pristine;
};

JobReferents JobTransactionTest::s_referents;

TEST_F(JobTransactionTest, ATransactionOverThreeFilesIsThereWholeOrNotAtAll)
{
    sweep(Ending::Commit, 1);
}

TEST_F(JobTransactionTest, ACopyOfTheJobMadeAfterAKillOpensToTheSameTransactions)
{
    sweep(Ending::Commit, 1, true);
}

TEST_F(JobTransactionTest, ACheckpointCommitsWhatCameBeforeIt)
{
    sweep(Ending::Checkpoint, 2);
}

// A job opened shared (its files opened shared, for other openers of
// them): each transaction and checkpoint spans the three files as in a job
// opened exclusively, to a second opener in another process as to the next
// writer.
TEST_F(JobTransactionTest, ATransactionOverThreeFilesOfASharedJobIsThereWholeOrNotAtAll)
{
    sweep(Ending::Checkpoint, 2, false, ST4_OPEN_SHARED);
}

// In a job opened shared a checkpoint commits, then begins the next
// transaction, which takes the files' locks again. When that begin fails
// (here its clearing of the commit file a dead writer left fails once: the
// writer of another process that died just before the begin looked) the
// checkpoint has committed all the same and says so; the next write begins
// the transaction, and nothing of the first is taken back.
TEST_F(JobTransactionTest, ACheckpointWhoseNextTransactionCannotBeginYetHasCommitted)
{
    makeStartingJob();
    const jtfs::path work = m_dir / "work";
    constexpr std::int32_t kCheckpoint = 2;
    constexpr std::int32_t kSecondAdded = 3;
    constexpr std::int32_t kCommit = 4;
    constexpr std::int32_t kClosed = 5;
    const auto writer = [] {
        // The dead writer's commit file, there when the checkpoint's begin looks.
        int looks = 0;
        KRF::watchAbandonedCommitFileRemoval([&looks](const std::string& path, KRF::CommitFileLook at) {
            if (at == KRF::CommitFileLook::Before && ++looks == 2) {
                TestSupport::writeBytes(path, std::vector<std::uint8_t>(20, 0x5A));
            }
        });
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_SHARED) != ST4_OK ||
            ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH) != ST4_OK || ST4_OnStartTransaction(handle, 1) != ST4_OK) {
            throw std::runtime_error("open");
        }
        addTriple(handle, 1);
        KillSweep::note(kCheckpoint, ST4_OnCheckPointTransaction(handle, 1));
        KillSweep::note(kSecondAdded, tryTriple(handle, 2));
        KillSweep::note(kCommit, ST4_OnCommitTransaction(handle, 1));
        KillSweep::note(kClosed, ST4_Close(handle));
    };
    KillSweep sweep(work);
    sweep.before([this] { backToStart(); });
    const KillSweep::Run whole = sweep.run(0, writer);
    ASSERT_EQ(ST4_OK, whole.last(kCheckpoint, -1));
    // The removals of the commit file: the checkpoint's commit point, the
    // next begin's of the dead writer's file (the first begin found none).
    std::vector<long> removals;
    for (std::size_t i = 0; i < whole.calls.size(); ++i) {
        if (whole.calls[i].starts_with("unlink") && whole.calls[i].ends_with("/.PRJ0001.cmt")) {
            removals.push_back(long(i) + 1);
        }
    }
    ASSERT_GE(removals.size(), 2U);
    const KillSweep::Run refused = sweep.failCall(removals[1], EIO).run(0, writer);
    EXPECT_EQ(ST4_OK, refused.last(kCheckpoint, -1)) << "a checkpoint that committed answered failed";
    EXPECT_EQ(ST4_OK, refused.last(kSecondAdded, -1)) << "the next write did not begin the transaction";
    EXPECT_EQ(ST4_OK, refused.last(kCommit, -1));
    EXPECT_EQ(ST4_OK, refused.last(kClosed, -1));
    EXPECT_FALSE(jtfs::exists(work / ".PRJ0001.cmt"));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle, ST4_OPEN_SHARED));
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(3, count.points) << "the station and both triples";
    EXPECT_EQ(2, count.results);
    EXPECT_EQ(2, count.measurements);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// Two unrelated records in two files: a point and the job's own record
// (its comment, kept in the control file). Each transaction adds point
// C<n> and sets the comment to "C<n>"; killed anywhere, the job the writer
// leaves names the last point it holds, and holds every point whose
// transaction returned.
constexpr int kCommentTransactions = 2;

void writePointsAndComments(ST4_SECLEVEL level)
{
    ST4_PROJECT job{};
    std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
    short handle = 0;
    if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK || ST4_SetSecurityLevel(handle, level) != ST4_OK ||
        ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) != ST4_OK) {
        throw std::runtime_error("open");
    }
    for (int n = 1; n <= kCommentTransactions; ++n) {
        const std::string id = "C" + std::to_string(n);
        ST4_PNTCOORD point{};
        std::snprintf(point.stPntInfo.szPointId, sizeof point.stPntInfo.szPointId, "%s", id.c_str());
        point.stCoord.ucQualityClass = 40;
        point.stCoord.ucCoordClass = 1;
        std::snprintf(job.szComment, sizeof job.szComment, "%s", id.c_str());
        short rc = ST4_OnStartTransaction(handle, 1);
        rc = rc != ST4_OK ? rc : ST4_Add(handle, point, nullptr, nullptr);
        rc = rc != ST4_OK ? rc : ST4_Update(job);
        rc = rc != ST4_OK ? rc : ST4_OnCommitTransaction(handle, 1);
        if (rc != ST4_OK) {
            throw std::runtime_error("transaction " + id + " answered " + std::to_string(rc));
        }
        KillSweep::note(kTransactionsCommitted, n);
    }
}

TEST_F(JobTransactionTest, APointAndTheJobsCommentAreThereTogetherOrNotAtAll)
{
    makeStartingJob();
    struct LevelT {
        const char* name;
        ST4_SECLEVEL level;
    };
    for (const LevelT& level :
         {LevelT{"HIGH", ST4_SECLEVEL_HIGH}, LevelT{"MEDIUM", ST4_SECLEVEL_MEDIUM}, LevelT{"LOW", ST4_SECLEVEL_LOW}}) {
        long tried = 0;
        const KillSweep::Run whole =
            KillSweep(m_dir / "work")
                .before([this] { backToStart(); })
                .quickOnRequest(40)
                .sweep([&] { writePointsAndComments(level.level); },
                       [&](const KillSweep::Run& run) {
                           ++tried;
                           SCOPED_TRACE(std::string(level.name) + ", killed before call " +
                                        std::to_string(run.killedBefore) + ": " + run.killedCall());
                           EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
                           short handle = 0;
                           EXPECT_EQ(ST4_OK, open("PRJ0001", handle));
                           std::set<std::string> points;
                           ST4_ITERATORSTATE state{};
                           ST4_PNTCOORD point{};
                           for (short rc = ST4_Read(handle, point, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
                                rc = ST4_Read(handle, point, state, ST4_SEQ_NEXT, 0)) {
                               if (point.stPntInfo.szPointId[0] == 'C') {
                                   points.insert(point.stPntInfo.szPointId);
                               }
                           }
                           ST4_PROJECT job{};
                           std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
                           EXPECT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
                           EXPECT_EQ(ST4_OK, ST4_Close(handle));
                           const auto committed = int(run.last(kTransactionsCommitted));
                           const int held = int(points.size());
                           EXPECT_GE(held, committed) << "a committed transaction lost";
                           EXPECT_LE(held, std::min(committed + 1, kCommentTransactions));
                           const std::string named = held == 0 ? std::string(sampleProject("Job", "PRJ0001").szComment)
                                                               : "C" + std::to_string(held);
                           EXPECT_EQ(named, job.szComment) << "the comment and the points apart";
                           EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.cmt"))
                               << "the commit file outlived the open";
                           return !HasFailure();
                       });
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(kCommentTransactions, whole.last(kTransactionsCommitted)) << level.name;
        std::printf("%s: %ld of %zu kill points tried\n", level.name, tried, whole.calls.size());
    }
}

// What the writer of a job record left staged tells the test.
enum PendingRecordNote : std::int32_t {
    kFirstCommit = 21,  // the first transaction's commit
    kFirstComment,      // 1 when the session reads that transaction's comment after it
    kLaterCommit,
    kClose,
};

// The job record of a commit whose staged file cannot take the control
// file's place (the rename fails once, after the commit point) is
// committed all the same: the commit answers so, the session holds the
// record, and the next begin, the close or (the writer gone without one)
// the next open puts it in place.
TEST_F(JobTransactionTest, AJobRecordCommittedButNotYetInPlaceIsNotLost)
{
    makeStartingJob();
    struct Case {
        const char* placedBy;
        int transactions;
        bool closes;
    };
    for (const Case c : {Case{"the next begin", 2, true}, Case{"the close", 1, true}, Case{"the next open", 1, false}}) {
        SCOPED_TRACE(c.placedBy);
        const auto writer = [c] {
            ST4_PROJECT job{};
            std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
            short handle = 0;
            if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
                ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) != ST4_OK) {
                throw std::runtime_error("open");
            }
            for (int n = 1; n <= c.transactions; ++n) {
                ST4_PNTCOORD point = writerPoint("C" + std::to_string(n));
                std::snprintf(job.szComment, sizeof job.szComment, "C%d", n);
                short rc = ST4_OnStartTransaction(handle, 1);
                rc = rc != ST4_OK ? rc : ST4_Add(handle, point, nullptr, nullptr);
                rc = rc != ST4_OK ? rc : ST4_Update(job);
                rc = rc != ST4_OK ? rc : ST4_OnCommitTransaction(handle, 1);
                KillSweep::note(n == 1 ? kFirstCommit : kLaterCommit, rc);
                if (n == 1) {
                    ST4_PROJECT read{};
                    std::snprintf(read.szFileName, sizeof read.szFileName, "PRJ0001");
                    KillSweep::note(kFirstComment, ST4_Find(read, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) == ST4_OK &&
                                                       std::strcmp(read.szComment, "C1") == 0);
                }
            }
            if (c.closes) {
                KillSweep::note(kClose, ST4_Close(handle));
            }
        };
        KillSweep sweep(m_dir / "work");
        sweep.before([this] { backToStart(); });
        const long placing = stagedRecordPlacement(sweep.run(0, writer));
        ASSERT_GT(placing, 0);
        const KillSweep::Run failed = sweep.failCall(placing, EIO).run(0, writer);
        EXPECT_EQ(ST4_OK, failed.last(kFirstCommit, -1)) << "a commit that committed answered a failure";
        EXPECT_EQ(1, failed.last(kFirstComment, -1)) << "the session lost the committed record";
        if (c.transactions > 1) {
            EXPECT_EQ(ST4_OK, failed.last(kLaterCommit, -1));
        }
        if (c.closes) {
            EXPECT_EQ(ST4_OK, failed.last(kClose, -1));
        }
        EXPECT_EQ(!c.closes, jtfs::exists(m_dir / "work" / ".PRJ0001.ncf")) << "placed before the open, or left to it";

        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        ST4_PROJECT job{};
        std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
        EXPECT_EQ("C" + std::to_string(c.transactions), std::string(job.szComment));
        for (int n = 1; n <= c.transactions; ++n) {
            ST4_PNTCOORD point{};
            std::snprintf(point.stPntInfo.szPointId, sizeof point.stPntInfo.szPointId, "C%d", n);
            ST4_ITERATORSTATE state{};
            EXPECT_EQ(ST4_OK, ST4_Find(handle, point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << n;
        }
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.ncf"));
    }
}

// A checkpoint whose job record cannot take the control file's place (the
// rename fails once) leaves it pending while the transaction runs on. When
// that transaction is broken and taken back, the checkpoint's work and its
// job record stay: only what came after the checkpoint goes. The close that
// takes it back finishes, though files of the transaction still hold changes
// its flush cannot write.
TEST_F(JobTransactionTest, ACheckpointsPendingRecordOutlivesATakeBackOfTheTransaction)
{
    makeStartingJob();
    enum Note : std::int32_t { kCheckpoint = 31, kBroken, kClosed, kClosedAgain };
    const auto writer = [] {
        ST4_PROJECT job{};
        std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) != ST4_OK) {
            throw std::runtime_error("open");
        }
        ST4_PNTCOORD point = writerPoint("C1");
        std::snprintf(job.szComment, sizeof job.szComment, "C1");
        short rc = ST4_OnStartTransaction(handle, 1);
        rc = rc != ST4_OK ? rc : ST4_Add(handle, point, nullptr, nullptr);
        rc = rc != ST4_OK ? rc : ST4_Update(job);
        rc = rc != ST4_OK ? rc : ST4_OnCheckPointTransaction(handle, 1);
        KillSweep::note(kCheckpoint, rc);
        // Work over several files follows (the transaction has its commit
        // file again); then the point file fails with a change in memory:
        // the transaction can no longer commit and is taken back at the close.
        if (ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW) != ST4_OK) {
            throw std::runtime_error("security level");
        }
        addTriple(handle, 2);
        ST4I_SESSION& session = *ST4I_Lib().current;
        constexpr int kPointSlot = 1;
        const int readOnly = ::open(session.slotPath(kPointSlot).c_str(), O_RDONLY | O_CLOEXEC);
        const bool broken = readOnly >= 0 &&
                            ::dup2(readOnly, session.slotContext[kPointSlot]->priv->file.handle()) >= 0 &&
                            ST4I_DropFileSlot(session, kPointSlot) != ST4_OK;
        if (readOnly >= 0) {
            ::close(readOnly);
        }
        KillSweep::note(kBroken, broken);
        KillSweep::note(kClosed, ST4_Close(handle));
        KillSweep::note(kClosedAgain, ST4_Close(handle));
    };
    KillSweep sweep(m_dir / "work");
    sweep.before([this] { backToStart(); });
    const long placing = stagedRecordPlacement(sweep.run(0, writer));
    ASSERT_GT(placing, 0);
    const KillSweep::Run failed = sweep.failCall(placing, EIO).run(0, writer);
    EXPECT_EQ(ST4_OK, failed.last(kCheckpoint, -1)) << "a checkpoint that committed answered a failure";
    ASSERT_EQ(1, failed.last(kBroken, -1));
    EXPECT_EQ(ST4_ERR_TAKEN_BACK, failed.last(kClosed, ST4_OK)) << "the transaction after the checkpoint was lost";
    EXPECT_EQ(ST4_ERR_NOT_OPEN, failed.last(kClosedAgain, ST4_OK)) << "the first close finished";

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_PROJECT job{};
    std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ("C1", std::string(job.szComment)) << "the checkpoint's job record was dropped";
    for (const char* id : {"C1", "H2"}) {
        ST4_PNTCOORD point{};
        std::snprintf(point.stPntInfo.szPointId, sizeof point.stPntInfo.szPointId, "%s", id);
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(std::string(id) == "C1", ST4_Find(handle, point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0) == ST4_OK)
            << id;
    }
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(0, count.results) << "the point result after the checkpoint";
    EXPECT_EQ(0, count.measurements);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.ncf"));

    // Killed anywhere, in the close that takes the transaction back too, the
    // job opens with the checkpoint's point and record together, there once
    // the checkpoint returned, and with nothing that came after it.
    const std::string original = sampleProject("Job", "PRJ0001").szComment;
    long tried = 0;
    const KillSweep::Run whole = sweep.quickOnRequest(40).sweep(writer, [&](const KillSweep::Run& run) {
        ++tried;
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const LeftJob left = reopenAfterKill();
        const bool checkpointThere = left.checkpointThere;
        const TripleCount& found = left.count;
        EXPECT_EQ(checkpointThere ? "C1" : original, left.comment)
            << "the point and the job record apart";
        if (run.last(kCheckpoint, -1) == ST4_OK) {
            EXPECT_TRUE(checkpointThere) << "the checkpoint that returned was lost";
        }
        EXPECT_EQ(checkpointThere ? 2 : 1, found.points) << "the station, the checkpoint's point and no other";
        EXPECT_EQ(0, found.results) << "a change after the checkpoint";
        EXPECT_EQ(0, found.measurements) << "a change after the checkpoint";
        EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.cmt")) << "the commit file outlived the open";
        EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.ncf")) << "the staged record outlived the open";
        return !HasFailure();
    });
    EXPECT_EQ(ST4_ERR_NOT_OPEN, whole.last(kClosedAgain, -1)) << "the close did not finish";
    std::printf("%ld of %zu kill points tried\n", tried, whole.calls.size());
}

// A checkpoint whose job record cannot take the control file's place (the
// rename fails once) leaves it pending; the transaction runs on, gives the
// job another comment and adds a triple over several files at the high
// level (so with a commit file of its own), and commits. Killed anywhere,
// the job opens with the checkpoint's comment and point once the checkpoint
// returned, and the later comment and triple together or neither, there
// once their commit returned. The session reads the later comment
// throughout.
TEST_F(JobTransactionTest, AWriterKilledWhileACheckpointsRecordIsPendingLosesNothingOfIt)
{
    makeStartingJob();
    enum Note : std::int32_t { kCheckpoint = 41, kReadsItsComment, kCommit };
    const auto writer = [] {
        ST4_PROJECT job{};
        std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) != ST4_OK) {
            throw std::runtime_error("open");
        }
        ST4_PNTCOORD point = writerPoint("C1");
        std::snprintf(job.szComment, sizeof job.szComment, "C1");
        short rc = ST4_OnStartTransaction(handle, 1);
        rc = rc != ST4_OK ? rc : ST4_Add(handle, point, nullptr, nullptr);
        rc = rc != ST4_OK ? rc : ST4_Update(job);
        rc = rc != ST4_OK ? rc : ST4_OnCheckPointTransaction(handle, 1);
        KillSweep::note(kCheckpoint, rc);
        std::snprintf(job.szComment, sizeof job.szComment, "C2");
        if (ST4_Update(job) != ST4_OK) {
            throw std::runtime_error("update");
        }
        addTriple(handle, 2);
        ST4_PROJECT read{};
        std::snprintf(read.szFileName, sizeof read.szFileName, "PRJ0001");
        KillSweep::note(kReadsItsComment, ST4_Find(read, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) == ST4_OK &&
                                              std::strcmp(read.szComment, "C2") == 0);
        KillSweep::note(kCommit, ST4_OnCommitTransaction(handle, 1));
    };
    KillSweep sweep(m_dir / "work");
    sweep.before([this] { backToStart(); });
    const long placing = stagedRecordPlacement(sweep.run(0, writer));
    ASSERT_GT(placing, 0);
    const std::string original = sampleProject("Job", "PRJ0001").szComment;
    long tried = 0;
    const KillSweep::Run whole =
        sweep.failCall(placing, EIO)
            .quickOnRequest(40)
            .sweep(writer, [&](const KillSweep::Run& run) {
                ++tried;
                SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
                const LeftJob left = reopenAfterKill();
                const bool checkpointThere = left.checkpointThere;
                const TripleCount& count = left.count;
                const bool laterThere = count.results == 1;
                EXPECT_EQ(laterThere ? "C2" : checkpointThere ? "C1" : original, left.comment)
                    << "the points and the job records apart";
                if (run.last(kCheckpoint, -1) == ST4_OK) {
                    EXPECT_TRUE(checkpointThere) << "the checkpoint that returned was lost";
                }
                EXPECT_EQ(count.results, count.measurements) << "the later triple torn";
                EXPECT_EQ(count.points - (checkpointThere ? 2 : 1), count.results) << "the later triple torn";
                if (run.last(kCommit, -1) == ST4_OK) {
                    EXPECT_EQ(1, count.results) << "the commit that returned was lost";
                }
                EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.cmt")) << "the commit file outlived the open";
                EXPECT_FALSE(jtfs::exists(m_dir / "work" / ".PRJ0001.ncf")) << "the staged record outlived the open";
                return !HasFailure();
            });
    EXPECT_EQ(ST4_OK, whole.last(kCheckpoint, -1)) << "a checkpoint that committed answered a failure";
    EXPECT_EQ(1, whole.last(kReadsItsComment, -1)) << "placing the checkpoint's record hid the later one";
    EXPECT_EQ(ST4_OK, whole.last(kCommit, -1));
    std::printf("%ld of %zu kill points tried\n", tried, whole.calls.size());
}

// While a checkpoint's job record cannot take its place (the control file
// write-protected for a while), no change that needs the transaction's
// commit file is made: it fails, and the job keeps the checkpoint's work.
// Once the record can be placed, the transaction goes on as usual.
TEST_F(JobTransactionTest, AChangeNeedingTheCommitFileFailsWhileARecordCannotBePlaced)
{
    makeStartingJob();
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_PROJECT job{};
    std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    ST4_PNTCOORD c1 = writerPoint("C1");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, c1, nullptr, nullptr));
    std::snprintf(job.szComment, sizeof job.szComment, "C1");
    ASSERT_EQ(ST4_OK, ST4_Update(job));
    const jtfs::path work = m_dir / "work";
    {
        const WriteProtectedProjectFile locked(work / "PRJ0001.XCF");
        if (!locked.set()) {
            GTEST_SKIP() << "the file system cannot write-protect the control file";
        }
        EXPECT_EQ(ST4_OK, ST4_OnCheckPointTransaction(handle, 1)) << "committed, its record pending";
        EXPECT_TRUE(jtfs::exists(work / ".PRJ0001.ncf"));
        EXPECT_EQ(ST4_ERR_CREATE, tryTriple(handle, 2))
            << "a change over several files went ahead, or failed for another reason than the record's";
        EXPECT_FALSE(jtfs::exists(work / ".PRJ0001.cmt")) << "a commit file beside the pending record";
    }
    addTriple(handle, 3);
    EXPECT_FALSE(jtfs::exists(work / ".PRJ0001.ncf")) << "placed before the commit file was made";
    EXPECT_TRUE(jtfs::exists(work / ".PRJ0001.cmt"));
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ("C1", std::string(job.szComment));
    for (const char* id : {"C1", "H3"}) {
        ST4_PNTCOORD point{};
        std::snprintf(point.stPntInfo.szPointId, sizeof point.stPntInfo.szPointId, "%s", id);
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(handle, point, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << id;
    }
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(1, count.measurements) << "the third triple's";
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A transaction that changes one file needs no commit file: its journal
// alone takes it back or not. One that changes several makes the commit
// file and removes it at the commit.
TEST_F(JobTransactionTest, OnlyATransactionOverSeveralFilesMakesACommitFile)
{
    makeStartingJob();
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const jtfs::path commitFile = m_dir / "work" / ".PRJ0001.cmt";
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    for (const char* id : {"A2", "A3"}) {
        ST4_APPLICATION application{};
        std::strcpy(application.szApplId, id);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, application));
    }
    EXPECT_FALSE(jtfs::exists(commitFile)) << "applications alone";
    addTriple(handle, 1);
    EXPECT_TRUE(jtfs::exists(commitFile)) << "more files";
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    EXPECT_FALSE(jtfs::exists(commitFile)) << "after the commit";
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A new job's first applications, each key taken before its add (as the
// object layer takes them), committed in one transaction: the release table
// made with their file holds their type's release from its making, so the
// transaction changes that one file and makes no commit file. Killed before
// each call at each level, the reopened job holds both applications or
// neither (both once the commit returned), and their type's release is in
// the table whenever they are. The table, synced whole before its name and
// not written since, is not synced again at the close.
TEST_F(JobTransactionTest, ANewJobsFirstKeyedRecordsChangeOneFileAndAreThereWholeOrNotAtAll)
{
    constexpr ST4_RECTYPE kApplicationType = ST4_APPLICATION::c_recordType;
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    jtfs::remove_all(m_pristine);
    jtfs::copy(m_dir / "work", m_pristine, jtfs::copy_options::recursive);
    const std::string commitFile = (m_dir / "work" / ".PRJ0001.cmt").string();
    struct LevelT {
        const char* name;
        ST4_SECLEVEL level;
    };
    for (const LevelT& level :
         {LevelT{"HIGH", ST4_SECLEVEL_HIGH}, LevelT{"MEDIUM", ST4_SECLEVEL_MEDIUM}, LevelT{"LOW", ST4_SECLEVEL_LOW}}) {
        SCOPED_TRACE(level.name);
        const auto writer = [&level] {
            ST4_PROJECT p = sampleProject("Job", "PRJ0001");
            short handle = 0;
            short rc = ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE);
            rc = rc != ST4_OK ? rc : ST4_SetSecurityLevel(handle, level.level);
            rc = rc != ST4_OK ? rc : ST4_OnStartTransaction(handle, 1);
            for (const char* id : {"A1", "A2"}) {
                ST4_APPLICATION application{};
                std::strcpy(application.szApplId, id);
                rc = rc != ST4_OK ? rc : ST4_GetPrimaryKey(handle, application);
                rc = rc != ST4_OK ? rc : ST4_Add(handle, application);
            }
            rc = rc != ST4_OK ? rc : ST4_OnCommitTransaction(handle, 1);
            if (rc != ST4_OK) {
                throw std::runtime_error("writer: " + std::to_string(rc));
            }
            KillSweep::note(kTransactionsCommitted, 1);
            if (ST4_Close(handle) != ST4_OK) {
                throw std::runtime_error("close");
            }
        };
        const auto check = [this, &commitFile](const KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
            short handle = 0;
            if (open("PRJ0001", handle) != ST4_OK) {
                ADD_FAILURE() << "the job does not open";
                return false;
            }
            // Asked before anything reads an application: found, not added now.
            EXPECT_EQ(ST4_OK, ST4I_EnsureTypeRelease(kApplicationType));
            const bool releaseThere = ST4I_Lib().current->releaseEnsured[kApplicationType] == 1;
            std::vector<std::string> ids;
            ST4_APPLICATION application{};
            ST4_ITERATORSTATE state{};
            for (short rc = ST4_Read(handle, application, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
                 rc = ST4_Read(handle, application, state, ST4_SEQ_NEXT, 0)) {
                ids.emplace_back(application.szApplId);
            }
            const std::vector<std::string> both = {"A1", "A2"};
            if (run.last(kTransactionsCommitted) == 1) {
                EXPECT_EQ(both, ids) << "a committed transaction lost";
            } else {
                EXPECT_TRUE(ids.empty() || ids == both) << ids.size() << " of the two applications";
            }
            EXPECT_TRUE(ids.empty() || releaseThere) << "applications without their type's release";
            EXPECT_FALSE(jtfs::exists(commitFile)) << "a commit file outlived the open";
            EXPECT_EQ(ST4_OK, ST4_Close(handle));
            return !HasFailure();
        };
        const KillSweep::Run whole = KillSweep(m_dir / "work").before([this] { backToStart(); }).sweep(writer, check);
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(1, whole.last(kTransactionsCommitted));
        EXPECT_TRUE(std::none_of(whole.calls.begin(), whole.calls.end(),
                                 [&](const std::string& call) { return call.find(commitFile) != std::string::npos; }))
            << "the transaction made a commit file";
        const KillSweep::Run synced =
            KillSweep(m_dir / "work").before([this] { backToStart(); }).skipSync(false).run(0, writer);
        const std::string table = (m_dir / "work" / "PRJ0001.X23").string();
        const auto syncOf = [&synced](const std::string& path) {
            return std::any_of(synced.calls.begin(), synced.calls.end(), [&path](const std::string& call) {
                return call == "fsync " + path || call == "fdatasync " + path;
            });
        };
        EXPECT_TRUE(syncOf(table + ".new")) << "the release table not synced at its making";
        EXPECT_FALSE(syncOf(table)) << "the release table synced again";
    }
}

// The commit file and the staged job record are the layer's own, made under
// the job's file name as the project list gives it: files of another case
// beside the job are someone else's. The open takes no transaction back for
// them and places no record from them, the commit makes its own commit file,
// and both are left as they were.
TEST_F(JobTransactionTest, TheJobsCommitFileAndStagedRecordAreFoundByTheirOwnNamesOnly)
{
    makeStartingJob();
    const jtfs::path work = m_dir / "work";
    const jtfs::path otherCommitFile = work / ".prj0001.cmt";
    const jtfs::path otherStagedRecord = work / ".Prj0001.NCF";
    const std::vector<std::uint8_t> commitBytes(20, 0x5A);
    const std::vector<std::uint8_t> recordBytes = TestSupport::readBytes(work / "PRJ0001.XCF");
    TestSupport::writeBytes(otherCommitFile, commitBytes);
    TestSupport::writeBytes(otherStagedRecord, recordBytes);
    ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));

    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 1);
    EXPECT_TRUE(jtfs::exists(work / ".PRJ0001.cmt")) << "the transaction's own commit file";
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(2, count.points) << "the station and the triple";
    EXPECT_EQ(1, count.results);
    EXPECT_EQ(1, count.measurements);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_FALSE(jtfs::exists(work / ".PRJ0001.cmt"));
    ASSERT_TRUE(jtfs::exists(otherCommitFile));
    ASSERT_TRUE(jtfs::exists(otherStagedRecord));
    EXPECT_EQ(commitBytes, TestSupport::readBytes(otherCommitFile));
    EXPECT_EQ(recordBytes, TestSupport::readBytes(otherStagedRecord));
}

// The writer dies just before the commit point; the next open finds the
// point file write-protected, reads it as taken back (its journal stays) and
// puts the others back. The commit file stays, so the open after it takes
// the whole transaction back, the point file included.
TEST_F(JobTransactionTest, AnOpenThatCouldOnlyReadAFileLeavesTheTransactionToTheNext)
{
    makeStartingJob();
    const jtfs::path work = m_dir / "work";
    const jtfs::path commitFile = work / ".PRJ0001.cmt";
    KillSweep writer(work);
    writer.before([this] { backToStart(); });
    const auto writeOne = [] { write(ST4_SECLEVEL_HIGH, Ending::Commit, 1); };
    const KillSweep::Run whole = writer.run(0, writeOne);
    const auto commitPoint = std::find_if(whole.calls.begin(), whole.calls.end(), [](const std::string& call) {
        return call.starts_with("unlink") && call.ends_with("/.PRJ0001.cmt");
    });
    ASSERT_NE(commitPoint, whole.calls.end());
    ASSERT_TRUE(writer.run(long(commitPoint - whole.calls.begin()) + 1, writeOne).killed());
    ASSERT_TRUE(jtfs::exists(commitFile));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    short handle = 0;
    {
        const WriteProtectedProjectFile locked(work / "PRJ0001.X01");
        if (!locked.set()) {
            GTEST_SKIP() << "the file system cannot write-protect the point file";
        }
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        const TripleCount count = countRecords(handle);
        EXPECT_EQ(count.points - 1, count.results) << "read as the transaction left nothing";
        EXPECT_TRUE(jtfs::exists(commitFile)) << "a file read as taken back counted as put back";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(1, count.points) << "the station alone";
    EXPECT_EQ(0, count.results);
    EXPECT_EQ(0, count.measurements);
    EXPECT_FALSE(jtfs::exists(commitFile));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// What the writer of a refused commit tells the test.
enum RefusedCommitNote : std::int32_t {
    kFirstEnd = 11,   // the end of the first transaction, the disk full
    kRetried,         // the commit that follows
    kSecondAdded,     // the triple of a second transaction added
    kSecondCommit,
    kClosed,
};

// The end of a transaction over three files (an abort that keeps what the
// files hold, at the low level, so that the records are written at the
// commit) finds the disk full. The files stay in the transaction: the commit
// that follows takes it whole, and a second transaction over several files
// makes its own commit file as usual.
TEST_F(JobTransactionTest, ACommitTheDiskRefusedKeepsItsFilesInTheTransaction)
{
    makeStartingJob();
    const jtfs::path work = m_dir / "work";
    const auto writer = [] {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW) != ST4_OK || ST4_OnStartTransaction(handle, 1) != ST4_OK) {
            throw std::runtime_error("open");
        }
        addTriple(handle, 1);
        KillSweep::note(kFirstEnd, ST4_OnAbortTransaction(handle, 1));
        KillSweep::note(kRetried, ST4_OnCommitTransaction(handle, 1));
        if (ST4_OnStartTransaction(handle, 1) != ST4_OK) {
            throw std::runtime_error("second start");
        }
        try {
            addTriple(handle, 2);
            KillSweep::note(kSecondAdded, 1);
        } catch (const std::runtime_error&) {
            KillSweep::note(kSecondAdded, 0);
        }
        KillSweep::note(kSecondCommit, ST4_OnCommitTransaction(handle, 1));
        KillSweep::note(kClosed, ST4_Close(handle));
    };
    KillSweep sweep(work);
    sweep.before([this] { backToStart(); });
    const KillSweep::Run whole = sweep.run(0, writer);
    ASSERT_EQ(ST4_OK, whole.last(kFirstEnd, -1));
    // The last write to a record file before the first commit point is the
    // commit's own write-back.
    const auto commitPoint = std::find_if(whole.calls.begin(), whole.calls.end(), [](const std::string& call) {
        return call.starts_with("unlink") && call.ends_with("/.PRJ0001.cmt");
    });
    ASSERT_NE(commitPoint, whole.calls.end());
    const auto writeBack = std::find_if(std::make_reverse_iterator(commitPoint), whole.calls.rend(),
                                        [](const std::string& call) {
                                            return call.starts_with("pwrite") && call.find(".jnl") == std::string::npos;
                                        });
    ASSERT_NE(writeBack, whole.calls.rend());
    const KillSweep::Run refused = sweep.failCall(long(whole.calls.rend() - writeBack), ENOSPC).run(0, writer);
    EXPECT_NE(ST4_OK, refused.last(kFirstEnd, ST4_OK)) << "the refused write went unreported";
    EXPECT_EQ(ST4_OK, refused.last(kRetried, -1));
    EXPECT_EQ(1, refused.last(kSecondAdded, -1)) << "a second transaction over several files failed";
    EXPECT_EQ(ST4_OK, refused.last(kSecondCommit, -1));
    EXPECT_EQ(ST4_OK, refused.last(kClosed, -1));
    EXPECT_FALSE(jtfs::exists(work / ".PRJ0001.cmt"));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(3, count.points) << "the station and both triples";
    EXPECT_EQ(2, count.results);
    EXPECT_EQ(2, count.measurements);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}


// A slot's close that cannot write back what its file holds (the medium
// gone read-only for a moment) leaves the file open with it and says so:
// the slot stays usable, and the close that follows writes it and closes.
TEST_F(JobTransactionTest, AFailedCloseKeepsTheSlotOpenWithWhatItHolds)
{
    makeStartingJob();
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    ST4_PNTCOORD point = writerPoint("KEPT");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, point, nullptr, nullptr));
    ST4I_SESSION& session = *ST4I_Lib().current;
    constexpr int kPointSlot = 1;
    const int descriptor = session.slotContext[kPointSlot]->priv->file.handle();
    const int writable = ::dup(descriptor);
    ASSERT_GE(writable, 0);
    const int readOnly = ::open(session.slotPath(kPointSlot).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(::dup2(readOnly, descriptor), 0);
    ::close(readOnly);
    EXPECT_EQ(ST4_ERR_CLOSE, ST4I_CloseFileSlot(session, kPointSlot));
    EXPECT_EQ(ST4I_SLOT_OPEN, session.project.aucSlotState[kPointSlot]) << "closed without what it held";

    ASSERT_GE(::dup2(writable, descriptor), 0);
    ::close(writable);
    ST4_PNTCOORD found{};
    std::strcpy(found.stPntInfo.szPointId, "KEPT");
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_OK, ST4_Find(handle, found, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << "the slot is usable";
    EXPECT_EQ(ST4_OK, ST4I_CloseFileSlot(session, kPointSlot));
    EXPECT_EQ(ST4I_SLOT_PRESENT, session.project.aucSlotState[kPointSlot]);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_ITERATORSTATE again{};
    EXPECT_EQ(ST4_OK, ST4_Find(handle, found, again, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0)) << "the point was lost";
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A job's close syncs each file it wrote once: the slot's close writes the
// file back (synced) before the engine's close, which then has nothing left
// to sync. No file is synced twice without a write to it in between.
TEST_F(JobTransactionTest, NoFileIsSyncedAgainWithoutAWriteInBetween)
{
    makeStartingJob();
    const auto writer = [] {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW) != ST4_OK) {
            throw std::runtime_error("open");
        }
        addTriple(handle, 1);
        if (ST4_Close(handle) != ST4_OK) {
            throw std::runtime_error("close");
        }
    };
    const KillSweep::Run run = KillSweep(m_dir / "work").before([this] { backToStart(); }).skipSync(false).run(0, writer);
    // Per record file of the job: whether it was written (or opened) since
    // its last sync.
    std::map<std::string, bool> writtenSinceSync;
    int syncs = 0;
    for (const std::string& call : run.calls) {
        const std::size_t space = call.find(' ');
        const std::string name = call.substr(0, space);
        const std::string path = space == std::string::npos ? std::string() : call.substr(space + 1);
        const std::size_t suffix = path.rfind("/PRJ0001.X");
        if (suffix == std::string::npos || path.size() != suffix + 12) {
            continue;
        }
        if (name == "fsync" || name == "fdatasync") {
            ++syncs;
            EXPECT_TRUE(writtenSinceSync.try_emplace(path, true).first->second) << "synced again: " << path;
            writtenSinceSync[path] = false;
        } else {
            writtenSinceSync[path] = true;
        }
    }
    EXPECT_GT(syncs, 0) << "the run synced no record file";
}

// A file of the job's transaction leaves it with its part not on disk (its
// close cannot write it back, as on a medium gone read-only): the
// transaction cannot commit whole. Its commit answers the failure and takes
// it back in every file, so that the next transaction works as usual and
// the job holds that one alone.
TEST_F(JobTransactionTest, ATransactionThatCannotCommitWholeIsTakenBackForTheNext)
{
    makeStartingJob();
    const jtfs::path commitFile = m_dir / "work" / ".PRJ0001.cmt";
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 1);
    // The job's record changes in the lost transaction too.
    ST4_PROJECT job{};
    std::snprintf(job.szFileName, sizeof job.szFileName, "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    const std::string comment = job.szComment;
    std::snprintf(job.szComment, sizeof job.szComment, "lost");
    ASSERT_EQ(ST4_OK, ST4_Update(job));
    ST4I_SESSION& session = *ST4I_Lib().current;
    constexpr int kPointSlot = 1;
    ASSERT_TRUE(session.slotPath(kPointSlot).ends_with("PRJ0001.X01"));
    ASSERT_EQ(ST4I_SLOT_OPEN, session.project.aucSlotState[kPointSlot]);
    const int readOnly = ::open(session.slotPath(kPointSlot).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(::dup2(readOnly, session.slotContext[kPointSlot]->priv->file.handle()), 0);
    ::close(readOnly);
    EXPECT_NE(ST4_OK, ST4I_DropFileSlot(session, kPointSlot));

    EXPECT_NE(ST4_OK, ST4_OnCommitTransaction(handle, 1)) << "the transaction cannot commit whole";
    EXPECT_FALSE(jtfs::exists(commitFile)) << "taken back";
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 2);
    EXPECT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the session that took it back" : "opened again");
        const TripleCount count = countRecords(handle);
        EXPECT_EQ(2, count.points) << "the station and the second triple's point";
        EXPECT_EQ(1, count.results);
        EXPECT_EQ(1, count.measurements);
        ASSERT_EQ(ST4_OK, ST4_Find(job, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(comment, job.szComment) << "the job's record of the lost transaction";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        EXPECT_FALSE(jtfs::exists(commitFile));
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    }
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A file that opens while the transaction can no longer commit whole does not
// join it: it is closed again (an open outside the transaction would commit
// its changes alone), and every open that follows is refused alike. The close
// of the project then finishes (no file is left open) and answers that the
// transaction was taken back (not 3349, which leaves a project open, nor the
// engine's 3328, which tells of no loss).
TEST_F(JobTransactionTest, ABrokenTransactionTakesNoFileAndItsCloseFinishes)
{
    makeStartingJob();
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 1);
    // Only the point file is left with changes in memory: the others have
    // nothing for the close's flush to write.
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    ST4_PNTCOORD point = writerPoint("H2");
    point.stCoord.ucCoordSysKind = 3;  // a class the spatial index holds
    ASSERT_EQ(ST4_OK, ST4_Add(handle, point, nullptr, nullptr));
    ST4I_SESSION& session = *ST4I_Lib().current;
    constexpr int kPointSlot = 1;
    const int readOnly = ::open(session.slotPath(kPointSlot).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_GE(::dup2(readOnly, session.slotContext[kPointSlot]->priv->file.handle()), 0);
    ::close(readOnly);
    EXPECT_NE(ST4_OK, ST4I_DropFileSlot(session, kPointSlot));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_OpenFileSlot(kPointSlot));
        EXPECT_EQ(ST4I_SLOT_PRESENT, session.project.aucSlotState[kPointSlot]);
    }
    // The answer tells of the loss, standard error of its cause: the
    // engine's refusal to commit the broken group.
    ::testing::internal::CaptureStderr();
    const short closed = ST4_Close(handle);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ST4_ERR_TAKEN_BACK, closed) << "the transaction was lost";
    EXPECT_NE(std::string::npos, said.find("job PRJ0001 could not be committed (3328) and was taken back")) << said;
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_Close(handle)) << "the first close finished";
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const TripleCount count = countRecords(handle);
    EXPECT_EQ(1, count.points) << "the station alone";
    EXPECT_EQ(0, count.results);
    EXPECT_EQ(0, count.measurements);
    // The spatial index took the transaction's point too: it names it no
    // more.
    const int tree = ST4I_PointTreeOf(point.stCoord);
    ASSERT_LT(tree, 5);
    ASSERT_EQ(ST4_OK, ST4I_LoadQuadTree(tree));
    const double corner[2][2] = {{-1e7, -1e7}, {1e7, 1e7}};
    constexpr int kAnyObject = 31;
    GMP::QuadTreeIteratorC it;
    ASSERT_EQ(0, ST4I_QuadTree(tree)->QueryObjects(kAnyObject, ST4I_AreaEnvelope(corner[0], corner[1]), it));
    std::set<std::uint32_t> indexed;
    GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
    while (it.Next(object, nullptr, true) == 0) {
        indexed.insert(object->GetObjectID());
    }
    EXPECT_TRUE(indexed.empty()) << "the station is of no indexed class";
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A file that opens while a shared job's transaction runs joins it at once
// when no other opener holds its writer lock then. When one does (here
// another process), the write that needed the file is refused as a lock at
// once, the file closed again unchanged, instead of waiting for that lock
// while the job's other files are held; once the lock is free the same
// write joins and commits with the transaction.
TEST_F(JobTransactionTest, AFileJoiningASharedJobsTransactionWhileAnotherProcessHoldsItsLockIsALock)
{
    makeStartingJob();
    const auto feature = [](const char* id) {
        ST4_FEATURE f;
        std::snprintf(f.szFeatId, sizeof f.szFeatId, "%s", id);
        return f;
    };
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_FEATURE first = feature("F0");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, first));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle, ST4_OPEN_SHARED));
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 1);
    // The begin, finding no commit file a writer left, leaves the feature
    // records to open when they are first needed.
    constexpr int kFeatureSlot = 16;
    ST4I_SESSION& session = *ST4I_Lib().current;
    ASSERT_NE(ST4I_SLOT_OPEN, session.project.aucSlotState[kFeatureSlot]);
    ForkedWriterLock holder(session.slotPath(kFeatureSlot));
    ASSERT_TRUE(holder.held());
    // The file waits for a lock without a bound: only an answer that waits
    // for no lock the holder keeps can come before the holder lets go.
    session.slotContext[kFeatureSlot]->lockWaitMilliseconds = std::numeric_limits<std::int32_t>::max();
    ST4_FEATURE second = feature("F1");
    EXPECT_EQ(ST4_ERR_LOCK, ST4_Add(handle, second));
    EXPECT_NE(ST4I_SLOT_OPEN, session.project.aucSlotState[kFeatureSlot]) << "kept out of the transaction";
    holder.release();
    EXPECT_EQ(ST4_OK, ST4_Add(handle, second));
    EXPECT_EQ(ST4I_SLOT_OPEN, session.project.aucSlotState[kFeatureSlot]);
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle, ST4_OPEN_SHARED));
    std::set<std::string> features;
    ST4_ITERATORSTATE state{};
    ST4_FEATURE read;
    for (short rc = ST4_Read(handle, read, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
         rc = ST4_Read(handle, read, state, ST4_SEQ_NEXT, 0)) {
        features.insert(read.szFeatId);
    }
    EXPECT_EQ((std::set<std::string>{"F0", "F1"}), features);
    EXPECT_EQ(1, countRecords(handle).results);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// The begin of a shared job's transaction takes every file's locks in
// turn; when one is held by another process (here at once: the engine
// waits no time) the files begun before it end again. When such an end
// fails (here no file of the process may be written) the transaction
// can no longer be trusted to hold nothing: the job's files close, so that
// no lock of theirs outlives the begin, and the begin answers the lock.
// Another opener then writes each file without waiting, and the next begin
// here opens the files again and commits.
TEST_F(JobTransactionTest, ASharedJobsBeginWhoseFilesCannotEndAgainClosesThem)
{
    makeStartingJob();
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle, ST4_OPEN_SHARED));
    // A first transaction opens the job's files.
    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    ST4I_SESSION& session = *ST4I_Lib().current;
    std::vector<std::string> shared;
    std::map<std::string, int> slotOf;
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        KRF_Context* ctx = session.slotContext[std::size_t(slot)].get();
        if (ctx == nullptr || session.project.aucSlotState[slot] != ST4I_SLOT_OPEN) {
            continue;
        }
        ctx->lockWaitMilliseconds = 0;
        if (ST4I_IndexDefs(slot) != nullptr && slot != ST4I_SLOT_TRFSET && slot != ST4I_SLOT_NUMBERING &&
            slot != ST4I_SLOT_CODELIST) {
            shared.push_back(session.slotPath(slot));
            slotOf[shared.back()] = slot;
        }
    }
    ASSERT_GE(shared.size(), 2U);
    // The begin takes the files in the order of their names: the last one
    // is held. Meanwhile no file of this process grows or changes (the size
    // limit 0), so the ends of the ones begun before it fail.
    std::sort(shared.begin(), shared.end());
    ForkedWriterLock holder(shared.back());
    ASSERT_TRUE(holder.held());
    struct rlimit size {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &size));
    const struct rlimit none = {0, size.rlim_max};
    const auto oversize = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &none));
    const short begun = ST4_OnStartTransaction(handle, 1);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &size));
    std::signal(SIGXFSZ, oversize);
    EXPECT_EQ(ST4_ERR_LOCK, begun);
    for (const std::string& path : shared) {
        EXPECT_NE(ST4I_SLOT_OPEN, session.project.aucSlotState[slotOf[path]]) << path << " still open";
    }
    holder.release();
    // Another opener of each file begins a transaction of its own at once:
    // no lock of the failed begin's is left.
    for (const std::string& path : shared) {
        SCOPED_TRACE(path);
        KRF_Context other;
        std::uint8_t buffer[4096];
        ASSERT_EQ(0, KRF_OpenFileEx(&other, path.c_str(), buffer, sizeof buffer, 'S', 2,
                                    ST4I_IndexDefs(slotOf[path])));
        other.lockWaitMilliseconds = 0;
        EXPECT_EQ(0, KRF_BeginTransaction(&other));
        EXPECT_EQ(0, KRF_AbortTransaction(&other));
        EXPECT_EQ(0, KRF_CloseFile(&other));
    }

    ASSERT_EQ(ST4_OK, ST4_OnStartTransaction(handle, 1));
    addTriple(handle, 2);
    ASSERT_EQ(ST4_OK, ST4_OnCommitTransaction(handle, 1));
    EXPECT_EQ(1, countRecords(handle).results);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

}  // namespace
