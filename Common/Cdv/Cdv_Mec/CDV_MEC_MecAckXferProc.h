#pragma once
// Waits for the engine's answer to one exchange: acknowledgement FF of the
// expected message, the expected message itself, or, for a download block,
// message A1 echoing the block's first byte.
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiConsumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiReader.h"

namespace CDV::MEC {

class MeasEngControllerC;

class MecAckXferProc final
    : public BSS::BIO::XferProcC<CIO::QX2::QX2HiConsumerC, CIO::QX2::QX2HiReaderC> {
public:
    static constexpr uint8_t ID_DOWNLOAD = 0xA1;

    // Listens on `reader` from here on.
    MecAckXferProc(const ExpectT& expect, const MeasEngControllerC& owner, CIO::QX2::QX2HiReaderC* reader);
    // Leaves the reader before anything of this object is torn down: the
    // reader's thread may be delivering a message to it right now (a reply
    // in several messages, an answer after the wait timed out), and the
    // detach waits for that delivery to end.
    ~MecAckXferProc() override;

    // RC_OK when answered (and accepted), RC_TIME_OUT, RC_NOTOK on a reject.
    [[nodiscard]] long await(long milliseconds);
    // The accept/reject code of the answer (0 accepted).
    uint8_t getCode() const { return m_code; }

    void proc0D(const CIO::QX2::Msg0DHdrT&, const CIO::QX2::Msg0DChanT*, unsigned) override;
    void proc16(const CIO::QX2::Msg16T&) override;
    void proc88Eph(const CIO::QX2::Msg88EphHdrT&, const CIO::QX2::Msg88EphBodyT*,
                   const CIO::QX2::Msg88EphExtT*) override;
    void proc88Alm(const CIO::QX2::Msg88AlmDataHdrT&, const CIO::QX2::Msg88AlmDataBodyT*,
                   const CIO::QX2::Msg88AlmDataExtT*) override;
    void proc88Iono(const CIO::QX2::Msg88IonoUTCHdrT&, const CIO::QX2::Msg88IonoBodyT*, const CIO::QX2::Msg88UTCBodyT*,
                    const CIO::QX2::Msg88IonoUTCExtT*) override;
    void proc88Sf5(const CIO::QX2::Msg88Sf5P25HdrT&, const CIO::QX2::Msg88Sf5P25BodyT*,
                   const CIO::QX2::Msg88Sf5P25ExtT*) override;
    void proc88Sf4(const CIO::QX2::Msg88Sf4P25HdrT&, const CIO::QX2::Msg88Sf4P25BodyT*,
                   const CIO::QX2::Msg88Sf4P25ExtT*) override;
    void procFF(const CIO::QX2::MsgFFT& msg) override;
    void proc14(const CIO::QX2::Msg14T&) override;
    void proc8D(const CIO::QX2::Msg8DHdrT&, const CIO::QX2::Msg8DTrackModeT*, const CIO::QX2::Msg8DSmoothIntervalT*,
                const CIO::QX2::Msg8DPLLConfigT*) override;
    void procA1(const CIO::QX2::MsgA1T& msg) override;
    void proc08(const CIO::QX2::Msg08HdrT&, const CIO::QX2::Msg08BodyT*) override;
    void proc20(const CIO::QX2::Msg20HdrT&, const CIO::QX2::Msg20BodyT*) override;
    void proc13(const CIO::QX2::Msg13HdrT&, const CIO::QX2::Msg13ComponentHdrT*,
                const CIO::QX2::Msg13ComponentME2T*) override;
    void proc15(const CIO::QX2::Msg15T&) override;
    void procF0(const CIO::QX2::MsgF0HdrT&, const CIO::QX2::MsgF0BodyT*) override;
    void procFA_A0(const CIO::QX2::MsgFA_A0T&) override;
    void procB0(const CIO::QX2::MsgB0HdrT&, const unsigned char*, unsigned short) override;
    void procCB(const CIO::QX2::MsgCBHdrT&, const unsigned char*, unsigned short) override;

private:
    // Signals when `id` (and `subId` for messages with sub-ids) is awaited.
    void message(uint8_t id, const char* name, int subId = -1);

    ExpectT m_expect;
    const MeasEngControllerC& m_owner;
    uint8_t m_code = 0;
    bool m_answerIsMessage;
};

} // namespace CDV::MEC
