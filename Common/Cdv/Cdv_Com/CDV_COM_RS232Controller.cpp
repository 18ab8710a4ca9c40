/*
 * Forwards the serial settings and raw command bytes to a physical port that belongs to someone
 * else. The pointer handed in by configurePort() is atomic, and a forwarding call loads it once
 * into a local, so the null test and the use see the same value even if another task swaps the
 * port in between. Without a port the settings and sendCommand() give RC_NA.
 */
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

void RS232ControllerC::configurePort(BSS::HAL::ExtRS232PortC* port)
{
    m_rs232Port = port;
}

long RS232ControllerC::getRemoteDevices(std::vector<DevNameAddressPairT>&)
{
    return CPI::RC_NA;
}

void RS232ControllerC::setAddress(const char*) {}

long RS232ControllerC::sendCommand(unsigned char* command, unsigned short length)
{
    BSS::HAL::ExtRS232PortC* port = m_rs232Port;
    return port == nullptr ? CPI::RC_NA : port->write(command, length);
}

template <class SetT>
long RS232ControllerC::toPort(SetT set)
{
    BSS::HAL::ExtRS232PortC* port = m_rs232Port;
    if (port == nullptr) {
        return CPI::RC_NA;
    }
    return set(*port);
}

long RS232ControllerC::setOptLocal(bool local)
{
    return toPort([local](BSS::HAL::ExtRS232PortC& port) {
        const long rc = port.setOptLocal(local);
        // Only a line that is not local gets the 1100 ms time-out. Going back to local leaves the
        // last time-out in place, so a caller wanting another value must call setWriteTimeout()
        // afterwards.
        if (!local) {
            port.setWriteTimeout(MODEM_WRITE_TIMEOUT_MS);
        }
        return rc;
    });
}

long RS232ControllerC::setOptParityEnabled(bool enabled)
{
    return toPort([enabled](BSS::HAL::ExtRS232PortC& port) { return port.setOptParityEnabled(enabled); });
}

long RS232ControllerC::setOptParityOdd(bool odd)
{
    return toPort([odd](BSS::HAL::ExtRS232PortC& port) { return port.setOptParityOdd(odd); });
}

long RS232ControllerC::setOptTwoStopBits(bool twoStopBits)
{
    return toPort([twoStopBits](BSS::HAL::ExtRS232PortC& port) { return port.setOptTwoStopBits(twoStopBits); });
}

long RS232ControllerC::setOptDataBits(unsigned char dataBits)
{
    return toPort([dataBits](BSS::HAL::ExtRS232PortC& port) { return port.setOptDataBits(dataBits); });
}

long RS232ControllerC::setBaudRate(unsigned long baudRate)
{
    return toPort([baudRate](BSS::HAL::ExtRS232PortC& port) { return port.setBaudRate(baudRate); });
}

long RS232ControllerC::setWriteTimeout(unsigned long milliseconds)
{
    return toPort([milliseconds](BSS::HAL::ExtRS232PortC& port) {
        // RC_OK tells only that a port was there to take the value.
        port.setWriteTimeout(milliseconds);
        return CPI::RC_OK;
    });
}

} // namespace CDV::COM
