/*
 * Wraps one non-blocking IPv4 stream descriptor, -1 when closed, as a listener or a connection.
 * Waiting is done with poll in one helper, and the socket calls themselves return at once.
 * Connecting takes two steps: startConnect may return TimedOut with the attempt still under way,
 * and waitConnected is then called until it gives Done or Failed. Both routes end in a check that
 * the socket has not reached itself. Listening or connecting first closes what the object held.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace OS {

namespace {

// Waits for `events` on `fd`; 1 ready, 0 timed out, -1 failed.
int waitFor(int fd, short events, long ms)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&entry, 1, static_cast<int>(ms < 0 ? -1 : ms));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        // poll reports errors and hang-ups whatever events asks for, and they count as ready too;
        // the caller learns of them from its next socket call.
        return rc < 0 ? -1 : (rc == 0 ? 0 : 1);
    }
}

int newStreamSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// errno must still be that of the failed call, so the callers use this before close().
std::string socketReason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

TcpSocketC::~TcpSocketC()
{
    close();
}

// The source is left at -1, so its destructor does not close the descriptor that has moved here.
TcpSocketC::TcpSocketC(TcpSocketC&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

TcpSocketC& TcpSocketC::operator=(TcpSocketC&& other) noexcept
{
    // Without this test a self-move would close the connection and leave the object at -1.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void TcpSocketC::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TcpSocketC::listen(uint16_t port, std::string& error)
{
    close();
    m_fd = newStreamSocket();
    if (m_fd < 0) {
        error = socketReason("socket");
        return false;
    }
    // A restarted server must get its port back while old connections linger.
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        error = socketReason("bind");
        close();
        return false;
    }
    if (::listen(m_fd, 1) != 0) {
        error = socketReason("listen");
        close();
        return false;
    }
    return true;
}

// client and peerAddress change only on Done.
TcpSocketC::WaitT TcpSocketC::accept(TcpSocketC& client, uint32_t& peerAddress, long ms)
{
    if (m_fd < 0) {
        return WaitT::Failed;
    }
    const int ready = waitFor(m_fd, POLLIN, ms);
    if (ready <= 0) {
        return ready == 0 ? WaitT::TimedOut : WaitT::Failed;
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // On Linux an accepted socket does not inherit these flags from the listener, so they are
    // asked for again. Without SOCK_NONBLOCK a send to a full connection would block instead of
    // reaching the bounded wait in sendAll.
    const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        // The client may have gone again before it was taken.
        return errno == EAGAIN || errno == ECONNABORTED || errno == EINTR ? WaitT::TimedOut : WaitT::Failed;
    }
    // The move closes whatever connection client held before.
    client = TcpSocketC(fd);
    peerAddress = peer.sin_addr.s_addr;
    return WaitT::Done;
}

TcpSocketC::WaitT TcpSocketC::startConnect(uint32_t address, uint16_t port, std::string& error)
{
    close();
    m_fd = newStreamSocket();
    if (m_fd < 0) {
        error = socketReason("socket");
        return WaitT::Failed;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = address;
    remote.sin_port = htons(port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        return refuseSelfConnection(error);
    }
    // The attempt goes on in the kernel, so the socket stays open for waitConnected.
    if (errno == EINPROGRESS || errno == EINTR) {
        return WaitT::TimedOut;
    }
    error = socketReason("connect");
    close();
    return WaitT::Failed;
}

// After TimedOut the socket is kept and the call can be repeated; after Failed it is closed and
// startConnect has to begin anew.
TcpSocketC::WaitT TcpSocketC::waitConnected(long ms, std::string& error)
{
    if (m_fd < 0) {
        error = "connect: no connection in progress";
        return WaitT::Failed;
    }
    const int ready = waitFor(m_fd, POLLOUT, ms);
    if (ready == 0) {
        return WaitT::TimedOut;
    }
    // A writable socket means that the attempt is over, not that it succeeded. SO_ERROR holds the
    // outcome, 0 when connected.
    int failure = 0;
    socklen_t size = sizeof failure;
    if (ready < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) {
        if (failure != 0) {
            // The outcome comes as a value, while socketReason reads errno. When poll or
            // getsockopt itself failed, failure is still 0 and errno already holds the cause.
            errno = failure;
        }
        error = socketReason("connect");
        close();
        return WaitT::Failed;
    }
    return refuseSelfConnection(error);
}

TcpSocketC::WaitT TcpSocketC::refuseSelfConnection(std::string& error)
{
    // With nothing listening on a local port, a connect from an ephemeral
    // port that happens to equal it completes as a connection to itself.
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // Both ends come in network byte order and compare without conversion: the same address with
    // port 40000 on both sides is refused. When either end cannot be read, the result is Done.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
        ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
        local.sin_addr.s_addr == peer.sin_addr.s_addr && local.sin_port == peer.sin_port) {
        error = "connect: connected to itself, nothing listens on the port";
        close();
        return WaitT::Failed;
    }
    return WaitT::Done;
}

// size must be above 0, since a zero-length recv returns 0 and that is taken for the peer's close.
long TcpSocketC::receive(void* buffer, std::size_t size, long ms)
{
    if (m_fd < 0) {
        return -1;
    }
    const int ready = waitFor(m_fd, POLLIN, ms);
    if (ready <= 0) {
        return ready == 0 ? 0 : -1;
    }
    const ssize_t count = ::recv(m_fd, buffer, size, 0);
    // The bytes poll announced may be gone by now; that counts as nothing received and not as a
    // failure.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return 0;
    }
    // 0 from recv is the peer's orderly close.
    return count > 0 ? static_cast<long>(count) : -1;
}

// ms limits each wait for room and not the whole call: with 100 ms, three waits of 80 ms each take
// 240 ms and can still end in true.
bool TcpSocketC::sendAll(const void* data, std::size_t length, long ms)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (m_fd >= 0 && length > 0) {
        // MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE, and so return false,
        // where SIGPIPE would by default end the process.
        const ssize_t sent = ::send(m_fd, bytes, length, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            length -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        if (waitFor(m_fd, POLLOUT, ms) <= 0) {
            return false;
        }
    }
    return length == 0;
}

// The word is already in the byte order inet_ntop expects, so nothing is swapped. The buffer holds
// the longest text, 15 characters, and its terminator.
std::string ipv4ToText(uint32_t address)
{
    in_addr value{};
    value.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

} // namespace OS
