#include "Bss/Bss_Net/BSS_NET_EthController.h"

#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::NET {

long EthControllerC::setEthPortConfig(PortConfig&)
{
    if (m_controller) {
        m_controller->disconnectNetInterface(NETIF_ETHERNET);
    }
    // The simulator shares the host's network and never reconfigures the
    // host's interfaces: setting the subnet mask of "ene0", the first of
    // the three values, is not available, so the interface stays down.
    return CPI::RC_NOTOK;
}

} // namespace BSS::NET
