#include "Dat/DAT_DatManager.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <string>

namespace DAT {

namespace {

using CDT::FIL::KIND_STATION_LIST;  // the device list lies beside the station lists

constexpr unsigned char RAM_DISK = 2;

} // namespace

DatManagerC::DatManagerC() { addComponent(&m_control); }

DatManagerC::~DatManagerC() { removeComponent(&m_control); }

void DatManagerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void DatManagerC::init(BSS::TSK::StartModeT mode)
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    const bool success = CDT::FIL::PathMapC::getPath(RAM_DISK, KIND_STATION_LIST, path);
    if (!success) {
        SYS_PANIC("bSuccess", 0, 0);
    } else {
        m_deviceList = std::make_unique<CDT::FIL::DeviceListC>();
        // A list file that cannot be taken is set aside and the list starts
        // empty; a list without a file refuses every change.
        (void)m_deviceList->setup((std::string(path) + "list.dev").c_str());
    }
    SysComponentContainerC::init(mode);
}

void DatManagerC::setSystemController(QSC::CorvoSystemControllerC* controller)
{
    m_control.setSystemController(controller);
}

void DatManagerC::setDataController(CDT::DatControllerC* controller) { m_control.setDataController(controller); }

void DatManagerC::setHardwareController(BSS::HAL::HardwareControllerC* hardware)
{
    m_control.setHardwareController(hardware);
}

void DatManagerC::setFirmwareHardwareController(QSS::HAL::HardwareControllerC* hardware)
{
    m_control.setFirmwareHardwareController(hardware);
}

void DatManagerC::setConfigurator(QCF::CorvoConfiguratorC* configurator) { m_control.setConfigurator(configurator); }

} // namespace DAT
