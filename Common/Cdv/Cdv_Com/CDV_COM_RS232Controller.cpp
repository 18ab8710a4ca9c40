#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

long RS232ControllerC::getRemoteDevices(std::vector<DevNameAddressPairT>&)
{
    return CPI::RC_NA;
}

void RS232ControllerC::setAddress(const char*) {}

} // namespace CDV::COM
