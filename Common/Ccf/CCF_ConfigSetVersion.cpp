#include "Ccf/CCF_ConfigSetVersion.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

long ConfigSetVersionC::serialize2Buffer(unsigned short& length, unsigned char* buffer) const
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    buffer[0] = m_ucMajor;
    buffer[1] = m_ucMinor;
    length = SERIAL_SIZE;
    return CPI::RC_OK;
}

long ConfigSetVersionC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < SERIAL_SIZE) {
        return CPI::RC_IVPARAM;
    }
    m_ucMajor = buffer[0];
    m_ucMinor = buffer[1];
    return CPI::RC_OK;
}

} // namespace CCF
