#pragma once
// Builds RTCM 2 messages from the position engine's outgoing reference
// data: per epoch the code corrections (messages 1 or 9, with 2 after an
// ephemeris change) and the RTK messages (18/19 raw observations or 20/21
// corrections, L1 and L2); on timers the station messages 3/22, 23 and 24.
// The messages go to the consumers attached.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Proc.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiReader.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDV::REL {

class RTCM2GeneratorC : public CIO::RTCM2::RTCM2HiReaderC {
public:
    struct ConfigurationT {
        eRtcm2TypeObsMsg typeObsMsg = eRtcm2Msg1And18_19;
        eRtcm2Version version = eRtcm2V22;
        uint32_t msg1Interval = 5;  // ms
        uint32_t msg2Interval = 10; // ms
        uint32_t rtkInterval = 1;   // ms
        uint8_t numMsg2 = 2;
        uint8_t maxSatMsg9 = 12;
        bool l1Only = false;
    };
    // What an epoch step sent, for the output's status.
    struct EpochResultT {
        bool sent = false;
        bool codeCorrections = false; // a message 1 or 9 went out
        RtmeInRtcm1_2ObservationDataT rtcm1_2{};
        bool counts = false;
        RtmeOutEpochSummaryT summary;
    };

    void applyConfiguration(const ConfigurationT& configuration) { m_config = configuration; }
    void setStationId(uint16_t id) { m_stationId = id; }

    // `sets`: the raw reference observation, the corrections with the
    // current and with the previous ephemerides; `all` when all three are
    // there.
    EpochResultT generateEpoch(const POS_OBSERVATION sets[3], bool all);
    void generateMsg3And22(const POS_REF_POINT& point, const POS_ANT_INFO* antenna, float antennaHeight);
    void generateMsg23(const POS_ANT_INFO& antenna);
    void generateMsg24(const POS_REF_POINT& point, float antennaHeight);

    // Data quality code of a phase sigma (cycles) and of a code sigma (m).
    static uint8_t phaseQuality(double sigmaCycles);
    static uint8_t codeQuality(double sigmaM);
    static uint8_t multipathCode(bool known, double metres);

private:
    struct SwitchT {
        bool known = false;
        uint8_t iode = 0;
        bool switched = false;
        BSS::TIM::GpsC time;
    };
    struct LossT {
        uint8_t count = 0;
        uint16_t lastCont = 0;
    };

    CIO::RTCM2::CommonHeaderT header(uint8_t type, const BSS::TIM::GpsC& time);
    bool sendsRtk() const { return m_config.typeObsMsg >= eRtcm2Msg18_19Set; }
    bool msg2Due(const POS_OBSERVATION& corrections, bool msg1Epoch);
    // A message 1 or 9 entry of a channel; false when it does not qualify.
    bool codeCorrection(const POS_OBS_CHANNEL& c, CIO::RTCM2::Msg1EntryT* entry) const;
    bool deltaCorrection(const POS_OBS_CHANNEL& fresh, const POS_OBS_CHANNEL& old, CIO::RTCM2::Msg2EntryT* entry) const;
    static bool qualifiesForCorrection(const POS_OBS_CHANNEL& c);
    uint8_t lossCount(uint8_t sat, int frequency, uint16_t cont);
    void generateRtkRaw(const POS_OBSERVATION& epoch, EpochResultT* result);
    void generateRtkCorrections(const POS_OBSERVATION& fresh, const POS_OBSERVATION& old, EpochResultT* result);
    template <class Msg18T, class Msg19T>
    void rawMessages(const POS_OBSERVATION& epoch, EpochResultT* result);
    template <class Msg20T, class Msg21T>
    void correctionMessages(const POS_OBSERVATION& fresh, const POS_OBSERVATION& old, EpochResultT* result);

    ConfigurationT m_config;
    uint8_t m_seq = 0;
    uint16_t m_stationId = 0;
    unsigned long m_restUs = 0;
    bool m_msg2Initialised = false;
    BSS::TIM::GpsC m_lastMsg2;
    uint8_t m_msg2Left = 0;
    int16_t m_iode[32];
    bool m_iodeKnown[32] = {};
    BSS::TIM::GpsC m_msg9Sent[32];
    SwitchT m_switch[32];
    LossT m_loss[32][2];
};

} // namespace CDV::REL
