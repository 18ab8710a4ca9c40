/*
 * Swaps the listening socket of Qt's VNC platform for one bound to a chosen IPv4 address, without
 * the platform taking part. restrict() gets the address and port from wanted(), finds the
 * platform's descriptor by its port through findListener(), and puts a new socket under the same
 * descriptor number. It needs the QGuiApplication to exist, as the platform name and the listening
 * socket come from there.
 */
#include "VncListener.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The platform's own listening socket: a stream socket of this process that
// listens on `port`.
int findListener(unsigned short port)
{
    // The entries are links, and those of sockets point to no existing file. QDir lists such links
    // only with the System filter.
    const QStringList entries = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System);
    for (const QString& entry : entries) {
        bool number = false;
        const int fd = entry.toInt(&number);
        if (!number) {
            continue;
        }
        int listening = 0;
        socklen_t size = sizeof listening;
        // The call fails for descriptors that are not sockets. An accepted connection shares the
        // listener's local port, so the port alone would not tell the two apart; this option does.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
            continue;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        unsigned short bound = 0;
        if (address.ss_family == AF_INET) {
            bound = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
        } else if (address.ss_family == AF_INET6) {
            bound = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
        }
        if (bound == port) {
            return fd;
        }
    }
    return -1;
}

QString socketErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

CVncListener::WantedT CVncListener::wanted(const QString& platformSpec)
{
    WantedT result{QString::fromLatin1(DEFAULT_ADDRESS), DEFAULT_PORT};
    const QStringList parts = platformSpec.split(QLatin1Char(':'));
    for (const QString& part : parts.mid(1)) {
        if (part.startsWith(QLatin1String("addr="))) {
            result.address = part.mid(5);
        } else if (part.startsWith(QLatin1String("port="))) {
            bool ok = false;
            const unsigned value = part.mid(5).toUInt(&ok);
            if (ok && value <= 0xFFFF) {
                result.port = static_cast<unsigned short>(value);
            }
        }
    }
    return result;
}

bool CVncListener::restrict(QString& reason)
{
    if (QGuiApplication::platformName() != QLatin1String("vnc")) {
        return true;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const WantedT want = wanted(QString::fromLocal8Bit(platform != nullptr ? platform : "vnc"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(want.port);
    // Only the dotted form is accepted: a host name such as localhost is refused, not looked up.
    if (::inet_pton(AF_INET, want.address.toLatin1().constData(), &address.sin_addr) != 1) {
        reason = QStringLiteral("the VNC address %1 is not an IPv4 address").arg(want.address);
        return false;
    }
    // The platform opens its socket from the event queue.
    QCoreApplication::sendPostedEvents();
    const int listener = findListener(want.port);
    if (listener < 0) {
        reason = QStringLiteral("the VNC server does not listen on port %1").arg(want.port);
        return false;
    }
    if (address.sin_addr.s_addr == htonl(INADDR_ANY)) {
        return true; // every interface, as the platform listens already
    }
    // A socket cannot be bound again: a new one takes the old one's
    // descriptor, which the platform keeps watching for connections.
    const int fresh = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // dup3 closes the old socket and puts the new one under its number in one step. The
    // close-on-exec flag does not pass to a duplicate, so it is given again.
    if (fresh < 0 || ::dup3(fresh, listener, O_CLOEXEC) < 0) {
        // The error text is fetched before the close below, which may change errno.
        reason = QStringLiteral("the VNC socket cannot be replaced: %1").arg(socketErrorText());
        if (fresh >= 0) {
            ::close(fresh);
        }
        return false;
    }
    ::close(fresh);
    // The option has to be set before bind to have an effect. It lets the port be bound although
    // earlier connections on it are still in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        reason = QStringLiteral("the VNC server cannot listen on %1, port %2: %3")
                     .arg(want.address)
                     .arg(want.port)
                     .arg(socketErrorText());
        return false;
    }
    return true;
}
