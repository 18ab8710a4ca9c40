/*
 * Looks up the system object afresh on each call and passes on one of its component pointers.
 * Nothing is cached and the pointers are only borrowed, so a caller tests the result for null and
 * does not use it after the system object is destroyed.
 */
#include "Qmn/QMN_CorvoSystemAccessor.h"

#include "Qmn/QMN_CorvoSystem.h"

namespace QMN {

namespace {
// dynamic_cast answers null for a null instance as well as for a system object of another class,
// so one test in each getter covers both.
CorvoSystemC* corvoSystem()
{
    return dynamic_cast<CorvoSystemC*>(CMN::CommonSystemC::c_poInstance);
}
} // namespace

QCF::CorvoConfiguratorC* CorvoSystemAccessorC::getCorvoConfigurator()
{
    CorvoSystemC* system = corvoSystem();
    return system != nullptr ? system->getCorvoConfigurator() : nullptr;
}

QSC::CorvoSystemControllerC* CorvoSystemAccessorC::getCorvoSystemController()
{
    CorvoSystemC* system = corvoSystem();
    return system != nullptr ? system->getCorvoSystemController() : nullptr;
}

QSS::HAL::HardwareControllerC* CorvoSystemAccessorC::getCorvoHWController()
{
    CorvoSystemC* system = corvoSystem();
    return system != nullptr ? system->getCorvoHardwareController() : nullptr;
}

WUP::ControllerC* CorvoSystemAccessorC::getWakeUpController()
{
    CorvoSystemC* system = corvoSystem();
    return system != nullptr ? system->getWakeUpController() : nullptr;
}

DAT::DatManagerC* CorvoSystemAccessorC::getCorvoDatManager()
{
    CorvoSystemC* system = corvoSystem();
    return system != nullptr ? system->getDatManager() : nullptr;
}

} // namespace QMN
