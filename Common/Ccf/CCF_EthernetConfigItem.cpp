/*
 * Resets the Ethernet set-up to its built-in defaults and passes it to the record archive field by
 * field, the base's part first.
 */
#include "Ccf/CCF_EthernetConfigItem.h"

#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

EthernetConfigItemC::EthernetConfigItemC()
    : NetConfigItemC(DEFAULT_ADDRESS), m_uiSubnetMask(toAddress(DEFAULT_SUBNET_MASK))
{
}

void EthernetConfigItemC::setDefault()
{
    *this = EthernetConfigItemC();
}

void EthernetConfigItemC::fields(RecordArchiveC& archive)
{
    NetConfigItemC::fields(archive);
    archive.field(m_uiSubnetMask);
    archive.field(m_uiGateway);
}

} // namespace CCF
