#pragma once
// The system root: owns the platform-level components of a running system,
// adds them to its component list in a fixed order and wires them. The
// device's system object derives from it and supplies the device-specific
// components through the pure getters. Sub-system components of registered
// factories are appended at init and dropped at cleanup.
//
// Components of subsystems that are not built yet join the list, in their
// place of the order, with the work that builds them.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <memory>

namespace BSS {
class BasicSysServiceControllerC;
}
namespace BSS::HAL {
class CommonTestC;
}
namespace CCF {
class CommonConfiguratorC;
}
namespace CDT {
class DatControllerC;
}
namespace COM {
class OrdexControllerC;
}
namespace CPI {
class CPIControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}
namespace CDV::COM {
class SystemDevControllerMakerC;
}
namespace CSC {
class CommonSystemControllerC;
}
namespace CSC::AXC {
class AblExchangeControllerC;
}
namespace POS {
class PositionEngineC;
}
namespace LOD {
class CommonLoaderC;
class CommonUploadC;
} // namespace LOD

namespace CMN {
namespace DBG {
class DbgConfiguratorC;
}

class CommonSystemAccessorC;

class CommonSystemC : public BSS::TSK::SysComponentContainerC {
public:
    ~CommonSystemC() override;

    // Asks every registered factory for its component, appends it, then
    // initialises the whole list in order.
    void init(BSS::TSK::StartModeT mode) override;
    // Cleans up the list, then takes each factory's component out of the
    // list and drops the factory.
    void cleanup(BSS::TSK::StopModeT mode) override;

    // Null while the device has none yet.
    virtual CCF::CommonConfiguratorC* getConfigurator() = 0;
    virtual CSC::CommonSystemControllerC* getSystemController() = 0;
    virtual BSS::BasicSysServiceControllerC* getSysServiceController() = 0;
    // The hub of what external devices deliver (ASCII input, application
    // messages); the device's own.
    virtual CDV::DeviceDataControllerC* getDeviceDataController() = 0;
    virtual signed char getDisplayType();
    // The reader of the debug configuration file.
    virtual DBG::DbgConfiguratorC* getDebugConfigurator() = 0;
    // Called by the device's configure after init, before start.
    virtual void configure();
    // Undoes the part of configure that must end before cleanup.
    virtual void unconfigure();

    // The one live system root; null before construction ends and after
    // destruction begins.
    static CommonSystemC* c_poInstance;

protected:
    CommonSystemC();
    CommonSystemC(const CommonSystemC&) = delete;
    CommonSystemC& operator=(const CommonSystemC&) = delete;

    static CommonSystemC* GetCommonInstance() { return c_poInstance; }
    LOD::CommonLoaderC* getCommonLoader() { return m_loader.get(); }
    CDT::DatControllerC* getDatController() { return m_datController.get(); }
    CSC::AXC::AblExchangeControllerC* getAblExchangeController() { return m_ablExchangeController.get(); }
    COM::OrdexControllerC* getOrdexController() { return m_ordexController.get(); }
    POS::PositionEngineC* getPositionEngine() { return m_positionEngine.get(); }
    LOD::CommonUploadC* getCommonUploadInstance();

private:
    friend class CommonSystemAccessorC;

    // Installed while the root lives: the device proxies make their
    // controllers through it.
    std::unique_ptr<CDV::COM::SystemDevControllerMakerC> m_deviceControllerMaker;
    // In construction order, which is the order of the component list.
    std::unique_ptr<LOD::CommonLoaderC> m_loader;
    std::unique_ptr<COM::OrdexControllerC> m_ordexController;
    std::unique_ptr<CPI::CPIControllerC> m_cpiController;
    std::unique_ptr<BSS::HAL::CommonTestC> m_commonTest;
    std::unique_ptr<CDT::DatControllerC> m_datController;
    std::unique_ptr<CSC::AXC::AblExchangeControllerC> m_ablExchangeController;
    std::unique_ptr<POS::PositionEngineC> m_positionEngine;
};

} // namespace CMN
