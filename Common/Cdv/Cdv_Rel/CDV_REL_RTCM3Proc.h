#pragma once
// Turns decoded RTCM 3 messages into the position engine's reference
// records: observation epochs (1001-1004, completed across messages by the
// synchronous flag), the antenna reference point (1005, 1006) and the
// antenna descriptor (1007, 1008).
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiConsumer.h"
#include "Pos/Pos_Ctl/POS_Records.h"

namespace CDV::REL {

class RtmeInControllerLocalsC;

class RTCM3ProcessorC : public CIO::RTCM3::RTCM3HiConsumerC {
public:
    // Station ids of RTCM 3 streams in the engine's records.
    static constexpr uint32_t STATION_ID_TAG = 0x6000;

    explicit RTCM3ProcessorC(RtmeInControllerLocalsC* locals) : m_locals(locals) {}

    void proc1001(const CIO::RTCM3::MsgHeader1T* header, const CIO::RTCM3::Msg1001EntryT* entries,
                  unsigned count) override;
    void proc1002(const CIO::RTCM3::MsgHeader1T* header, const CIO::RTCM3::Msg1002EntryT* entries,
                  unsigned count) override;
    void proc1003(const CIO::RTCM3::MsgHeader1T* header, const CIO::RTCM3::Msg1003EntryT* entries,
                  unsigned count) override;
    void proc1004(const CIO::RTCM3::MsgHeader1T* header, const CIO::RTCM3::Msg1004EntryT* entries,
                  unsigned count) override;
    void proc1005(const CIO::RTCM3::Msg1005ContentT* content, const uint16_t* antennaHeight) override;
    void proc1007(const CIO::RTCM3::Msg1007ContentT* content, const char* descriptor) override;
    void proc1008(const CIO::RTCM3::Msg1008ContentT* content, const char* descriptor, const char* serialNo) override;
    void procUnknown() override;

    void setIonoCorrectionApplied(bool applied) { m_ionoApplied = applied; }

    // The lock-time indicator that a lock of `seconds` shows.
    static uint8_t lockTimeIndicator(long seconds);

private:
    struct RoverT {
        bool usable = false;
        POS_OBSERVATION epoch;
        POS_OBS_CHAN_ASSIGN table[32];
    };
    // Continues the epoch under construction or starts a new one.
    void beginMessage(const CIO::RTCM3::MsgHeader1T& header);
    void endMessage(const CIO::RTCM3::MsgHeader1T& header);
    void completeEpoch();
    void loadRover(RoverT* rover) const;
    // The whole L1 pseudorange of a compact entry from the rover's; false
    // when the rover has no such pseudorange.
    static bool resolveRange(const RoverT& rover, uint8_t sat, bool pCode, uint32_t modulo, double* range);
    // Continuity flag and `cont` of a channel from a lock-time indicator.
    void applyLock(uint8_t sat, int frequency, uint8_t indicator, POS_OBS_CHANNEL* channel);
    void fillL1(uint8_t sat, bool pCode, double range, int32_t phaseMinusRange, uint8_t lock, POS_OBS_CHANNEL* c);
    void fillL2(uint8_t sat, double l1Range, int16_t rangeDiff, int32_t phaseDiff, uint8_t lock, POS_OBS_CHANNEL* c);
    template <class EntryT>
    void procObservations(const CIO::RTCM3::MsgHeader1T& header, const EntryT* entries, unsigned count);

    RtmeInControllerLocalsC* m_locals;
    BSS::TIM::GpsC m_lockStart[32][2];
    BSS::TIM::GpsC m_epochTime;
    POS_OBSERVATION m_epoch{};
    int m_channels = 0;
    bool m_ionoApplied = false;
};

} // namespace CDV::REL
