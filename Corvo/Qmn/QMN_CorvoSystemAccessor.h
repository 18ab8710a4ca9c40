#pragma once
// Typed access to the firmware system object's components from any task;
// every getter answers null while no firmware system object exists.
namespace QCF {
class CorvoConfiguratorC;
}
namespace QSC {
class CorvoSystemControllerC;
}
namespace QSS::HAL {
class HardwareControllerC;
}

namespace WUP {
class ControllerC;
}
namespace DAT {
class DatManagerC;
}

namespace QMN {

class CorvoSystemAccessorC {
public:
    static QCF::CorvoConfiguratorC* getCorvoConfigurator();
    static QSC::CorvoSystemControllerC* getCorvoSystemController();
    static QSS::HAL::HardwareControllerC* getCorvoHWController();
    static WUP::ControllerC* getWakeUpController();
    static DAT::DatManagerC* getCorvoDatManager();
};

} // namespace QMN
