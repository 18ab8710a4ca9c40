#pragma once
// The RTCM 2 correction output of a reference station: code corrections
// and RTK messages for every output epoch, the station messages 3/22, 23
// and 24 on timers, all built in the output task.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Proc.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeOutController.h"

namespace CDV::REL {

struct RTCM2ConfigurationT {
    uint32_t eTypeObsMsg = eRtcm2Msg18_19Set;
    uint32_t eVersion = eRtcm2V22;
    uint32_t uiStationMsgs = 0; // 0: 3 and 22; 1: 23 and 24 instead (2.3); 2: all four
    uint32_t ulStationMsgInterval = 1000;
    uint8_t uiNumMsg2 = 1;
    uint8_t uiMaxSatMsg9 = 12;
    uint16_t unStationId = 0;
};

class RTCM2OutControllerLocalsC;

class RTCM2OutControllerC : public RtmeOutControllerC {
public:
    RTCM2OutControllerC();
    ~RTCM2OutControllerC() override;

    // The intervals of the RTK messages, of messages 1/9 and of the
    // repetitions of message 2; set before the configuration.
    void setObsRate(unsigned long obsInterval, unsigned long dgpsInterval, unsigned long msg2Interval);
    void setObsRate(unsigned long interval) override;
    void getRates(unsigned long& dgpsInterval, unsigned long& msg2Interval, unsigned long& obsInterval);
    void setConfiguration(CommonConfigurationT common, const RTCM2ConfigurationT& config);
    RTCM2ConfigurationT getRTCM2Configuration();
    long getCurrentRtmeOutObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT* observation) override;

    void setLogWriter(BSS::BIO::WriterC* writer) override;
    void activate() override;
    void deactivate() override;
    eRtmeMsg getRtmeOutMsg() override;
    using RtmeOutControllerC::getRtmeOutMsg;

    // Offsets of messages 23 and 24 behind the station-position messages.
    static void stationMessageOffsets(uint32_t interval, uint32_t* offset23, uint32_t* offset24);

private:
    friend class RTCM2OutControllerLocalsC;

    RTCM2OutControllerLocalsC* m_poRTCM2OutCtrlLocals;
    RTCM2ConfigurationT m_configuration;
    unsigned long m_obsInterval = 1000;
    unsigned long m_dgpsInterval = 1000;
    unsigned long m_msg2Interval = 1000;
};

} // namespace CDV::REL
