#pragma once
// The raw-data logging component of the firmware: owns the logging control
// (its first component) and the device list, and hands the links the
// firmware's configure step sets on to the control.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"

#include <memory>

namespace CDT::FIL {
class DeviceListC;
}

namespace DAT {

class DatManagerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    DatManagerC();
    ~DatManagerC() override;
    DatManagerC(const DatManagerC&) = delete;
    DatManagerC& operator=(const DatManagerC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    // Sets up the device list on the RAM disk, then initialises the control.
    void init(BSS::TSK::StartModeT mode) override;

    void setSystemController(QSC::CorvoSystemControllerC* controller);
    void setDataController(CDT::DatControllerC* controller);
    void setHardwareController(BSS::HAL::HardwareControllerC* hardware);
    void setFirmwareHardwareController(QSS::HAL::HardwareControllerC* hardware);
    void setConfigurator(QCF::CorvoConfiguratorC* configurator);

    MDB::MultiMDBControlC* getMultiMDBControl() { return &m_control; }
    CDT::FIL::DeviceListC* getDeviceList() { return m_deviceList.get(); }

private:
    MDB::MultiMDBControlC m_control;
    std::unique_ptr<CDT::FIL::DeviceListC> m_deviceList;
};

} // namespace DAT
