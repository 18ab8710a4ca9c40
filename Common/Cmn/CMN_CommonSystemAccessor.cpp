/*
 * Forwards static calls to the system root that CommonSystemC::c_poInstance names at that moment.
 * Each getter copies the pointer into a local first, so the null test and the call use the same
 * root. Without a root the getters answer null, or 0 for the display type. Nothing is cached
 * between calls, so a caller should ask again rather than keep a result past the root's life. The
 * shutdown path runs from stopFirmware through stopSystem to the hardware controller getter.
 */
#include "Cmn/CMN_CommonSystemAccessor.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/CDT_DatController.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Lod/LOD_CommonLoader.h"

#include <cstdio>

namespace CMN {

CCF::CommonConfiguratorC* CommonSystemAccessorC::getCommonConfigurator()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getConfigurator() : nullptr;
}

CSC::CommonSystemControllerC* CommonSystemAccessorC::getCommonSystemController()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getSystemController() : nullptr;
}

BSS::HAL::HardwareControllerC* CommonSystemAccessorC::getCommonHWController()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    // Two links can be missing, the root and the device's service controller; either one gives
    // null, which stopSystem tests for.
    BSS::BasicSysServiceControllerC* services = root ? root->getSysServiceController() : nullptr;
    return services ? services->getCommonHardwareController() : nullptr;
}

LOD::CommonLoaderC* CommonSystemAccessorC::getCommonLoader()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getCommonLoader() : nullptr;
}

LOD::CommonUploadC* CommonSystemAccessorC::getCommonUploadInstance()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getCommonUploadInstance() : nullptr;
}

CSC::AXC::AblExchangeControllerC* CommonSystemAccessorC::getAblExchangeController()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getAblExchangeController() : nullptr;
}

COM::OrdexControllerC* CommonSystemAccessorC::getOrdexController()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getOrdexController() : nullptr;
}

DBG::DbgConfiguratorC* CommonSystemAccessorC::getDebugConfigurator()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root != nullptr ? root->getDebugConfigurator() : nullptr;
}

CDT::LOG::MessageLoggerC* CommonSystemAccessorC::getMessageLogger()
{
    // The data controller is the one the system controller is connected to.
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getDatController()->getMessageLogger() : nullptr;
}

signed char CommonSystemAccessorC::getDisplayType()
{
    CommonSystemC* root = CommonSystemC::c_poInstance;
    return root ? root->getDisplayType() : 0;
}

void CommonSystemAccessorC::stopSystem()
{
    std::printf("Stop system by ABL ...\n");
    // Without a controller, for instance when no root exists, nothing can take the request and
    // control falls through to the panic below. The return keeps an accepted request from reaching
    // it.
    if (BSS::HAL::HardwareControllerC* hardware = getCommonHWController()) {
        hardware->requestShutdown(0);
        return;
    }
    SYS_panicDbg("false", SYS_PANIC_TYPE, 0, 0, "CMN_CommonSystemAccessor", __LINE__);
}

} // namespace CMN

void stopFirmware()
{
    CMN::CommonSystemAccessorC::stopSystem();
}
