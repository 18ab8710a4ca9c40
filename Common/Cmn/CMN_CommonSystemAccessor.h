#pragma once
// Reaches the system root's components from any task. Every getter answers
// null while no system root exists.
namespace BSS::HAL {
class HardwareControllerC;
}
namespace CCF {
class CommonConfiguratorC;
}
namespace CDT::LOG {
class MessageLoggerC;
}
namespace COM {
class OrdexControllerC;
}
namespace CSC {
class CommonSystemControllerC;
}
namespace CSC::AXC {
class AblExchangeControllerC;
}
namespace LOD {
class CommonLoaderC;
class CommonUploadC;
} // namespace LOD

namespace CMN {
namespace DBG {
class DbgConfiguratorC;
}

class CommonSystemAccessorC {
public:
    static CCF::CommonConfiguratorC* getCommonConfigurator();
    static CSC::CommonSystemControllerC* getCommonSystemController();
    static BSS::HAL::HardwareControllerC* getCommonHWController();
    static LOD::CommonLoaderC* getCommonLoader();
    static LOD::CommonUploadC* getCommonUploadInstance();
    static CSC::AXC::AblExchangeControllerC* getAblExchangeController();
    static COM::OrdexControllerC* getOrdexController();
    static CDT::LOG::MessageLoggerC* getMessageLogger();
    static DBG::DbgConfiguratorC* getDebugConfigurator();
    // 0 without a system root.
    static signed char getDisplayType();
    static bool hasNewDisplay() { return false; }
    // Requests an immediate shutdown from the hardware controller; the
    // firmware's main controller observes it and stops the system.
    static void stopSystem();
};

} // namespace CMN

// Ends the running system (the survey application base calls it when the
// user switches off).
extern "C" void stopFirmware();
