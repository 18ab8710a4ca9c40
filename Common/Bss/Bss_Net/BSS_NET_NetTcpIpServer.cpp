/*
 * Accepts one remote TCP client on the configured local port and moves bytes both ways, with every
 * wait bounded by a timeout. The reading task admits a client through setupSocketConnection, polls
 * receiveData and ends with stopSocketConnection, while other threads may write, stop the port or
 * ask for its status. Configuration, connection data and the task pointer share m_configMutex, the
 * byte counters have their own mutex, and each socket has one too. m_configMutex is never held
 * while a socket mutex is being taken, so a slow accept or send does not block configuration
 * calls.
 */
#include "Bss/Bss_Net/BSS_NET_NetTcpIpServer.h"

#include "Bss/Bss_Net/BSS_NET_NetPortTask.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Socket.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace BSS::NET {

using BSS::TSK::GuardC;
using CPI::RC_NA;
using CPI::RC_NOTOK;
using CPI::RC_OK;

NetTcpIpServerC::NetTcpIpServerC()
    : m_listener(std::make_unique<OS::TcpSocketC>()), m_connection(std::make_unique<OS::TcpSocketC>())
{
}

// Defaulted here because the header only forward-declares OS::TcpSocketC, and the unique_ptr
// members need the complete type to delete it.
NetTcpIpServerC::~NetTcpIpServerC() = default;

void NetTcpIpServerC::attachTask(NetPortTaskC* task)
{
    GuardC lock(m_configMutex);
    m_task = task;
}

// config must not be null. A configuration of another mode leaves the previous server settings in
// place, yet the enabled flag is still passed on and the result is still RC_OK.
long NetTcpIpServerC::setPortConfig(const NetPortCfgT* config, bool enabled)
{
    GuardC lock(m_configMutex);
    if (m_task) {
        m_task->setEnableFlag(enabled);
    }
    if (config->mode == NETPORT_SERVER) {
        m_config = *config;
    }
    return RC_OK;
}

unsigned char NetTcpIpServerC::getNetInterfType()
{
    GuardC lock(m_configMutex);
    return m_config.server.netInterfType;
}

bool NetTcpIpServerC::isActive()
{
    return isOnline();
}

// The answer comes from the attached task, not from m_connection; without a task the port counts
// as offline.
bool NetTcpIpServerC::isOnline()
{
    GuardC lock(m_configMutex);
    return m_task != nullptr && m_task->getIsConnectionActive();
}

unsigned char NetTcpIpServerC::getOnlineState()
{
    return isOnline() ? 1 : 0;
}

// The two start mutexes are taken in the same order here and in the attach and detach methods; a
// different order in one of them could deadlock. A failed set-up is not returned to the caller, it
// shows as bIsServerSetup() being false.
void NetTcpIpServerC::start(BSS::TSK::StartModeT mode)
{
    GuardC first(m_startMutex1);
    GuardC second(m_startMutex2);
    SysComponentC::start(mode);
    m_serverSetup = setupServer() == RC_OK;
}

// Consumers are kept by the task, not here: a consumer attached before attachTask is dropped
// without a report.
void NetTcpIpServerC::attach(BSS::BIO::ReadConsumerC* consumer)
{
    GuardC first(m_startMutex1);
    GuardC second(m_startMutex2);
    if (m_task) {
        m_task->attach(consumer);
    }
}

void NetTcpIpServerC::detach(BSS::BIO::ReadConsumerC* consumer)
{
    GuardC first(m_startMutex1);
    GuardC second(m_startMutex2);
    if (m_task) {
        m_task->detach(consumer);
    }
}

void NetTcpIpServerC::detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer)
{
    GuardC first(m_startMutex1);
    GuardC second(m_startMutex2);
    if (m_task) {
        m_task->detachWhileInCallback(consumer);
    }
}

long NetTcpIpServerC::getPortStatus(PortStatus& status)
{
    GuardC lock(m_configMutex);
    status.tcpPort = m_config.server.localPort;
    if (m_connectionTime.getWeek() != 0 && m_connectionTime.getMilliseconds() != 0) {
        m_lastStatusTime = BSS::TIM::GpsC::getCurrentTime();
        status.timeConnected = m_lastStatusTime - m_connectionTime;
    } else {
        status.timeConnected = BSS::TIM::GpsC();
    }
    // At most 17 characters are copied, which leaves index 17 of the 18-byte field for the
    // terminator.
    const std::size_t length = ::strnlen(m_remoteAddress, sizeof status.remoteAddress - 1);
    std::memcpy(status.remoteAddress, m_remoteAddress, length);
    status.remoteAddress[length] = 0;
    // The counter mutex is taken inside m_configMutex here. The counter methods take no further
    // lock, which keeps this nesting free of deadlock.
    status.bytesReceived = static_cast<uint32_t>(getReceivedBytes());
    status.bytesSent = static_cast<uint32_t>(getSendBytes());
    return RC_OK;
}

void NetTcpIpServerC::IncNumberOfConnections()
{
    GuardC lock(m_configMutex);
    ++m_connections;
}

void NetTcpIpServerC::DecNumberOfConnections()
{
    GuardC lock(m_configMutex);
    // The count is unsigned, so a decrement at 0 would wrap to 65535.
    if (m_connections > 0) {
        --m_connections;
    }
}

unsigned short NetTcpIpServerC::getNumberOfConnections()
{
    GuardC lock(m_configMutex);
    return m_connections;
}

void NetTcpIpServerC::addReceivedBytes(unsigned long count)
{
    GuardC lock(m_counterMutex);
    // The counter is 32 bits wide and wraps: 4294967295 plus 1 gives 0.
    m_bytesReceived += static_cast<uint32_t>(count);
}

unsigned long NetTcpIpServerC::getReceivedBytes()
{
    GuardC lock(m_counterMutex);
    return m_bytesReceived;
}

void NetTcpIpServerC::addSendBytes(unsigned long count)
{
    GuardC lock(m_counterMutex);
    m_bytesSent += static_cast<uint32_t>(count);
}

unsigned long NetTcpIpServerC::getSendBytes()
{
    GuardC lock(m_counterMutex);
    return m_bytesSent;
}

// The port is copied out first so that the two mutexes are not nested. A listener that is already
// open keeps its port, so a changed localPort takes effect only after stopPort has closed it.
long NetTcpIpServerC::setupServer()
{
    uint16_t port = 0;
    {
        GuardC lock(m_configMutex);
        port = m_config.server.localPort;
    }
    std::lock_guard lock(m_listenMutex);
    if (m_listener->isOpen()) {
        return RC_OK;
    }
    std::string error;
    if (!m_listener->listen(port, error)) {
        m_log.logPrintf("Server: port %u: %s\n", port, error.c_str());
        return RC_NOTOK;
    }
    return RC_OK;
}

// Only raises the flag; the listening socket is opened by setupServer.
long NetTcpIpServerC::startPort()
{
    m_serverSetup = true;
    return RC_OK;
}

// The connection itself is not closed here, since that belongs to the task's thread; the task gets
// a stop flag instead. Closing the listener may have to wait for an accept in progress, up to
// ACCEPT_WAIT_MS.
long NetTcpIpServerC::stopPort()
{
    m_serverSetup = false;
    {
        std::lock_guard lock(m_listenMutex);
        m_listener->close();
    }
    // Also while a client is being accepted, so that it does not stay.
    GuardC lock(m_configMutex);
    if (m_task) {
        m_task->setStopConnectionFlag(true);
    }
    return RC_OK;
}

// The client is accepted into a local socket and reaches m_connection only after its address has
// been admitted, so a refused client never becomes visible to write.
long NetTcpIpServerC::setupSocketConnection()
{
    OS::TcpSocketC client;
    uint32_t address = 0;
    {
        std::lock_guard lock(m_listenMutex);
        if (m_listener->accept(client, address, ACCEPT_WAIT_MS) != OS::TcpSocketC::WaitT::Done) {
            return RC_NOTOK;
        }
    }
    if (!checkIpAdressRange(address)) {
        m_log.logPrintf("Server: connection from %s refused\n", OS::ipv4ToText(address).c_str());
        return RC_NOTOK;
    }
    {
        // A writer may be using the old socket, so it is replaced under the mutex that write
        // holds.
        std::lock_guard lock(m_connectionMutex);
        *m_connection = std::move(client);
    }
    GuardC lock(m_configMutex);
    std::snprintf(m_remoteAddress, sizeof m_remoteAddress, "%s", OS::ipv4ToText(address).c_str());
    m_connectionTime = BSS::TIM::GpsC::getCurrentTime();
    ++m_connections;
    return RC_OK;
}

long NetTcpIpServerC::stopSocketConnection()
{
    {
        std::lock_guard lock(m_connectionMutex);
        m_connection->close();
    }
    GuardC lock(m_configMutex);
    m_connectionTime = BSS::TIM::GpsC();
    if (m_connections > 0) {
        --m_connections;
    }
    return RC_OK;
}

// Reads without m_connectionMutex, so that waiting for data does not hold up writers. Results of 0
// and below are passed on uncounted.
long NetTcpIpServerC::receiveData(unsigned char* buffer, unsigned short size)
{
    // The connection is closed only on this (the task's) thread.
    const long count = m_connection->receive(buffer, size, RECEIVE_WAIT_MS);
    if (count > 0) {
        addReceivedBytes(static_cast<unsigned long>(count));
    }
    return count;
}

bool NetTcpIpServerC::checkIpAdressRange(uint32_t address)
{
    GuardC lock(m_configMutex);
    // Network byte order does not sort numerically on a little-endian machine, so both limits and
    // the address are converted before they are compared.
    const uint32_t host = ntohl(address);
    bool anyRange = false;
    for (const NetAddressRangeT& range : m_config.server.ranges) {
        // Only an entry with both limits 0 is unused; one with first 0 and a non-zero last still
        // counts as a range.
        if (range.first == 0 && range.last == 0) {
            continue;
        }
        anyRange = true;
        const uint32_t first = ntohl(range.first);
        // A last of 0 means a single address: with first 5 and last 0 only 5 matches, while 100 to
        // 200 admits 150 and both ends but not 201.
        const uint32_t last = range.last == 0 ? first : ntohl(range.last);
        if (host >= first && host <= last) {
            return true;
        }
    }
    return !anyRange;
}

// The mutex is held for the whole send, so that blocks of two writers do not mix and the task
// cannot close the socket halfway. Bytes are counted only when the whole block was sent.
long NetTcpIpServerC::write(const unsigned char* data, unsigned short length)
{
    std::lock_guard lock(m_connectionMutex);
    if (!m_connection->isOpen()) {
        return RC_NA;
    }
    if (!m_connection->sendAll(data, length, SEND_WAIT_MS)) {
        return RC_NOTOK;
    }
    addSendBytes(length);
    return RC_OK;
}

} // namespace BSS::NET
