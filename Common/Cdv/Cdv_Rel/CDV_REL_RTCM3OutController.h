#pragma once
// The RTCM 3 correction output of a reference station: an observation
// message for every output epoch, the antenna reference point (1006) and the
// antenna descriptor (1008) on timers, all built in the output task.
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"

namespace CDV::REL {

struct RTCM3ConfigurationT {
    uint8_t bExtendedObs;
    uint32_t ulRefStnRate;
    uint32_t ulSecondRate;
    uint16_t unStationId;
};

class RTCM3OutControllerLocalsC;

class RTCM3OutControllerC : public RtmeOutControllerC {
public:
    RTCM3OutControllerC();
    ~RTCM3OutControllerC() override;

    void setConfiguration(CommonConfigurationT common, const RTCM3ConfigurationT& config);
    RTCM3ConfigurationT getRTCM3Configuration();

    void setLogWriter(BSS::BIO::WriterC* writer) override;
    void activate() override;
    void deactivate() override;
    eRtmeMsg getRtmeOutMsg() override { return eRtcm3; }
    using RtmeOutControllerC::getRtmeOutMsg;

    // Offset of the descriptor messages behind the position messages.
    static uint32_t descriptorOffset(uint32_t refStnRate, uint32_t secondRate);

private:
    friend class RTCM3OutControllerLocalsC;

    RTCM3ConfigurationT m_configuration{};
    RTCM3OutControllerLocalsC* m_poLocals;
};

} // namespace CDV::REL
