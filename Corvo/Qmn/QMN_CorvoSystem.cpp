/*
 * Builds the firmware's controllers, registers them as components and links them to each other and
 * to the objects that the common system provides. The constructor and destructor look after the
 * component list only; the links between the controllers belong to configure and unconfigure. In
 * configure the common part goes first, the links follow, and the configurator's own configure
 * comes last, between two passes over the debug configuration. The controllers hold one another by
 * raw pointer or reference, while ownership stays with the unique_ptr members of this class.
 */
#include "Qmn/QMN_CorvoSystem.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonTest.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Com/COM_OrdexController.h"
#include "Dat/DAT_DatManager.h"
#include "Gpi/GPI_GpiController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Owi/OWI_Controller.h"
#include "Owi/Qdv/QDV_SensorControllers.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_DBG_CorvoDbgConfig.h"
#include "Qss/QSS_CorvoSysServiceController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoTest.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Rem/REM_COX_CorvoOrdex.h"
#include "Tst/TST_SEN_TestController.h"
#include "Wup/WUP_Controller.h"

namespace QMN {

// The members are built in the order in which the header declares them, whatever order this list
// has. Their types are only forward-declared in the header, so creating and deleting them has to
// stay in this file.
CorvoSystemC::CorvoSystemC()
    : m_sensorMaker(std::make_unique<QDV::SystemSensorControllerMakerC>()),
      m_corvoTest(std::make_unique<QSS::HAL::CorvoTestC>()),
      m_sysServiceController(std::make_unique<QSS::CorvoSysServiceControllerC>()),
      m_deviceDataController(std::make_unique<QDV::DeviceDataControllerC>()),
      m_datManager(std::make_unique<DAT::DatManagerC>()),
      m_systemController(std::make_unique<QSC::CorvoSystemControllerC>()),
      m_configurator(std::make_unique<QCF::CorvoConfiguratorC>()),
      m_gpiController(std::make_unique<GPI::GpiControllerC>()),
      m_testController(std::make_unique<TST::SEN::TestControllerC>()),
      m_corvoOrdex(std::make_unique<REM::COX::CorvoOrdexC>()),
      m_owiController(std::make_unique<OWI::ControllerC>()),
      m_wakeUpController(std::make_unique<WUP::ControllerC>()),
      m_debugConfig(std::make_unique<DBG::CorvoDbgConfigC>())
{
    // These calls set the list order, which is not the build order: m_owiController is built after
    // m_testController and m_corvoOrdex but goes in ahead of them. m_sensorMaker and m_debugConfig
    // stay out of the list.
    addComponent(m_corvoTest.get());
    addComponent(m_sysServiceController.get());
    addComponent(m_deviceDataController.get());
    addComponent(m_datManager.get());
    addComponent(m_systemController.get());
    addComponent(m_configurator.get());
    addComponent(m_gpiController.get());
    addComponent(m_owiController.get());
    addComponent(m_testController.get());
    addComponent(m_corvoOrdex.get());
    addComponent(m_wakeUpController.get());
}

// Takes the components off in the exact reverse of the constructor's order. A destructor body runs
// before the members are destroyed, so each pointer passed here still points at a live object, and
// the base's destructor, which runs last, does not meet addresses of deleted ones. A component
// added in the constructor needs its line here, at the mirrored place.
CorvoSystemC::~CorvoSystemC()
{
    removeComponent(m_wakeUpController.get());
    removeComponent(m_corvoOrdex.get());
    removeComponent(m_testController.get());
    removeComponent(m_owiController.get());
    removeComponent(m_gpiController.get());
    removeComponent(m_configurator.get());
    removeComponent(m_systemController.get());
    removeComponent(m_datManager.get());
    removeComponent(m_deviceDataController.get());
    removeComponent(m_sysServiceController.get());
    removeComponent(m_corvoTest.get());
}

void CorvoSystemC::configure()
{
    // Must stay first: the links below dereference what the base's getters return, such as
    // getPositionEngine() and getAblExchangeController(), without a null check.
    CMN::CommonSystemC::configure();
    getCommonLoader()->connect(*m_sysServiceController->getCommonHardwareController()->getNvRamController());
    m_systemController->connect(*m_sysServiceController->getCorvoHardwareController());
    m_systemController->connect(*getPositionEngine());
    m_systemController->connect(*m_deviceDataController);
    // The data manager takes its five partners through setters instead of connect; unconfigure
    // sets the same five back to null.
    m_datManager->setSystemController(m_systemController.get());
    m_datManager->setDataController(getDatController());
    m_datManager->setHardwareController(m_sysServiceController->getCommonHardwareController());
    m_datManager->setFirmwareHardwareController(m_sysServiceController->getCorvoHardwareController());
    m_datManager->setConfigurator(m_configurator.get());
    m_systemController->getSurveyController()->connect(*m_datManager);
    m_configurator->connect(m_systemController.get());
    m_configurator->connect(m_datManager.get());
    m_configurator->connect(m_wakeUpController.get());
    m_configurator->connect(m_deviceDataController.get());
    m_gpiController->connect(*m_systemController);
    m_gpiController->connect(m_configurator.get());
    m_owiController->connect(*m_configurator);
    m_owiController->connect(*m_datManager);
    m_owiController->connect(*getDatController());
    m_owiController->connect(*m_sysServiceController->getCorvoHardwareController());
    m_owiController->connect(*m_sysServiceController->getCommonHardwareController());
    m_owiController->connect(*m_systemController);
    m_owiController->connect(*getAblExchangeController());
    m_owiController->connect(*m_deviceDataController);
    m_corvoTest->connect(m_sysServiceController->getCommonHardwareController());
    m_corvoTest->connect(m_sysServiceController->getCorvoHardwareController());
    m_wakeUpController->connect(m_sysServiceController->getCommonHardwareController());
    m_testController->connect(m_sysServiceController->getCommonHardwareController());
    m_testController->connect(BSS::HAL::CommonTestC::getInstance());
    m_testController->connect(m_sysServiceController->getCorvoHardwareController());
    m_testController->connect(m_corvoTest.get());
    m_testController->connect(m_configurator->getMeasEngController());
    m_testController->connect(m_systemController.get());
    m_testController->connect(m_configurator.get());
    m_testController->connect(m_wakeUpController.get());
    // The cast selects the overload for the common configurator; a second overload takes the
    // outside-world interface on the next line. Debug commands reach their targets through these
    // two links, so both must exist before the first processConfig.
    m_debugConfig->connect(static_cast<CCF::CommonConfiguratorC&>(*m_configurator));
    m_debugConfig->connect(*m_owiController);
    m_configurator->getCorvoInterfController()->connect(getOrdexController());
    m_corvoOrdex->connect(*m_systemController);
    m_corvoOrdex->connect(*m_configurator);
    m_corvoOrdex->connect(*m_configurator->getMeasEngController());
    m_corvoOrdex->connect(*getOrdexController());
    m_corvoOrdex->connect(*m_sysServiceController->getCorvoHardwareController());
    // The debug configuration is processed once before and once after the configurator's
    // configure. Commands that touch ports, such as PORT MEC or QX2REP, act only in the second
    // pass, when the configurator has been configured.
    m_debugConfig->processConfig(CMN::DBG::DbgConfiguratorC::PHASE_INIT);
    m_configurator->configure();
    m_debugConfig->processConfig(CMN::DBG::DbgConfiguratorC::PHASE_POSTINIT);
}

void CorvoSystemC::unconfigure()
{
    // The outside-world interface is released first, while its partners are still linked among
    // themselves. These eight calls match the eight connects in configure one by one.
    m_owiController->disconnect(*m_configurator);
    m_owiController->disconnect(*m_datManager);
    m_owiController->disconnect(*getDatController());
    m_owiController->disconnect(*m_sysServiceController->getCorvoHardwareController());
    m_owiController->disconnect(*m_sysServiceController->getCommonHardwareController());
    m_owiController->disconnect(*m_systemController);
    m_owiController->disconnect(*getAblExchangeController());
    m_owiController->disconnect(*m_deviceDataController);
    m_systemController->getSurveyController()->disconnect(*m_datManager);
    m_datManager->setSystemController(nullptr);
    m_datManager->setDataController(nullptr);
    m_datManager->setHardwareController(nullptr);
    m_datManager->setFirmwareHardwareController(nullptr);
    m_datManager->setConfigurator(nullptr);
    m_systemController->disconnect(*getPositionEngine());
    m_systemController->disconnect(*m_deviceDataController);
    m_systemController->disconnect(*m_sysServiceController->getCorvoHardwareController());
    m_configurator->disconnect(m_systemController.get());
    m_configurator->disconnect(m_datManager.get());
    m_configurator->disconnect(m_wakeUpController.get());
    m_configurator->disconnect(m_deviceDataController.get());
    // One call without an argument serves for each of these three, whereas the controllers above
    // name every partner. A partner added to one of those in configure therefore needs its own
    // line here.
    m_testController->disconnect();
    m_wakeUpController->disconnect();
    m_corvoTest->disconnect();
    // Comes after the disconnects above, because they still ask the base's getters for the data
    // controller, the position engine and the exchange controller.
    CMN::CommonSystemC::unconfigure();
    m_configurator->unconfigure();
}

// The conversion to the common base pointer needs the complete type, which the header does not
// have, so this getter cannot be inline there. The caller borrows the pointer; the system object
// keeps ownership.
CCF::CommonConfiguratorC* CorvoSystemC::getConfigurator()
{
    return m_configurator.get();
}

QDV::DeviceDataControllerC* CorvoSystemC::getDeviceDataController()
{
    return m_deviceDataController.get();
}

CMN::DBG::DbgConfiguratorC* CorvoSystemC::getDebugConfigurator()
{
    return m_debugConfig.get();
}

CSC::CommonSystemControllerC* CorvoSystemC::getSystemController()
{
    return m_systemController.get();
}

// The hardware controller is no member of this class: the service controller supplies it, so it is
// reached in two steps.
QSS::HAL::HardwareControllerC* CorvoSystemC::getCorvoHardwareController()
{
    return m_sysServiceController->getCorvoHardwareController();
}

BSS::BasicSysServiceControllerC* CorvoSystemC::getSysServiceController()
{
    return m_sysServiceController.get();
}

} // namespace QMN
