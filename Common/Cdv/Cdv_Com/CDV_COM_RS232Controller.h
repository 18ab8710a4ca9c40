#pragma once
// The controller of a plain serial device, as the device proxies drive it:
// each serial setter passes the value to the port it controls and answers
// the port's code (0, or an error that leaves the proxy's stored value as
// it was).
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"

#include <string>
#include <vector>

namespace BSS::HAL {
class ExtRS232PortC;
}

namespace CDV::COM {

// One remote Bluetooth device found by an inquiry.
struct DevNameAddressPairT {
    std::string name;
    std::string address;
};

class RS232ControllerC : public DevControllerC {
public:
    // The physical serial port behind the device, not owned; the port's
    // owner hands it over and takes it back (null).
    virtual void configurePort(BSS::HAL::ExtRS232PortC* port) { m_rs232Port = port; }
    BSS::HAL::ExtRS232PortC* getRS232Port() const { return m_rs232Port; }
    virtual long setOptLocal(bool local) = 0;
    virtual long setOptParityEnabled(bool enabled) = 0;
    virtual long setOptParityOdd(bool odd) = 0;
    virtual long setOptTwoStopBits(bool twoStopBits) = 0;
    virtual long setOptDataBits(unsigned char dataBits) = 0;
    virtual long setBaudRate(unsigned long baudRate) = 0;
    virtual long sendCommand(unsigned char* command, unsigned short length) = 0;
    // Only a Bluetooth module can look for remote devices.
    virtual long getRemoteDevices(std::vector<DevNameAddressPairT>& devices);
    // Only devices that connect to an address keep one.
    virtual void setAddress(const char* address);

private:
    BSS::HAL::ExtRS232PortC* m_rs232Port = nullptr;
};

} // namespace CDV::COM
