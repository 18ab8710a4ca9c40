/*
 * Runs a server port as one loop: wait for set-up, take in a client, receive and pass on bytes,
 * close the connection when told to. Control from outside comes through flags; m_enabled is
 * atomic, the others are read and written under m_flagMutex. A stop request and a client that left
 * both raise the same stop flag, so closing happens in one place. stop raises the stop and exit
 * flags and start clears them, which lets the same object run again.
 */
#include "Bss/Bss_Net/BSS_NET_NetPortTask.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Net/BSS_NET_NetTcpIpServer.h"
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace BSS::NET {

using BSS::TSK::GuardC;
using CPI::RC_OK;

// A null server gives NETPORT_NONE, and main then returns at once with a message instead of
// entering the loop.
NetPortTaskC::NetPortTaskC(NetTcpIpServerC* server, NetTcpIpClientC* client, unsigned char taskId,
                           short readerArgument, BSS::TSK::SubjectC* subject)
    : TaskC(taskId), ReaderBaseC(readerArgument), m_server(server),
      m_mode(server ? NETPORT_SERVER : NETPORT_NONE), m_subject(subject)
{
    if (client != nullptr) {
        SYS_PANIC("pNetTcpIpClient == 0", 0, 0);
    }
}

NetPortTaskC::~NetPortTaskC() = default;

void NetPortTaskC::main()
{
    if (m_mode != NETPORT_SERVER) {
        std::fprintf(stderr, "main() task failed\n");
        return;
    }
    mainServer();
}

void NetPortTaskC::mainServer()
{
    BSS::DBG::DbgLogFileC log("tcp-ip");
    // One byte more than is received, for a terminator.
    unsigned char buffer[RECEIVE_SIZE + 1];
    while (m_enabled) {
        if (!m_server->bIsServerSetup()) {
            ++m_waitCounter;
            delay(PASS_WAIT_MS);
            log.logPrintf("Server: wait for setup ... \n");
            // With a limit of 5 the test first holds on the sixth pass, so set-up is tried after
            // about six seconds of waiting. The counter is cleared whether or not it worked, which
            // spaces out the next try equally.
            if (m_waitCounter > SETUP_RETRY_PASSES) {
                if (m_server->setupServer() == RC_OK) {
                    m_server->SetServerSetup(true);
                    log.logPrintf("Server: setup successfull\n");
                }
                m_waitCounter = 0;
            }
        } else if (!getStopConnectionFlag()) {
            // A client is accepted only while none is connected. The set-up is checked again
            // because it may have been withdrawn since the test above. On failure the flag stays
            // set and the next pass tries again.
            if (getIsNewServerConnection() && m_server->bIsServerSetup() &&
                m_server->setupSocketConnection() == RC_OK) {
                // The stop flag is not cleared here: it is clear on this
                // path, and a stop asked for meanwhile must not be lost.
                setIsNewServerConnection(false);
                setIsConnectionClosed(false);
                setIsConnectionActive(true);
                log.logPrintf("Server: new connection established\n");
            }
            if (getIsConnectionActive()) {
                const long count = m_server->receiveData(buffer, RECEIVE_SIZE);
                // Zero matches neither branch: nothing arrived, the connection stays and the next
                // pass receives again.
                if (count > 0) {
                    buffer[count] = 0;
                    // The bytes themselves may carry credentials: only their count is logged.
                    log.logPrintf("Server: read %ld bytes\n", count);
                    handleToConsumers(buffer, static_cast<unsigned short>(count));
                } else if (count < 0) {
                    // The connection is not closed here; the block below sees the stop flag in
                    // this same pass. The remote flag only tells the log which side ended it.
                    setRemoteShutDown(true);
                    setStopConnectionFlag(true);
                }
            }
        }
        // Not an else branch, so a stop raised while receiving is handled without waiting for
        // another pass, and one raised before set-up is handled too.
        if (getStopConnectionFlag()) {
            log.logPrintf("Server: try to stop connection ... \n");
            // If closing fails, the flags stay as they are and the next pass tries again, unless
            // the task is to exit.
            if (m_server->stopSocketConnection() == RC_OK) {
                if (getRemoteShutDown()) {
                    setRemoteShutDown(false);
                    log.logPrintf("Server: remote shutdown\n");
                } else {
                    log.logPrintf("Server: internal shutdown\n");
                }
                setIsConnectionActive(false);
                setIsConnectionClosed(true);
                // Opens the way for the next client, since accepting depends on this flag.
                setIsNewServerConnection(true);
                if (!getExitTask()) {
                    setStopConnectionFlag(false);
                }
            }
            // No wait on exit, so that stopping the task is not held up by a second.
            if (!getExitTask()) {
                delay(PASS_WAIT_MS);
            }
        }
        if (getExitTask()) {
            break;
        }
    }
}

void NetPortTaskC::start(BSS::TSK::StartModeT mode)
{
    // Both flags may still be set from an earlier stop; left set, they would end the loop in its
    // first pass. They are cleared before the task runs.
    setExitTask(false);
    setStopConnectionFlag(false);
    TaskC::start(mode);
}

void NetPortTaskC::stop(BSS::TSK::StopModeT mode)
{
    // The flags go up before the base class stops the task, because the loop looks at them to
    // close the connection and leave.
    setStopConnectionFlag(true);
    setExitTask(true);
    TaskC::stop(mode);
}

// The flag comes by reference so that it is read under the lock; by value it would be read before
// the lock is taken.
bool NetPortTaskC::getFlag(const bool& flag)
{
    GuardC lock(m_flagMutex);
    return flag;
}

void NetPortTaskC::setFlag(bool& flag, bool value)
{
    GuardC lock(m_flagMutex);
    flag = value;
}

void NetPortTaskC::setIsConnectionActive(bool value)
{
    GuardC lock(m_flagMutex);
    // Setting the same value again notifies nobody. Test, change and notification share one lock,
    // so notifications follow the order of the changes.
    if (m_connectionActive == value) {
        return;
    }
    m_connectionActive = value;
    if (m_subject) {
        m_subject->notify(value ? 1 : 0, value ? 1 : 0);
    }
}

void NetPortTaskC::setStopConnectionFlag(bool value) { setFlag(m_stopConnection, value); }
void NetPortTaskC::setIsConnectionClosed(bool value) { setFlag(m_connectionClosed, value); }
void NetPortTaskC::setIsNewServerConnection(bool value) { setFlag(m_newServerConnection, value); }
void NetPortTaskC::setIsNewClientConnection(bool value) { setFlag(m_newClientConnection, value); }
void NetPortTaskC::setExitTask(bool value) { setFlag(m_exitTask, value); }
void NetPortTaskC::setRemoteShutDown(bool value) { setFlag(m_remoteShutDown, value); }
bool NetPortTaskC::getStopConnectionFlag() { return getFlag(m_stopConnection); }
bool NetPortTaskC::getIsConnectionClosed() { return getFlag(m_connectionClosed); }
bool NetPortTaskC::getIsNewServerConnection() { return getFlag(m_newServerConnection); }
bool NetPortTaskC::getIsNewClientConnection() { return getFlag(m_newClientConnection); }
bool NetPortTaskC::getIsConnectionActive() { return getFlag(m_connectionActive); }
bool NetPortTaskC::getExitTask() { return getFlag(m_exitTask); }
bool NetPortTaskC::getRemoteShutDown() { return getFlag(m_remoteShutDown); }

} // namespace BSS::NET
