#pragma once
// The Ethernet interface's set-up: own address (the base's), subnet mask and
// gateway (0: none).
#include "Ccf/CCF_NetConfigItem.h"

namespace CCF {

class RecordArchiveC;

class EthernetConfigItemC : public NetConfigItemC {
public:
    static constexpr const char* DEFAULT_ADDRESS = "192.168.0.10";
    static constexpr const char* DEFAULT_SUBNET_MASK = "255.255.255.0";

    EthernetConfigItemC();

    void setDefault() override;

    uint32_t getSubnetMask() const { return m_uiSubnetMask; }
    void setSubnetMask(uint32_t mask) { m_uiSubnetMask = mask; }
    uint32_t getGateway() const { return m_uiGateway; }
    void setGateway(uint32_t gateway) { m_uiGateway = gateway; }
    // Address, subnet mask and gateway.
    void fields(RecordArchiveC& archive);

private:
    uint32_t m_uiSubnetMask;
    uint32_t m_uiGateway = 0;
};

} // namespace CCF
