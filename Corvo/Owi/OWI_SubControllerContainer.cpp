#include "Owi/OWI_SubControllerContainer.h"

#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

namespace OWI {

namespace {

constexpr std::array<unsigned char, PORT_COUNT> PORT_MASKS = {254, 2, 4, 8, 16, 32, 64, 128};
constexpr unsigned char NO_PORT_MASK = 255;

} // namespace

SubControllerC* SubControllerContainerC::getSubController(unsigned char index) const
{
    return index < PORT_COUNT ? m_ports[index] : nullptr;
}

void SubControllerContainerC::setSubController(unsigned char index, SubControllerC* subController)
{
    if (index < PORT_COUNT) {
        m_ports[index] = subController;
    }
}

unsigned char SubControllerContainerC::getPortMask(unsigned char index)
{
    return index < PORT_COUNT ? PORT_MASKS[index] : NO_PORT_MASK;
}

unsigned char SubControllerContainerC::getSensorCode() const
{
    if (m_configurator == nullptr) {
        return 103;
    }
    switch (m_configurator->getSensorTypeProperties()->getSensorType()) {
    case 2:
        return 101;
    case 3:
        return 102;
    case 5:
        return 104;
    case 6:
        return 105;
    default:
        return 103;
    }
}

QSS::HAL::CorvoNvRamControllerC* SubControllerContainerC::getNvRamController() const
{
    return m_corvoHardware != nullptr ? m_corvoHardware->getNvRamController() : nullptr;
}

} // namespace OWI
