#pragma once
// Turns every decoded message of the measurement engine into firmware data:
// observation epochs for the position engine, augmentation corrections as a
// pseudo reference epoch, the engine's time for the system clock, external
// events, time-mark pulses, error status, version, the tracking-mode
// readback, ping replies and Bluetooth replies. Navigation data goes to the
// state machine's bookkeeping. Runs on the thread that reads the engine.
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiConsumer.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>
#include <map>

namespace CDV::MEC {

class MeQX2StateMachineC;
struct WAASQualityT;

class MeQX2ProcessorC : public CIO::QX2::QX2HiConsumerC {
public:
    static constexpr double SPEED_OF_LIGHT = 299792458.0;
    static constexpr double LAMBDA_L1 = SPEED_OF_LIGHT / 1575.42e6;
    static constexpr double LAMBDA_L2 = SPEED_OF_LIGHT / 1227.60e6;

    explicit MeQX2ProcessorC(MeQX2StateMachineC* owner) : m_pOwnerController(owner) {}

    // Fills `epoch` from one measurement message and collects up to two
    // augmentation qualities; false when the epoch is invalid. Each measured
    // signal's lock time goes on from the epochs built before.
    bool buildObservation(const CIO::QX2::Msg0DHdrT& header, const CIO::QX2::Msg0DChanT* channels,
                          unsigned count, POS_OBSERVATION& epoch, WAASQualityT (&waas)[2], unsigned char& waasCount);

    // An epoch without channels at the current time, while the engine is silent.
    static void sendEmptyObservation();

    void proc0D(const CIO::QX2::Msg0DHdrT& header, const CIO::QX2::Msg0DChanT* channels, unsigned count) override;
    void proc16(const CIO::QX2::Msg16T& msg) override;
    void proc88Eph(const CIO::QX2::Msg88EphHdrT& header, const CIO::QX2::Msg88EphBodyT* body,
                   const CIO::QX2::Msg88EphExtT* ext) override;
    void proc88Alm(const CIO::QX2::Msg88AlmDataHdrT& header, const CIO::QX2::Msg88AlmDataBodyT* body,
                   const CIO::QX2::Msg88AlmDataExtT* ext) override;
    void proc88Iono(const CIO::QX2::Msg88IonoUTCHdrT& header, const CIO::QX2::Msg88IonoBodyT* iono,
                    const CIO::QX2::Msg88UTCBodyT* utc, const CIO::QX2::Msg88IonoUTCExtT* ext) override;
    void proc88Sf5(const CIO::QX2::Msg88Sf5P25HdrT& header, const CIO::QX2::Msg88Sf5P25BodyT* body,
                   const CIO::QX2::Msg88Sf5P25ExtT* ext) override;
    void proc88Sf4(const CIO::QX2::Msg88Sf4P25HdrT& header, const CIO::QX2::Msg88Sf4P25BodyT* body,
                   const CIO::QX2::Msg88Sf4P25ExtT* ext) override;
    void proc14(const CIO::QX2::Msg14T& msg) override;
    void proc8D(const CIO::QX2::Msg8DHdrT& header, const CIO::QX2::Msg8DTrackModeT* mode,
                const CIO::QX2::Msg8DSmoothIntervalT* smooth, const CIO::QX2::Msg8DPLLConfigT* loop) override;
    void proc08(const CIO::QX2::Msg08HdrT& header, const CIO::QX2::Msg08BodyT* body) override;
    void proc20(const CIO::QX2::Msg20HdrT& header, const CIO::QX2::Msg20BodyT* items) override;
    void proc21(const CIO::QX2::Msg21T& msg) override;
    void proc13(const CIO::QX2::Msg13HdrT& header, const CIO::QX2::Msg13ComponentHdrT* component,
                const CIO::QX2::Msg13ComponentME2T* me2) override;
    void proc15(const CIO::QX2::Msg15T& msg) override;
    void procF0(const CIO::QX2::MsgF0HdrT& header, const CIO::QX2::MsgF0BodyT* body) override;
    void procFA_A0(const CIO::QX2::MsgFA_A0T& msg) override;
    void procB0(const CIO::QX2::MsgB0HdrT& header, const unsigned char* data, unsigned short length) override;
    void procCB(const CIO::QX2::MsgCBHdrT& header, const unsigned char* data, unsigned short length) override;
    // Judges one reply line of the Bluetooth module; RC_TIME_OUT: keep waiting.
    [[nodiscard]] long handleReplyLine(const char* line, unsigned short length);

private:
    // Where a signal's lock began and the epoch it was last measured at.
    struct SignalLockT {
        int64_t startMs;
        int64_t seenMs;
    };

    // The lock time of a measured signal at the epoch `epochMs`, in 1/20 s:
    // it runs on while the engine reports the lock continuous and the signal
    // was measured at the previous epoch, else it starts again at 0.
    uint16_t lockTime(const POS_OBS_CHANNEL& c, int64_t epochMs);

    MeQX2StateMachineC* m_pOwnerController;
    // By satellite and signal kind.
    std::map<std::pair<uint8_t, uint8_t>, SignalLockT> m_locks;
    int64_t m_previousEpochMs = -1;
};

} // namespace CDV::MEC
