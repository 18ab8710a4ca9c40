#include "Wup/WUP_Controller.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

namespace WUP {

ControllerC::ControllerC()
{
    m_alarmObserver.setProperties(&ControllerC::handleEFIReq, &m_task, this);
    m_store.setEndTimer(&m_endTimer);
    addComponent(&m_task);
}

ControllerC::~ControllerC()
{
    m_alarmObserver.detach();
    m_endTimer.detach();
    m_store.getRTCManager().connect(nullptr, nullptr);
    removeComponent(&m_task);
}

void ControllerC::connect(BSS::HAL::HardwareControllerC* hardwareController)
{
    if (hardwareController == nullptr) {
        SYS_PANIC("&roCommonHwController != 0", 0, 0);
        return;
    }
    m_hardwareController = hardwareController;
}

void ControllerC::disconnect()
{
    m_alarmObserver.detach();
    m_store.getRTCManager().connect(nullptr, nullptr);
    m_hardwareController = nullptr;
}

long ControllerC::readPowerUpMode(BSS::HAL::EFI_POWER_UP_MODE* mode)
{
    if (m_hardwareController == nullptr) {
        return CPI::RC_NOTOK;
    }
    return m_hardwareController->getEFIController()->GetPowerUpMode(mode);
}

void ControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    if (m_hardwareController != nullptr) {
        BSS::HAL::EFIControllerC* efi = m_hardwareController->getEFIController();
        m_alarmObserver.attach(efi->getRTCAlarmSubject());
        m_store.getRTCManager().connect(&m_task, efi);
    }
    (void)m_store.loadWakeUpList(); // no list yet is the empty list
    handleNextWakeUpSession();
}

void ControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_alarmObserver.detach();
    m_endTimer.detach();
    m_store.getRTCManager().connect(nullptr, nullptr);
    SysComponentContainerC::stop(mode);
}

void ControllerC::armEndTimer(const WakeUpSessionC& session)
{
    BSS::TIM::GpsTimeC end(session.getNextEnd());
    end.toTimeBase(BSS::TIM::TB_GPS);
    m_endTimer.detach();
    m_endTimer.setProperties(end, &ControllerC::handleTimerReq, this);
    SYS_PANIC_UNLESS_OK(m_endTimer.attach(&m_task));
}

void ControllerC::handleNextWakeUpSession()
{
    std::printf("WUP::ControllerC::handleNextWakeUpSession()\n");
    m_alarmOccurred = false;
    std::lock_guard guard(m_store.getLock());
    BSS::HAL::EFI_POWER_UP_MODE powerUp = 0;
    WakeUpSessionC* youngest = m_store.getYoungest();
    if (readPowerUpMode(&powerUp) == CPI::RC_OK && powerUp == POWER_UP_BY_ALARM && youngest != nullptr) {
        std::printf(" -> alarm occured\n");
        m_alarmOccurred = true;
        armEndTimer(*youngest);
        std::printf("ExecCount: %d; Start Time: %f; End time: %f\n", youngest->getExecutionCount(),
                    youngest->getNextStart().getDate(), youngest->getNextEnd().getDate());
        m_store.countExecution(youngest);
    }
    // A list that could not be saved stays in memory; the next change saves it again.
    (void)m_store.removeInvalidWakeupSessions();
}

void ControllerC::handleEFIReq(unsigned short, unsigned long)
{
    std::printf("WUP::ControllerC::handleEFIReq\n");
    {
        // The execution that starts now ends on its own timer, also when the
        // system was already running at the alarm.
        std::lock_guard guard(m_store.getLock());
        if (WakeUpSessionC* youngest = m_store.getYoungest()) {
            armEndTimer(*youngest);
        }
    }
    m_wakeUpSubject.notify(0, RTC_ALARM);
    // No session left, or a list not saved: the sessions in memory still run.
    (void)m_store.setupNextWakeUpSession();
}

void ControllerC::handleTimerReq(unsigned short, unsigned long)
{
    std::printf("WUP::ControllerC::handleTimerReq: timer for shut down\n");
    m_store.endExecution(); // the switch-off may be refused: the run is over all the same
    m_wakeUpSubject.notify(0, SESSION_END_REACHED);
}

} // namespace WUP
