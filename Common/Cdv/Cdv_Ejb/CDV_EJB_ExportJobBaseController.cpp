/*
 * Sends framing bytes and record texts to instruments that give no answer, so the port's write
 * result is the only sign of failure. Opening, records and closing share one send function, which
 * needs a port but does not take hold of it.
 */
#include "Cdv/Cdv_Ejb/CDV_EJB_ExportJobBaseController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CDV::EJB {

namespace {

constexpr long PAUSE_MS = 10;
constexpr unsigned char SDR33_OPEN[] = {0x02, 0x0D, 0x0A};
// The zero bytes inside are why send takes a length: strlen would stop after the first byte.
constexpr unsigned char SDR33_CLOSE[] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0A};
constexpr unsigned char GEODIMETER_CLOSE[] = {'>'};

} // namespace

long ExportJobBaseControllerC::getType(unsigned short& type)
{
    type = m_deviceType;
    return CPI::RC_OK;
}

long ListeningInstrumentC::send(const unsigned char* data, unsigned short length)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    // Past the port's switch, without holding it: the instrument does not
    // answer.
    const long result = m_port->getExclAccessLock()->write(data, length);
    // The pause also follows a failed write, and the write's result is what gets returned.
    BSS::TSK::TaskC::delay(PAUSE_MS);
    return result;
}

long ListeningInstrumentC::write(const char* text)
{
    if (text == nullptr) {
        return CPI::RC_IVPARAM;
    }
    return send(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(std::strlen(text)));
}

long GeodimeterControllerC::open()
{
    return CPI::RC_OK;
}

long GeodimeterControllerC::close()
{
    return send(GEODIMETER_CLOSE, sizeof GEODIMETER_CLOSE);
}

long SokkiaSDR33ControllerC::open()
{
    return send(SDR33_OPEN, sizeof SDR33_OPEN);
}

long SokkiaSDR33ControllerC::close()
{
    return send(SDR33_CLOSE, sizeof SDR33_CLOSE);
}

} // namespace CDV::EJB
