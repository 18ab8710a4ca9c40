#pragma once
// Turns decoded RTCM 2 messages into the position engine's reference
// records: code corrections of messages 1 or 9 (refined by message 2) as
// correction epochs, the RTK messages 18/19 or 20/21 collected into
// observation epochs, the station position of messages 3/22 or 23/24, and
// the two type-59 layouts as virtual-reference-station corrections.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiConsumer.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDV::REL {

class RTCM2InControllerLocalsC;

enum eRtcm2Version : uint32_t { eRtcm2V21 = 0, eRtcm2V22 = 1, eRtcm2V23 = 2 };
// The message sets an RTCM 2 link carries.
enum eRtcm2TypeObsMsg : uint32_t {
    eRtcm2Msg1 = 0,
    eRtcm2Msg9 = 1,
    eRtcm2Msg18_19Set = 2,
    eRtcm2Msg20_21Set = 3,
    eRtcm2Msg1And18_19 = 4,
    eRtcm2Msg1And20_21 = 5
};

class RTCM2ProcessorC : public CIO::RTCM2::RTCM2HiConsumerC {
public:
    // Station ids of RTCM 2 streams in the engine's records.
    static constexpr uint32_t STATION_ID_TAG = 0x4000;

    explicit RTCM2ProcessorC(RTCM2InControllerLocalsC* locals) : m_locals(locals) {}

    void procMsg1(const CIO::RTCM2::Msg1T* message, long count) override;
    void procMsg2(const CIO::RTCM2::Msg2T* message, long count) override;
    void procMsg3(const CIO::RTCM2::Msg3T* message) override;
    void procMsg18_v22_23(const CIO::RTCM2::Msg18_v22_23T* message, long count) override;
    void procMsg18_v21(const CIO::RTCM2::Msg18_v21T* message, long count) override;
    void procMsg19_v22_23(const CIO::RTCM2::Msg19_v22_23T* message, long count) override;
    void procMsg19_v21(const CIO::RTCM2::Msg19_v21T* message, long count) override;
    void procMsg20_v22_23(const CIO::RTCM2::Msg20_v22_23T* message, long count) override;
    void procMsg20_v21(const CIO::RTCM2::Msg20_v21T* message, long count) override;
    void procMsg21_v22_23(const CIO::RTCM2::Msg21_v22_23T* message, long count) override;
    void procMsg21_v21(const CIO::RTCM2::Msg21_v21T* message, long count) override;
    void procMsg22(const CIO::RTCM2::Msg22T* message) override;
    void procMsg23(const CIO::RTCM2::Msg23T* message) override;
    void procMsg24(const CIO::RTCM2::Msg24T* message) override;
    void procMsg59_SPVR(const CIO::RTCM2::Msg59SPVRT* message, long count) override;
    void procMsg59_AdVVR(const CIO::RTCM2::Msg59AdVVRT* message, long count) override;

    void setIonoCorrectionApplied(bool applied) { m_bIonoApplied = applied; }
    void setConfiguration(eRtcm2Version version, eRtcm2TypeObsMsg type)
    {
        m_eVersion = version;
        m_eTypeObsMsg = type;
    }

    // One entry of a message 18/19/20/21, its fields in a common form.
    struct RtkEntryT {
        uint8_t uiSatId;
        uint8_t bPCode;
        uint8_t uiLossCount;
        uint8_t uiDataQuality;
        uint8_t uiMultipath;
        uint8_t uiIod;
        uint8_t uiPrcScale;
        uint8_t uiRrcScale;
        uint8_t bMultipleMsg;
        int32_t lPhase;   // 18: carrier phase; 20: phase correction
        uint32_t ulRange; // 19: pseudorange
        int16_t nPrc;     // 21
        int8_t cRrc;      // 21
    };

private:
    // Message 1/9 and 2 state of one satellite.
    struct CorrectionT {
        BSS::TIM::GpsC msg1Time;
        CIO::RTCM2::Msg1EntryT msg1{};
        uint8_t msg1Health = 0;
        double dPrc = 0.0;
        float fRrc = 0.0f;
        int16_t iodInUse = -1;
        // The message 1 time of the correction in use (week 0: none).
        BSS::TIM::GpsC appliedTime;
        BSS::TIM::GpsC msg2Time;
        CIO::RTCM2::Msg2EntryT msg2{};
        bool msg2Known = false;
    };
    // The RTK epoch being collected.
    enum RtkKindT : uint8_t { RTK_NONE = 0, RTK_18_V21 = 1, RTK_18_V22 = 2, RTK_20_V21 = 3, RTK_20_V22 = 4 };
    struct RtkMessageT {
        bool present = false;
        CIO::RTCM2::CommonHeaderT header{};
        CIO::RTCM2::Msg18to21HeaderT obsHeader{};
        unsigned count = 0;
        RtkEntryT entries[CIO::RTCM2::MAX_ENTRIES]{};
    };
    struct RtkEpochT {
        RtkKindT kind = RTK_NONE;
        uint32_t stationId = 0;
        uint32_t key = 0;
        RtkMessageT phase[2]; // 18 or 20, per frequency
        RtkMessageT code[2];  // 19 or 21
    };
    struct LockT {
        BSS::TIM::GpsC lossTime;
        uint8_t lossCount = 0;
        bool valid = false;
    };
    struct PhaseT {
        bool valid = false;
        int32_t lastRaw = 0;
        int32_t offset = 0;
    };

    bool takesCodeCorrections(bool msg9) const;
    bool takesRtk(bool corrections) const;
    // Applies the message 1 entry of `sat`, with the stored message 2 delta
    // when `withDelta`.
    void applyCorrection(int sat, bool withDelta);
    void buildMsg1Epoch();
    uint16_t codeSigmaMm(const CorrectionT& c) const;
    void updateStation();
    void updateStationFrom23And24();

    // The RTK half.
    template <class RecordT>
    void procRtkRecord(RtkKindT kind, bool code, const RecordT& message, long count);
    void procRtk(RtkKindT kind, bool code, const CIO::RTCM2::CommonHeaderT& header,
                 const CIO::RTCM2::Msg18to21HeaderT& obsHeader, const RtkEntryT* entries, unsigned count,
                 bool glonass);
    bool rtkComplete() const;
    void deliverRtk();
    bool fillFrom18_19(int frequency, const RtkEntryT& phase, const RtkEntryT* code, POS_OBS_CHANNEL* c);
    bool fillFrom20_21(int frequency, const RtkEntryT& phase, const RtkEntryT* code, POS_OBS_CHANNEL* c);
    void applyRtkLock(uint8_t sat, int frequency, uint8_t lossCount, POS_OBS_CHANNEL* c);

    RTCM2InControllerLocalsC* m_locals;
    bool m_bIonoApplied = false;
    eRtcm2Version m_eVersion = eRtcm2V23;
    eRtcm2TypeObsMsg m_eTypeObsMsg = eRtcm2Msg18_19Set;
    CorrectionT m_corrections[32];
    uint32_t m_ulFreshMask = 0;
    uint16_t m_stationId = 0;
    bool m_msg9 = false;
    CIO::RTCM2::Msg3T m_msg3{};
    bool m_msg3Received = false;
    CIO::RTCM2::Msg22T m_msg22{};
    bool m_msg22Received = false;
    bool m_bStationFrom23And24 = true;
    CIO::RTCM2::Msg23T m_msg23{};
    bool m_msg23Received = false;
    CIO::RTCM2::Msg24T m_msg24{};
    bool m_msg24Received = false;
    uint8_t m_advSeq = 0xFF;
    uint16_t m_advZCount = 0xFFFF;

    BSS::TIM::GpsC m_rtkTime;
    RtkEpochT m_rtk;
    bool m_bL2Msg21Optional = false;
    LockT m_locks[32][2];
    PhaseT m_phases[32][2];
};

} // namespace CDV::REL
