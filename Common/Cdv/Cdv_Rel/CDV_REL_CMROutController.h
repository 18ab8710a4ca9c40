#pragma once
// The CMR correction output of a reference station: plain CMR, CMR with the
// own type-7 extension, or CMR+. An observation message for every output
// epoch; coordinates and description on timers (CMR+ sends its station
// pages with the observations), all built in the output task.
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"

namespace BSS::HAL {
class HardwareControllerC;
}
namespace CDV {
class DeviceDataControllerC;
}

namespace CDV::REL {

struct CMRConfigurationT {
    uint32_t eCmrFormat = 0; // 0 plain, 1 with the own extension, 2 CMR+
    uint8_t uiStationId = 0; // below 32
    uint32_t ulRefPosRate = 3000;
    uint32_t ulRefDescRate = 5000;
};

class CMROutControllerLocalsC;

class CMROutControllerC : public RtmeOutControllerC {
public:
    // `deviceData` gives the logging memory and rate of the station headers'
    // memory bit and the own type 7.1 (none: neither is reported).
    explicit CMROutControllerC(CDV::DeviceDataControllerC* deviceData = nullptr);
    ~CMROutControllerC() override;

    void setConfiguration(CommonConfigurationT common, const CMRConfigurationT& config);
    CMRConfigurationT getCMRConfiguration();
    // The source of the battery state in the station headers and the own
    // type 7.1.
    void SetHardwareController(BSS::HAL::HardwareControllerC* controller);
    BSS::HAL::HardwareControllerC* getHardwareController();

    void setLogWriter(BSS::BIO::WriterC* writer) override;
    void activate() override;
    void deactivate() override;
    eRtmeMsg getRtmeOutMsg() override;
    using RtmeOutControllerC::getRtmeOutMsg;

    // Offset of the description behind the coordinates.
    static uint32_t descriptionOffset(uint32_t posRate, uint32_t descRate);

private:
    friend class CMROutControllerLocalsC;

    CMRConfigurationT m_configuration;
    BSS::HAL::HardwareControllerC* m_poHWController = nullptr;
    CDV::DeviceDataControllerC* m_poDeviceData;
    CMROutControllerLocalsC* m_poLocals;
};

} // namespace CDV::REL
