/*
 * Does the socket work of a client connection and leaves its timing to the state machine.
 * connectTcpIp, disconnectTcpIp and write only pass requests to that machine; setupConnection,
 * waitForConnection, recvData, writeData and shutdownConnection act on the socket. m_mutex guards
 * the settings, byte counters and connection time, and is not held during socket calls or while
 * consumers get their bytes, so a status request need not wait for the network.
 */
#include "Bss/Bss_Net/BSS_NET_NetTcpIpClient.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Socket.h"

#include <cstdio>
#include <string>

namespace BSS::NET {

using BSS::TSK::GuardC;
using CPI::RC_NOTOK;
using CPI::RC_OK;
using CPI::RC_TIME_OUT;
using WaitT = OS::TcpSocketC::WaitT;

namespace {
BSS::DBG::DbgLogFileC& tcpIpLog()
{
    // Created on first use and shared by all clients.
    static BSS::DBG::DbgLogFileC log("tcp-ip");
    return log;
}

// A timeout has its own code and is not logged, so a caller can tell it from a failure and wait
// again.
long resultOf(WaitT wait, const std::string& error)
{
    switch (wait) {
    case WaitT::Done: return RC_OK;
    case WaitT::TimedOut: return RC_TIME_OUT;
    default: tcpIpLog().logPrintf("Client: %s\n", error.c_str()); return RC_NOTOK;
    }
}
} // namespace

NetTcpIpClientC::NetTcpIpClientC(unsigned char taskId, BSS::TSK::SubjectC& subject)
    : ReaderBaseC(-1), m_task(taskId, QUEUE_LENGTH), m_stateMachine(*this, m_task, subject),
      m_socket(std::make_unique<OS::TcpSocketC>())
{
    addComponent(&m_task);
}

NetTcpIpClientC::~NetTcpIpClientC()
{
    // The container outlives the members, so it must give up its pointer before m_task is
    // destroyed.
    removeComponent(&m_task);
}

// Settings of another mode are ignored, still with RC_OK. An open connection is not touched;
// setupConnection reads the new values next time.
long NetTcpIpClientC::setPortConfig(const NetPortCfgT* config, bool)
{
    GuardC lock(m_mutex);
    if (config->mode == NETPORT_CLIENT) {
        m_config = *config;
    }
    return RC_OK;
}

long NetTcpIpClientC::getPortStatus(PortStatus& status)
{
    GuardC lock(m_mutex);
    status.tcpPort = m_config.client.remotePort;
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    // Week 0 counts as not connected. A start time that is not before now, as after the clock was
    // set back, gives a default duration instead of a negative one.
    if (m_connectionTime.getWeek() != 0 && m_connectionTime < now) {
        status.timeConnected = now - m_connectionTime;
    } else {
        status.timeConnected = BSS::TIM::GpsC();
    }
    std::snprintf(status.remoteAddress, sizeof status.remoteAddress, "%s",
                  OS::ipv4ToText(m_config.client.remoteAddress).c_str());
    status.bytesReceived = m_bytesReceived;
    status.bytesSent = m_bytesSent;
    return RC_OK;
}

long NetTcpIpClientC::connectTcpIp()
{
    return m_stateMachine.connectTcpIp();
}

long NetTcpIpClientC::disconnectTcpIp()
{
    return m_stateMachine.disconnectTcpIp();
}

void NetTcpIpClientC::start(BSS::TSK::StartModeT mode)
{
    // The task starts before the state machine that uses it; stop goes in the reverse order.
    SysComponentContainerC::start(mode);
    m_stateMachine.startStateMachine();
}

void NetTcpIpClientC::stop(BSS::TSK::StopModeT mode)
{
    m_stateMachine.stopStateMachine();
    SysComponentContainerC::stop(mode);
}

long NetTcpIpClientC::write(const unsigned char* data, unsigned short length)
{
    return m_stateMachine.write(data, length);
}

long NetTcpIpClientC::setupConnection()
{
    NetTcpIpClientCfgT remote;
    {
        // The settings are copied so that the lock is free while connecting.
        GuardC lock(m_mutex);
        remote = m_config.client;
    }
    std::string error;
    // error is passed by reference, so resultOf sees the text startConnect wrote.
    const long rc = resultOf(m_socket->startConnect(remote.remoteAddress, remote.remotePort, error), error);
    // A connection that is up at once is recorded here; one that takes longer is recorded by
    // waitForConnection.
    if (rc == RC_OK) {
        onConnectionEstablished();
    }
    return rc;
}

long NetTcpIpClientC::waitForConnection(long milliseconds)
{
    std::string error;
    const long rc = resultOf(m_socket->waitConnected(milliseconds, error), error);
    if (rc == RC_OK) {
        onConnectionEstablished();
    }
    return rc;
}

long NetTcpIpClientC::recvData()
{
    unsigned char buffer[RECEIVE_SIZE];
    const long count = m_socket->receive(buffer, sizeof buffer, RECEIVE_WAIT_MS);
    // Only a negative count is a failure. Zero means no data within the wait and gives RC_OK.
    if (count < 0) {
        return RC_NOTOK;
    }
    if (count > 0) {
        {
            GuardC lock(m_mutex);
            m_bytesReceived += static_cast<uint32_t>(count);
        }
        handleToConsumers(buffer, static_cast<unsigned short>(count));
    }
    return RC_OK;
}

long NetTcpIpClientC::writeData(const unsigned char* data, unsigned short length)
{
    // Bytes are counted only after the whole block was sent; a failed send adds nothing.
    if (!m_socket->sendAll(data, length, SEND_WAIT_MS)) {
        return RC_NOTOK;
    }
    GuardC lock(m_mutex);
    m_bytesSent += length;
    return RC_OK;
}

void NetTcpIpClientC::shutdownConnection(bool)
{
    m_socket->close();
    GuardC lock(m_mutex);
    // Makes getPortStatus stop reporting a connected time. The byte counters are not reset here.
    m_connectionTime = BSS::TIM::GpsC();
}

void NetTcpIpClientC::onConnectionEstablished()
{
    tcpIpLog().logPrintf("client connection established\n");
    GuardC lock(m_mutex);
    m_connectionTime = BSS::TIM::GpsC::getCurrentTime();
}

} // namespace BSS::NET
