/*
 * Turns an asynchronous signal into an ordinary call on the thread whose event loop serves the
 * object. The constructor opens a pipe and installs the handler; the handler writes one byte,
 * which wakes the notifier, and readSignals hands the number on. Handler and object share the
 * pipe's write end and a flag.
 */
#include "HostSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Shared with the handler, which may only touch lock-free atomics.
volatile sig_atomic_t g_writeEnd = -1;
volatile sig_atomic_t g_received = 0;

extern "C" void onHostSignal(int signal)
{
    // Only the constructor clears the flag, so a second signal of another kind counts too: SIGINT,
    // then SIGTERM, ends the program by SIGTERM.
    if (g_received != 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal); // delivered as soon as this handler returns
        return;
    }
    g_received = 1;
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &number, 1);
    errno = savedErrno;
}

std::runtime_error systemError(const char* what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

CHostSignals::CHostSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (g_writeEnd != -1) {
        throw std::runtime_error("the signal handlers are already installed");
    }
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw systemError("cannot make the signal pipe");
    }
    // Set before the handlers go in, so that the first signal finds the pipe.
    g_writeEnd = m_pipe[1];
    g_received = 0;
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CHostSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onHostSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        if (::sigaction(SIGNALS[i], &action, &m_previous[i]) != 0) {
            // Taken first, since the roll-back may change errno. No destructor runs after a throw
            // here, so the steps are undone by hand.
            const std::runtime_error error = systemError("cannot install a signal handler");
            for (std::size_t j = 0; j < i; ++j) {
                ::sigaction(SIGNALS[j], &m_previous[j], nullptr);
            }
            g_writeEnd = -1;
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
            throw error;
        }
    }
}

CHostSignals::~CHostSignals()
{
    // The handlers go before the pipe, so that no signal writes to a closed end.
    for (std::size_t i = 0; i < std::size(SIGNALS); ++i) {
        ::sigaction(SIGNALS[i], &m_previous[i], nullptr);
    }
    g_writeEnd = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void CHostSignals::readSignals()
{
    unsigned char number = 0;
    // The pipe does not block: a read that finds it empty fails and ends the loop.
    while (::read(m_pipe[0], &number, 1) == 1) {
        m_onSignal(number);
    }
}
