#pragma once
// The crash log of a program: when the process dies of a fatal signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), one report is written into
// the file "exception.log" of the symbol path's directory, and the signal
// then takes its course as before (the handler that was there runs, or the
// process ends as the signal's default says).
//
// Decisions of this library:
// - The handler is installed by the first of the calls below; the calls may
//   come in any order and each takes effect for the next report.
// - SetSymbolPath names the directory that holds the program (and so its
//   symbols); the log file lies there. Without it nothing is written.
// - EnableSymbolSearch(1): the report's call stack names the functions
//   where the program's symbols tell them; 0: addresses only.
// - AppendToLogfile(1): reports are added to the end of the log; 0: the
//   first report of a run starts the file afresh.
// - A report: "fatal signal <n> (<name>) in thread <id>", the call stack one
//   frame a line, and an empty line. Writing it never fails the program: a
//   log that cannot be opened is left out.
// - The handler runs on an alternate stack of the installing thread (the
//   one it has, or one of this library when it has none), so a stack
//   overflow there is still reported.
#include <string>

class CExceptionParse {
public:
    static void SetSymbolPath(const std::string& directory);
    static void EnableSymbolSearch(int enabled);
};

class CExceptionLog {
public:
    static void AppendToLogfile(int append);
    // Where reports go ("" while no symbol path is set).
    static std::string GetLogfilePath();
};
