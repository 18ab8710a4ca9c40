#pragma once
// The RTCM 3 correction input: port bytes through the frame and message
// decoders into the processor that feeds the position engine.
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Proc.h"
#include "Cdv/Cdv_Rel/CDV_REL_CorrectionInputChain.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cio/Cio_Com/CIO_COM_RefStnAcceptance.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"

namespace CDV::REL {

class RTCM3InControllerLocalsC : public RtmeInControllerLocalsC {
public:
    RTCM3InControllerLocalsC();
    ~RTCM3InControllerLocalsC() override;

    CorrectionInputChainT<CIO::RTCM3::RTCM3DecoderC, CIO::RTCM3::RTCM3HiDecoderC, RTCM3ProcessorC, CIO::RTCM3::RTCM3ReaderC> m_chain;
};

class RTCM3InControllerC : public RtmeInControllerC {
public:
    RTCM3InControllerC();

    // Another frame source in place of the port's (a replay); null goes
    // back to the port.
    void setRTCM3Reader(CIO::RTCM3::RTCM3ReaderC* reader);
    CIO::RTCM3::RTCM3ReaderC* getRTCM3Decoder() { return &m_poRtcm3Locals->m_chain.m_decoder; }
    void SetRefStnAcceptance(const CIO::RefStnAcceptanceT& acceptance);
    void SetIonoCorrectionApplied(bool applied);
    void accept(RtmeInVisitorC* visitor) override { visitor->visitRtmeInRTCM3(this); }

    // Messages the decoder dropped because their counts did not fit.
    unsigned long getRejectedMessages() const { return m_poRtcm3Locals->m_chain.m_hiDecoder.getRejectedMessages(); }

protected:
    explicit RTCM3InControllerC(RTCM3InControllerLocalsC* locals);

private:
    RTCM3InControllerLocalsC* m_poRtcm3Locals;
};

} // namespace CDV::REL
