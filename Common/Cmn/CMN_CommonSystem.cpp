/*
 * Forms the root of the component tree: it owns the common controllers, adds sub-systems made by
 * registered factories, and connects them all to each other. The constructor registers the owned
 * parts, and init adds the factory-made ones before the base class initialises the container. The
 * configure step wires the parts through references and raw pointers, so the connected objects
 * must outlive their connections. Its counterpart unconfigure takes back a part of that wiring,
 * cleanup removes the factory-made sub-systems, and the destructor removes the owned ones.
 */
#include "Cmn/CMN_CommonSystem.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Cdt/CDT_DatController.h"
#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"
#include "Cmn/CMN_DBG_DbgConfigurator.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cmn/CMN_SubSysFactoryI.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_Controller.h"
#include "Csc/CSC_AXC_AblExchangeController.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"

namespace CMN {

// Null until a constructor body runs and again after destruction. The constructor overwrites it
// and the destructor clears it without comparing, so the code relies on one live object at a time.
CommonSystemC* CommonSystemC::c_poInstance = nullptr;

CommonSystemC::CommonSystemC()
    : m_deviceControllerMaker(std::make_unique<CDV::COM::SystemDevControllerMakerC>()),
      m_loader(std::make_unique<LOD::CommonLoaderC>()),
      m_ordexController(std::make_unique<COM::OrdexControllerC>()), m_cpiController(std::make_unique<CPI::CPIControllerC>()),
      m_commonTest(std::make_unique<BSS::HAL::CommonTestC>()),
      m_datController(std::make_unique<CDT::DatControllerC>()),
      m_ablExchangeController(std::make_unique<CSC::AXC::AblExchangeControllerC>()),
      m_positionEngine(std::make_unique<POS::PositionEngineC>())
{
    // Set only after the member initialisers have run, so a member's constructor cannot reach this
    // object through the pointer.
    c_poInstance = this;
    // The container gets raw pointers while the unique_ptr members keep ownership. The device
    // controller maker is owned too but is not registered as a component. A component added here
    // needs its removal in the destructor.
    addComponent(m_loader.get());
    addComponent(m_ordexController.get());
    addComponent(m_cpiController.get());
    addComponent(m_commonTest.get());
    addComponent(m_datController.get());
    addComponent(m_ablExchangeController.get());
    addComponent(m_positionEngine.get());
}

CommonSystemC::~CommonSystemC()
{
    SubSysFactoryContainerC::removeInstance();
    c_poInstance = nullptr;
    // Must happen in this body: the members die before the base class destructor runs, and the
    // container would otherwise still hold pointers to destroyed components.
    removeComponent(m_loader.get());
    removeComponent(m_ordexController.get());
    removeComponent(m_cpiController.get());
    removeComponent(m_commonTest.get());
    removeComponent(m_datController.get());
    removeComponent(m_ablExchangeController.get());
    removeComponent(m_positionEngine.get());
    // The members are destroyed in reverse order after this body.
}

void CommonSystemC::init(BSS::TSK::StartModeT mode)
{
    SubSysFactoryContainerC* factories = SubSysFactoryContainerC::getInstance();
    for (short id = 0; id < SubSysFactoryContainerC::COUNT; ++id) {
        // An id without a factory is skipped, and so is a factory that creates nothing.
        if (SubSysFactoryI* factory = factories->getSubSysFactory(id)) {
            if (BSS::TSK::SysComponentContainerC* component = factory->createSubSys()) {
                addComponent(component);
            }
        }
    }
    // Comes last so that the factory-made sub-systems are already in the container when the base
    // class initialises it.
    SysComponentContainerC::init(mode);
}

void CommonSystemC::cleanup(BSS::TSK::StopModeT mode)
{
    // Runs first, the reverse of init, while the sub-systems are still in the container.
    SysComponentContainerC::cleanup(mode);
    SubSysFactoryContainerC* factories = SubSysFactoryContainerC::getInstance();
    for (short id = 0; id < SubSysFactoryContainerC::COUNT; ++id) {
        if (SubSysFactoryI* factory = factories->getSubSysFactory(id)) {
            // Asks for the existing sub-system instead of creating one. This has to come before
            // the factory is removed, since the factory is the only way here to find the
            // component.
            if (BSS::TSK::SysComponentContainerC* component = factory->getSubSys()) {
                removeComponent(component);
            }
            factories->removeSubSysFactory(id);
        }
    }
}

signed char CommonSystemC::getDisplayType()
{
    return 0;
}

void CommonSystemC::configure()
{
    CCF::CommonConfiguratorC* configurator = getConfigurator();
    // A configurator is required, yet the steps below test the pointer again, so they do not
    // dereference null even if the panic call returns.
    if (configurator == nullptr) {
        SYS_panicRel("poCommonConfigurator", SYS_PANIC_TYPE, 0, 0, "CMN_CommonSystem", __LINE__);
    }
    // Unlike the device data and the system controller, the services and their hardware controller
    // are dereferenced without a test, so both must exist before this is called.
    BSS::BasicSysServiceControllerC* services = getSysServiceController();
    CSC::CommonSystemControllerC* systemController = getSystemController();
    CDV::DeviceDataControllerC* deviceData = getDeviceDataController();
    if (systemController != nullptr) {
        if (deviceData != nullptr) {
            systemController->connect(*deviceData);
        }
        systemController->connect(m_datController.get());
        systemController->connect(*m_positionEngine);
        systemController->connect(*services);
        if (configurator != nullptr) {
            systemController->connect(*configurator);
        }
    }
    if (configurator != nullptr) {
        configurator->connect(m_datController.get());
        configurator->connect(services);
        configurator->connect(m_loader.get());
        configurator->connect(systemController);
        if (deviceData != nullptr) {
            configurator->connect(deviceData);
        }
    }
    BSS::HAL::HardwareControllerC& hardware = *services->getCommonHardwareController();
    m_commonTest->connect(hardware);
    m_loader->connect(hardware);
    m_datController->connect(&hardware);
    m_ordexController->connect(hardware);
    m_ordexController->connect(*m_commonTest);
    m_ordexController->connect(*m_datController);
    if (DBG::DbgConfiguratorC* debug = getDebugConfigurator()) {
        debug->connect(hardware);
    }
    if (deviceData != nullptr) {
        m_cpiController->connect(*deviceData);
    }
    m_cpiController->connect(*m_datController);
    if (configurator != nullptr) {
        m_cpiController->connect(*configurator);
    }
}

void CommonSystemC::unconfigure()
{
    // The other connections of configure stay until destruction.
    CDV::DeviceDataControllerC* deviceData = getDeviceDataController();
    // Without device data configure made no such connection, so there is none to take back. The
    // getters must still return the objects they returned in configure for the calls to pair up.
    if (deviceData != nullptr) {
        m_cpiController->disconnect(*deviceData);
    }
    m_cpiController->disconnect(*m_datController);
    if (CCF::CommonConfiguratorC* configurator = getConfigurator()) {
        m_cpiController->disconnect(*configurator);
        if (deviceData != nullptr) {
            configurator->disconnect(deviceData);
        }
        configurator->disconnect(getSysServiceController());
    }
    if (DBG::DbgConfiguratorC* debug = getDebugConfigurator()) {
        debug->disconnect(*getSysServiceController()->getCommonHardwareController());
    }
    // Takes back the position engine, device data and services; the links to the data controller
    // and the configurator are among those that stay.
    if (CSC::CommonSystemControllerC* systemController = getSystemController()) {
        systemController->disconnect(*m_positionEngine);
        if (deviceData != nullptr) {
            systemController->disconnect(*deviceData);
        }
        systemController->disconnect(*getSysServiceController());
    }
    // The receiver accessor the configurator gave the loader dies with the
    // configurator, which may go before the loader or after it: the loader
    // lets it go now, while both still live.
    m_loader->setRxComAccessor(nullptr);
}

LOD::CommonUploadC* CommonSystemC::getCommonUploadInstance()
{
    // The loader exists from construction on and needs no null test; its result is passed on
    // unchecked.
    return m_loader->getCommonUploadInstance();
}

} // namespace CMN
