#include "Ccf/CCF_EthernetConfigItem.h"

namespace CCF {

EthernetConfigItemC::EthernetConfigItemC()
    : NetConfigItemC(DEFAULT_ADDRESS), m_uiSubnetMask(toAddress(DEFAULT_SUBNET_MASK))
{
}

void EthernetConfigItemC::setDefault()
{
    *this = EthernetConfigItemC();
}

} // namespace CCF
