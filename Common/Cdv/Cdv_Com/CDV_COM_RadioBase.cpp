/*
 * Gives the radios default answers: both frequency queries return RC_NOT_IMPL with their argument
 * untouched, and sendCommand() hands its bytes to the derived radio's command().
 */
#include "Cdv/Cdv_Com/CDV_COM_RadioBase.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

long RadioBaseC::getChanFreq(double&)
{
    return CPI::RC_NOT_IMPL;
}

long RadioBaseC::getCenterFreq(double&)
{
    return CPI::RC_NOT_IMPL;
}

long RadioBaseC::sendCommand(unsigned char* data, unsigned short length)
{
    return command(data, length);
}

} // namespace CDV::COM
