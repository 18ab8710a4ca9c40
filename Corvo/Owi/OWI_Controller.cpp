#include "Owi/OWI_Controller.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace OWI {

using namespace CPI;

ControllerC::ControllerC()
    : m_container(std::make_unique<SubControllerContainerC>()),
      m_store(std::make_unique<ConfigC>())
{
    addComponent(&m_task);
}

ControllerC::~ControllerC()
{
    removeComponent(&m_task);
    for (unsigned char index = 0; index < PORT_COUNT; ++index) {
        if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
            removeComponent(port);
            m_container->setSubController(index, nullptr);
            delete port;
        }
    }
}

void ControllerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void ControllerC::start(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::start(mode);
    m_container->setConfigStore(m_store.get());
    m_running = true;
}

void ControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_running = false;
    BSS::TSK::GuardC guard(m_lock);
    for (unsigned char index = 0; index < PORT_COUNT; ++index) {
        SubControllerC* port = m_container->getSubController(index);
        if (port != nullptr && port->isTerminalSession()) {
            port->getQX2Encoder().writeClosing();
        }
    }
    SysComponentContainerC::stop(mode);
}

long ControllerC::connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer)
{
    if (index >= PORT_COUNT || writer == nullptr) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
        port->setPortReader(reader);
        return RC_OK;
    }
    auto* port = new SubControllerC(*m_container, reader, *writer, index);
    m_container->setSubController(index, port);
    addComponent(port);
    return RC_OK;
}

long ControllerC::setTerminalMode(unsigned char index, bool on)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    if (port == nullptr) {
        return RC_IVPARAM;
    }
    port->setTerminalMode(on);
    if (m_container->getConfigurator() == nullptr) {
        return RC_FATAL;
    }
    return RC_OK;
}

long ControllerC::setPortReader(unsigned char index, BSS::BIO::ReaderC* reader)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    if (port == nullptr) {
        return RC_IVPARAM;
    }
    port->setPortReader(reader);
    return RC_OK;
}

long ControllerC::disconnectPort(unsigned char index)
{
    if (index >= PORT_COUNT) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    SubControllerC* port = m_container->getSubController(index);
    if (port == nullptr) {
        return RC_OK;
    }
    if (m_container->getConfigurator() == nullptr) {
        return RC_FATAL;
    }
    removeComponent(port);
    m_container->setSubController(index, nullptr);
    delete port;
    return RC_OK;
}

void ControllerC::connect(QCF::CorvoConfiguratorC& configurator)
{
    m_container->setConfigurator(&configurator);
    configurator.setOWIPortConnector(this);
    configurator.setCommunicationVersion(2, 0);
}

void ControllerC::disconnect(QCF::CorvoConfiguratorC& configurator)
{
    m_container->setConfigurator(nullptr);
    configurator.setOWIPortConnector(nullptr);
}

void ControllerC::connect(DAT::DatManagerC& datManager)
{
    m_container->setDatManager(&datManager);
}

void ControllerC::disconnect(DAT::DatManagerC&)
{
    m_container->setDatManager(nullptr);
}

void ControllerC::connect(CDT::DatControllerC& datController)
{
    m_container->setDatController(&datController);
}

void ControllerC::disconnect(CDT::DatControllerC&)
{
    m_container->setDatController(nullptr);
}

void ControllerC::connect(QSS::HAL::HardwareControllerC& hardware)
{
    m_container->setCorvoHardwareController(&hardware);
}

void ControllerC::disconnect(QSS::HAL::HardwareControllerC&)
{
    m_container->setCorvoHardwareController(nullptr);
}

void ControllerC::connect(BSS::HAL::HardwareControllerC& hardware)
{
    m_container->setHardwareController(&hardware);
}

void ControllerC::disconnect(BSS::HAL::HardwareControllerC&)
{
    m_container->setHardwareController(nullptr);
}

void ControllerC::connect(QSC::CorvoSystemControllerC& systemController)
{
    m_container->setSystemController(&systemController);
}

void ControllerC::disconnect(QSC::CorvoSystemControllerC&)
{
    m_container->setSystemController(nullptr);
}

void ControllerC::connect(CSC::AXC::AblExchangeControllerC& exchange)
{
    m_container->setExchangeController(&exchange);
}

void ControllerC::disconnect(CSC::AXC::AblExchangeControllerC&)
{
    m_container->setExchangeController(nullptr);
}

void ControllerC::connect(CDV::DeviceDataControllerC& deviceData)
{
    m_container->setDeviceDataController(&deviceData);
}

void ControllerC::disconnect(CDV::DeviceDataControllerC&)
{
    m_container->setDeviceDataController(nullptr);
}

} // namespace OWI
