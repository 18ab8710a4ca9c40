#pragma once
// The temporary directory of a test run. The test main (TestMain.cpp) makes
// one for each run of a test program under $TMPDIR and sets $TMPDIR to it,
// so that test programs that run at the same time never share a file the
// code under test keeps under a fixed temporary name; the variable below
// names it for the processes the run starts, which keep it. The tests' own
// directories (TempDir) are made beside it, where $TMPDIR pointed when the
// run began, so no test path grows.

namespace TestSupport {

inline constexpr const char* RUN_TMPDIR_VARIABLE = "FS_TEST_RUN_TMPDIR";

} // namespace TestSupport
