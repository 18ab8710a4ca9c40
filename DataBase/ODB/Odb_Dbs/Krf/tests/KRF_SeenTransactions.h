#pragma once
// What a test of the engine's transactions finds of them, shared by the
// transaction, group and crash tests: each transaction all there, absent
// or torn, one base-3 digit a transaction in a code a reader in another
// process answers through its exit status (transaction 1 lowest).

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace KrfTest {

// The changes of one transaction found: all of them, none, or some.
enum class Seen { Absent = 0, Whole = 1, Torn = 2 };

// Transaction t's digit of `code`.
inline Seen digit(int code, int t)
{
    for (int k = 1; k < t; ++k) {
        code /= 3;
    }
    return Seen(code % 3);
}

// What a writer killed after `committed` commits returned may leave of
// transaction t: whole once committed; the next one whole or absent (it
// may have committed without returning); any later one absent.
inline bool seenAfterKill(int committed, int t, Seen seen)
{
    if (t <= committed) {
        return seen == Seen::Whole;
    }
    return seen == Seen::Absent || (t == committed + 1 && seen == Seen::Whole);
}

// Ends a forked writer with `code`, which tells the parent where it failed.
[[noreturn]] inline void failWriter(int code)
{
    ::_exit(code);
}

// Runs `read` in a forked process with an engine state of its own (the
// parent's pool is not that process's) and answers its code, or -1 when
// `read` answered 100 or more (it could not open or close) or the process
// did not exit.
inline int readInAnotherProcess(const std::function<int()>& read)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        KRF_InitEngineState();
        ::_exit(read());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status) >= 100 ? -1 : WEXITSTATUS(status);
}

}  // namespace KrfTest
