#pragma once
// What the NTRIP client and server share: a connection-oriented device
// behind an in-between port that the link holds (its bytes go to the link's
// line decoder, ordinary writes are dropped) until the caster grants the
// stream; requests written past the switch; a reactor on a command task
// that starts and stops the link, follows the device's online state and
// resends the request every 3 s while it is unanswered.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"

#include <condition_variable>
#include <mutex>
#include <string_view>

namespace CDV::COM {
class DevControllerC;
}

namespace CDV::REL {

// The agent text of the requests.
inline constexpr const char* NTRIP_AGENT = "Arvena System Zento/1.0";

// True when `text` can stand in an HTTP request line or header: printable
// characters without spaces, nor any of `forbidden`.
bool isNtripToken(std::string_view text, std::string_view forbidden = "");

class NtripLinkC;

class NtripReactorC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentC {
public:
    static constexpr unsigned long RESEND_MS = 3000;

    NtripReactorC(NtripLinkC* link, BSS::TSK::CommandTaskC* task);
    ~NtripReactorC();

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    [[nodiscard]] bool waitForStop(long milliseconds) override;

    void watchDevice(COM::DevControllerC* device);
    void startResending();
    void stopResending() { m_resendTimer.detach(); }

private:
    void cmdRestart(unsigned short event, unsigned long param);
    void cmdStop(unsigned short event, unsigned long param);
    void cmdCheck(unsigned short event, unsigned long param);
    void cmdResend(unsigned short event, unsigned long param);

    NtripLinkC* m_link;
    BSS::TSK::CommandTaskC* m_task;
    BSS::TSK::ObserverCmdGenC m_onlineObserver;
    BSS::TSK::ObserverCmdGenC m_overflowObserver;
    BSS::TSK::TimeServiceRequestC m_resendTimer;
    std::mutex m_stopMutex;
    std::condition_variable m_stopDone;
    bool m_stopped = true;
    // Set by the start's restart, on the task: a device notice queued before
    // it is not acted on, since the restart looks at the device itself.
    bool m_restarted = false;
    // Set while the connection the restart told the device to close has not
    // yet gone: notices of its coming up are not acted on either.
    bool m_reconnecting = false;
};

class NtripLinkC : public BSS::TSK::SysComponentContainerC {
public:
    ~NtripLinkC() override;
    NtripLinkC(const NtripLinkC&) = delete;
    NtripLinkC& operator=(const NtripLinkC&) = delete;

    void start(BSS::TSK::StartModeT mode) override;
    // Stops a started link and waits, however long it takes, until its stop
    // has run, so that no command of it is left queued; before it is deleted.
    void shutDown();
    void setDeviceController(COM::DevControllerC* device);
    BSS::TSK::SubjectC* getSubject();
    int getLinkState();

protected:
    NtripLinkC(BSS::TSK::CommandTaskC* task, COM::InBetweenPortC* port, unsigned short lineBuffer,
               CIO::LINE::LineConsumerC* replies);

    // Under the mutex: the link is up without a device controller, or when
    // the controller reports its device online.
    bool linkUp();
    // Writes a request past the switch.
    void writeRequest(std::string_view request);
    void disconnectDevice();
    // True when a device that was online was told to reconnect and took
    // both steps.
    bool reconnectDevice();

    // The state machine of the link, each called under the mutex.
    virtual void checkConnection() = 0;
    virtual void resend() = 0;
    // Goes offline at stop.
    virtual void toOffline() = 0;
    virtual bool reconnectsAtStart() const = 0;

    BSS::TSK::MutexC m_mutex;
    BSS::TSK::SubjectC m_subject;
    uint8_t m_state = 0;
    COM::InBetweenPortC* m_port;
    COM::DevControllerC* m_device = nullptr;
    CIO::LINE::LineDecoderC m_lines;
    NtripReactorC m_reactor;

private:
    friend class NtripReactorC;
    // True when it told the device to reconnect.
    bool restart(bool fresh);
    void stopped();

    CIO::LINE::LineConsumerC* m_replies;
};

// Puts a link made by `make` (none unless `enable`) in the place `slot` of a
// correction input or output, guarded by `mutex`. The old link leaves its
// place under the lock; `awaitUsers` then returns once the callers that took
// it from there earlier are done with it. It is shut down outside the lock,
// since its stop may notify observers that call back; only then does it
// leave the owner: removed while started, the owner would stop it and give
// the stop a few seconds only, and the link would be deleted with its stop
// still queued on its task.
template <class LinkT, class MakeT, class AwaitT>
void replaceNtripLink(BSS::TSK::SysComponentContainerC& owner, BSS::TSK::MutexC& mutex, LinkT*& slot, bool enable,
                      MakeT make, AwaitT awaitUsers)
{
    LinkT* previous = nullptr;
    {
        BSS::TSK::GuardC guard(mutex);
        previous = slot;
        slot = nullptr;
    }
    if (previous != nullptr) {
        awaitUsers();
        previous->shutDown();
        {
            BSS::TSK::GuardC guard(mutex);
            owner.removeComponent(previous);
        }
        delete previous;
    }
    BSS::TSK::GuardC guard(mutex);
    if (enable) {
        slot = make();
        owner.addComponent(slot);
    }
}

} // namespace CDV::REL
