#pragma once
// The controller of a device on a serial port, and the plain serial device
// itself: the serial settings go to the physical port that the port's owner
// hands over (configurePort), and a command is written to that port as it
// stands.
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"

#include <atomic>
#include <vector>

namespace BSS::HAL {
class ExtRS232PortC;
}

namespace CDV::COM {

// One remote Bluetooth device found by a search.
struct DevNameAddressPairT {
    char name[17];    // at most 16 characters, terminated
    char address[48]; // at most 47 characters, terminated
};

class RS232ControllerC : public DevControllerC {
public:
    // Console trace bits of the devices (see the AT-command engine).
    static constexpr unsigned char DEBUG_STATE = 0x04;
    static constexpr unsigned char DEBUG_REQUEST = 0x08;
    static constexpr unsigned char DEBUG_REPLY = 0x10;
    static constexpr unsigned char DEBUG_CYCLE = 0x40;
    static constexpr unsigned char DEBUG_MODE = 0x80;
    // The write time-out of a port that is not local (a modem line).
    static constexpr unsigned long MODEM_WRITE_TIMEOUT_MS = 1100;

    RS232ControllerC() = default;
    ~RS232ControllerC() override = default;
    RS232ControllerC(const RS232ControllerC&) = delete;
    RS232ControllerC& operator=(const RS232ControllerC&) = delete;

    // The physical serial port behind the device, not owned; the port's
    // owner hands it over and takes it back (null).
    virtual void configurePort(BSS::HAL::ExtRS232PortC* port);
    BSS::HAL::ExtRS232PortC* getRS232Port() const { return m_rs232Port; }
    // Only a Bluetooth module can look for remote devices: RC_NA.
    [[nodiscard]] virtual long getRemoteDevices(std::vector<DevNameAddressPairT>& devices);
    // Only devices that connect to an address keep one.
    virtual void setAddress(const char* address);
    // Writes the bytes unchanged to the physical port: its result, RC_NA
    // without a port.
    [[nodiscard]] virtual long sendCommand(unsigned char* command, unsigned short length);

    // Each setting goes to the physical port (whose own result is not
    // asked for): RC_OK, or RC_NA without a port. A port that is not local
    // also gets the modem write time-out.
    [[nodiscard]] virtual long setOptLocal(bool local);
    [[nodiscard]] virtual long setOptParityEnabled(bool enabled);
    [[nodiscard]] virtual long setOptParityOdd(bool odd);
    [[nodiscard]] virtual long setOptTwoStopBits(bool twoStopBits);
    [[nodiscard]] virtual long setOptDataBits(unsigned char dataBits);
    [[nodiscard]] virtual long setBaudRate(unsigned long baudRate);
    [[nodiscard]] virtual long setWriteTimeout(unsigned long milliseconds);

    void setDebugLevel(unsigned char level) { m_debugLevel = level; }
    unsigned char getDebugLevel() const { return m_debugLevel; }

protected:
    bool traces(unsigned char bit) const { return (m_debugLevel & bit) != 0; }

private:
    // Applies `set` to the physical port: its result, or RC_NA without one.
    template <class SetT>
    [[nodiscard]] long toPort(SetT set);

    std::atomic<BSS::HAL::ExtRS232PortC*> m_rs232Port{nullptr};
    std::atomic<unsigned char> m_debugLevel{0};
};

} // namespace CDV::COM
