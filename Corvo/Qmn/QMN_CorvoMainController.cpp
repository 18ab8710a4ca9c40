/*
 * Starts the receiver system on a command task and takes it down again. A failed start and a
 * shutdown request end in the same teardown, which finishes by stopping that task.
 */
#include "Qmn/QMN_CorvoMainController.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Qmn/QMN_CorvoSystem.h"
#include "Qmn/QMN_FirmwareStatus.h"

#include <cstdio>

namespace QMN {

namespace {
constexpr long STOP_TIMEOUT_MS = 8000;
}

CorvoMainControllerC::CorvoMainControllerC(BSS::TSK::CommandTaskC* task)
    : m_task(task), m_shutdownObserver(&CorvoMainControllerC::onShutdownRequest, task, this),
      m_manualOffObserver(&CorvoMainControllerC::onShutdownRequest, task, this)
{
    if (task == nullptr) {
        SYS_panicRel("pTask", SYS_PANIC_TYPE, 0, 0, "QMN_CorvoMainController", __LINE__);
    }
}

void CorvoMainControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void CorvoMainControllerC::onAliveTimer(unsigned short, unsigned long)
{
    m_watchdog.setAlive();
}

void CorvoMainControllerC::startSystem(unsigned short, unsigned long)
{
    try {
        CorvoSystemC* system = new CorvoSystemC;
        system->init(BSS::TSK::StartModeT{0});
        BSS::HAL::HardwareControllerC* hardware = system->getSysServiceController()->getCommonHardwareController();
        // Attached before configure() and start(), so a request made during these steps already
        // has an observer.
        m_shutdownObserver.attach(hardware->getShutdownRequestSubject());
        m_manualOffObserver.attach(hardware->getEFIController()->getManualOffSubject());
        system->configure();
        system->start(BSS::TSK::StartModeT{0});
        FirmwareStatusC::setState(FirmwareStateT::RUNNING);
    } catch (...) {
        // Undo what was built and end the run, so that the caller of the
        // firmware entry gets control back and can show the reason.
        FirmwareStatusC::fail("system start", std::current_exception());
        // Called directly, so the teardown is done before startSystem() returns.
        onShutdownRequest(0, 0);
    }
}

void CorvoMainControllerC::onShutdownRequest(unsigned short, unsigned long)
{
    FirmwareStatusC::setState(FirmwareStateT::STOPPING);
    // The system is looked up through its global instance. If a failed start left none, the cast
    // gives null and only the task is stopped.
    if (auto* system = dynamic_cast<CorvoSystemC*>(CMN::CommonSystemC::c_poInstance)) {
        // True means that tasks had to be killed after the 8000 ms; the teardown goes on
        // regardless.
        if (system->stopWithin(STOP_TIMEOUT_MS)) {
            std::printf("tasks emergency-killed: the system did not stop within %ld ms\n", STOP_TIMEOUT_MS);
        }
        system->unconfigure();
        // Detached while the system that provided the subjects still exists.
        m_shutdownObserver.detach();
        m_manualOffObserver.detach();
        system->cleanup(BSS::TSK::StopModeT{0});
        delete system;
    }
    m_task->stop(BSS::TSK::StopModeT{0});
}

} // namespace QMN
