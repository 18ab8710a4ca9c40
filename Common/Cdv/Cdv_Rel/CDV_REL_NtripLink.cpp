#include "Cdv/Cdv_Rel/CDV_REL_NtripLink.h"

#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <chrono>

namespace CDV::REL {

using BSS::TSK::Param0T;

bool isNtripToken(std::string_view text, std::string_view forbidden)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || forbidden.find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

NtripReactorC::NtripReactorC(NtripLinkC* link, BSS::TSK::CommandTaskC* task)
    : m_link(link), m_task(task), m_onlineObserver(Param0T(&NtripReactorC::cmdCheck), task, this),
      m_overflowObserver(Param0T(&NtripReactorC::cmdRestart), task, this)
{
}

NtripReactorC::~NtripReactorC()
{
    m_onlineObserver.detach();
    m_overflowObserver.detach();
    m_resendTimer.detach();
}

void NtripReactorC::start(BSS::TSK::StartModeT mode)
{
    SysComponentC::start(mode);
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stopped = false;
    }
    if (m_task->requestExecution(Param0T(&NtripReactorC::cmdRestart), this, 1, 0) != CPI::RC_OK) {
        SYS_PANIC("requestExecution:%lx, %lx", 1, 0);
    }
}

void NtripReactorC::stop(BSS::TSK::StopModeT mode)
{
    m_onlineObserver.detach();
    m_overflowObserver.detach();
    m_resendTimer.detach();
    // The stop runs on the task, after the commands queued before it: run
    // here beside them, it would race them, and a restart still queued would
    // start the link again after its stop. A full queue keeps it until the
    // task has worked the queue off.
    if (m_task->isRunning()) {
        m_task->requestExecutionKept(Param0T(&NtripReactorC::cmdStop), this, 0, 0);
    } else {
        // Nothing would run it; a restart queued for the task's next run
        // would start the link again after its stop, or run on it deleted.
        m_task->withdraw(this);
        cmdStop(0, 0);
    }
    SysComponentC::stop(mode);
}

bool NtripReactorC::waitForStop(long milliseconds)
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    if (milliseconds < 0) {
        m_stopDone.wait(lock, [this] { return m_stopped; });
        return true;
    }
    return m_stopDone.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopped; });
}

void NtripReactorC::watchDevice(COM::DevControllerC* device)
{
    m_onlineObserver.detach();
    BSS::TSK::SubjectC* online = device != nullptr ? device->getOnlineSubject() : nullptr;
    if (online != nullptr) {
        m_onlineObserver.attach(online);
    }
}

void NtripReactorC::startResending()
{
    m_resendTimer.detach();
    m_resendTimer.setProperties(BSS::TIM::RateC(RESEND_MS), 0, Param0T(&NtripReactorC::cmdResend), this, false);
    SYS_PANIC_UNLESS_OK(m_resendTimer.attach(m_task));
}

void NtripReactorC::cmdRestart(unsigned short event, unsigned long)
{
    if (event != 0) {
        m_restarted = true;
        m_overflowObserver.attach(m_task->getOverflowSubject());
    }
    if (m_link->restart(event != 0)) {
        m_reconnecting = true;
    }
}

void NtripReactorC::cmdStop(unsigned short, unsigned long)
{
    // A restart queued before the stop watched the task's overflow again.
    m_overflowObserver.detach();
    m_restarted = false;
    m_reconnecting = false;
    m_link->stopped();
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_stopped = true;
    m_stopDone.notify_all();
}

void NtripReactorC::cmdCheck(unsigned short event, unsigned long param)
{
    if (!m_restarted) {
        return;
    }
    // A device reports leaving its online state with event 0, parameter 0.
    const bool left = event == 0 && param == 0;
    // Until then, after the restart's reconnect, the device still counts as
    // online on the connection about to close; a request made there is lost
    // with it, and the caster's answer too.
    if (m_reconnecting && !left) {
        return;
    }
    m_reconnecting = false;
    BSS::TSK::GuardC guard(m_link->m_mutex);
    // The link may be up again by now, but on a new connection the caster
    // knows nothing of the request.
    if (left) {
        m_link->toOffline();
    }
    m_link->checkConnection();
}

void NtripReactorC::cmdResend(unsigned short, unsigned long)
{
    BSS::TSK::GuardC guard(m_link->m_mutex);
    m_link->resend();
}

NtripLinkC::NtripLinkC(BSS::TSK::CommandTaskC* task, COM::InBetweenPortC* port, unsigned short lineBuffer,
                       CIO::LINE::LineConsumerC* replies)
    : m_port(port), m_lines(lineBuffer, '\n', -1), m_reactor(this, task), m_replies(replies)
{
}

NtripLinkC::~NtripLinkC()
{
    removeComponent(&m_reactor);
}

void NtripLinkC::start(BSS::TSK::StartModeT mode)
{
    {
        BSS::TSK::GuardC guard(m_mutex);
        toOffline();
    }
    m_lines.attach(m_replies);
    m_port->setExclusiveConsumer(&m_lines);
    m_port->incrLock();
    SysComponentContainerC::start(mode);
}

void NtripLinkC::shutDown()
{
    if (SysComponentC::getState() == STATE_STARTED) {
        // Without a deadline: the stop is a kept post of the link's task and
        // runs once the commands queued before it are done, each bounded by
        // its device's time-outs. Given up on earlier, the link was deleted
        // with its stop still queued, and the stop then ran on a deleted link.
        stopWithin(-1);
    }
}

bool NtripLinkC::restart(bool fresh)
{
    BSS::TSK::GuardC guard(m_mutex);
    // The device goes offline some time after it was told to reconnect: the
    // request waits for its new connection, whose coming online is checked
    // then. Asked on the old one, it went out on a connection about to
    // close, and what the caster sent there was lost.
    if (fresh && reconnectsAtStart() && reconnectDevice()) {
        return true;
    }
    checkConnection();
    return false;
}

void NtripLinkC::stopped()
{
    {
        BSS::TSK::GuardC guard(m_mutex);
        toOffline();
    }
    m_port->decrLock();
    // Outside the mutex: a delivery to the line decoder may be waiting for it.
    m_port->setExclusiveConsumer(nullptr);
    m_lines.detach(m_replies);
}

void NtripLinkC::setDeviceController(COM::DevControllerC* device)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_device = device;
    m_reactor.watchDevice(device);
    checkConnection();
}

BSS::TSK::SubjectC* NtripLinkC::getSubject()
{
    BSS::TSK::GuardC guard(m_mutex);
    return &m_subject;
}

int NtripLinkC::getLinkState()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_state;
}

bool NtripLinkC::linkUp() { return m_device == nullptr || m_device->isOnline(); }

void NtripLinkC::writeRequest(std::string_view request)
{
    COM::ExclusiveLockC* lock = m_port->getExclAccessLock();
    BSS::TSK::GuardC guard(*lock);
    // A request that did not go out goes unanswered like one the caster
    // ignored: the mount point request is sent again, a source table's
    // wait runs out.
    (void)lock->write(reinterpret_cast<const unsigned char*>(request.data()), static_cast<unsigned short>(request.size()));
}

void NtripLinkC::disconnectDevice()
{
    if (m_device != nullptr) {
        // After a refusal: a device that stays connected carries nothing,
        // the link stays rejected.
        (void)m_device->disconnect();
    }
}

bool NtripLinkC::reconnectDevice()
{
    if (m_device == nullptr || !m_device->isOnline() || m_device->getOnlineSubject() == nullptr) {
        return false;
    }
    // A device that refused either step is not about to reconnect: its
    // notices would never come, and the link is checked as it is.
    return m_device->disconnect() == CPI::RC_OK && m_device->connect() == CPI::RC_OK;
}

} // namespace CDV::REL
