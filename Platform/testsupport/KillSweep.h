#pragma once
// Kills a writer before each of its file-changing system calls, one run per
// call, so that a test can reopen what the writer left and hold it against
// what the writer had acknowledged.
//
// How: the writer runs in a forked child that the test process traces. A
// seccomp filter stops the child (and every thread it starts) at each call
// that can change a file: write, pwrite64, writev, pwritev(2), fsync,
// fdatasync, sync_file_range, ftruncate, fallocate, truncate,
// copy_file_range, sendfile, rename(at/at2), link(at), symlink(at),
// unlink(at), rmdir, mkdir(at), creat, and open/openat/openat2 with O_CREAT,
// O_TRUNC or O_TMPFILE (named by the folder). The tracer counts a call only when it names a path under the
// data directory or works on a descriptor of a file under it (read from
// /proc/<tid>/fd), so standard error, pipes, sockets and files elsewhere do
// not count. The child dies by SIGKILL while stopped before the call it was
// armed for: that call never runs. Since the counting happens at the system
// call, writes the C library makes on its own (fwrite, fclose, fopen) count
// as well, and nothing is interposed: the test process itself, and a child
// run unarmed, behave as without the harness, sanitizers included. Writes
// through a shared mapping (mmap) make no call: a locked file's stores
// through its mapping (os/LockedFile.h) are announced in the writer's child
// by a write of no bytes at their offset, a counted call like any other;
// other mapped writes are not seen.
//
// fsync and its kin are skipped by default while sweeping (they return 0 at
// once and are no kill points): the sweep stands for the death of the
// process, not a power cut, and the kernel keeps what the process handed it.
// skipSync(false) makes them run and count; failSync(error) makes them fail
// with that errno instead, for a writer that must report a failed flush.
// failCall(n, error) makes only the n-th counted call of each run fail with
// that errno, without running, and the writer goes on: what it does with
// one failed write or flush among working ones, which no kill shows;
// alsoFailCall adds another such call, for a writer whose second failure
// comes on a path only the first one opens. meanwhile(n, step) runs a step
// of the test's own while the writer waits before its n-th counted call:
// another opener coming in at that very point, which no timing could place.
//
// The writer tells the test what it acknowledged with KillSweep::note(): the
// notes land in memory shared with the test process, without a system call,
// so a note is there whole or not at all. The check after a kill gets them.
//
// sweep() makes one counting run, then kills at every call (or, with a
// budget, at that many calls spread evenly over the run, first and last
// included, or turning with rotate()) until a run finishes without being
// killed. In the environment, FS_KILL_SWEEP=full lifts every budget, for the
// full sweep on request, and FS_KILL_SWEEP=turn:N turns every budgeted sweep
// to turn N (unless the test chose its turn): consecutive turns together try
// every call. ./scripts/test sets the turn from the commit, so that
// consecutive runs of the test command cover every kill point; a sweep of
// what each kill of another sweep left turns with it (turnAfter), so that
// consecutive runs cover every pair.
// A file the writer made without a name and linked to one afterwards is
// named in the calls by that name once it has it.
// A writer that fails on its own (exits with a status other than 0, throws,
// or dies of another signal) makes run() and sweep() throw
// std::runtime_error naming the run.
//
// Needs ptrace and seccomp (Linux); the test process must not run more than
// one sweep at a time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class KillSweep {
public:
    // Something the writer told the test: a kind of the test's own and a value.
    struct Note {
        std::int32_t what = 0;
        std::int64_t value = 0;
    };

    // What one run of the writer did.
    struct Run {
        // The number of the counted call the writer died before (1 for the
        // first); 0 when it finished.
        long killedBefore = 0;
        // Every counted call made, in order, as "name path" (a call with two
        // paths names both); the last is the one it died before.
        std::vector<std::string> calls;
        std::vector<Note> notes;

        bool killed() const { return killedBefore != 0; }
        // The call the writer died before, for failure messages.
        std::string killedCall() const { return killed() && !calls.empty() ? calls.back() : std::string(); }
        // The value of the last note of kind `what`, or `otherwise`.
        std::int64_t last(std::int32_t what, std::int64_t otherwise = 0) const;
        // The numbers of the calls that made a temporary of a replacement of
        // the file `path` (os/ReplaceFile.h), in order: the temporary is made
        // without a name (an open of its folder), then linked to its name.
        std::vector<long> replacementTemporaries(const std::string& path) const;
    };

    // `dataDir` need not exist yet: the writer may make it.
    explicit KillSweep(const std::filesystem::path& dataDir);

    // Runs in the test process before every run, to lay out what the writer
    // starts from (its calls are not counted). The default empties the data
    // directory.
    KillSweep& before(std::function<void()> prepare);
    // fsync, fdatasync, sync_file_range, syncfs and sync return 0 without
    // running and are not counted (the default), or run and count.
    KillSweep& skipSync(bool skip);
    // The sync calls fail with `error` without running (not counted).
    KillSweep& failSync(int error);
    // Calls that take or let go of a lock on a file under the data
    // directory (flock, and fcntl's F_SETLK, F_SETLKW, F_OFD_SETLK and
    // F_OFD_SETLKW) stop and count as the file-changing ones do, or not
    // (the default): a step of meanwhile() or a kill can then come between
    // a file's making and its locks.
    KillSweep& countLocks(bool count);
    // Every open of a file under the data directory (one that fails too)
    // stops and counts as the file-changing ones do, or only those that
    // create or truncate (the default): a test can see which files a
    // writer looks at, and how often.
    KillSweep& countOpens(bool count);
    // The counted call number `call` of every run (1 for the first; 0: none,
    // the default) fails with `error` without running; it stays counted. A
    // kill armed for the same call comes first.
    KillSweep& failCall(long call, int error);
    // Beside the calls failCall and earlier alsoFailCall chose, the counted
    // call number `call` fails with `error` as well (failCall chooses anew).
    KillSweep& alsoFailCall(long call, int error);
    // While the writer is stopped before its counted call number `call` (1
    // for the first; 0: never, the default), `step` runs in the test
    // process, and then the call runs: what another opener does at that
    // very point of the writer's work, in every later run of this sweep
    // too (as the kill points are). A kill armed for the same call comes
    // first.
    KillSweep& meanwhile(long call, std::function<void()> step);
    // At most this many kill points per sweep (0: every call; the default).
    KillSweep& budget(long killPoints);
    // With a budget, the kill points are every stride-th call (the calls
    // over the budget, rounded up) from an offset that moves on with
    // `turn`, and the first and the last call: `stride` consecutive turns
    // together try every call.
    KillSweep& rotate(long turn);
    // Every kill point, unless FS_KILL_SWEEP=turn:N in the environment asks
    // for a quick run: then about `killPoints` of them, those of turn N
    // (rotate); the turns 0 to stride-1 together try every point.
    KillSweep& quickOnRequest(long killPoints);
    // For a sweep run after each kill of another one's (a repair killed
    // after the writer was): with a budget in both, when `outer` turns
    // over a writer making `outerCalls` counted calls with stride s, this
    // one takes turn N / s in the outer's turn N, so that consecutive turns
    // together try every pair of kill points.
    KillSweep& turnAfter(const KillSweep& outer, long outerCalls);

    // Called by the writer: records a note for the test. Does nothing
    // outside a run (the writer can also run on its own).
    static void note(std::int32_t what, std::int64_t value = 0);

    // Runs `writer` in a child that dies before its counted call number
    // `killBefore` (0: never; the run only counts).
    Run run(long killBefore, const std::function<void()>& writer) const;

    // The counting run, then a run per kill point with `check` called after
    // each kill; `check` returns false to end the sweep early. Returns the
    // counting run.
    Run sweep(const std::function<void()>& writer, const std::function<bool(const Run&)>& check) const;

    // The kill points a sweep tries for a writer making `calls` counted
    // calls, in order.
    std::vector<long> killPoints(long calls) const;

private:
    // N of FS_KILL_SWEEP=turn:N in the environment.
    static std::optional<long> requestedTurn();
    // The stride of a budgeted sweep over `calls` calls (1: every call).
    long stride(long calls) const;

    std::filesystem::path m_dir;
    std::function<void()> m_prepare;
    bool m_skipSync = true;
    bool m_countLocks = false;
    bool m_countOpens = false;
    int m_syncError = 0;
    // The calls that fail, each with its errno value.
    std::vector<std::pair<long, int>> m_failedCalls;
    long m_meanwhileCall = 0;
    std::function<void()> m_meanwhile;
    long m_budget = 0;
    std::optional<long> m_turn;
};

} // namespace TestSupport
