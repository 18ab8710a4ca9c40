#pragma once
// The temporary directory of a test run. The test main (TestMain.cpp) makes
// one for each run of a test program under $TMPDIR and sets $TMPDIR to it,
// so that test programs that run at the same time never share a file the
// code under test keeps under a fixed temporary name; the variable below
// names it for the processes the run starts, which keep it. The tests' own
// directories (TempDir) are made beside it, where $TMPDIR pointed when the
// run began, so no test path grows. The run also gets a scope of its own
// for the named objects (shared memory, named mutexes), which the
// processes it starts inherit through the second variable below.
#include <string_view>

namespace TestSupport {

inline constexpr const char* RUN_TMPDIR_VARIABLE = "FS_TEST_RUN_TMPDIR";
inline constexpr const char* NAMED_OBJECT_SCOPE_VARIABLE = "FS_NAMED_OBJECT_SCOPE";

// Removes every named object of the scope `scope`: what a run, or a process
// with a scope of its own that was killed on purpose, left behind. Objects
// gone already are skipped.
void removeNamedObjects(std::string_view scope);

// Removes the named objects of every scope `runPrefix`<pid> whose process
// <pid> has ended: what runs that were killed or aborted before they removed
// their own left behind. The scopes of live processes stay.
void removeNamedObjectsOfEndedRuns(std::string_view runPrefix);

} // namespace TestSupport
