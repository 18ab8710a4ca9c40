/*
 * Formats a memory device, either at once or by leaving a command for the next shutdown or reboot.
 * The memory-device controller decides which: it returns no follow-up command when the format is
 * already done. A hardware controller must be connected first, otherwise the call returns
 * RC_NOTOK.
 */
#include "Cdt/CDT_FormatDevice.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDT {

long FormatDeviceC::formatDevice(DeviceType device, bool quick, bool reboot)
{
    if (m_hardware == nullptr) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::CommandC* followUp = nullptr;
    if (m_hardware->getMemDeviceController()->formatDevice(static_cast<BSS::HAL::MemDeviceType>(device), quick,
                                                           followUp) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    if (followUp == nullptr) {
        // Formatting has emptied the device, so its default directories are laid out again, and
        // then the default files that go into them.
        FIL::PathMapC::createDefDir(device);
        FIL::PathMapC::createDefFiles(device);
        return CPI::RC_OK;
    }
    // The format runs at switch-off: the command is handed to the hardware
    // controller, which owns it once registered.
    auto* command = dynamic_cast<BSS::HAL::ShutdownCommandC*>(followUp);
    if (command == nullptr) {
        return CPI::RC_NOTOK;
    }
    const long registered = reboot ? m_hardware->requestRebootExecution(command, BSS::TSK::Param0T{}, 0, 0)
                                   : m_hardware->requestShutdownExecution(command, BSS::TSK::Param0T{}, 0, 0);
    if (registered != CPI::RC_OK) {
        // Registration failed, so ownership did not pass on and the command is deleted here.
        delete command;
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

} // namespace CDT
