#include "utilkit/ExceptionLog.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <sys/syscall.h>

namespace {

constexpr std::array FATAL_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int MAX_FRAMES = 64;

// Everything the handler reads is prepared beforehand: it may neither
// allocate nor lock.
char g_logPath[4096];
std::atomic<bool> g_symbols{false};
std::atomic<bool> g_append{false};
std::atomic<bool> g_reported{false};
struct sigaction g_previous[FATAL_SIGNALS.size()];
std::once_flag g_installed;

void writeText(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Decimal or hexadecimal digits of a number, without the C library's
// formatting (not safe in a signal handler).
const char* digits(unsigned long long value, unsigned base, char (&buffer)[24])
{
    char* at = buffer + sizeof buffer - 1;
    *at = '\0';
    do {
        *--at = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return at;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "SIGABRT";
    }
}

void report(int signal)
{
    // One report per run: a fault while reporting must not loop.
    if (g_logPath[0] == '\0' || g_reported.exchange(true)) {
        return;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (g_append ? O_APPEND : O_TRUNC);
    const int fd = ::open(g_logPath, flags, 0644);
    if (fd < 0) {
        return;
    }
    char number[24];
    writeText(fd, "fatal signal ");
    writeText(fd, digits(static_cast<unsigned>(signal), 10, number));
    writeText(fd, " (");
    writeText(fd, signalName(signal));
    writeText(fd, ") in thread ");
    writeText(fd, digits(static_cast<unsigned long long>(::syscall(SYS_gettid)), 10, number));
    writeText(fd, "\n");
    void* frames[MAX_FRAMES];
    const int count = ::backtrace(frames, MAX_FRAMES);
    if (g_symbols) {
        ::backtrace_symbols_fd(frames, count, fd);
    } else {
        for (int i = 0; i < count; ++i) {
            writeText(fd, "0x");
            writeText(fd, digits(reinterpret_cast<unsigned long long>(frames[i]), 16, number));
            writeText(fd, "\n");
        }
    }
    writeText(fd, "\n");
    ::close(fd);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    report(signal);
    // The signal takes its course: the handler that was there before, or
    // the default action. A fault of the processor comes back by itself
    // when the faulting instruction runs again on return, so that handler
    // sees the fault's own address and context; a signal that was sent
    // (abort, raise, kill) is sent again.
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
        if (FATAL_SIGNALS[i] == signal) {
            ::sigaction(signal, &g_previous[i], nullptr);
        }
    }
    if (info == nullptr || info->si_code <= 0) {
        ::raise(signal);
    }
}

void install()
{
    std::call_once(g_installed, [] {
        // The first backtrace loads what it needs; later ones only walk.
        void* warmUp[1];
        ::backtrace(warmUp, 1);
        // An alternate stack the thread already has stays: its owner frees
        // it when the thread ends.
        stack_t stack{};
        if (::sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
            static std::array<char, 64 * 1024> alternate;
            stack.ss_sp = alternate.data();
            stack.ss_size = alternate.size();
            stack.ss_flags = 0;
            ::sigaltstack(&stack, nullptr);
        }
        struct sigaction action {};
        action.sa_sigaction = &onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
            ::sigaction(FATAL_SIGNALS[i], &action, &g_previous[i]);
        }
    });
}

} // namespace

void CExceptionParse::SetSymbolPath(const std::string& directory)
{
    install();
    std::string path = directory;
    if (!path.empty()) {
        if (path.back() != '/') {
            path += '/';
        }
        path += "exception.log";
    }
    if (path.size() >= sizeof g_logPath) {
        path.clear(); // a path that does not fit is no path
    }
    g_logPath[0] = '\0';
    std::memcpy(g_logPath, path.c_str(), path.size() + 1);
}

void CExceptionParse::EnableSymbolSearch(int enabled)
{
    install();
    g_symbols = enabled != 0;
}

void CExceptionLog::AppendToLogfile(int append)
{
    install();
    g_append = append != 0;
}

std::string CExceptionLog::GetLogfilePath()
{
    return g_logPath;
}
