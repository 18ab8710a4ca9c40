/*
 * Finds a port's server or client by table index and passes settings, connects, disconnects and
 * status requests on to it. The table holds copies of the ports' records with pointers it does not
 * own, so attachNetPort must precede the settings and removeNetPort must precede the deletion of
 * the parts. First settings are stored and handed over directly; later ones are compared with the
 * stored ones and interrupt a connection only when a relevant value differs. Interface changes run
 * over the whole table.
 */
#include "Bss/Bss_Net/BSS_NET_NetPortController.h"

#include "Bss/Bss_Net/BSS_NET_NetTcpIpClient.h"
#include "Bss/Bss_Net/BSS_NET_NetTcpIpServer.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::NET {

using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

long NetPortControllerC::attachNetPort(BssNetPort* entry, unsigned short index)
{
    if (index >= PORT_COUNT) {
        return RC_NOTOK;
    }
    // A copy: later changes to the port's own record do not show here until it is attached again.
    m_ports[index].entry = *entry;
    return RC_OK;
}

long NetPortControllerC::removeNetPort(unsigned short index)
{
    if (index >= PORT_COUNT) {
        return RC_NOTOK;
    }
    // The mode stays as it was, which is why the lookups test the pointer as well as the mode.
    m_ports[index].entry.server = nullptr;
    m_ports[index].entry.client = nullptr;
    // The next settings count as first ones again, so a newly built part receives them even if
    // they equal the old ones.
    m_ports[index].notConfiguredYet = true;
    return RC_OK;
}

// First settings go straight to the part, later ones through updateNetPorts. A refusal by the part
// is returned as RC_NOTOK whatever its code, but the settings stay stored and the port counts as
// configured.
long NetPortControllerC::setNetPortConfig(const NetPortCfgT& config, unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_NA;
    }
    PortT& port = m_ports[index];
    if (!port.notConfiguredYet) {
        return updateNetPorts(config, index);
    }
    port.config = config;
    long rc = RC_OK;
    if (port.entry.server) {
        rc = port.entry.server->setPortConfig(&config, m_enabled);
    } else if (port.entry.client) {
        rc = port.entry.client->setPortConfig(&config, m_enabled);
    }
    port.notConfiguredYet = false;
    return rc == RC_OK ? RC_OK : RC_NOTOK;
}

// Compares only the values that belong to the new mode and leaves the answer in configChanged for
// updateNetPorts. A client moved from remote port 5000 to 5001 counts as changed; a mode that is
// neither server nor client does not. The index must be below PORT_COUNT.
void NetPortControllerC::checkHasRelevantNetConfigSetsChanged(const NetPortCfgT& config, unsigned char index)
{
    PortT& port = m_ports[index];
    const NetPortCfgT& old = port.config;
    bool changed = false;
    if (config.mode == NETPORT_SERVER) {
        for (unsigned i = 0; i < 3; ++i) {
            changed = changed || config.server.ranges[i].first != old.server.ranges[i].first ||
                      config.server.ranges[i].last != old.server.ranges[i].last;
        }
        changed = changed || config.server.netInterfType != old.server.netInterfType ||
                  config.server.localPort != old.server.localPort;
    } else if (config.mode == NETPORT_CLIENT) {
        changed = config.client.remoteAddress != old.client.remoteAddress ||
                  config.client.remotePort != old.client.remotePort;
    }
    port.configChanged = changed;
}

long NetPortControllerC::updateNetPorts(const NetPortCfgT& config, unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_NOTOK;
    }
    // Has to run before port.config is overwritten below, as it compares against the stored
    // settings.
    checkHasRelevantNetConfigSetsChanged(config, index);
    PortT& port = m_ports[index];
    const bool changed = port.configChanged;
    // The running connection is ended before the part receives the new settings. If nothing
    // relevant differs, the connection stays up and the settings are only stored.
    if (changed) {
        if (port.entry.mode == NETPORT_SERVER && port.entry.server) {
            port.entry.server->stopPort();
        } else if (port.entry.mode == NETPORT_CLIENT && port.entry.client) {
            // A disconnect the task's queue refused leaves the old connection
            // up, as the port's state shows; the settings are taken anyway.
            (void)port.entry.client->disconnectTcpIp();
        }
    }
    port.config = config;
    if (changed) {
        // Only a server is started again from here; for a client no connect is requested.
        if (port.entry.server) {
            port.entry.server->setPortConfig(&config, m_enabled);
            // As on the first configuration, the result says whether the
            // settings were taken; a server that cannot listen shows offline.
            (void)startServer(*port.entry.server);
        } else if (port.entry.client) {
            port.entry.client->setPortConfig(&config, m_enabled);
        }
    }
    return RC_OK;
}

// RC_NA stands for an index beyond the table as well as for a port without a server or client;
// status is then left untouched.
long NetPortControllerC::getPortStatus(unsigned short index, PortStatus& status)
{
    if (index >= PORT_COUNT) {
        return RC_NA;
    }
    const BssNetPort& entry = m_ports[index].entry;
    if (entry.mode == NETPORT_SERVER && entry.server) {
        return entry.server->getPortStatus(status);
    }
    if (entry.mode == NETPORT_CLIENT && entry.client) {
        return entry.client->getPortStatus(status);
    }
    return RC_NA;
}

long NetPortControllerC::startServer(NetTcpIpServerC& server)
{
    // The port is started only after a successful set-up.
    if (server.setupServer() != RC_OK) {
        return RC_NOTOK;
    }
    server.startPort();
    return RC_OK;
}

long NetPortControllerC::connectNetPort(unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_NOTOK;
    }
    const BssNetPort& entry = m_ports[index].entry;
    if (entry.mode == NETPORT_SERVER && entry.server) {
        return startServer(*entry.server);
    }
    if (entry.mode == NETPORT_CLIENT && entry.client) {
        return entry.client->connectTcpIp();
    }
    return RC_NOTOK;
}

// Stopping a server gives no result, so it counts as done; a client's own result is passed on.
long NetPortControllerC::disconnectNetPort(unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_NOTOK;
    }
    const BssNetPort& entry = m_ports[index].entry;
    if (entry.mode == NETPORT_SERVER && entry.server) {
        entry.server->stopPort();
        return RC_OK;
    }
    if (entry.mode == NETPORT_CLIENT && entry.client) {
        return entry.client->disconnectTcpIp();
    }
    return RC_NOTOK;
}

long NetPortControllerC::connectNetInterface(unsigned char bit)
{
    // An interface already up returns early, so its servers are not started a second time.
    if (m_interfaces & bit) {
        return RC_OK;
    }
    m_interfaces |= bit;
    for (PortT& port : m_ports) {
        // Servers belong to one interface and start only when theirs comes up. Clients are not
        // touched here.
        if (port.entry.mode == NETPORT_SERVER && port.entry.server && port.entry.server->getNetInterfType() == bit) {
            // A server that cannot listen shows offline in its status.
            (void)startServer(*port.entry.server);
        }
    }
    return RC_OK;
}

long NetPortControllerC::disconnectNetInterface(unsigned char bit)
{
    if ((m_interfaces & bit) == 0) {
        return RC_OK;
    }
    // The complement is computed as int, hence the cast back to eight bits: mask 3 without bit 1
    // leaves 2.
    m_interfaces &= static_cast<unsigned char>(~bit);
    for (PortT& port : m_ports) {
        // Only servers of the lost interface stop. A client has no interface of its own in this
        // table, so each one online is disconnected, whichever interface went down.
        if (port.entry.mode == NETPORT_SERVER && port.entry.server && port.entry.server->getNetInterfType() == bit) {
            port.entry.server->stopPort();
        } else if (port.entry.mode == NETPORT_CLIENT && port.entry.client && port.entry.client->isOnline()) {
            // Posts the task's queue refused leave the client as it is; its
            // state shows it, and the next interface change tries again.
            (void)port.entry.client->disconnectTcpIp();
            // With another interface still up the client is asked to connect again; with mask 0 it
            // is left disconnected.
            if (m_interfaces != 0) {
                (void)port.entry.client->connectTcpIp();
            }
        }
    }
    return RC_OK;
}

} // namespace BSS::NET
