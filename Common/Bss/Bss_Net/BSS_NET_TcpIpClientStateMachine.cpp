/*
 * Drives a client connection from offline through setting up to online, as a chain of short
 * commands on the client's task. Each step does one bounded piece of work and queues the next, so
 * that a connect or disconnect request can run in between. changeState leaves the old state,
 * raises the generation and enters the new one, and steps carrying an older generation are
 * ignored. m_mutex guards state and result against callers on other threads and is locked again in
 * nested calls, so it has to be re-entrant.
 */
#include "Bss/Bss_Net/BSS_NET_TcpIpClientStateMachine.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Net/BSS_NET_NetTcpIpClient.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::NET {

using BSS::TSK::GuardC;
using BSS::TSK::Param0T;
using CPI::RC_OK;
using CPI::RC_TIME_OUT;

namespace {
BSS::DBG::DbgLogFileC& stateMachineLog()
{
    static BSS::DBG::DbgLogFileC log("tcp-ip");
    return log;
}
} // namespace

TcpIpClientStateMachineC::TcpIpClientStateMachineC(NetTcpIpClientC& client, BSS::TSK::CommandTaskC& task,
                                                   BSS::TSK::SubjectC& subject)
    : m_client(client), m_poNetportTask(&task), m_subject(subject)
{
}

// The timer request refers to this object, so it must be detached before the object goes away.
TcpIpClientStateMachineC::~TcpIpClientStateMachineC()
{
    m_retry.detach();
}

void TcpIpClientStateMachineC::startStateMachine()
{
    if (m_poNetportTask == nullptr) {
        SYS_PANIC("m_poNetportTask != 0", 0, 0);
    }
}

// Posts with force 0, so a request that runs while the machine is already setting up does not
// restart the attempt.
long TcpIpClientStateMachineC::connectTcpIp()
{
    return m_poNetportTask->requestExecution(Param0T(&TcpIpClientStateMachineC::onGoSettingUp), this, 0, 0);
}

long TcpIpClientStateMachineC::disconnectTcpIp()
{
    return m_poNetportTask->requestExecution(Param0T(&TcpIpClientStateMachineC::onGoOffline), this, 0, 0);
}

void TcpIpClientStateMachineC::stopStateMachine()
{
    // The task is stopped next: a refused post leaves the connection to the
    // client's own shutdown.
    (void)disconnectTcpIp();
}

bool TcpIpClientStateMachineC::isOnline()
{
    GuardC lock(m_mutex);
    return m_state == ONLINE;
}

// The values match the second argument of the notifications in enterState: 3 setting up, 1 online.
// 0 is offline.
unsigned char TcpIpClientStateMachineC::getOnlineState()
{
    GuardC lock(m_mutex);
    switch (m_state) {
    case SETTING_UP: return 3;
    case ONLINE: return 1;
    default: return 0;
    }
}

// Holding the mutex during the send keeps the state from changing, and so the connection from
// being shut down, before writeData returns.
long TcpIpClientStateMachineC::write(const unsigned char* data, unsigned short length)
{
    GuardC lock(m_mutex);
    return m_state == ONLINE ? m_client.writeData(data, length) : RC_OK;
}

void TcpIpClientStateMachineC::execute(Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void TcpIpClientStateMachineC::onGoSettingUp(unsigned short force, unsigned long)
{
    changeState(SETTING_UP, force != 0);
}

void TcpIpClientStateMachineC::onGoOffline(unsigned short, unsigned long)
{
    changeState(OFFLINE, false);
}

// The order matters: leaveState switches on the old m_state, and the generation must be raised
// before enterState, because the step queued there carries it. force allows re-entry into the same
// state, which is how a failed attempt starts again.
void TcpIpClientStateMachineC::changeState(StateT state, bool force)
{
    GuardC lock(m_mutex);
    if (state == m_state && !force) {
        return;
    }
    leaveState(state);
    stateMachineLog().logPrintf("Client state-change: %d -> %d\n", m_state, state);
    m_state = state;
    ++m_generation;
    enterState();
}

void TcpIpClientStateMachineC::leaveState(StateT next)
{
    switch (m_state) {
    case SETTING_UP:
        m_retry.detach();
        m_result = RESULT_NONE;
        // On the way to ONLINE the socket has just connected and must be kept.
        if (next != ONLINE) {
            // A connection attempt still in progress is given up.
            m_client.shutdownConnection(false);
            m_subject.notify(0, LEFT_SETTING_UP);
        }
        break;
    case ONLINE:
        m_client.shutdownConnection(false);
        m_subject.notify(0, 0);
        break;
    default: break;
    }
}

// Setting up starts the attempt at once. A failure waits for the timer; both waiting and connected
// continue through a queued step, so ONLINE is entered from stepSettingUp and not from here.
void TcpIpClientStateMachineC::enterState()
{
    switch (m_state) {
    case SETTING_UP:
        m_subject.notify(0, 3);
        m_result = resultOf(m_client.setupConnection());
        if (m_result == RESULT_FAILED) {
            armRetry();
        } else {
            queueStep();
        }
        break;
    case ONLINE:
        m_subject.notify(1, 1);
        queueStep();
        break;
    default: break;
    }
}

// The mutex is released before the step runs, because stepOnline has to wait for data without it.
void TcpIpClientStateMachineC::onStep(unsigned short, unsigned long generation)
{
    StateT state = OFFLINE;
    {
        GuardC lock(m_mutex);
        if (generation != m_generation) {
            return;
        }
        state = m_state;
    }
    if (state == SETTING_UP) {
        stepSettingUp();
    } else if (state == ONLINE) {
        stepOnline();
    }
}

// The timer carries no generation, so the current one is passed and the check in onStep lets it
// through. Once offline, the step does nothing.
void TcpIpClientStateMachineC::onRetry(unsigned short, unsigned long)
{
    onStep(0, m_generation);
}

// A result of RESULT_FAILED on entry means the retry time is over. Example: an attempt fails,
// armRetry waits 2000 ms, onRetry leads here, and the forced change shuts the old socket down and
// calls setupConnection again.
void TcpIpClientStateMachineC::stepSettingUp()
{
    GuardC lock(m_mutex);
    if (m_result == RESULT_FAILED) {
        changeState(SETTING_UP, true);
        return;
    }
    if (m_result == RESULT_WAITING) {
        m_result = resultOf(m_client.waitForConnection(CONNECT_WAIT_MS));
    }
    switch (m_result) {
    case RESULT_WAITING: queueStep(); break;
    case RESULT_CONNECTED: changeState(ONLINE, false); break;
    // m_result stays RESULT_FAILED, which makes the next step start a new attempt.
    case RESULT_FAILED: armRetry(); break;
    default: break;
    }
}

// A lost connection goes straight back to setting up, so the client reconnects without a new
// request.
void TcpIpClientStateMachineC::stepOnline()
{
    // Not under the mutex: the receive waits for data, and writers must not
    // wait for it.
    if (m_client.recvData() != RC_OK) {
        changeState(SETTING_UP, false);
    } else {
        queueStep();
    }
}

void TcpIpClientStateMachineC::queueStep()
{
    // A full queue would end the chain of steps for good: the retry timer
    // takes the next step instead.
    if (m_poNetportTask->requestExecution(Param0T(&TcpIpClientStateMachineC::onStep), this, 0, m_generation) !=
        RC_OK) {
        armRetry();
    }
}

// The request may still be attached from an earlier call, so it is detached before it is set up
// again. A failed attach is a panic, as no further step would then be scheduled.
void TcpIpClientStateMachineC::armRetry()
{
    m_retry.detach();
    m_retry.setProperties(RETRY_MS, Param0T(&TcpIpClientStateMachineC::onRetry), this);
    SYS_PANIC_UNLESS_OK(m_retry.attach(m_poNetportTask));
}

// Any code other than RC_OK and RC_TIME_OUT counts as a failure and leads to a retry.
TcpIpClientStateMachineC::SetupResultT TcpIpClientStateMachineC::resultOf(long rc)
{
    if (rc == RC_OK) {
        return RESULT_CONNECTED;
    }
    return rc == RC_TIME_OUT ? RESULT_WAITING : RESULT_FAILED;
}

} // namespace BSS::NET
