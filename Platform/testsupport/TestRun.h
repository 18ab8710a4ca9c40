#pragma once
// The temporary directory of a test run. The test main (TestMain.cpp) makes
// one for each run of a test program under $TMPDIR and sets $TMPDIR and
// $HOME to it, so that test programs that run at the same time never share
// a file the code under test keeps under a fixed temporary or home name;
// the variable below names it for the processes the run starts, which keep
// it. The tests' own directories (TempDir) are made beside it, where
// $TMPDIR pointed when the run began, so no test path grows. The run also
// gets a scope of its own for the named objects (shared memory, named
// mutexes), which the processes it starts inherit through the second
// variable below.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace TestSupport {

inline constexpr const char* RUN_TMPDIR_VARIABLE = "FS_TEST_RUN_TMPDIR";
inline constexpr const char* NAMED_OBJECT_SCOPE_VARIABLE = "FS_NAMED_OBJECT_SCOPE";

// The scope of the run of process `pid`: the prefix below, the process id,
// 't' and the process's start time (clock ticks after the machine's start),
// so that a later process given the same id is never taken for the run.
// Empty when no process `pid` is there.
inline constexpr const char* RUN_SCOPE_PREFIX = "run";
std::string runScope(pid_t pid);

// Removes every named object of the scope `scope`: what a run, or a process
// with a scope of its own that was killed on purpose, left behind. Objects
// gone already are skipped.
void removeNamedObjects(std::string_view scope);

// Removes the named objects of every run's scope whose process has ended
// (no process has its id, or the one that has it started at another time):
// what runs that were killed or aborted before they removed their own left
// behind. The scopes of live runs, and scopes given by hand, stay.
void removeNamedObjectsOfEndedRuns();

} // namespace TestSupport
