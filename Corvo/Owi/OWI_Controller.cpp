#include "Owi/OWI_Controller.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Config.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace OWI {

using namespace CPI;

namespace {

// The configuration item of the NMEA outputs.
constexpr unsigned short NMEA_OUTPUT_ITEM = 2126;

} // namespace

ControllerC::ControllerC()
    : m_container(std::make_unique<SubControllerContainerC>()),
      m_configObserver(BSS::TSK::Param0T(&ControllerC::onNewConfiguration), &m_task, this),
      m_store(std::make_unique<ConfigC>())
{
    addComponent(&m_task);
}

ControllerC::~ControllerC()
{
    removeComponent(&m_task);
    for (unsigned char index = 0; index < PORT_COUNT; ++index) {
        if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
            m_container->setSubController(index, nullptr);
            removeComponent(port);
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
    if (QCF::CorvoConfiguratorC* configurator = m_container->getConfigurator(); configurator != nullptr) {
        configurator->getNewConfigSubject()->attach(&m_configObserver);
    }
    m_container->setConfigStore(m_store.get());
    m_running = true;
    for (unsigned char index = 1; index < PORT_COUNT; ++index) {
        restorePortOutputs(index);
    }
    m_container->resumeOccupation();
}

void ControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_running = false;
    m_configObserver.detach();
    {
        BSS::TSK::GuardC guard(m_lock);
        for (unsigned char index = 0; index < PORT_COUNT; ++index) {
            if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
                if (port->isTerminalSession()) {
                    port->getQX2Encoder().writeClosing();
                }
                closePort(*port);
            }
        }
    }
    SysComponentContainerC::stop(mode);
}

void ControllerC::onNewConfiguration(unsigned short item, unsigned long param)
{
    configurePorts(item, param, ALL_PORTS);
}

void ControllerC::configurePorts(unsigned short item, unsigned long, unsigned char index)
{
    if (!m_running || (item != ALL_ITEMS && item != NMEA_OUTPUT_ITEM)) {
        return;
    }
    // The outputs that the NMEA output item drives replace the port's NMEA
    // outputs; making them needs the sentence classes, which this build
    // does not have yet.
    BSS::TSK::GuardC guard(m_lock);
    for (unsigned char port = index == ALL_PORTS ? 0 : index; port < (index == ALL_PORTS ? PORT_COUNT : index + 1);
         ++port) {
        if (SubControllerC* sub = m_container->getSubController(port); sub != nullptr) {
            BSS::TSK::GuardC portGuard(sub->getLock());
            sub->getMessageTable().removeOutputs(MessageTableC::GROUP_NMEA);
        }
    }
}

void ControllerC::restorePortOutputs(unsigned char index)
{
    if (!m_running || index >= PORT_COUNT) {
        return;
    }
    BSS::TSK::GuardC guard(m_lock);
    if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
        port->restoreOutputs();
    }
}

void ControllerC::closePort(SubControllerC& port)
{
    BSS::TSK::GuardC guard(port.getLock());
    port.getMessageTable().close();
}

long ControllerC::connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer)
{
    if (index >= PORT_COUNT || writer == nullptr) {
        return RC_IVPARAM;
    }
    BSS::TSK::GuardC guard(m_lock);
    if (SubControllerC* port = m_container->getSubController(index); port != nullptr) {
        if (&port->getWriter() == writer) {
            port->setPortReader(reader);
            return RC_OK;
        }
        // The encoders write to the writer the port was made with: another
        // writer (the old one may be gone) gets a port of its own.
        removePort(index, *port);
    }
    auto* port = new SubControllerC(*m_container, reader, *writer, index);
    m_container->setSubController(index, port);
    addComponent(port);
    restorePortOutputs(index);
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
    // Nothing changes when the answer is a failure.
    if (m_container->getConfigurator() == nullptr) {
        return RC_FATAL;
    }
    port->setTerminalMode(on);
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
    removePort(index, *port);
    return RC_OK;
}

void ControllerC::removePort(unsigned char index, SubControllerC& port)
{
    closePort(port);
    // Out of the table first: a request routed on another port is done with it then.
    m_container->setSubController(index, nullptr);
    removeComponent(&port);
    delete &port;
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
