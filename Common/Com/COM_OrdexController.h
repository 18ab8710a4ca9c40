#pragma once
// The remote-command server: answers remote procedure calls that arrive on
// the ports bound to it. Every framed request is queued to the server's own
// task, whose handler parses the header, hands the RPC number to the
// attached server stub sets in slot order and sends the reply the serving
// stub built. The server itself serves RPC 0; the firmware attaches its
// stub set with the rest.
//
// Server stubs decode their parameters and build their reply with the
// COM_ functions below, which work on the request being served; they may
// only be called inside a dispatch function.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Com/COM_OrdexPort.h"
#include "Com/COM_RpcRequest.h"

#include <memory>

namespace BSS::HAL {
class CommonTestC;
class ExtRS232PortC;
class HardwareControllerC;
} // namespace BSS::HAL
namespace CDT {
class DatControllerC;
}

namespace COM {

// A stub set's dispatch: RC_COM_UNKNOWN_RPC when it does not serve the
// number, otherwise 0 after it built the reply.
using DispatchT = unsigned short (*)(unsigned short rpc);

class OrdexControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 9;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr unsigned STUB_SLOTS = 3;
    // Self-test modes of runSelfTest.
    static constexpr unsigned short SELFTEST_RESET = 1;
    static constexpr unsigned short SELFTEST_ASCII = 2;
    static constexpr unsigned short SELFTEST_BINARY = 3;

    OrdexControllerC();
    ~OrdexControllerC() override;

    void init(BSS::TSK::StartModeT mode) override;
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    long test(BSS::TSK::TestModeT mode) override;

    void connect(BSS::HAL::HardwareControllerC& hardware);
    void connect(BSS::HAL::CommonTestC& tests);
    void connect(CDT::DatControllerC& datController);

    static OrdexControllerC* getCommonOrdexController() { return c_poCommonOrdexController; }
    static BSS::HAL::HardwareControllerC* getCommonHwController() { return c_poHwController; }
    static BSS::HAL::CommonTestC* getCommonTests() { return c_poCommonTests; }
    static CDT::DatControllerC* getDatController() { return c_poDatController; }

    // RC_IVPARAM without a dispatch, RC_IVRESULT when the three slots are
    // taken; the handle is 16 x (attach count) + slot. Both wait for a
    // request being dispatched on another thread: once a set is detached
    // none of its dispatch functions runs. The lock is recursive, so a
    // dispatch function's own thread may detach; the stubs that start a
    // shutdown post it to another task, whose stop of this server waits for
    // the request's dispatch here.
    [[nodiscard]] long attachServerStubs(DispatchT dispatch, unsigned short& handle);
    [[nodiscard]] long detachServerStubs(unsigned short handle);

    // Queues the request to the server task, which frees it. RC_SYSBUSY when
    // the queue refused it: the caller still owns it then.
    [[nodiscard]] long executeRpc(OrdexRpcC* rpc);
    // Activates a user configuration set later on the server task (after the
    // reply to the request that asked for it has gone).
    [[nodiscard]] long activateUserConfigSet(const char* name);

    bool isOrdexPort(unsigned char port);
    BSS::HAL::ExtRS232PortC* getRS232Port(unsigned char port, bool exclusive);
    [[nodiscard]] long releaseRS232Port(unsigned char port);

    [[nodiscard]] long activate(unsigned short port, unsigned long baud);
    long deactivate();

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    BSS::TSK::SubjectC* getExecuteRpcSubject() { return &m_executeRpcSubject; }
    BSS::TSK::SubjectC* getAckSubject() { return &m_ackSubject; }

    // The request handler: serves one packet, the output (reply and NUL) in
    // `out`; returns the protocol code. Runs on the server task, or in
    // the self-test while no requests are served.
    [[nodiscard]] unsigned short handleRequest(const unsigned char* packet, unsigned short length, unsigned char* out,
                                 unsigned short capacity, unsigned short& outLength);
    // Answers a request that could not be queued with the busy code, on
    // the caller's task, without touching the server task's request.
    static unsigned short buildBusyReply(const unsigned char* packet, unsigned short length, unsigned char* out,
                                         unsigned short capacity);
    [[nodiscard]] long runSelfTest(unsigned short mode, unsigned short number);

    // The request being served (valid inside a dispatch function).
    RpcRequestC& currentRequest() { return m_request; }

private:
    struct StubSlotT {
        DispatchT dispatch = nullptr;
        unsigned short handle = 0;
    };

    void execCmnd(unsigned short event, unsigned long param);
    void execActivateUserConfigSet(unsigned short event, unsigned long param);
    void resetState();

    static OrdexControllerC* c_poCommonOrdexController;
    static BSS::HAL::HardwareControllerC* c_poHwController;
    static BSS::HAL::CommonTestC* c_poCommonTests;
    static CDT::DatControllerC* c_poDatController;

    BSS::TSK::CommandTaskC m_task;
    unsigned short m_stubHandle = 0;
    PortConfigC m_portConfig;
    BSS::TSK::SubjectC m_executeRpcSubject;
    BSS::TSK::SubjectC m_ackSubject;
    // Held while the slots change and while a request walks them.
    BSS::TSK::MutexC m_slotsLock;
    StubSlotT m_slots[STUB_SLOTS];
    unsigned short m_attachCounter = 0;
    RpcRequestC m_request;
};

// Server-stub functions, on the request being served.
[[nodiscard]] bool COM_DecodeRequest(xdrproc_t routine, void* data);
void COM_Reply(short code);
[[nodiscard]] unsigned short COM_EncodeReply(xdrproc_t routine, void* data, unsigned short code);
[[nodiscard]] char* COM_AllocString();
void COM_FreeStrings();

} // namespace COM
