/*
 * Gives tests temporary directories, whole-file access, pseudo-terminals, child processes,
 * clean-up of named objects, and ways to watch for lock waits or make file operations fail. Most
 * set-up is tied to an object's life: the constructor makes or switches something and the
 * destructor undoes it, so the object must outlive the code that relies on it. peerOutput chains
 * several parts: a TempDir holds the output file, a ChildProcess fills it and readText fetches it.
 * Named objects carry a scope built by runScope, by which a later run tells live runs from ended
 * ones. The lock-wait record and its hook are shared by the whole process.
 */
#include "TestSupport.h"
#include "TestRun.h"
#include "os/Mutex.h"
#include "os/NewFile.h"
#include "os/Thread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

#ifndef FS_SOURCE_DIR
#error "FS_SOURCE_DIR must name the root of the source tree"
#endif

namespace TestSupport {
namespace {

// Returns the exception instead of throwing it, so that a caller with something to close can build
// it while errno still holds the cause and throw it afterwards.
std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

// With both variables at /tmp/run-Ab12Cd and the prefix "peer", the pattern is /tmp/peerXXXXXX,
// not a path inside the run's directory. An unset or empty TMPDIR falls back to /tmp.
TempDir::TempDir(std::string_view prefix)
{
    // Beside the run's directory while $TMPDIR still names it; where $TMPDIR
    // points when a test started this process with a directory of its own.
    const char* run = std::getenv(RUN_TMPDIR_VARIABLE);
    const char* tmp = std::getenv("TMPDIR");
    const bool tmpIsRun = run != nullptr && *run != '\0' && tmp != nullptr && std::string_view(tmp) == run;
    std::string pattern = tmpIsRun                        ? std::filesystem::path(run).parent_path().string()
                          : tmp != nullptr && *tmp != '\0' ? std::string(tmp)
                                                          : std::string("/tmp");
    pattern += "/";
    pattern.append(prefix).append("XXXXXX");
    // mkdtemp writes the chosen characters over the X's, so it gets a writable copy ended by a
    // null; `pattern` stays as it was for the error message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw systemError("cannot make a temporary directory from " + pattern);
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    // The error code keeps a failed removal from throwing, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path sourcePath(std::string_view relative)
{
    return std::filesystem::path(FS_SOURCE_DIR) / relative;
}

// Found from the running executable, not the working directory: a program at /b/bin/x_tests asking
// for "foo" gets /b/lib/libfoo.so. Only the path is built; whether the module exists is not
// checked.
std::filesystem::path builtModule(std::string_view target)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return program.parent_path().parent_path() / "lib" / ("lib" + std::string(target) + ".so");
}

// The ".." is resolved in the text alone, without looking at the disk: /w/tree/../shared/data
// becomes /w/shared/data.
std::filesystem::path dataDir()
{
    return (std::filesystem::path(FS_SOURCE_DIR) / ".." / "shared" / "data").lexically_normal();
}

std::filesystem::path dataPath(std::string_view relative)
{
    return dataDir() / relative;
}

// An error while looking, such as a folder that may not be searched, counts as absent and does not
// throw.
bool dataPresent(std::string_view relative)
{
    std::error_code ec;
    return std::filesystem::exists(dataPath(relative), ec);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw systemError("cannot open " + file.string());
    // In blocks, not a byte at a time: the checks of the kill sweeps read
    // whole record files after every kill.
    std::vector<std::uint8_t> bytes;
    std::error_code ec;
    // The size only saves reallocations. The loop below reads to the end of the file whatever it
    // says, so a file whose size is unknown or reported as 0 is still read whole.
    if (const std::uintmax_t size = std::filesystem::file_size(file, ec); !ec) {
        bytes.reserve(size);
    }
    std::vector<char> block(1 << 16);
    // The last, short block makes read() fail although it delivered bytes, so gcount() decides
    // whether to go on. A file of 100000 bytes gives 65536, then a failed read with 34464, then
    // one with 0 that ends the loop.
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(block.data());
        bytes.insert(bytes.end(), begin, begin + in.gcount());
    }
    // The end of the file sets the eof and fail bits as well, so only the bad bit tells a read
    // error from a normal end.
    if (in.bad())
        throw systemError("cannot read " + file.string());
    return bytes;
}

namespace {

void putBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::ios::openmode mode)
{
    std::ofstream out(file, std::ios::binary | mode);
    if (!out)
        throw systemError("cannot open " + file.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check because the stream may hold bytes back until then: a full disk can
    // show only here, and the stream's destructor would swallow the error.
    out.close();
    if (!out)
        throw systemError("cannot write " + file.string());
}

} // namespace

void writeBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    putBytes(file, bytes, std::ios::trunc);
}

// Makes the file when it is missing, as writeBytes does, but keeps the bytes already there.
void appendBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes)
{
    putBytes(file, bytes, std::ios::app);
}

PtyPair::PtyPair()
{
    // Non-blocking, so that write() and read() below can wait in poll() with a bound instead of
    // hanging in the call itself.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0)
        throw systemError("posix_openpt");
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        // Built before the close, which may overwrite errno. The close is needed here because the
        // destructor does not run for an object whose constructor throws.
        const auto error = systemError("cannot prepare the pseudo-terminal");
        ::close(m_master);
        throw error;
    }
    m_slaveName = name;
    // Raw mode passes bytes through unchanged. With the default settings the terminal would echo
    // what the test writes back to the master and translate line ends.
    termios settings{};
    if (::tcgetattr(m_master, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_master, TCSANOW, &settings);
    }
}

// On Linux the master reports the settings of the slave side, so a test sees here what the code
// under test set on its end.
termios PtyPair::lineSettings() const
{
    termios settings{};
    if (::tcgetattr(m_master, &settings) != 0)
        throw systemError("cannot read the settings of " + m_slaveName);
    return settings;
}

PtyPair::~PtyPair()
{
    if (m_master >= 0)
        ::close(m_master);
}

// Returns once the terminal has taken all the bytes, however many calls that needs, and throws on
// an error other than a full buffer or an interruption. Since the master does not block, a full
// buffer shows as EAGAIN.
void PtyPair::write(std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // Sleeps until there is room, at most 100 ms at a time, and then tries the write again
            // whatever poll() answered.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            throw systemError("cannot write to the pseudo-terminal " + m_slaveName);
        }
    }
}

void PtyPair::write(std::string_view text)
{
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Returns at most `count` bytes, and fewer, perhaps none, when the time runs out first; a timeout
// is not an error. Bytes beyond `count` stay in the terminal for the next call.
std::vector<std::uint8_t> PtyPair::read(std::size_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The end is fixed once, so bytes that trickle in do not extend the wait.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[512];
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        // Never asks for more than is still wanted: for a count of 600, at most 512 bytes and then
        // the remaining 88 or more, up to what is missing.
        const ssize_t n = ::read(m_master, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // EIO: nobody has the slave side open (yet, or any more); the
            // code under test may still open it before the time is up.
            ::usleep(5000);
        }
    }
    return bytes;
}

// The flag is atomic because the destructor sets it while the loop's thread reads it. Both live on
// the heap, so the reference the thread holds to the flag stays valid.
struct PtyPeerLoop::Thread {
    std::atomic<bool> stop{false};
    std::thread thread;
};

// `take` runs on the loop's own thread, so whatever it shares with the test needs its own
// guarding. The line is held by reference and must outlive this object.
PtyPeerLoop::PtyPeerLoop(PtyPair& line, TakeT take, std::chrono::milliseconds closedNap)
    : m_thread(std::make_unique<Thread>())
{
    m_thread->thread = std::thread([&line, take = std::move(take), closedNap, &stop = m_thread->stop] {
        std::uint8_t buffer[512];
        while (!stop) {
            pollfd fd{line.master(), POLLIN, 0};
            // The 20 ms bound how long an idle loop takes to notice that it should stop.
            if (::poll(&fd, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::read(line.master(), buffer, sizeof buffer);
            // While nobody has the slave side open, poll() can return at once and the read fails;
            // the nap keeps the loop from spinning until somebody opens it.
            if (got <= 0) {
                std::this_thread::sleep_for(closedNap);
                continue;
            }
            take(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
        }
    });
}

// The join waits for a `take` in progress, so `take` is not called again once the destructor has
// returned. A `take` that never returns would hang it.
PtyPeerLoop::~PtyPeerLoop()
{
    m_thread->stop = true;
    m_thread->thread.join();
}

namespace {

// The pointers exec wants, into strings that outlive the call.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    // exec finds the end of the list by this null pointer.
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// `environment` is the child's whole environment, not an addition to the parent's: pass
// environmentWith() to keep the inherited variables. The program is taken as a path, without a
// search of PATH, and its path is also the child's argument 0.
ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::filesystem::path& outputFile)
{
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A test program run as a child runs what its arguments select: with the
    // shard of its parent's run it ran that share of it, often nothing.
    std::vector<std::string> envp;
    for (const std::string& entry : environment) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "GTEST_TOTAL_SHARDS" && name != "GTEST_SHARD_INDEX" && name != "GTEST_SHARD_STATUS_FILE")
            envp.push_back(entry);
    }
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> envpPointers = pointersTo(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added, so this must follow the opening of standard
    // output. Both descriptors then share one file position, and neither stream overwrites the
    // other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The child starts with the default actions and no blocked signals,
    // whatever the test process has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags posix_spawn ignores the mask and the default actions set above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns the error number and need not set errno, which is why systemError is not
    // used below.
    const int error = ::posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argvPointers.data(),
                                    envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
}

// Without a status the child has not been reaped, so its process id still belongs to it even if it
// has ended. The waitpid keeps it from staying behind as a zombie.
ChildProcess::~ChildProcess()
{
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

// After wait() has reaped the child its id may go to another process, so nothing is sent then.
void ChildProcess::signal(int number) const
{
    if (!m_status)
        ::kill(m_pid, number);
}

// Returns the raw status from waitpid, to be taken apart with WIFEXITED and its kin, or nothing
// when the time ran out; the child then runs on, and the caller may wait again. The status is
// kept, so later calls answer at once. A timeout of 0 looks exactly once.
std::optional<int> ChildProcess::wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_status) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = status;
        } else if (done < 0 && errno != EINTR) {
            throw systemError("waitpid");
        } else if (Clock::now() >= end) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return m_status;
}

// Runs `write` in a forked child whose files may not grow past the limit, and returns the raw wait
// status. With a limit of 1000 and unbuffered writes of 400 bytes, two fit, the third is cut to
// 200, and the next one, starting at the limit, raises SIGXFSZ and kills the child. Status 0 means
// `write` finished within the limit, exit code 2 that the limits could not be set. _exit skips the
// exit handlers and stream buffers copied from the test process.
int runKilledAtFileSize(std::uint64_t maxFileBytes, const std::function<void()>& write)
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        const rlimit size{maxFileBytes, maxFileBytes};
        // The default action of SIGXFSZ dumps core; a limit of 0 keeps these intended deaths from
        // leaving core files.
        const rlimit core{0, 0};
        ::signal(SIGXFSZ, SIG_DFL);
        if (::setrlimit(RLIMIT_CORE, &core) != 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0) {
            ::_exit(2);
        }
        write();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw systemError("waitpid");
        }
    }
    return status;
}

// A change "NAME=value" sets a variable and a bare "NAME" removes it: {"TMPDIR=/x", "HOME"} drops
// both inherited entries and adds only TMPDIR back. No changes give a copy of the current
// environment.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const std::string& change) { return nameOf(change) == nameOf(text); });
        if (!changed)
            result.push_back(text);
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    }
    return result;
}

// `args` must hold at least the program. True only for an exit with status 0; `output` then holds
// standard output and error together, and otherwise what the peer wrote or why it could not start.
bool peerOutput(const std::vector<std::string>& args, std::string& output)
{
    TempDir dir("peer");
    const std::filesystem::path out = dir.path() / "output";
    try {
        ChildProcess child(args.front(), std::vector<std::string>(args.begin() + 1, args.end()), environmentWith({}),
                           out);
        // After ten minutes the status is empty and the result false; the child's destructor then
        // kills the peer, before the directory with its output goes.
        const std::optional<int> status = child.wait(10 * 60 * 1000);
        output = readText(out);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    } catch (const std::runtime_error& e) { // it did not start
        output = e.what();
        return false;
    }
}

// Unlike readBytes, a file that cannot be opened gives an empty text, not an exception.
std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The condition is tested before the clock, so it runs at least once even with a bound of 0, and
// one that came true during the last nap still counts.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {
// Unlinks each named object whose name (without the leading "/") is chosen.
void removeNamedObjectsWhere(const std::function<bool(const std::string&)>& chosen)
{
    // On Linux the shared memory objects appear as files in this folder. If it cannot be opened,
    // the error code leaves the loop empty and nothing is removed.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (chosen(name))
            (void)shm_unlink(("/" + name).c_str()); // gone already: nothing to remove
    }
}
} // namespace

void removeNamedObjects(std::string_view scope)
{
    // The closing "-" keeps a scope from matching a longer one: "fs-run5t90-" does not match an
    // object of run5t901.
    const std::string prefix = "fs-" + std::string(scope) + "-";
    removeNamedObjectsWhere([&](const std::string& name) { return name.starts_with(prefix); });
}

std::string runScope(pid_t pid)
{
    // The start time is field 22 of the process's status line; the command
    // name before it, in parentheses, may hold blanks and parentheses.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The last parenthesis ends the command name even when the name contains some itself, so what
    // follows starts with field 3.
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream fields(line.substr(name + 1));
    std::string skipped;
    // Skips the 19 fields 3 to 21, so that the next one read is the start time.
    for (int field = 3; field < 22; ++field)
        fields >> skipped;
    unsigned long long start = 0;
    if (!(fields >> start))
        return {};
    // Process 4321 started at tick 98765 gives "run4321t98765". removeNamedObjectsOfEndedRuns
    // takes this form apart again, so the two must change together.
    return RUN_SCOPE_PREFIX + std::to_string(pid) + "t" + std::to_string(start);
}

void removeNamedObjectsOfEndedRuns()
{
    constexpr std::string_view objectPrefix = "fs-";
    const std::string prefix = std::string(objectPrefix) + RUN_SCOPE_PREFIX;
    removeNamedObjectsWhere([&](const std::string& name) {
        // For "fs-run4321t98765-x" the search starts after "fs-run" and finds the dash at 16; the
        // 13 characters from position 3 are then the scope "run4321t98765".
        const std::size_t separator = name.find('-', prefix.size());
        if (!name.starts_with(prefix) || separator == std::string::npos)
            return false;
        const std::string scope = name.substr(objectPrefix.size(), separator - objectPrefix.size());
        char* end = nullptr;
        // The numbers are parsed and the scope rebuilt from them for the comparison below:
        // "run007t5" comes back as "run7t5" and "run12x" as "run12t0", so neither is taken for a
        // run's scope.
        const long pid = std::strtol(scope.c_str() + std::strlen(RUN_SCOPE_PREFIX), &end, 10);
        const unsigned long long start = *end == 't' ? std::strtoull(end + 1, nullptr, 10) : 0;
        // Only a run's own scope, written as a run writes it, never one given
        // by hand that merely starts so.
        if (pid <= 0 || scope != RUN_SCOPE_PREFIX + std::to_string(pid) + "t" + std::to_string(start))
            return false;
        // One comparison covers both ways a run can be over: with no such process runScope is
        // empty, and with the id reused the start time differs.
        return runScope(pid_t(pid)) != scope;
    });
}

namespace {
// What the mutexes told the LockWaits that lives: sleeper and holder.
std::mutex g_lockWaitsMutex;
// Ordered by sleeper first, which the search by sleeper alone in seen() relies on.
std::set<std::pair<std::uint32_t, std::uint32_t>> g_lockWaits;

// Takes the current thread as the sleeper, so it has to be called on the thread that is about to
// wait. The set is guarded by a std::mutex, so recording does not itself go through the watched
// OS::MutexC.
void recordLockWait(const OS::MutexC&, std::uint32_t holder)
{
    const std::lock_guard lock(g_lockWaitsMutex);
    g_lockWaits.emplace(OS::ThisThread::id(), holder);
}
} // namespace

// Only one may live at a time: a second would clear the first's record, and whichever ends first
// switches the watching off for both. The record is emptied before the watching starts, so no new
// wait is lost.
LockWaits::LockWaits()
{
    {
        const std::lock_guard lock(g_lockWaitsMutex);
        g_lockWaits.clear();
    }
    OS::MutexC::watchSleeps(&recordLockWait);
}

LockWaits::~LockWaits()
{
    OS::MutexC::watchSleeps(nullptr);
}

bool LockWaits::seen(std::uint32_t sleeper, std::uint32_t holder) const
{
    const std::lock_guard lock(g_lockWaitsMutex);
    return g_lockWaits.contains({sleeper, holder});
}

bool LockWaits::seen(std::uint32_t sleeper) const
{
    const std::lock_guard lock(g_lockWaitsMutex);
    // Finds the sleeper's first pair, if it has one. With (3,9) and (5,2) recorded, sleeper 4
    // lands on (5,2), whose first number differs, so the answer is false.
    const auto first = g_lockWaits.lower_bound({sleeper, 0});
    return first != g_lockWaits.end() && first->first == sleeper;
}

// The port is left 0 in the address, which lets the kernel pick a free one; getsockname then tells
// which. The socket is closed again, so the number is not reserved and the caller should bind it
// soon.
std::uint16_t freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw systemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const auto error = systemError("cannot bind a loopback port");
        ::close(fd);
        throw error;
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

RefusedReads::RefusedReads(int fd, const std::filesystem::path& standIn)
    : m_fd(fd), m_saved(fd >= 0 ? ::dup(fd) : -1),
      m_standIn(std::filesystem::is_directory(standIn) ? ::open(standIn.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                       : ::open(standIn.c_str(), O_WRONLY | O_CLOEXEC))
{
    // Stays false when any step failed; the descriptor is then untouched and the destructor has
    // nothing to put back.
    m_set = m_saved >= 0 && m_standIn >= 0 && ::dup2(m_standIn, m_fd) == m_fd;
}

RefusedReads::~RefusedReads()
{
    if (m_set) {
        (void)::dup2(m_saved, m_fd);
    }
    for (const int fd : {m_saved, m_standIn}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

RefusedFileWays::RefusedFileWays(unsigned ways)
{
    OS::refuseNewFileWays(ways);
}

// Sets 0, not the value from before, so nested objects do not add up: the end of the inner one
// lifts the outer one's refusal too.
RefusedFileWays::~RefusedFileWays()
{
    OS::refuseNewFileWays(0);
}

// Tries it out: makes a file without a name in `folder` and links it to a name through its
// descriptor alone. A folder whose file system cannot make unnamed files also gives false.
bool kernelLinksOwnDescriptors(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // A name of this probe's own: one that a probe killed before its
    // removal left, or another process's probe holds, is passed by.
    const std::string own = "linked-by-its-descriptor-" + std::to_string(::getpid()) + "-";
    std::filesystem::path name;
    int rc = EEXIST;
    // Only a name already taken leads to another try, with the next number; success or any other
    // error ends the loop.
    for (int n = 0; rc == EEXIST; ++n) {
        name = folder / (own + std::to_string(n));
        rc = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    }
    ::close(fd);
    if (rc == 0) {
        std::filesystem::remove(name);
    }
    return rc == 0;
}

bool flockWaitsOn(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    // The file of a lock as the kernel shows it: the device's numbers in
    // hexadecimal, the inode in decimal.
    char file[64];
    // Device 8:1 and inode 131 give " 08:01:131 ". The blanks at both ends keep it from matching
    // inode 1310 or a device number that merely ends in 08.
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", ::major(st.st_dev), ::minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // The kernel marks a request that still waits with "->"; a lock already held has none. The
        // kind of lock is not looked at, so a waiting fcntl lock on the file counts as well.
        if (line.find("->") != std::string::npos && line.find(file) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace TestSupport
