#pragma once
// What the tests of every deliverable share: a temporary directory that is
// removed after the test, the recordings beside the repository, golden byte
// files, a pseudo-terminal pair standing in for a serial cable and a free
// loopback port. No test names a fixed path under /tmp, so several checkouts
// can run their tests at the same time.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Declared only: <termios.h> defines many short macros (B0, CR0, ECHO...)
// that would reach every test; a test that reads line settings includes it.
struct termios;

namespace TestSupport {

// A fresh directory under $TMPDIR (or /tmp), made with mkdtemp and removed
// with everything in it when the object goes. Construction throws when the
// directory cannot be made.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "fstest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The directory as a string ending in '/', the form the drive root and
    // the firmware's paths expect.
    std::string slashed() const { return m_path.string() + "/"; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A file of the source tree, for example sourcePath("scripts/start"). Only
// this support library is told where the tree is, so the tests compile alike
// in every checkout and a compiler cache shares them.
std::filesystem::path sourcePath(std::string_view relative);

// A plug-in module this build made (the target named `target`), found beside
// the test program: <build>/lib/lib<target>.so for <build>/bin/<program>.
std::filesystem::path builtModule(std::string_view target);

// The folder of real recordings (../shared/data beside the repository).
std::filesystem::path dataDir();
// A file of that folder, for example dataPath("gnss/30400920.05o").
std::filesystem::path dataPath(std::string_view relative);
bool dataPresent(std::string_view relative);

// Skips the running test with a message naming the missing file when a
// recording is not there (the data folder is optional on a machine).
#define TS_REQUIRE_DATA(relative)                                                        \
    do {                                                                                 \
        if (!::TestSupport::dataPresent(relative))                                       \
            GTEST_SKIP() << "test data missing: " << ::TestSupport::dataPath(relative); \
    } while (0)

// Whole files as bytes, and bytes added to the end of a file (made when it
// is not there); each throws std::runtime_error with the path and the reason
// when the file cannot be read or written.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
void appendBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// A pseudo-terminal: the test talks on the master side, the code under test
// opens slaveName() as its serial device. The master is non-blocking; the
// line starts raw, so bytes pass unchanged both ways like on a cable.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    const std::string& slaveName() const { return m_slaveName; }
    // The line settings as the code under test left them (speed, size,
    // parity, flow control).
    ::termios lineSettings() const;

    // Writes everything or throws.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Reads until `count` bytes arrived or `timeoutMs` passed; returns what came.
    std::vector<std::uint8_t> read(std::size_t count, int timeoutMs);

private:
    int m_master = -1;
    std::string m_slaveName;
};

// The far end of a pseudo-terminal played by a test: a thread that hands each
// chunk the code under test writes to `take`, until the loop goes. A read
// that finds the line closed (a port closes it between two requests) naps
// for `closedNap` and tries again. A peer declares its loop after everything
// `take` uses, so that the loop stops first.
class PtyPeerLoop {
public:
    using TakeT = std::function<void(std::span<const std::uint8_t>)>;

    PtyPeerLoop(PtyPair& line, TakeT take, std::chrono::milliseconds closedNap);
    ~PtyPeerLoop();
    PtyPeerLoop(const PtyPeerLoop&) = delete;
    PtyPeerLoop& operator=(const PtyPeerLoop&) = delete;

private:
    struct Thread;
    std::unique_ptr<Thread> m_thread;
};

// A program of the build run as a child process, for tests of what a user
// sees of a whole program: its exit status, its output, its answer to
// signals. Standard output and error both go to `outputFile`. The child
// gets `environment` ("NAME=value" entries) as its environment, less the
// test runner's shard settings.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::filesystem::path& outputFile);
    // A child still running is killed (SIGKILL) and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    void signal(int number) const;
    // Waits up to `timeoutMs` for the end; the wait status (for WIFEXITED
    // and the like), or nothing while the child still runs.
    std::optional<int> wait(int timeoutMs);

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Runs a peer program of a test (an independent implementation the test
// holds the code against; `args` the program's path first) to its end, its
// standard output and error into `output`. False when it could not start
// (`output` then says why) or did not end with 0. A hung peer is given up
// after ten minutes, a bound for that only.
[[nodiscard]] bool peerOutput(const std::vector<std::string>& args, std::string& output);

// Runs `write` in a forked child whose files may not grow past
// `maxFileBytes`: the kernel kills it (SIGXFSZ) in the middle of the write
// that crosses the limit, as a power cut would. The child's wait status.
int runKilledAtFileSize(std::uint64_t maxFileBytes, const std::function<void()>& write);

// This environment with `changes` applied: "NAME=value" sets NAME, a bare
// "NAME" removes it.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// The whole text of a file; empty when it cannot be read.
std::string readText(const std::filesystem::path& file);

// How long a test waits for what comes at once when the code works (an
// event, a stopped task's end, a task's barrier, bytes on a line, a killed
// child's end): far beyond what a machine loaded far beyond its cores takes,
// so that only a hang runs into it and the test fails saying what did not
// come, instead of hanging until the run's own time-out. The one bound of
// its kind; a wait with a bound of its own waits for something slow by
// nature (a whole program's run) or for something that must not come.
inline constexpr std::chrono::milliseconds HANG_BOUND = std::chrono::minutes(2);
// The same bound for the calls that take milliseconds as a number.
inline constexpr long HANG_BOUND_MS = HANG_BOUND.count();

// Polls `done` every few milliseconds until it holds or `bound` has passed on
// the steady clock; true when it held. The bound is wall time, so a busy
// machine only slows the polling, it does not shorten the wait. For waits on
// something the test cannot be told about (a peer thread's state, a file,
// bytes on a line); where the code under test signals, wait on that instead.
// A wait that runs out must fail the test: the result is to be checked.
[[nodiscard]] bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound = HANG_BOUND);

// While one lives, the mutexes (OS::MutexC, which every firmware lock is)
// tell it each thread that goes to sleep on one another thread holds: for a
// test that must know that a call on another thread has come as far as a
// lock held on the test's side, not merely that it is on its way there
// (wait for seen() with eventually). One at a time: the mutexes' sleep watch
// is the process's.
class LockWaits {
public:
    LockWaits();
    ~LockWaits();
    LockWaits(const LockWaits&) = delete;
    LockWaits& operator=(const LockWaits&) = delete;

    // Whether thread `sleeper` has slept on a mutex that thread `holder`
    // held (thread ids as OS::ThisThread::id gives them).
    bool seen(std::uint32_t sleeper, std::uint32_t holder) const;
    // Whether thread `sleeper` has slept on a mutex any other thread held.
    bool seen(std::uint32_t sleeper) const;
};

// A TCP port on 127.0.0.1 that was free a moment ago (bound with port 0 and
// released), for a server under test or a peer program to listen on.
std::uint16_t freeLoopbackPort();

// While it lives, every read through the open descriptor `fd` is refused:
// another descriptor stands in under its number. What a reader holds in
// memory still answers, so that a test reads first what the code under test
// is to find, and the rest is refused. Given a directory, the directory's
// descriptor stands in (reads answer EISDIR, and so do writes); given the
// file's own path, a write-only descriptor of it (reads answer EBADF), so
// that what the code writes after a refused read still lands in the file.
class RefusedReads {
public:
    RefusedReads(int fd, const std::filesystem::path& standIn);
    ~RefusedReads();
    RefusedReads(const RefusedReads&) = delete;
    RefusedReads& operator=(const RefusedReads&) = delete;
    bool set() const { return m_set; }

private:
    int m_fd;
    int m_saved;
    int m_standIn;
    bool m_set = false;
};

// While it lives, this process makes files as if its system lacked the
// ways `ways` names (a mask of os/NewFile.h's NewFileWay values).
class RefusedFileWays {
public:
    explicit RefusedFileWays(unsigned ways);
    ~RefusedFileWays();
    RefusedFileWays(const RefusedFileWays&) = delete;
    RefusedFileWays& operator=(const RefusedFileWays&) = delete;
};

// Whether the kernel lets this process link a file it made without a name
// through the file's own descriptor (AT_EMPTY_PATH), as a link of such a
// file in `folder` shows: under a name of the call's own, left there for no
// longer than the call (by a call killed before it removed it: a name no
// other call takes).
bool kernelLinksOwnDescriptors(const std::filesystem::path& folder);

// Whether a flock on the file or folder `path` (its device and inode) waits
// for another one (a waiting flock shows in /proc/locks with "->" before
// it): a test learns so that a thread of its own has come to a lock another
// holds.
bool flockWaitsOn(const std::filesystem::path& path);

} // namespace TestSupport
