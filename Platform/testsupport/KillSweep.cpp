#include "KillSweep.h"

#include "os/LockedFile.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__aarch64__)
#include <elf.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace TestSupport {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t kNativeArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kNativeArch = AUDIT_ARCH_AARCH64;
#else
#error "the kill harness knows the system call convention of x86-64 and AArch64 only"
#endif

// Where a call names what it changes.
enum class Target {
    Fd0,         // a descriptor in argument 0
    Fd2,         // a descriptor in argument 2 (copy_file_range's target)
    Path0,       // a path in argument 0
    Path1,       // a path in argument 1 (symlink's new name)
    Paths01,     // paths in arguments 0 and 1 (rename, link)
    DirPath01,   // a directory descriptor and a path in arguments 0 and 1
    DirPath12,   // the same in arguments 1 and 2 (symlinkat)
    DirPaths,    // two of them in arguments 0-1 and 2-3 (renameat, linkat)
    Open,        // open: a path in 0, flags in 1
    OpenAt,      // openat: a directory, a path, flags in 2
    OpenAt2,     // openat2: a directory, a path, struct open_how in 2
};

// Whether a call names paths it may remove, rename or make a link of (the
// opens and the calls on a descriptor do not).
constexpr bool renamesOrRemoves(Target target)
{
    return target != Target::Fd0 && target != Target::Fd2 && target != Target::Open && target != Target::OpenAt &&
           target != Target::OpenAt2;
}

struct TracedCall {
    long number;
    const char* name;
    Target target;
    bool sync;
};

constexpr TracedCall kCalls[] = {
    {SYS_write, "write", Target::Fd0, false},
    {SYS_pwrite64, "pwrite64", Target::Fd0, false},
    {SYS_writev, "writev", Target::Fd0, false},
    {SYS_pwritev, "pwritev", Target::Fd0, false},
    {SYS_pwritev2, "pwritev2", Target::Fd0, false},
    {SYS_fsync, "fsync", Target::Fd0, true},
    {SYS_fdatasync, "fdatasync", Target::Fd0, true},
    {SYS_sync_file_range, "sync_file_range", Target::Fd0, true},
    {SYS_syncfs, "syncfs", Target::Fd0, true},
    {SYS_ftruncate, "ftruncate", Target::Fd0, false},
    {SYS_fallocate, "fallocate", Target::Fd0, false},
    {SYS_truncate, "truncate", Target::Path0, false},
    {SYS_copy_file_range, "copy_file_range", Target::Fd2, false},
    {SYS_sendfile, "sendfile", Target::Fd0, false},
    {SYS_renameat, "renameat", Target::DirPaths, false},
    {SYS_renameat2, "renameat2", Target::DirPaths, false},
    {SYS_linkat, "linkat", Target::DirPaths, false},
    {SYS_symlinkat, "symlinkat", Target::DirPath12, false},
    {SYS_unlinkat, "unlinkat", Target::DirPath01, false},
    {SYS_mkdirat, "mkdirat", Target::DirPath01, false},
    {SYS_openat, "openat", Target::OpenAt, false},
    {SYS_openat2, "openat2", Target::OpenAt2, false},
#ifdef SYS_rename
    {SYS_rename, "rename", Target::Paths01, false},
    {SYS_link, "link", Target::Paths01, false},
    {SYS_symlink, "symlink", Target::Path1, false},
    {SYS_unlink, "unlink", Target::Path0, false},
    {SYS_rmdir, "rmdir", Target::Path0, false},
    {SYS_mkdir, "mkdir", Target::Path0, false},
    {SYS_creat, "creat", Target::Path0, false},
    {SYS_open, "open", Target::Open, false},
#endif
};

// An open that makes a file without a name (O_TMPFILE, less the folder bit
// it carries) names the folder, which counts it.
constexpr std::uint32_t kChanging = O_CREAT | O_TRUNC | (O_TMPFILE & ~O_DIRECTORY);

// The calls that take or let go of a lock, counted on request (countLocks):
// flock, and fcntl with one of the commands below.
constexpr TracedCall kLockCalls[] = {
    {SYS_flock, "flock", Target::Fd0, false},
    {SYS_fcntl, "fcntl", Target::Fd0, false},
};
constexpr std::uint32_t kLockCommands[] = {F_SETLK, F_SETLKW, F_OFD_SETLK, F_OFD_SETLKW};

// The filter: the calls above stop for the tracer; open and openat only
// when they create (a file with or without a name) or truncate, unless
// `opens`; the sync calls return 0 (or fail with syncError) at once when
// skipped; with `locks`, the lock calls stop too. Everything else, and
// calls of another architecture, run.
std::vector<sock_filter> buildFilter(bool skipSync, int syncError, bool locks, bool opens)
{
    std::vector<sock_filter> f;
    const auto stmt = [&](std::uint16_t code, std::uint32_t k) { f.push_back(BPF_STMT(code, k)); };
    const auto jump = [&](std::uint16_t code, std::uint32_t k, std::uint8_t yes, std::uint8_t no) {
        f.push_back(BPF_JUMP(code, k, yes, no));
    };
    const auto loadNumber = [&] { stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)); };
    stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    jump(BPF_JMP | BPF_JEQ | BPF_K, kNativeArch, 1, 0);
    stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    loadNumber();
    if (locks) {
        // fcntl: the command (argument 1) among the lock commands; then the
        // call stops, else it runs.
        constexpr auto commands = std::uint8_t(std::size(kLockCommands));
        jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, commands + 3);
        stmt(BPF_LD | BPF_W | BPF_ABS, std::uint32_t(offsetof(seccomp_data, args) + sizeof(std::uint64_t)));
        for (std::uint8_t i = 0; i < commands; ++i) {
            jump(BPF_JMP | BPF_JEQ | BPF_K, kLockCommands[i], std::uint8_t(commands - i), 0);
        }
        stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
        stmt(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
        jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1);
        stmt(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
    }
    for (const TracedCall& call : kCalls) {
        if (!opens && (call.target == Target::Open || call.target == Target::OpenAt)) {
            // Low word of the flags argument (both architectures are little-endian).
            const std::size_t flags = call.target == Target::Open ? 1 : 2;
            jump(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call.number), 0, 4);
            stmt(BPF_LD | BPF_W | BPF_ABS, std::uint32_t(offsetof(seccomp_data, args) + flags * sizeof(std::uint64_t)));
            jump(BPF_JMP | BPF_JSET | BPF_K, kChanging, 0, 1);
            stmt(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
            stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
            continue;
        }
        jump(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(call.number), 0, 1);
        stmt(BPF_RET | BPF_K, call.sync && skipSync ? SECCOMP_RET_ERRNO | (std::uint32_t(syncError) & SECCOMP_RET_DATA)
                                                    : SECCOMP_RET_TRACE);
    }
    stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    return f;
}

// The notes of the running writer, in memory shared with the test process.
// The slots are left as the mapping comes (zero) and written one by one: a
// run touches the pages of the notes it makes, not the whole area.
struct NoteSlot {
    std::int32_t what;
    std::int64_t value;
};

struct NoteArea {
    static constexpr std::uint32_t kCapacity = 1u << 16;
    std::atomic<std::uint32_t> count{0};
    std::atomic<bool> overflow{false};
    NoteSlot notes[kCapacity];
};

NoteArea* g_noteArea = nullptr;   // set in the writer's child only

// Exit statuses of the child that are the harness's own.
constexpr int kExitUntraceable = 121;
constexpr int kExitThrew = 122;

std::runtime_error systemError(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A file made without a name (os/NewFile.h) reads as "<folder>/#<inode>
// (deleted)" through its descriptor, also once it is linked to a name: it
// is named by the entry of its folder that leads to it, where one does.
std::string linkedName(const char* link, const std::string& target)
{
    static constexpr std::string_view kUnnamed = " (deleted)";
    if (!target.ends_with(kUnnamed)) {
        return target;
    }
    const std::filesystem::path made(target.substr(0, target.size() - kUnnamed.size()));
    struct stat file {};
    if (!made.filename().string().starts_with('#') || ::stat(link, &file) != 0) {
        return target;
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(made.parent_path(), ec)) {
        struct stat named {};
        if (::lstat(entry.path().c_str(), &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino) {
            return entry.path().string();
        }
    }
    return target;
}

// Where the descriptor `fd` of a thread leads: a file's or folder's path,
// or the working directory for AT_FDCWD.
std::string descriptorTarget(pid_t tid, std::int32_t fd)
{
    char link[64];
    if (fd == AT_FDCWD) {
        std::snprintf(link, sizeof link, "/proc/%d/cwd", int(tid));
    } else {
        std::snprintf(link, sizeof link, "/proc/%d/fd/%d", int(tid), int(fd));
    }
    char buffer[4096];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    return n > 0 ? linkedName(link, std::string(buffer, std::size_t(n))) : std::string();
}

// Up to `size` bytes of the stopped tracee at `address`; none when they
// cannot be read.
std::size_t readTracee(pid_t tid, std::uint64_t address, void* into, std::size_t size)
{
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = ::process_vm_readv(tid, &local, 1, &remote, 1, 0);
    return n > 0 ? std::size_t(n) : 0;
}

// A NUL-terminated string of the stopped tracee.
std::string readString(pid_t tid, std::uint64_t address)
{
    // Each piece ends at the latest where its page does: a read across an
    // unmapped page would fail as a whole.
    static const std::uint64_t pageSize = std::uint64_t(::sysconf(_SC_PAGESIZE));
    std::string text;
    char chunk[256];
    for (;;) {
        const std::uint64_t at = address + text.size();
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(sizeof chunk, pageSize - at % pageSize));
        const std::size_t n = readTracee(tid, at, chunk, piece);
        if (n == 0) {
            break;
        }
        const char* end = static_cast<const char*>(std::memchr(chunk, '\0', n));
        text.append(chunk, end != nullptr ? std::size_t(end - chunk) : n);
        if (end != nullptr || text.size() > 8192) {
            break;
        }
    }
    return text;
}

std::uint64_t readWord(pid_t tid, std::uint64_t address)
{
    std::uint64_t word = 0;
    return readTracee(tid, address, &word, sizeof word) == sizeof word ? word : 0;
}

// Makes the call a thread is stopped in at its seccomp stop return -error
// without running: a call number of -1 skips it, and the return register
// then holds what the caller gets.
void failStoppedCall(pid_t tid, int error)
{
#if defined(__x86_64__)
    user_regs_struct regs{};
    if (::ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0) {
        throw systemError("cannot read the writer's registers");
    }
    regs.orig_rax = std::uint64_t(-1);
    regs.rax = std::uint64_t(-std::int64_t(error));
    if (::ptrace(PTRACE_SETREGS, tid, nullptr, &regs) != 0) {
        throw systemError("cannot fail the writer's call");
    }
#elif defined(__aarch64__)
    int skip = -1;
    iovec number{&skip, sizeof skip};
    user_pt_regs regs{};
    iovec general{&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, tid, NT_PRSTATUS, &general) != 0) {
        throw systemError("cannot read the writer's registers");
    }
    regs.regs[0] = std::uint64_t(-std::int64_t(error));
    if (::ptrace(PTRACE_SETREGSET, tid, NT_ARM_SYSTEM_CALL, &number) != 0 ||
        ::ptrace(PTRACE_SETREGSET, tid, NT_PRSTATUS, &general) != 0) {
        throw systemError("cannot fail the writer's call");
    }
#endif
}

// The folders the traced paths lie in, with symbolic links on the way (a
// /tmp that is a link) resolved as the data directory's are: a run names
// the same few again and again. Only a call that removes or renames a
// name, or makes a link, can change what a folder's path resolves to, and
// it runs only once its thread goes on: from its stop until that thread
// stops again or ends, other threads' folders are resolved afresh and
// nothing is kept.
class ResolvedFolders {
public:
    // `folder` resolved, or nothing when it cannot be.
    std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder)
    {
        const auto known = m_known.find(folder.native());
        if (known != m_known.end()) {
            return known->second;
        }
        std::error_code ec;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ec);
        if (ec) {
            return std::nullopt;
        }
        if (!m_changing.empty()) {
            return resolved;
        }
        return m_known.emplace(folder.native(), std::move(resolved)).first->second;
    }

    // Thread `tid` stopped again or ended: the call it was stopped before
    // has run.
    void finished(pid_t tid) { m_changing.erase(tid); }
    // Thread `tid` is stopped before a call that may change what folders
    // resolve to.
    void changing(pid_t tid)
    {
        m_known.clear();
        m_changing.insert(tid);
    }

private:
    std::unordered_map<std::string, std::filesystem::path> m_known;
    std::set<pid_t> m_changing;   // threads whose changing call may not have run yet
};

// What the tracer sees of one stopped call.
class CallView {
public:
    CallView(pid_t tid, const std::uint64_t* args, ResolvedFolders& folders)
        : m_tid(tid), m_args(args), m_folders(folders)
    {
    }

    std::filesystem::path descriptor(int index) const { return descriptorTarget(m_tid, std::int32_t(m_args[index])); }

    // The path in argument `pathIndex`, relative to the directory
    // descriptor in `dirIndex` (or the working directory when none).
    std::filesystem::path path(int pathIndex, std::optional<int> dirIndex = std::nullopt) const
    {
        std::filesystem::path p = readString(m_tid, m_args[pathIndex]);
        if (p.is_relative()) {
            const std::int32_t dirFd = dirIndex ? std::int32_t(m_args[*dirIndex]) : AT_FDCWD;
            const std::filesystem::path base = descriptorTarget(m_tid, dirFd);
            p = p.empty() ? base : base / p;
        }
        p = p.lexically_normal();
        if (!p.has_filename()) {
            return p;
        }
        const std::optional<std::filesystem::path> parent = m_folders.resolve(p.parent_path());
        return parent ? *parent / p.filename() : p;
    }

    std::uint64_t arg(int index) const { return m_args[index]; }
    std::uint64_t word(int index) const { return readWord(m_tid, m_args[index]); }

private:
    pid_t m_tid;
    const std::uint64_t* m_args;
    ResolvedFolders& m_folders;
};

// The files a stopped call changes (or, with `opens`, opens); empty when it
// changes none (an open that neither creates nor truncates).
std::vector<std::filesystem::path> changedFiles(const TracedCall& call, const CallView& view, bool opens)
{
    const auto opened = [&](std::uint64_t flags, const std::filesystem::path& file) {
        return opens || (flags & kChanging) != 0 ? std::vector<std::filesystem::path>{file}
                                                 : std::vector<std::filesystem::path>{};
    };
    switch (call.target) {
    case Target::Fd0:
        return {view.descriptor(0)};
    case Target::Fd2:
        return {view.descriptor(2)};
    case Target::Path0:
        return {view.path(0)};
    case Target::Path1:
        return {view.path(1)};
    case Target::Paths01:
        return {view.path(0), view.path(1)};
    case Target::DirPath01:
        return {view.path(1, 0)};
    case Target::DirPath12:
        return {view.path(2, 1)};
    case Target::DirPaths:
        return {view.path(1, 0), view.path(3, 2)};
    case Target::Open:
        return opened(view.arg(1), view.path(0));
    case Target::OpenAt:
        return opened(view.arg(2), view.path(1, 0));
    case Target::OpenAt2:
        // struct open_how begins with its 64-bit flags.
        return opened(view.word(2), view.path(1, 0));
    }
    return {};
}

bool isUnder(const std::filesystem::path& file, const std::string& dir)
{
    const std::string text = file.string();
    return text == dir || (text.size() > dir.size() && text.compare(0, dir.size(), dir) == 0 && text[dir.size()] == '/');
}

// The shared note area, unmapped when the run is over.
class SharedNotes {
public:
    SharedNotes()
    {
        void* p = ::mmap(nullptr, sizeof(NoteArea), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            throw systemError("cannot map the writer's notes");
        }
        m_area = new (p) NoteArea;
    }
    ~SharedNotes() { ::munmap(m_area, sizeof(NoteArea)); }
    SharedNotes(const SharedNotes&) = delete;
    SharedNotes& operator=(const SharedNotes&) = delete;

    NoteArea* area() const { return m_area; }
    std::vector<KillSweep::Note> notes() const
    {
        const std::uint32_t n = std::min(m_area->count.load(), NoteArea::kCapacity);
        std::vector<KillSweep::Note> notes;
        notes.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            notes.push_back(KillSweep::Note{m_area->notes[i].what, m_area->notes[i].value});
        }
        return notes;
    }

private:
    NoteArea* m_area = nullptr;
};

// A store through a file's mapping makes no system call: in the writer's
// child each one is first announced by a write of no bytes at its offset,
// which the tracer counts, kills before or fails as it does any write.
int announceStore(int fd, std::uint64_t offset, std::size_t)
{
    static const char none = 0;
    return ::pwrite(fd, &none, 0, off_t(offset)) == 0 ? 0 : errno;
}

// The child's side: traced from its first instruction after the stop, the
// filter in place, then the writer.
[[noreturn]] void runTracedChild(NoteArea* notes, const std::vector<sock_filter>& filter,
                                 const std::function<void()>& writer)
{
    g_noteArea = notes;
    OS::LockedFileC::watchStores(&announceStore);
    ::setpgid(0, 0);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
        ::_exit(kExitUntraceable);
    }
    ::raise(SIGSTOP);
    sock_fprog program{std::uint16_t(filter.size()), const_cast<sock_filter*>(filter.data())};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        ::_exit(kExitUntraceable);
    }
    try {
        writer();
    } catch (...) {
        ::_exit(kExitThrew);
    }
    ::_exit(0);
}

// Kills the writer's process group and reaps it when the tracer leaves by
// an exception.
class GroupGuard {
public:
    explicit GroupGuard(pid_t group) : m_group(group) {}
    ~GroupGuard()
    {
        if (m_group > 0) {
            ::kill(-m_group, SIGKILL);
            int status = 0;
            while (::waitpid(-m_group, &status, __WALL) > 0 || errno == EINTR) {
            }
        }
    }
    void release() { m_group = 0; }
    GroupGuard(const GroupGuard&) = delete;
    GroupGuard& operator=(const GroupGuard&) = delete;

private:
    pid_t m_group;
};

std::string describeStatus(int status)
{
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case kExitUntraceable:
            return "could not be traced (ptrace or seccomp refused)";
        case kExitThrew:
            return "threw an exception";
        default:
            return "exited with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status)) {
        return std::string("died of signal ") + ::strsignal(WTERMSIG(status));
    }
    return "ended with wait status " + std::to_string(status);
}

// The directory as the traced paths name it: absolute, resolved, and without
// a trailing separator, which would otherwise match no file under it.
std::filesystem::path watchedDirectory(const std::filesystem::path& dataDir)
{
    std::filesystem::path dir = std::filesystem::weakly_canonical(std::filesystem::absolute(dataDir));
    return dir.has_filename() ? dir : dir.parent_path();
}

} // namespace

std::int64_t KillSweep::Run::last(std::int32_t what, std::int64_t otherwise) const
{
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        if (it->what == what) {
            return it->value;
        }
    }
    return otherwise;
}

std::vector<long> KillSweep::Run::replacementTemporaries(const std::string& path) const
{
    const std::string linkedTo = " -> " + path + ":";
    std::vector<long> made;
    long lastOpen = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].starts_with("openat ")) {
            lastOpen = long(i) + 1;
        } else if (calls[i].starts_with("linkat ") && calls[i].find(linkedTo) != std::string::npos && lastOpen != 0) {
            made.push_back(lastOpen);
        }
    }
    return made;
}

KillSweep::KillSweep(const std::filesystem::path& dataDir)
    : m_dir(watchedDirectory(dataDir))
{
    m_prepare = [dir = m_dir] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            std::filesystem::remove_all(entry.path());
        }
    };
}

KillSweep& KillSweep::before(std::function<void()> prepare)
{
    m_prepare = std::move(prepare);
    return *this;
}

KillSweep& KillSweep::skipSync(bool skip)
{
    m_skipSync = skip;
    return *this;
}

KillSweep& KillSweep::countLocks(bool count)
{
    m_countLocks = count;
    return *this;
}

KillSweep& KillSweep::countOpens(bool count)
{
    m_countOpens = count;
    return *this;
}

KillSweep& KillSweep::failSync(int error)
{
    m_skipSync = true;
    m_syncError = error;
    return *this;
}

KillSweep& KillSweep::failCall(long call, int error)
{
    m_failedCalls.clear();
    return alsoFailCall(call, error);
}

KillSweep& KillSweep::alsoFailCall(long call, int error)
{
    if (call != 0) {
        m_failedCalls.emplace_back(call, error);
    }
    return *this;
}

KillSweep& KillSweep::meanwhile(long call, std::function<void()> step)
{
    m_meanwhileCall = call;
    m_meanwhile = std::move(step);
    return *this;
}

KillSweep& KillSweep::budget(long killPoints)
{
    m_budget = killPoints;
    return *this;
}

KillSweep& KillSweep::rotate(long turn)
{
    m_turn = turn;
    return *this;
}

KillSweep& KillSweep::quickOnRequest(long killPoints)
{
    return budget(requestedTurn() ? killPoints : 0);
}

KillSweep& KillSweep::turnAfter(const KillSweep& outer, long outerCalls)
{
    const std::optional<long> turn = outer.m_turn ? outer.m_turn : requestedTurn();
    if (turn && m_budget > 0) {
        m_turn = *turn / outer.stride(outerCalls);
    }
    return *this;
}

long KillSweep::stride(long calls) const
{
    return m_budget > 0 && calls > m_budget ? (calls + m_budget - 1) / m_budget : 1;
}

std::optional<long> KillSweep::requestedTurn()
{
    const char* chosen = std::getenv("FS_KILL_SWEEP");
    if (chosen == nullptr || std::strncmp(chosen, "turn:", 5) != 0) {
        return std::nullopt;
    }
    return std::strtol(chosen + 5, nullptr, 10);
}

void KillSweep::note(std::int32_t what, std::int64_t value)
{
    NoteArea* area = g_noteArea;
    if (area == nullptr) {
        return;
    }
    const std::uint32_t at = area->count.load(std::memory_order_relaxed);
    if (at >= NoteArea::kCapacity) {
        area->overflow = true;
        return;
    }
    area->notes[at] = NoteSlot{what, value};
    area->count.store(at + 1, std::memory_order_release);
}

KillSweep::Run KillSweep::run(long killBefore, const std::function<void()>& writer) const
{
    const std::vector<sock_filter> filter = buildFilter(m_skipSync, m_syncError, m_countLocks, m_countOpens);
    const std::string dir = m_dir.string();
    m_prepare();
    SharedNotes notes;
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        runTracedChild(notes.area(), filter, writer);
    }
    ::setpgid(pid, pid);
    GroupGuard guard(pid);

    Run result;
    int status = 0;
    if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) {
        throw std::runtime_error("the writer's child " + describeStatus(status));
    }
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                 PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE | PTRACE_O_TRACEFORK |
                     PTRACE_O_TRACEVFORK) != 0 ||
        ::ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0) {
        throw systemError("cannot trace the writer");
    }
    // Threads and processes the writer starts stop once when they begin;
    // that stop is the harness's, not a signal to pass on.
    std::set<pid_t> begun{pid};
    ResolvedFolders folders;
    std::optional<int> leaderStatus;
    long counted = 0;
    for (;;) {
        const pid_t tid = ::waitpid(-pid, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == ECHILD) {
                break;
            }
            throw systemError("waiting for the writer");
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid == pid) {
                leaderStatus = status;
            }
            folders.finished(tid);
            continue;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        folders.finished(tid);
        const int signal = WSTOPSIG(status);
        const int event = status >> 16;
        int deliver = 0;
        if (signal == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) <= 0 ||
                info.op != PTRACE_SYSCALL_INFO_SECCOMP) {
                throw systemError("cannot read the writer's call");
            }
            const auto stopped = [&](const TracedCall& c) { return std::uint64_t(c.number) == info.seccomp.nr; };
            // Looked up in each table apart: the end of one may be where the
            // other begins.
            const TracedCall* call = std::find_if(std::begin(kCalls), std::end(kCalls), stopped);
            if (call == std::end(kCalls)) {
                const TracedCall* lock = std::find_if(std::begin(kLockCalls), std::end(kLockCalls), stopped);
                call = lock == std::end(kLockCalls) ? nullptr : lock;
            }
            if (call != nullptr) {
                if (renamesOrRemoves(call->target)) {
                    folders.changing(tid);
                }
                const CallView view(tid, info.seccomp.args, folders);
                const std::vector<std::filesystem::path> files = changedFiles(*call, view, m_countOpens);
                if (std::any_of(files.begin(), files.end(), [&](const auto& f) { return isUnder(f, dir); })) {
                    std::string text = call->name;
                    for (std::size_t i = 0; i < files.size(); ++i) {
                        text += (i == 0 ? " " : " -> ") + files[i].string();
                    }
                    result.calls.push_back(std::move(text));
                    if (++counted == killBefore) {
                        // Dies stopped before the call: the call never runs.
                        result.killedBefore = killBefore;
                        ::kill(-pid, SIGKILL);
                        continue;
                    }
                    const auto failed = std::find_if(m_failedCalls.begin(), m_failedCalls.end(),
                                                     [&](const auto& f) { return f.first == counted; });
                    if (failed != m_failedCalls.end()) {
                        failStoppedCall(tid, failed->second);
                    }
                    if (counted == m_meanwhileCall && m_meanwhile) {
                        m_meanwhile();
                    }
                }
            }
        } else if (!(signal == SIGSTOP && begun.insert(tid).second) && !(signal == SIGTRAP && event != 0)) {
            deliver = signal;   // not a first stop, nor a clone, fork or vfork event
        }
        // A tracee killed meanwhile has gone: its end comes with the next wait.
        ::ptrace(PTRACE_CONT, tid, nullptr, reinterpret_cast<void*>(std::intptr_t(deliver)));
    }
    guard.release();
    result.notes = notes.notes();
    const std::string armed = killBefore > 0 ? "the run armed for call " + std::to_string(killBefore) : "the counting run";
    if (notes.area()->overflow) {
        throw std::runtime_error("the writer made more notes than the harness keeps in " + armed);
    }
    if (!leaderStatus) {
        throw std::runtime_error("the writer's end was not seen in " + armed);
    }
    if (result.killed()) {
        if (!WIFSIGNALED(*leaderStatus) || WTERMSIG(*leaderStatus) != SIGKILL) {
            throw std::runtime_error("the writer " + describeStatus(*leaderStatus) + " instead of being killed in " +
                                     armed);
        }
    } else if (!WIFEXITED(*leaderStatus) || WEXITSTATUS(*leaderStatus) != 0) {
        throw std::runtime_error("the writer " + describeStatus(*leaderStatus) + " on its own in " + armed +
                                 (result.calls.empty() ? std::string() : ", after " + result.calls.back()));
    }
    return result;
}

std::vector<long> KillSweep::killPoints(long calls) const
{
    const char* full = std::getenv("FS_KILL_SWEEP");
    const bool all = m_budget <= 0 || calls <= m_budget || (full != nullptr && std::strcmp(full, "full") == 0);
    std::vector<long> points;
    if (all) {
        for (long n = 1; n <= calls; ++n) {
            points.push_back(n);
        }
        return points;
    }
    if (const std::optional<long> turn = m_turn ? m_turn : requestedTurn()) {
        // The first and the last call (the creating open, the final rename
        // or close) are tried in every turn.
        const long stride = this->stride(calls);
        points.push_back(1);
        for (long n = 1 + (*turn % stride + stride) % stride; n <= calls; n += stride) {
            if (n != 1 && n != calls) {
                points.push_back(n);
            }
        }
        points.push_back(calls);
        return points;
    }
    for (long i = 0; i < m_budget; ++i) {
        const long n = m_budget == 1 ? 1 : 1 + (i * (calls - 1) + (m_budget - 1) / 2) / (m_budget - 1);
        if (points.empty() || points.back() != n) {
            points.push_back(n);
        }
    }
    return points;
}

KillSweep::Run KillSweep::sweep(const std::function<void()>& writer, const std::function<bool(const Run&)>& check) const
{
    Run whole = run(0, writer);
    for (const long n : killPoints(long(whole.calls.size()))) {
        const Run killed = run(n, writer);
        if (!killed.killed() || !check(killed)) {
            break;
        }
    }
    return whole;
}

} // namespace TestSupport
