#pragma once
// The firmware parts the link monitors and the icon bar read, each null
// while the firmware does not run or has no such part.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_PortDeviceConfig.h"

namespace QCF::ITF {
class CorvoInterfControllerC;
}
namespace CSC {
class CommonStatusControllerC;
}
namespace QSC::STA {
class CorvoStatusControllerC;
}
namespace QSC::SVY {
class SurveyControllerC;
}
namespace BSS::HAL {
class CommonNvRamControllerC;
}

namespace GBL {

// The receiver's interface controller (through the receiver configurator).
QCF::ITF::CorvoInterfControllerC* InterfaceController();
// The status controller of the firmware system controller.
CSC::CommonStatusControllerC* StatusController();
// The same with the receiver's own operations (the external sensors' data).
QSC::STA::CorvoStatusControllerC* CorvoStatusController();
// The status controller of the common system controller.
CSC::CommonStatusControllerC* CommonStatusController();
QSC::SVY::SurveyControllerC* SurveyController();
// The NV-RAM of the common hardware controller (sensor type, serial number).
BSS::HAL::CommonNvRamControllerC* NvRamController();
// The receiver's serial number from the NV-RAM; 0 when it does not read.
unsigned long SerialNumber();
// The device `set` (none: the current user set) puts on serial port `port`;
// null when the set's port configuration does not read or nothing is on
// the port.
CCF::PortDeviceConfigC::DeviceProxyPtrT DeviceOnPort(short port, const CCF::ConfigSetProxyPtrT& set = {});

} // namespace GBL
