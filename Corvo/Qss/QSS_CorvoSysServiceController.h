#pragma once
// The receiver's system services: the platform's basic services with the
// receiver's own hardware controller beside the common one.
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"

namespace QSS {

class CorvoSysServiceControllerC : public BSS::BasicSysServiceControllerC {
public:
    CorvoSysServiceControllerC();
    ~CorvoSysServiceControllerC() override;

    // After the services' own init the receiver hardware controller is
    // connected to the common one, which loads both NV-RAM images.
    void init(BSS::TSK::StartModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;

    HAL::HardwareControllerC* getCorvoHardwareController() { return &m_hardware; }

private:
    HAL::HardwareControllerC m_hardware;
};

} // namespace QSS
