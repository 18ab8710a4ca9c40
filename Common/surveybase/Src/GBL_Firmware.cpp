/*
 * Looks up firmware controllers by asking a system accessor and then stepping down to the part
 * wanted, with null passed on instead of being dereferenced. Nothing is kept between calls, so
 * callers get the present state each time and must test the pointer. The last two functions go on
 * to read a value and turn a failed read into 0 or an empty pointer.
 */
#include "GBL_Firmware.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

namespace GBL {

QCF::ITF::CorvoInterfControllerC* InterfaceController()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr ? configurator->getCorvoInterfController() : nullptr;
}

// Same object as CorvoStatusController returns, seen through its common base class.
CSC::CommonStatusControllerC* StatusController()
{
    return CorvoStatusController();
}

QSC::STA::CorvoStatusControllerC* CorvoStatusController()
{
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    return system != nullptr ? system->getCorvoStatusController() : nullptr;
}

// Goes through the common system accessor, a different path from StatusController above.
CSC::CommonStatusControllerC* CommonStatusController()
{
    CSC::CommonSystemControllerC* system = CMN::CommonSystemAccessorC::getCommonSystemController();
    return system != nullptr ? system->getCommonStatusController() : nullptr;
}

QSC::SVY::SurveyControllerC* SurveyController()
{
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    return system != nullptr ? system->getSurveyController() : nullptr;
}

BSS::HAL::CommonNvRamControllerC* NvRamController()
{
    BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
    return hardware != nullptr ? hardware->getNvRamController() : nullptr;
}

unsigned long SerialNumber()
{
    BSS::HAL::CommonNvRamControllerC* nvRam = NvRamController();
    unsigned long serial = 0;
    // The null test has to come first, as the read goes through the pointer.
    if (nvRam == nullptr || nvRam->getSerialNo(&serial) != CPI::RC_OK) {
        return 0;
    }
    return serial;
}

CCF::PortDeviceConfigC::DeviceProxyPtrT DeviceOnPort(short port, const CCF::ConfigSetProxyPtrT& set)
{
    CCF::PortDeviceConfigC ports;
    return ports.get(set) == CPI::RC_OK ? ports.getDeviceOnPort(port) : CCF::PortDeviceConfigC::DeviceProxyPtrT();
}

} // namespace GBL
