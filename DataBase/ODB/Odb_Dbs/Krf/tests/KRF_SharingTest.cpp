// Several openers of one record file: in one process, in a forked child, and
// a writer killed in the middle of an update.
#include "KRF_PageChecker.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "TestSupport.h"
#include "os/LockedFile.h"
#include "os/NewFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const KRF_IndexDef kSharingIdIndex[] = {{1, 3, nullptr}, {0, 0, nullptr}};

struct IdRecord {
    std::int32_t id = 0;
    char note[32] = "note";
    KRF_FieldDesc f[3] = {{'L', 3, 'U', 4, 1, &id}, {'S', 'N', 'N', 32, 0, note}, {'E', 0, 0, 0, 0, nullptr}};
    explicit IdRecord(std::int32_t i = 0) : id(i) {}
};

// A forked child that runs `body` with a pipe each way; it opens its own
// files after the fork, so no open file description is shared.
class Child {
public:
    explicit Child(const std::function<void(int in, int out)>& body)
    {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            KRF_InitEngineState();  // the parent's pool is not ours
            body(toChild[0], toParent[1]);
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_out = toChild[1];
        m_in = toParent[0];
    }
    ~Child()
    {
        kill();
        ::close(m_in);
        ::close(m_out);
    }
    bool started() const { return m_pid > 0; }
    void send(std::int32_t v) { (void)!::write(m_out, &v, sizeof v); }
    // The child's next report; INT32_MIN when it has gone.
    std::int32_t receive()
    {
        std::int32_t v = 0;
        return ::read(m_in, &v, sizeof v) == sizeof v ? v : INT32_MIN;
    }
    int readFd() const { return m_in; }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
};

void report(int fd, std::int32_t v) { (void)!::write(fd, &v, sizeof v); }
std::int32_t await(int fd)
{
    std::int32_t v = 0;
    return ::read(fd, &v, sizeof v) == sizeof v ? v : INT32_MIN;
}

class KrfSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "shared.x01").string();
        KRF_Context ctx;
        ASSERT_EQ(KRF_CreateFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 1, kSharingIdIndex), 0);
        for (std::int32_t id = 1; id <= 20; ++id) {
            IdRecord r(id);
            ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
        }
        ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    }
    int open(KRF_Context& ctx, char mode = 'S', int access = 2)
    {
        return KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, mode, access, kSharingIdIndex);
    }
    int find(KRF_Context& ctx, std::int32_t id) { return KRF_FindKey(&ctx, 1, &id, 3, 1); }

    TestSupport::TempDir m_dir{"krftest"};
    std::string m_path;
    std::uint8_t m_buffer[1024];
};

TEST_F(KrfSharingTest, SecondOpenerSeesChangesAndResumesItsPosition)
{
    KRF_Context a;
    KRF_Context b;
    ASSERT_EQ(open(a), 0);
    ASSERT_EQ(open(b), 0);
    KRF_Context exclusive;
    EXPECT_EQ(open(exclusive, 'E'), -1) << "shared openers keep an exclusive opener out";

    ASSERT_EQ(KRF_ReadSequential(&b, 1, 3), 0);
    ASSERT_EQ(KRF_ReadSequential(&b, 1, 1), 0);
    EXPECT_EQ(b.currentRecord, 2);

    // Records before and after b's position, added by the other opener.
    for (std::int32_t id : {0, 100, 101}) {
        IdRecord r(id);
        ASSERT_EQ(KRF_AddRecord(&a, r.f), 0);
    }
    ASSERT_EQ(KRF_ReadSequential(&b, 1, 1), 0);
    IdRecord read;
    ASSERT_EQ(KRF_ReadCurrent(&b, read.f), 0);
    EXPECT_EQ(read.id, 3) << "the step resumes after the remembered entry";
    ASSERT_EQ(KRF_GetRecordCount(&b), 0);
    EXPECT_EQ(b.recordNumber, 23);
    ASSERT_EQ(find(b, 101), 0);

    // Record locks between the two openers of one process.
    ASSERT_EQ(find(a, 5), 0);
    ASSERT_EQ(find(b, 5), 0);
    IdRecord changed(5);
    EXPECT_EQ(KRF_UpdateCurrent(&b, changed.f), -107);
    ASSERT_EQ(KRF_LockCurrent(&a), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&a), -105);
    EXPECT_EQ(KRF_LockCurrent(&b), -104);
    EXPECT_EQ(KRF_VerifyCurrent(&b), -104);
    EXPECT_EQ(KRF_DeleteCurrent(&b, changed.f), -107);
    std::strcpy(changed.note, "changed by a");
    ASSERT_EQ(KRF_UpdateCurrent(&a, changed.f), 0);
    ASSERT_EQ(KRF_UnlockCurrent(&a), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&a), -106);
    ASSERT_EQ(KRF_LockCurrent(&b), 0);
    ASSERT_EQ(KRF_ReadCurrent(&b, read.f), 0);
    EXPECT_STREQ(read.note, "changed by a");
    ASSERT_EQ(KRF_DeleteCurrent(&b, read.f), 0);
    EXPECT_EQ(find(a, 5), -1);

    ASSERT_EQ(KRF_CloseFile(&a), 0);
    ASSERT_EQ(KRF_CloseFile(&b), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.recordCount, 22);
}

TEST_F(KrfSharingTest, OpenerSlotsRunOut)
{
    std::vector<std::unique_ptr<KRF_Context>> openers;
    for (int i = 0; i < 161; ++i) {
        openers.push_back(std::make_unique<KRF_Context>());
        ASSERT_EQ(open(*openers.back()), 0) << "opener " << i;
    }
    KRF_Context extra;
    EXPECT_EQ(open(extra), -101) << "no slot, and the exclusive fallback is refused";
    ASSERT_EQ(KRF_CloseFile(openers.front().get()), 0);
    EXPECT_EQ(open(extra), 0) << "a slot was given back";
}

// A reader keeps away from a slot whose lock entries a killed writer left.
TEST_F(KrfSharingTest, ReaderSkipsASlotWithLeftoverLocks)
{
    const std::string path = m_path;
    Child child([&](int, int out) {
        std::uint8_t buffer[1024];
        KRF_Context ctx;
        std::int32_t id = 3;
        int rc = KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kSharingIdIndex);
        if (rc == 0) {
            rc = KRF_FindKey(&ctx, 1, &id, 3, 1);
        }
        if (rc == 0) {
            rc = KRF_LockCurrent(&ctx);
        }
        report(out, rc);
        ::pause();
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 0);
    child.kill();  // slot 0 is free again, its lock entry stays

    KRF_Context reader;
    ASSERT_EQ(open(reader, 'S', 1), 0);
    KRF_Context writer;
    ASSERT_EQ(open(writer), 0);
    ASSERT_EQ(find(writer, 3), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&writer), -106) << "the writer took slot 0 and cleared its entries";
    ASSERT_EQ(KRF_LockCurrent(&writer), 0);
    ASSERT_EQ(find(reader, 3), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&reader), -104) << "the reader sees the writer's lock as another's";
}

TEST_F(KrfSharingTest, AnotherProcessLocksRecordsAndItsLocksDieWithIt)
{
    const std::string path = m_path;
    Child child([&](int in, int out) {
        std::uint8_t buffer[1024];
        KRF_Context ctx;
        std::int32_t id = 7;
        int rc = KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kSharingIdIndex);
        if (rc == 0) {
            rc = KRF_FindKey(&ctx, 1, &id, 3, 1);
        }
        if (rc == 0) {
            rc = KRF_LockCurrent(&ctx);
        }
        report(out, rc);
        if (await(in) == 1) {
            IdRecord r(500);
            report(out, KRF_AddRecord(&ctx, r.f));
        }
        ::pause();  // holds the file and the lock until killed
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 0);

    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    ASSERT_EQ(find(ctx, 7), 0);
    EXPECT_EQ(KRF_LockCurrent(&ctx), -104);
    EXPECT_EQ(KRF_VerifyCurrent(&ctx), -104);
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 20);

    child.send(1);
    ASSERT_EQ(child.receive(), 0);
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 21) << "the change counter told this opener";
    EXPECT_EQ(find(ctx, 500), 0);

    child.kill();
    ASSERT_EQ(find(ctx, 7), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&ctx), -106) << "the holder has gone";
    ASSERT_EQ(KRF_LockCurrent(&ctx), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&ctx), -105);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

TEST_F(KrfSharingTest, LockWaitsEndWithATimeOut)
{
    const std::string path = m_path;
    Child child([&](int in, int out) {
        // A writer stuck in the middle of its operation holds the writer byte.
        OS::LockedFileC file;
        int rc = file.open(path.c_str(), OS::FileAccess::ReadWrite, OS::FileShare::ReadWrite);
        if (rc == 0) {
            rc = file.tryLock(KRF::kWriterByte, 1);
        }
        report(out, rc);
        (void)await(in);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 0);

    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    ctx.lockWaitMilliseconds = 50;
    IdRecord r(300);
    EXPECT_EQ(KRF_AddRecord(&ctx, r.f), -102);
    EXPECT_EQ(KRF_GetRecordCount(&ctx), -102) << "readers wait for the writer too";
    child.kill();
    EXPECT_EQ(KRF_AddRecord(&ctx, r.f), 0);
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 21);
}

// A writer at level 4 killed while its update marker is on disk: the file
// then opens with -40, and every record it had committed is still in it.
TEST_F(KrfSharingTest, WriterKilledInTheMiddleOfAnUpdate)
{
    const std::string path = m_path;
    std::set<std::int32_t> committed;
    bool caught = false;
    for (int attempt = 0; attempt < 30 && !caught; ++attempt) {
        const std::int32_t firstId = 1000 * (attempt + 1);
        Child child([&](int, int out) {
            std::uint8_t buffer[1024];
            KRF_Context ctx;
            if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'E', 2, kSharingIdIndex) != 0 ||
                KRF_SetSecurityLevel(&ctx, 4) != 0) {
                report(out, -1);
                return;
            }
            for (std::int32_t id = firstId;; ++id) {
                IdRecord r(id);
                if (KRF_AddRecord(&ctx, r.f) != 0) {
                    report(out, -1);
                    return;
                }
                report(out, id);
            }
        });
        ASSERT_TRUE(child.started());
        for (int i = 0; i < 20; ++i) {
            const std::int32_t id = child.receive();
            ASSERT_GE(id, firstId);
            committed.insert(id);
        }
        // Watch the marker word and kill the writer while it is set.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::uint8_t word[2] = {0, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::pread(fd, word, 2, 1010) == 2 && (word[0] | word[1] << 8) == 13245) {
                child.kill();
                break;
            }
        }
        child.kill();
        // Everything reported before the kill was committed.
        const int flags = ::fcntl(child.readFd(), F_GETFL);
        ::fcntl(child.readFd(), F_SETFL, flags | O_NONBLOCK);
        for (std::int32_t id = child.receive(); id != INT32_MIN; id = child.receive()) {
            ASSERT_GE(id, firstId);
            committed.insert(id);
        }
        caught = ::pread(fd, word, 2, 1010) == 2 && (word[0] | word[1] << 8) == 13245;
        ::close(fd);
    }
    if (!caught) {
        GTEST_SKIP() << "the writer finished every update before it could be killed inside one";
    }
    KRF_Context ctx;
    EXPECT_EQ(open(ctx, 'E'), -40);

    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path, true);
    std::set<std::int32_t> found;
    for (const auto& [rec, image] : checked.records) {
        if (checked.chunks.count(rec) != 0 && image.size() >= 11) {
            found.insert(std::int32_t(image[7] | image[8] << 8 | image[9] << 16 | std::uint32_t(image[10]) << 24));
        }
    }
    for (std::int32_t id : committed) {
        EXPECT_TRUE(found.count(id)) << "committed record " << id << " lost";
    }
}

// A shared writer's transaction makes the journal that the take-back at
// the start of its operation found missing without looking for it again:
// the writer lock it holds since keeps any other writer from making one.
// Each add looks at the journal's name once, and makes it. (The writer
// runs traced, every open of a file of the folder counted; the adds lie
// between two marks the writer makes.)
TEST_F(KrfSharingTest, ASharedWritersTransactionMakesTheJournalItsTakeBackFoundMissingWithoutALook)
{
    OS::UnnamedFileC probe;
    if (probe.make(AT_FDCWD, m_dir.path().c_str(), 0600) == ENOTSUP) {
        GTEST_SKIP() << "the journal would be made under its name, an open of it like a look";
    }
    probe.close();
    const std::string path = m_path;
    const std::vector<std::uint8_t> start = TestSupport::readBytes(m_path);
    const std::filesystem::path folder = std::filesystem::canonical(m_dir.path());
    const auto mark = [&](const char* name) {
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::runtime_error(name);
        }
        ::close(fd);
    };
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.countOpens(true).before([&] {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        TestSupport::writeBytes(path, start);
    });
    const TestSupport::KillSweep::Run run = sweep.run(0, [&] {
        std::uint8_t buffer[1024];
        KRF_Context ctx;
        if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kSharingIdIndex) != 0) {
            throw std::runtime_error("open");
        }
        mark("adds-begin");
        for (const std::int32_t id : {400, 401}) {
            IdRecord r(id);
            if (KRF_AddRecord(&ctx, r.f) != 0) {
                throw std::runtime_error("add");
            }
        }
        mark("adds-end");
        if (KRF_CloseFile(&ctx) != 0) {
            throw std::runtime_error("close");
        }
    });
    const std::string journal = (folder / ".shared.x01.jnl").string();
    const auto begin = std::find(run.calls.begin(), run.calls.end(), "openat " + (folder / "adds-begin").string());
    const auto end = std::find(begin, run.calls.end(), "openat " + (folder / "adds-end").string());
    ASSERT_NE(end, run.calls.end()) << "the marks";
    const auto looks = std::count(begin, end, "openat " + journal);
    const auto made = std::count_if(begin, end, [&](const std::string& call) {
        return call.starts_with("linkat ") && call.ends_with(" -> " + journal);
    });
    EXPECT_EQ(looks, 2) << "opens of the journal's name by the two adds";
    EXPECT_EQ(made, 2) << "journals made by the two adds";

    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    for (const std::int32_t id : {1, 20, 400, 401}) {
        EXPECT_EQ(find(ctx, id), 0) << id;
    }
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
}

// Another process's shared writer whose transaction holds the writer lock:
// told 1 it begins the transaction and adds record 600, told 2 it commits
// and closes; it reports each answer.
Child transactionHolder(const std::string& path)
{
    return Child([path](int in, int out) {
        std::uint8_t buffer[1024];
        KRF_Context ctx;
        report(out, KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kSharingIdIndex));
        (void)await(in);
        IdRecord r(600);
        int rc = KRF_BeginTransaction(&ctx);
        report(out, rc == 0 ? KRF_AddRecord(&ctx, r.f) : rc);
        (void)await(in);
        rc = KRF_CommitTransaction(&ctx);
        report(out, rc == 0 ? KRF_CloseFile(&ctx) : rc);
        (void)await(in);
    });
}

// Each operation of a shared writer ends with the file complete on disk: a
// close with nothing written since writes nothing and waits for no writer
// lock, not even one that another process's transaction holds (the wait here
// has no bound: a close that took the lock would never answer). The other
// writer's transaction then commits whole.
TEST_F(KrfSharingTest, ASharedWritersCloseWithNothingToWriteWaitsForNoWriterLock)
{
    Child holder = transactionHolder(m_path);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.receive(), 0);
    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    IdRecord r(300);
    ASSERT_EQ(KRF_AddRecord(&ctx, r.f), 0);
    ASSERT_EQ(find(ctx, 7), 0);
    holder.send(1);
    ASSERT_EQ(holder.receive(), 0) << "the other writer's transaction began";

    ctx.lockWaitMilliseconds = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::uint8_t> before = TestSupport::readBytes(m_path);
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_EQ(TestSupport::readBytes(m_path), before) << "the close changed the file";

    holder.send(2);
    ASSERT_EQ(holder.receive(), 0) << "the other writer's commit";
    ASSERT_EQ(open(ctx), 0);
    for (const std::int32_t id : {1, 7, 20, 300, 600}) {
        EXPECT_EQ(find(ctx, id), 0) << id;
    }
    ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
    EXPECT_EQ(ctx.recordNumber, 22);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

// A reader writes nothing and holds no record lock: its close waits for no
// writer, not even one whose transaction holds the writer lock in another
// process, while its reads wait for that writer (both given a short wait,
// which a close that waited would answer with the lock). The writer's
// transaction then commits whole.
TEST_F(KrfSharingTest, AReadersCloseWaitsForNoWriter)
{
    Child holder = transactionHolder(m_path);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.receive(), 0);
    KRF_Context reader;
    ASSERT_EQ(open(reader, 'S', 1), 0);
    ASSERT_EQ(find(reader, 7), 0);
    IdRecord read;
    ASSERT_EQ(KRF_ReadCurrent(&reader, read.f), 0);
    EXPECT_EQ(read.id, 7);
    holder.send(1);
    ASSERT_EQ(holder.receive(), 0) << "the writer's transaction began";

    reader.lockWaitMilliseconds = 50;
    EXPECT_EQ(KRF_GetRecordCount(&reader), KRF_LOCK_TIMEOUT) << "a read waits for the writer";
    EXPECT_EQ(KRF_CloseFile(&reader), 0);

    holder.send(2);
    ASSERT_EQ(holder.receive(), 0) << "the writer's commit";
    ASSERT_EQ(open(reader, 'S', 1), 0);
    EXPECT_EQ(find(reader, 600), 0);
    ASSERT_EQ(KRF_GetRecordCount(&reader), 0);
    EXPECT_EQ(reader.recordNumber, 21);
    EXPECT_EQ(KRF_CloseFile(&reader), 0);
}

// A shared writer that holds a record locked has its lock entry to remove
// at its close: that close takes the writer lock, and while another
// process's transaction holds it the close answers the lock once its wait
// is over. The entry it left names a slot nobody holds: another opener
// locks the record.
TEST_F(KrfSharingTest, ASharedWritersCloseWithSomethingToWriteWaitsForTheWriterLock)
{
    Child holder = transactionHolder(m_path);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.receive(), 0);
    KRF_Context ctx;
    ASSERT_EQ(open(ctx), 0);
    ASSERT_EQ(find(ctx, 7), 0);
    ASSERT_EQ(KRF_LockCurrent(&ctx), 0);
    holder.send(1);
    ASSERT_EQ(holder.receive(), 0) << "the other writer's transaction began";

    ctx.lockWaitMilliseconds = 50;
    EXPECT_EQ(KRF_CloseFile(&ctx), KRF_LOCK_TIMEOUT);

    holder.send(2);
    ASSERT_EQ(holder.receive(), 0) << "the other writer's commit";
    ASSERT_EQ(open(ctx), 0);
    ASSERT_EQ(find(ctx, 7), 0);
    EXPECT_EQ(KRF_VerifyCurrent(&ctx), -106) << "the closed opener's lock outlived it";
    ASSERT_EQ(KRF_LockCurrent(&ctx), 0);
    EXPECT_EQ(find(ctx, 600), 0);
    ASSERT_EQ(KRF_CloseFile(&ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.recordCount, 21);
}

// A shared writer killed before any file-changing call of a close that has
// a record lock to give back: every record is in the file, the add the
// writer had returned from too (one it had not, whole or not at all), and
// the record is free to lock.
TEST_F(KrfSharingTest, ASharedWriterKilledInItsCloseLeavesEveryRecordAndNoLiveLock)
{
    constexpr std::int32_t kAdded = 1;
    const std::string path = m_path;
    const std::vector<std::uint8_t> start = TestSupport::readBytes(m_path);
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        TestSupport::writeBytes(path, start);
    });
    const auto writer = [&] {
        std::uint8_t buffer[1024];
        KRF_Context ctx;
        std::int32_t id = 7;
        IdRecord r(400);
        if (KRF_OpenFileEx(&ctx, path.c_str(), buffer, sizeof buffer, 'S', 2, kSharingIdIndex) != 0 ||
            KRF_AddRecord(&ctx, r.f) != 0 || KRF_FindKey(&ctx, 1, &id, 3, 1) != 0 || KRF_LockCurrent(&ctx) != 0) {
            throw std::runtime_error("writer");
        }
        TestSupport::KillSweep::note(kAdded, 1);
        if (KRF_CloseFile(&ctx) != 0) {
            throw std::runtime_error("close");
        }
    };
    bool closeKilled = false;
    const TestSupport::KillSweep::Run whole = sweep.sweep(writer, [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before " + run.killedCall());
        const bool added = run.last(kAdded) == 1;
        closeKilled = closeKilled || added;
        KRF_Context ctx;
        EXPECT_EQ(open(ctx), 0);
        for (std::int32_t id = 1; id <= 20; ++id) {
            EXPECT_EQ(find(ctx, id), 0) << id;
        }
        const int addedFound = find(ctx, 400);
        EXPECT_TRUE(addedFound == 0 || (!added && addedFound == -1)) << addedFound;
        EXPECT_EQ(find(ctx, 7), 0);
        EXPECT_EQ(KRF_LockCurrent(&ctx), 0);
        EXPECT_EQ(KRF_CloseFile(&ctx), 0);
        const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(path);
        EXPECT_TRUE(checked.ok()) << checked.report();
        return !::testing::Test::HasFailure();
    });
    EXPECT_FALSE(whole.killed());
    EXPECT_TRUE(closeKilled) << "no kill fell inside the close";
}

}  // namespace
