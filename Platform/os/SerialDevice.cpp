/*
 * Drives a tty through one file descriptor, where -1 stands for closed. Opening runs a chain of
 * steps (tty check, exclusive use, line settings), and a failure in one of them records the reason
 * and then closes the descriptor, so the object ends up either configured or closed. Reading takes
 * what is already queued and returns at once. Writing loops over short writes and polls for room
 * until one deadline for the whole call has passed.
 */
#include "SerialDevice.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace OS {

namespace {

// Reads errno, so it has to come straight after the failing call. The callers build the text
// before they call close(), which could overwrite the value.
std::string reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// termios takes rate constants and not plain numbers, so a rate has to stand in the table: 9600
// gives B9600, while 14400 gives false and leaves speed untouched.
bool speedOf(uint32_t baud, speed_t& speed)
{
    static constexpr struct {
        uint32_t baud;
        speed_t speed;
    } RATES[] = {{300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
                 {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
                 {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},
                 {921600, B921600}};
    for (const auto& rate : RATES) {
        if (rate.baud == baud) {
            speed = rate.speed;
            return true;
        }
    }
    return false;
}

} // namespace

SerialDeviceC::~SerialDeviceC()
{
    close();
}

bool SerialDeviceC::open(const std::string& path, const SerialLineSettingsT& settings, std::string& error)
{
    close();
    // O_NOCTTY keeps the port from becoming the controlling terminal of the process, and
    // O_NONBLOCK lets the open return without waiting for a carrier.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = reason(path);
        return false;
    }
    if (!::isatty(m_fd)) {
        error = path + ": not a serial device";
        close();
        return false;
    }
    // Not shared: further opens of the device are refused while it is ours.
    if (::ioctl(m_fd, TIOCEXCL) != 0) {
        error = reason(path + ": exclusive use");
        close();
        return false;
    }
    if (!apply(settings, error)) {
        error = path + ": " + error;
        close();
        return false;
    }
    // DTR raised; a pseudo-terminal has no modem lines, which is no fault.
    const int dtr = TIOCM_DTR;
    ::ioctl(m_fd, TIOCMBIS, &dtr);
    return true;
}

// Starts from the device's current settings and writes them back only after the checks, so a
// refused rate or format leaves the line as it was.
bool SerialDeviceC::apply(const SerialLineSettingsT& settings, std::string& error)
{
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        error = reason("line settings");
        return false;
    }
    speed_t speed = B0;
    if (!speedOf(settings.baudRate, speed)) {
        error = "baud rate " + std::to_string(settings.baudRate) + " not offered";
        return false;
    }
    // dataBits - 5 is the index into SIZES below: 7 gives index 2 and so CS7, while 4 would give
    // -1.
    if (settings.dataBits < 5 || settings.dataBits > 8 || settings.parity > 2) {
        error = "data bits or parity out of range";
        return false;
    }
    ::cfmakeraw(&tio);
    static constexpr tcflag_t SIZES[] = {CS5, CS6, CS7, CS8};
    // The character size is a field of several bits, and cfmakeraw leaves CS8 in it. Without
    // clearing it first, adding CS7 would still read as CS8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CLOCAL);
    tio.c_cflag |= CREAD | SIZES[settings.dataBits - 5];
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (settings.parity != 0) {
        tio.c_cflag |= PARENB | (settings.parity == 1 ? PARODD : 0);
        tio.c_iflag |= INPCK;
    }
    if (settings.twoStopBits) {
        tio.c_cflag |= CSTOPB;
    }
    // With CLOCAL the carrier line is ignored; without it a lost carrier hangs up the terminal.
    tio.c_cflag |= settings.modemLines ? CRTSCTS : CLOCAL;
    // No minimum count and no timer: a read returns with what is queued, even if that is nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        error = reason("line settings");
        return false;
    }
    return true;
}

void SerialDeviceC::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// A closed or failing device gives 0 as well, so 0 alone does not tell a quiet line from a failed
// one.
std::size_t SerialDeviceC::bytesWaiting() const
{
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &count) != 0 || count < 0) {
        return 0;
    }
    return static_cast<std::size_t>(count);
}

long SerialDeviceC::readWaiting(void* buffer, std::size_t size)
{
    if (m_fd < 0) {
        return -1;
    }
    const ssize_t count = ::read(m_fd, buffer, size);
    if (count < 0) {
        // An empty queue can show as a count of 0 or as EAGAIN; both reach the caller as 0, as
        // does a read broken off by a signal.
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    }
    return static_cast<long>(count);
}

// On false some of the bytes may already have gone out; how many is not reported. A length of 0
// gives true.
bool SerialDeviceC::writeAll(const void* data, std::size_t length, long ms)
{
    // Fixed once for the whole call: with 200 ms, a first wait of 150 ms leaves at most 50 ms for
    // the next.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (m_fd >= 0 && length > 0) {
        const ssize_t written = ::write(m_fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // Reached only after a write that took nothing, so even with ms = 0 the bytes that fit are
        // written first. The remainder is cut to whole milliseconds: 0.4 ms left counts as 0 and
        // ends the call.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{m_fd, POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
    }
    return length == 0;
}

} // namespace OS
