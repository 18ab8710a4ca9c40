#pragma once
// The application interface's component in the system root: hands the
// system's data controller, configurator and device data controller to the
// sensor implementation, which wires its embedded objects with them.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace CCF {
class CommonConfiguratorC;
}
namespace CDT {
class DatControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}

namespace CPI {

class CPIControllerC : public BSS::TSK::SysComponentContainerC {
public:
    CPIControllerC() = default;

    // Without a sensor implementation each reports a panic and does nothing.
    void connect(CDT::DatControllerC& datController);
    void disconnect(CDT::DatControllerC& datController);
    void connect(CCF::CommonConfiguratorC& configurator);
    void disconnect(CCF::CommonConfiguratorC& configurator);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(CDV::DeviceDataControllerC& deviceData);
};

} // namespace CPI
