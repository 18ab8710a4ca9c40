#pragma once
// A serial device (a tty: a real port or a pseudo-terminal) in raw mode with
// the usual line settings. Opened exclusively and non-blocking; every wait
// is bounded.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OS {

struct SerialLineSettingsT {
    uint32_t baudRate = 115200;
    uint8_t dataBits = 8;     // 5 to 8
    uint8_t parity = 0;       // 0 none, 1 odd, 2 even
    bool twoStopBits = false;
    bool modemLines = false;  // hardware flow control and carrier detect
};

class SerialDeviceC {
public:
    SerialDeviceC() = default;
    ~SerialDeviceC();
    SerialDeviceC(const SerialDeviceC&) = delete;
    SerialDeviceC& operator=(const SerialDeviceC&) = delete;

    // Opens an existing tty and applies the settings; false with the reason
    // in `error` (the device is then closed).
    bool open(const std::string& path, const SerialLineSettingsT& settings, std::string& error);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Bytes waiting in the input queue.
    std::size_t bytesWaiting() const;
    // Reads at most `size` bytes that are waiting: the count, 0 when none,
    // -1 when the device failed.
    [[nodiscard]] long readWaiting(void* buffer, std::size_t size);
    // Writes all bytes within `ms`; false when the device failed or stayed full.
    bool writeAll(const void* data, std::size_t length, long ms);

private:
    bool apply(const SerialLineSettingsT& settings, std::string& error);
    int m_fd = -1;
};

} // namespace OS
