/*
 * Answers success for controllers that have nothing to do for a connect or disconnect.
 */
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

long DevControllerC::connect()
{
    return CPI::RC_OK;
}

long DevControllerC::disconnect()
{
    return CPI::RC_OK;
}

} // namespace CDV::COM
