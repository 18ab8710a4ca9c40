/*
 * Makes the receiver's hardware controller a component of the basic services and links it to the
 * common hardware controller from init until cleanup.
 */
#include "Qss/QSS_CorvoSysServiceController.h"

namespace QSS {

CorvoSysServiceControllerC::CorvoSysServiceControllerC()
{
    addComponent(&m_hardware);
}

CorvoSysServiceControllerC::~CorvoSysServiceControllerC()
{
    removeComponent(&m_hardware);
}

void CorvoSysServiceControllerC::init(BSS::TSK::StartModeT mode)
{
    BasicSysServiceControllerC::init(mode);
    m_hardware.connect(*getCommonHardwareController());
}

void CorvoSysServiceControllerC::cleanup(BSS::TSK::StopModeT mode)
{
    // The link goes first, before the base services are cleaned up.
    m_hardware.disconnect(*getCommonHardwareController());
    BasicSysServiceControllerC::cleanup(mode);
}

} // namespace QSS
