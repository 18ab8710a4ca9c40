#pragma once
// A TCP/IPv4 stream socket: a listener that accepts clients, or a
// connection made by connecting or by accepting. Every wait is bounded so
// that the loops above it can look at their stop flags.
//
// Addresses are IPv4 words in network byte order (the first octet is the
// lowest byte in memory), ports are host-order numbers.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OS {

class TcpSocketC {
public:
    enum class WaitT { Done, TimedOut, Failed };

    TcpSocketC() = default;
    ~TcpSocketC();
    TcpSocketC(const TcpSocketC&) = delete;
    TcpSocketC& operator=(const TcpSocketC&) = delete;
    TcpSocketC(TcpSocketC&& other) noexcept;
    TcpSocketC& operator=(TcpSocketC&& other) noexcept;

    // Listens on all local addresses; false with the reason in `error`.
    bool listen(uint16_t port, std::string& error);
    // Waits up to `ms` for a client; Done moves it into `client` and gives
    // its address.
    WaitT accept(TcpSocketC& client, uint32_t& peerAddress, long ms);

    // Starts connecting without blocking: Done when connected at once,
    // TimedOut while the connection is in progress, Failed when refused.
    WaitT startConnect(uint32_t address, uint16_t port, std::string& error);
    // Waits up to `ms` for a connection in progress.
    WaitT waitConnected(long ms, std::string& error);

    // Waits up to `ms` for bytes: the count received, 0 when none arrived in
    // time, -1 when the peer closed the connection or it failed.
    [[nodiscard]] long receive(void* buffer, std::size_t size, long ms);
    // Sends all bytes, waiting up to `ms` for room; false when the
    // connection failed or stayed full.
    bool sendAll(const void* data, std::size_t length, long ms);

    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    explicit TcpSocketC(int fd) : m_fd(fd) {}
    // Failed (and closed) when the connection reached this socket itself.
    WaitT refuseSelfConnection(std::string& error);
    int m_fd = -1;
};

// "a.b.c.d" of an address word.
std::string ipv4ToText(uint32_t address);

} // namespace OS
