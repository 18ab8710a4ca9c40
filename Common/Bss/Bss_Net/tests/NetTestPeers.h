#pragma once
// The peers of the network port tests: a plain blocking loopback socket on
// the test's side, a recorder of online-subject notifications and a reader
// of the bytes a port delivers. Waits are bounded so that a fault fails the
// test instead of hanging it.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace BSS::NET::TEST {

class PeerSocketT {
public:
    PeerSocketT() = default;
    explicit PeerSocketT(int fd) : m_fd(fd) {}
    PeerSocketT(PeerSocketT&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    PeerSocketT& operator=(PeerSocketT&& other) noexcept
    {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    ~PeerSocketT() { close(); }
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    bool isOpen() const { return m_fd >= 0; }

    // Listens on 127.0.0.1; port 0 picks a free one.
    static PeerSocketT listenOn(uint16_t port)
    {
        PeerSocketT s = holdPort(port);
        if (s.isOpen() && ::listen(s.m_fd, 4) != 0) {
            s.close();
        }
        return s;
    }
    // Bound to 127.0.0.1 without listening: connections to the port are
    // refused, and the system hands the port to nobody else meanwhile (a
    // test that closes its listener and opens it again keeps it this way).
    // Port sharing lets it be taken while this side's listener still
    // listens there, and a listener be opened there while it is held.
    static PeerSocketT holdPort(uint16_t port)
    {
        PeerSocketT s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(s.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(s.m_fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in a = loopback(port);
        if (::bind(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            s.close();
        }
        return s;
    }
    static PeerSocketT connectTo(uint16_t port)
    {
        PeerSocketT s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a = loopback(port);
        if (::connect(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            s.close();
        }
        return s;
    }
    uint16_t localPort() const
    {
        sockaddr_in a{};
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    PeerSocketT accept()
    {
        if (!ready()) {
            return PeerSocketT();
        }
        return PeerSocketT(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    }
    bool send(const std::string& text) { return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size()); }
    // Reads until `count` bytes came, the peer closed or the wait ran out.
    std::string receive(size_t count)
    {
        std::string text;
        while (text.size() < count && ready()) {
            char buffer[256];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            text.append(buffer, size_t(n));
        }
        return text;
    }

private:
    static sockaddr_in loopback(uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    bool ready() const
    {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, int(TestSupport::HANG_BOUND_MS)) == 1;
    }
    int m_fd = -1;
};

using NotificationT = std::pair<unsigned short, unsigned long>;

class NotificationRecorderT : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_seen.emplace_back(event, param);
        m_cv.notify_all();
    }
    // Waits until a notification equal to `n` arrived after the first `from`.
    bool waitFor(NotificationT n, size_t from = 0)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] {
            for (size_t i = from; i < m_seen.size(); ++i) {
                if (m_seen[i] == n) {
                    return true;
                }
            }
            return false;
        });
    }
    std::vector<NotificationT> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<NotificationT> m_seen;
};

class ByteReaderT : public BSS::BIO::ReadConsumerC {
public:
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_text.append(reinterpret_cast<const char*>(data), length);
        m_cv.notify_all();
    }
    bool waitFor(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_text == text; });
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_text;
};

} // namespace BSS::NET::TEST
