/*
 * Sets up the ground the record layer's tests stand on and checks it again afterwards. A static
 * object redirects TMPDIR before any test runs; then each fixture points the layer at its work
 * folder, and its tear-down unregisters the task and expects an empty open-project table. The job
 * fixture wraps this: it creates and opens a job after the base set-up and closes it before the
 * base tear-down, which would otherwise count it as left open. Two helpers stand apart: one reads
 * a project from a forked process, the other switches a file's immutable attribute.
 */
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace St4Test {

namespace {

// Set before the first call into the layer (tests start after static
// initialisation); a second process finds the variables set and keeps them.
// The run's named objects are in the scope the test main gives it, and go
// with the run.
struct RunScope {
    RunScope()
    {
        // A second process inherits the variable and returns here with m_dir null, so its exit
        // does not remove the folder the first process still uses.
        if (std::getenv("FS_ST4_TEST_RUN") != nullptr) {
            return;
        }
        m_dir = std::make_unique<TestSupport::TempDir>("st4run-");
        setenv("TMPDIR", m_dir->path().c_str(), 1);
        setenv("FS_ST4_TEST_RUN", "1", 1);
    }
    // The run's own temporary folder, removed with everything in it last.
    std::unique_ptr<TestSupport::TempDir> m_dir;
};

const RunScope kRunScope;

}  // namespace

ST4_PROJECT sampleProject(const char* name, const char* fileName)
{
    ST4_PROJECT p {};
    // snprintf cuts a text too long for its field and still ends it with a zero.
    std::snprintf(p.szName, sizeof p.szName, "%s", name);
    std::snprintf(p.szFileName, sizeof p.szFileName, "%s", fileName);
    std::snprintf(p.szComment, sizeof p.szComment, "comment of %s", name);
    std::snprintf(p.szCreator, sizeof p.szCreator, "creator");
    std::snprintf(p.szFieldParty, sizeof p.szFieldParty, "party");
    std::snprintf(p.szClient, sizeof p.szClient, "client");
    std::snprintf(p.szStreet, sizeof p.szStreet, "street");
    std::snprintf(p.szMapReference, sizeof p.szMapReference, "map");
    std::snprintf(p.szCodelistName, sizeof p.szCodelistName, "codes");
    p.usStatusFlag = 0x0102;
    p.usKind = 3;
    p.usSubKind = 4;
    p.fTimeZone = 1.5f;
    p.ucLeapSeconds = 18;
    p.ucAveragingMode = 2;
    p.ucDatumForAveraging = 1;
    p.fAvgLimitPos = 0.05f;
    p.fAvgLimitHgt = 0.07f;
    p.dIntersectionCircle = 12.5;
    p.lCodeDescriptorSorting = -2;
    p.dCreationTime = 58000.25;
    p.ulCodelistManagerTemplateId = 77;
    p.ulReserved = 0xA5A5A5A5;
    p.stRectWGS84.aucCoordSys[0] = 1;
    p.stRectWGS84.stCorner1 = {8.5, 47.25, 400.0, 0, 0};
    p.stRectLocal.stCorner2 = {1000.0, 2000.0, 3.0, 0, 0};
    return p;
}

void St4Fixture::SetUp()
{
    m_work = (m_dir / "work").string() + "/";
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(m_work.c_str()));
}

void St4Fixture::TearDown()
{
    EXPECT_EQ(ST4_OK, ST4_UnregisterTask());
    // Tests of one run share the open-project table: each leaves it empty.
    EXPECT_EQ(0, ST4I_OpenProjectCount()) << "projects left open in the shared table";
}

short St4Fixture::open(const char* fileName, short& handle, ST4_OPENMODE mode)
{
    ST4_PROJECT p {};
    std::snprintf(p.szFileName, sizeof p.szFileName, "%s", fileName);
    return ST4_Open(p, handle, mode);
}

int St4Fixture::readInAnotherProcess(const char* fileName, const std::function<int(short handle)>& read)
{
    const pid_t pid = ::fork();
    // The child leaves through _exit, which skips destructors: its copies of the temporary folder
    // objects must not delete what the parent still uses.
    if (pid == 0) {
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        if (open(fileName, handle, ST4_OPEN_SHARED) != ST4_OK) {
            ::_exit(101);
        }
        // The exit status carries the answer: a count of 7 leaves as 7 and comes back as 7, while
        // a negative one leaves as 100 and, like 101 and 102, comes back as -1. That is why counts
        // must stay below 100.
        const int found = read(handle);
        ::_exit(ST4_Close(handle) != ST4_OK ? 102 : found < 0 ? 100 : found);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status) >= 100 ? -1 : WEXITSTATUS(status);
}

::testing::AssertionResult St4Fixture::createAndOpenJob(short& handle)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    if (const short rc = ST4_Create(job); rc != ST4_OK) {
        return ::testing::AssertionFailure() << "creating PRJ0001 answered " << rc;
    }
    if (const short rc = open("PRJ0001", handle); rc != ST4_OK) {
        return ::testing::AssertionFailure() << "opening PRJ0001 answered " << rc;
    }
    return ::testing::AssertionSuccess();
}

void St4JobFixture::SetUp()
{
    St4Fixture::SetUp();
    ASSERT_TRUE(createAndOpenJob(m_handle));
}

void St4JobFixture::TearDown()
{
    // Switched off first, so that a write failure still pending cannot hit the close below.
    ST4I_FailWriteAfter(-1);
    if (m_handle != 0) {
        EXPECT_EQ(ST4_OK, ST4_Close(m_handle));
    }
    St4Fixture::TearDown();
}

KRF_Context* St4JobFixture::slot(int n)
{
    // The session keeps ownership; the pointer is good only while the slot holds its context.
    return ST4I_Lib().current->slotContext[std::size_t(n)].get();
}

bool WriteProtectedProjectFile::setAttribute(bool on) const
{
    // Read-only is enough for the attribute calls, and an immutable file could not be opened for
    // writing when the attribute is to come off.
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only this one bit changes; the file's other attributes are written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace St4Test
