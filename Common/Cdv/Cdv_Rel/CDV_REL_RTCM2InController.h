#pragma once
// The RTCM 2 correction input: port bytes through the frame and message
// decoders into the processor that feeds the position engine.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Proc.h"
#include "Cdv/Cdv_Rel/CDV_REL_CorrectionInputChain.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"

namespace CDV::REL {

class RTCM2InControllerLocalsC : public RtmeInControllerLocalsC {
public:
    RTCM2InControllerLocalsC();
    ~RTCM2InControllerLocalsC() override;

    // The corrections of the last message 1/9 epoch, under the input lock.
    void storeRtcm1_2Observation(const RtmeInRtcm1_2ObservationDataT& observation);

    CorrectionInputChainT<CIO::RTCM2::RTCM2DecoderC, CIO::RTCM2::RTCM2HiDecoderC, RTCM2ProcessorC, CIO::RTCM2::RTCM2ReaderC> m_chain;
    // Notified when an RTK stream's layout says another version than set.
    BSS::TSK::SubjectC m_versionCheckSubject;
    RtmeInRtcm1_2ObservationDataT m_rtcm1_2{};
    bool m_rtcm1_2Valid = false;
};

class RTCM2InControllerC : public RtmeInControllerC {
public:
    RTCM2InControllerC();

    void SetRtcmInConfiguration(eRtcm2Version version, eRtcm2TypeObsMsg type, bool acceptAdVVR, bool acceptSPVR,
                                bool eightBitBytes);
    void SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance);
    void SetIonoCorrectionApplied(bool applied);
    // Another frame source in place of the port's (a replay); null goes
    // back to the port.
    void setRTCM2Reader(CIO::RTCM2::RTCM2ReaderC* reader);
    CIO::RTCM2::RTCM2ReaderC* getRTCM2Decoder() { return &m_poRtcm2Locals->m_chain.m_decoder; }
    BSS::TSK::SubjectC* getRtcm2VersionCheckSubject() override { return &m_poRtcm2Locals->m_versionCheckSubject; }
    void accept(RtmeInVisitorC* visitor) override { visitor->visitRtmeInRTCM2(this); }
    [[nodiscard]] long getCurrentRtmeInObservationRtcmMsg1_2(RtmeInRtcm1_2ObservationDataT* observation) override;

    // Frames the decoder dropped because they were too short for their kind.
    unsigned long getRejectedMessages() const { return m_poRtcm2Locals->m_chain.m_hiDecoder.getRejectedMessages(); }

protected:
    explicit RTCM2InControllerC(RTCM2InControllerLocalsC* locals);

private:
    RTCM2InControllerLocalsC* m_poRtcm2Locals;
};

} // namespace CDV::REL
