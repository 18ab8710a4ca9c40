#pragma once
// The firmware's system object: the device half of the system root. It owns
// the firmware components, adds them to the root's list after the root's own
// members, wires them in configure and answers the root's getters.
//
// Components of subsystems that are not built yet join the list, in their
// place of the order, with the work that builds them; until then the getters
// for them answer null.
#include "Cmn/CMN_CommonSystem.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"

#include <memory>

namespace DAT {
class DatManagerC;
}
namespace GPI {
class GpiControllerC;
}
namespace OWI {
class ControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QSS {
class CorvoSysServiceControllerC;
}
namespace QSS::HAL {
class CorvoTestC;
class HardwareControllerC;
}
namespace TST::SEN {
class TestControllerC;
}
namespace WUP {
class ControllerC;
}
namespace REM::COX {
class CorvoOrdexC;
}

namespace QDV {
class SystemSensorControllerMakerC;
}

namespace QMN {
namespace DBG {
class CorvoDbgConfigC;
}

class CorvoSystemC : public CMN::CommonSystemC {
public:
    CorvoSystemC();
    ~CorvoSystemC() override;

    void configure() override;

    void unconfigure() override;

    CCF::CommonConfiguratorC* getConfigurator() override;
    CSC::CommonSystemControllerC* getSystemController() override;
    CMN::DBG::DbgConfiguratorC* getDebugConfigurator() override;
    BSS::BasicSysServiceControllerC* getSysServiceController() override;
    // The external sensors' store.
    QDV::DeviceDataControllerC* getDeviceDataController() override;
    QSC::CorvoSystemControllerC* getCorvoSystemController() { return m_systemController.get(); }
    DAT::DatManagerC* getDatManager() { return m_datManager.get(); }
    QCF::CorvoConfiguratorC* getCorvoConfigurator() { return m_configurator.get(); }
    QSS::HAL::HardwareControllerC* getCorvoHardwareController();
    WUP::ControllerC* getWakeUpController() { return m_wakeUpController.get(); }
    QSS::HAL::CorvoTestC* getCorvoTest() { return m_corvoTest.get(); }
    TST::SEN::TestControllerC* getTestController() { return m_testController.get(); }
    OWI::ControllerC* getOwiController() { return m_owiController.get(); }

private:
    // Makes the sensor controllers that the device proxies ask for; not a
    // component.
    std::unique_ptr<QDV::SystemSensorControllerMakerC> m_sensorMaker;
    std::unique_ptr<QSS::HAL::CorvoTestC> m_corvoTest;
    std::unique_ptr<QSS::CorvoSysServiceControllerC> m_sysServiceController;
    std::unique_ptr<QDV::DeviceDataControllerC> m_deviceDataController;
    std::unique_ptr<DAT::DatManagerC> m_datManager;
    std::unique_ptr<QSC::CorvoSystemControllerC> m_systemController;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    std::unique_ptr<GPI::GpiControllerC> m_gpiController;
    std::unique_ptr<TST::SEN::TestControllerC> m_testController;
    std::unique_ptr<REM::COX::CorvoOrdexC> m_corvoOrdex;
    // Built after the two above, added before them.
    // After m_configurator: goes first, as it reads and writes the configurator's ports.
    std::unique_ptr<OWI::ControllerC> m_owiController;
    std::unique_ptr<WUP::ControllerC> m_wakeUpController;
    // Not a component: read around the configurator's configure.
    std::unique_ptr<DBG::CorvoDbgConfigC> m_debugConfig;
};

} // namespace QMN
