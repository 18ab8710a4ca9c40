/*
 * Runs the monitor's work as commands on its own task. The periodic tick and the memory device
 * notification both end in updateFreeSpace, which samples four devices and hands the figures to
 * the device controller. connect must come before the start command runs: onStart reads m_devices
 * once, and finding null it arms the tick but leaves the device observer unattached.
 */
#include "Csc/CSC_SystemMonitorer.h"

#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

namespace CSC {

using BSS::HAL::MemDeviceType;

SystemMonitorerC::SystemMonitorerC()
{
    m_deviceObserver.setProperties(&SystemMonitorerC::onMemoryDevices, &m_task, this);
}

void SystemMonitorerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void SystemMonitorerC::connect(BSS::HAL::MemDeviceControllerC& devices)
{
    m_devices = &devices;
    // Runs on the caller's task, not on m_task.
    updateFreeSpace(true);
}

long SystemMonitorerC::requestStart()
{
    return m_task.requestExecution(&SystemMonitorerC::onStart, this, 1, 0);
}

void SystemMonitorerC::detachRequests()
{
    m_tick.detach();
    m_deviceObserver.detach();
}

void SystemMonitorerC::onStart(unsigned short event, unsigned long)
{
    if (event == 0) {
        return;
    }
    m_tick.setProperties(BSS::TIM::RateC(TICK_MS), TICK_OFFSET_MS, &SystemMonitorerC::onTick, this, true);
    SYS_PANIC_UNLESS_OK(m_tick.attach(&m_task));
    if (BSS::HAL::MemDeviceControllerC* devices = m_devices.load()) {
        m_deviceObserver.attach(devices->getPCCardChangedSubject());
    }
}

void SystemMonitorerC::onTick(unsigned short, unsigned long)
{
    updateFreeSpace(false);
}

void SystemMonitorerC::onMemoryDevices(unsigned short, unsigned long)
{
    // Loaded once, so that the null test and the call see the same pointer.
    BSS::HAL::MemDeviceControllerC* devices = m_devices.load();
    if (devices != nullptr && devices->isAvailable(BSS::HAL::MEM_CFCARD)) {
        CDT::FIL::PathMapC::createDefDir(BSS::HAL::MEM_CFCARD);
        CDT::FIL::PathMapC::createDefFiles(BSS::HAL::MEM_CFCARD);
    }
    // Forced for a removal too, so the cleared mask bit is passed on.
    updateFreeSpace(true);
}

void SystemMonitorerC::updateFreeSpace(bool forced)
{
    BSS::HAL::MemDeviceControllerC* devices = m_devices.load();
    if (devices == nullptr) {
        return;
    }
    // The simulated hardware keeps every device on the one host drive.
    constexpr MemDeviceType ORDER[] = {BSS::HAL::MEM_CFCARD, BSS::HAL::MEM_INTERNAL, BSS::HAL::MEM_FLASH,
                                       BSS::HAL::MEM_RAMDISK};
    // Device i of ORDER fills figures[2i] with total and figures[2i + 1] with free space, and sets
    // bit i of the mask. With only card and flash available the mask is 1 | 4 = 5, and figures 2,
    // 3, 6 and 7 stay 0.
    unsigned long figures[8] = {};
    unsigned char mask = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (devices->isAvailable(ORDER[i])) {
            figures[2 * i] = BSS::HAL::PathMapC::getTrueFFsSpace();
            figures[2 * i + 1] = BSS::HAL::PathMapC::getTrueFFsFreeSpace();
            mask |= static_cast<unsigned char>(1u << i);
        }
    }
    devices->setFreeMemorySpace(figures[0], figures[1], figures[2], figures[3], figures[4], figures[5], figures[6],
                                figures[7], mask, forced);
}

} // namespace CSC
