#pragma once
// Keeps the table of the three network ports, their configurations and the
// network interfaces that are up; starts, stops and reconnects ports when
// configurations or interfaces change. Its callers serialise their calls.
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"

namespace BSS::NET {

class NetPortControllerC {
public:
    static constexpr unsigned PORT_COUNT = 3;

    NetPortControllerC() = default;

    [[nodiscard]] long attachNetPort(BssNetPort* entry, unsigned short index);
    [[nodiscard]] long removeNetPort(unsigned short index);
    [[nodiscard]] long setNetPortConfig(const NetPortCfgT& config, unsigned char index);
    [[nodiscard]] long updateNetPorts(const NetPortCfgT& config, unsigned char index);
    void checkHasRelevantNetConfigSetsChanged(const NetPortCfgT& config, unsigned char index);
    [[nodiscard]] long getPortStatus(unsigned short index, PortStatus& status);
    [[nodiscard]] long connectNetPort(unsigned char index);
    [[nodiscard]] long disconnectNetPort(unsigned char index);
    long connectNetInterface(unsigned char bit);
    long disconnectNetInterface(unsigned char bit);
    bool isNetInterfaceConnected(unsigned char bit) const { return (m_interfaces & bit) != 0; }
    void disableNetController() { m_enabled = false; }

private:
    // Prepares and starts a server's port: RC_OK, or RC_NOTOK when it could
    // not be prepared.
    [[nodiscard]] static long startServer(NetTcpIpServerC& server);

    struct PortT {
        BssNetPort entry;
        NetPortCfgT config;
        bool notConfiguredYet = true;
        bool configChanged = false;
    };
    PortT m_ports[PORT_COUNT];
    bool m_enabled = true;
    unsigned char m_interfaces = 0;
};

} // namespace BSS::NET
