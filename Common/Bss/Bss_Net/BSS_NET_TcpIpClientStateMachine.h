#pragma once
// The connection state machine of a TCP/IP client port: offline, setting up
// (retried every 2000 ms after a failure) and online. Every change and step
// runs as a command on the client's own command task.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

#include <cstdint>

namespace BSS::TSK {
class CommandTaskC;
class SubjectC;
} // namespace BSS::TSK

namespace BSS::NET {

class NetTcpIpClientC;

class TcpIpClientStateMachineC : public BSS::TSK::CommandC {
public:
    enum StateT : uint8_t { OFFLINE = 0, SETTING_UP = 1, ONLINE = 2 };
    enum SetupResultT : uint8_t { RESULT_NONE = 0, RESULT_WAITING = 1, RESULT_FAILED = 2, RESULT_CONNECTED = 3 };
    static constexpr unsigned long RETRY_MS = 2000;
    static constexpr long CONNECT_WAIT_MS = 1000;
    static constexpr unsigned long LEFT_SETTING_UP = 0x80000003;

    TcpIpClientStateMachineC(NetTcpIpClientC& client, BSS::TSK::CommandTaskC& task, BSS::TSK::SubjectC& subject);
    ~TcpIpClientStateMachineC();

    void startStateMachine();
    // Post the change to the port's task: RC_OK, or RC_NOTOK when its queue
    // refused it.
    [[nodiscard]] long connectTcpIp();
    [[nodiscard]] long disconnectTcpIp();
    void stopStateMachine();
    bool isOnline();
    unsigned char getOnlineState();
    // Sent only while online; otherwise RC_OK and nothing is sent.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length);

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

private:
    void onGoSettingUp(unsigned short force, unsigned long);
    void onGoOffline(unsigned short, unsigned long);
    // A step of the state entered as `generation`; older steps do nothing.
    void onStep(unsigned short, unsigned long generation);
    void onRetry(unsigned short, unsigned long);

    void changeState(StateT state, bool force);
    void leaveState(StateT next);
    void enterState();
    void stepSettingUp();
    void stepOnline();
    void queueStep();
    void armRetry();
    static SetupResultT resultOf(long rc);

    NetTcpIpClientC& m_client;
    BSS::TSK::CommandTaskC* m_poNetportTask;
    BSS::TSK::SubjectC& m_subject;
    BSS::TSK::TimeServiceRequestC m_retry;
    BSS::TSK::MutexC m_mutex;
    StateT m_state = OFFLINE;
    SetupResultT m_result = RESULT_NONE;
    // Counts entered states, so that a step queued for a state since left
    // does not run in the next one.
    unsigned long m_generation = 0;
};

} // namespace BSS::NET
