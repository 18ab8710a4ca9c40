#pragma once
// The firmware component of the receiver's sensor: makes the sensor
// implementation at init, ends it at cleanup and connects it to the system
// controller and the configurator's sensor type properties.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace QCF {
class CorvoConfiguratorC;
}
namespace QSC {
class CorvoSystemControllerC;
}

namespace GPI {

class GpiControllerC : public BSS::TSK::SysComponentC {
public:
    void init(BSS::TSK::StartModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    void connect(QSC::CorvoSystemControllerC& systemController);
    // A null configurator is a broken invariant.
    void connect(QCF::CorvoConfiguratorC* configurator);
};

} // namespace GPI
