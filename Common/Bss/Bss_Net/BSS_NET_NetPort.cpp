/*
 * Switches one port between server, client and no mode, and passes connect, disconnect and state
 * requests to the part that exists. setConfig builds that part, makes it the port's reader and
 * writer, and enters a copy of the record in the controller, which connects and disconnects by
 * table index. m_mutex guards the mode, the pointers and the controller link. connect only stores
 * the link, so it has to come before the setConfig that is to enter the port in the table.
 */
#include "Bss/Bss_Net/BSS_NET_NetPort.h"

#include "Bss/Bss_Net/BSS_NET_NetPortController.h"
#include "Bss/Bss_Net/BSS_NET_NetPortTask.h"
#include "Bss/Bss_Net/BSS_NET_NetTcpIpClient.h"
#include "Bss/Bss_Net/BSS_NET_NetTcpIpServer.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::NET {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_OK;

NetPortC::NetPortC(unsigned char portNumber) : m_uiNetPortNumber(portNumber)
{
    // Numbers start at 1 because number minus 1 is the table index; 0 would wrap to index 255 in
    // setConfig.
    if (m_uiNetPortNumber == 0) {
        SYS_PANIC("m_uiNetPortNumber > 0", 0, 0);
    }
    guardWalksWith(m_childrenLock);
}

NetPortC::~NetPortC()
{
    GuardC children(m_childrenLock);
    GuardC lock(m_mutex);
    // Reader and writer are cleared first, so the base class holds no pointer to a deleted server
    // or client.
    setWriter(nullptr);
    setReader(nullptr);
    releaseParts();
}

// Each part leaves the container before it is deleted, so a later walk cannot reach a dead object.
// The task goes before the server it points to. Callers hold both locks.
void NetPortC::releaseParts()
{
    if (m_task) {
        removeComponent(m_task);
    }
    if (m_entry.server) {
        removeComponent(m_entry.server);
    }
    if (m_entry.client) {
        removeComponent(m_entry.client);
    }
    delete m_task;
    delete m_entry.server;
    delete m_entry.client;
    m_task = nullptr;
    m_entry = BssNetPort{};
}

void NetPortC::connect(NetPortControllerC& controller)
{
    GuardC lock(m_mutex);
    m_controller = &controller;
}

void NetPortC::disconnect(NetPortControllerC&)
{
    GuardC lock(m_mutex);
    m_controller = nullptr;
}

// The controller drops its pointers before the parts are deleted. The caller holds both locks.
void NetPortC::tearDown()
{
    if (m_controller) {
        // Refused only for a number beyond the table, which setConfig already
        // reported when the port was entered.
        (void)m_controller->removeNetPort(m_uiNetPortNumber - 1);
    }
    setWriter(nullptr);
    setReader(nullptr);
    releaseParts();
}

long NetPortC::setConfig(const NetPortCfgT& config)
{
    GuardC children(m_childrenLock);
    GuardC lock(m_mutex);
    const unsigned char index = m_uiNetPortNumber - 1;
    long rc = RC_OK;
    // Leaving a mode and entering the next are separate steps: from server to client, tearDown
    // empties the record, then the client branch below builds the new part.
    if ((m_entry.mode == NETPORT_SERVER && config.mode != NETPORT_SERVER) ||
        (m_entry.mode == NETPORT_CLIENT && config.mode != NETPORT_CLIENT)) {
        tearDown();
    }
    if (config.mode == NETPORT_SERVER && m_entry.mode != NETPORT_SERVER) {
        m_entry.mode = NETPORT_SERVER;
        m_entry.server = new NetTcpIpServerC();
        // Port 1 gets task number 33, that is 32 + 1.
        m_task = new NetPortTaskC(m_entry.server, nullptr, TASK_ID_BASE + m_uiNetPortNumber, -1, &m_onlineSubject);
        m_entry.server->attachTask(m_task);
        setWriter(m_entry.server);
        setReader(m_entry.server);
        // The controller copies the record, so mode and server pointer must be set by now.
        rc = enterInController(config, index);
        addComponent(m_entry.server);
        addComponent(m_task);
    } else if (config.mode == NETPORT_CLIENT && m_entry.mode != NETPORT_CLIENT) {
        m_entry.mode = NETPORT_CLIENT;
        m_entry.client = new NetTcpIpClientC(TASK_ID_BASE + m_uiNetPortNumber, m_onlineSubject);
        setWriter(m_entry.client);
        setReader(m_entry.client);
        rc = enterInController(config, index);
        // The same mode again lands in the next branch: nothing is rebuilt, only the settings are
        // passed on.
        addComponent(m_entry.client);
    } else if (m_controller && (config.mode == NETPORT_CLIENT || config.mode == NETPORT_SERVER)) {
        rc = m_controller->setNetPortConfig(config, index);
    }
    return rc;
}

// Without a controller the port works unlisted and the result is RC_OK. A refused index is
// returned at once, before any settings are passed.
long NetPortC::enterInController(const NetPortCfgT& config, unsigned char index)
{
    if (m_controller == nullptr) {
        return RC_OK;
    }
    const long rc = m_controller->attachNetPort(&m_entry, index);
    return rc == RC_OK ? m_controller->setNetPortConfig(config, index) : rc;
}

unsigned char NetPortC::getMode()
{
    GuardC lock(m_mutex);
    return m_entry.mode;
}

bool NetPortC::isOnline()
{
    GuardC lock(m_mutex);
    // The pointers need no null check: setConfig sets mode and part together under m_mutex.
    switch (m_entry.mode) {
    case NETPORT_SERVER: return m_entry.server->isOnline();
    case NETPORT_CLIENT: return m_entry.client->isOnline();
    default: return false;
    }
}

unsigned char NetPortC::getOnlineState()
{
    GuardC lock(m_mutex);
    switch (m_entry.mode) {
    // For a server this asks the task's connection flag, whereas isOnline asks the server itself.
    case NETPORT_SERVER: return m_task && m_task->getIsConnectionActive() ? 1 : 0;
    case NETPORT_CLIENT: return m_entry.client->getOnlineState();
    default: return 0;
    }
}

long NetPortC::connectTcpIp()
{
    GuardC lock(m_mutex);
    if (m_entry.mode != NETPORT_CLIENT || m_controller == nullptr) {
        return RC_NA;
    }
    return m_controller->connectNetPort(m_uiNetPortNumber - 1);
}

long NetPortC::disconnectTcpIp()
{
    GuardC lock(m_mutex);
    if (m_entry.mode == NETPORT_NONE || m_controller == nullptr) {
        return RC_NA;
    }
    long rc = m_controller->disconnectNetPort(m_uiNetPortNumber - 1);
    // A server is started again after the disconnect, ready for the next client; a client stays
    // disconnected.
    if (m_entry.mode == NETPORT_SERVER && rc == RC_OK) {
        rc = m_controller->connectNetPort(m_uiNetPortNumber - 1);
    }
    return rc;
}

} // namespace BSS::NET
