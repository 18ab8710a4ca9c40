/*
 * Turns the messages that a reader delivers into the result of one exchange with the engine. The
 * constructor attaches the object to the reader, so it must exist before the request goes out or a
 * quick answer is missed. The caller then blocks in await while the proc handlers compare each
 * delivered message with the expectation and signal on a match. Messages that do not match are
 * only traced and leave the wait running.
 */
#include "Cdv/Cdv_Mec/CDV_MEC_MecAckXferProc.h"

#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>

using namespace CIO::QX2;

namespace CDV::MEC {

MecAckXferProc::MecAckXferProc(const ExpectT& expect, const MeasEngControllerC& owner,
                               CIO::QX2::QX2HiReaderC* reader)
    : m_expect(expect), m_owner(owner), m_answerIsMessage(expect.answerIsMessage)
{
    // Attached last, since a delivery may start at once and the handlers read the members
    // initialised above.
    attachToReader(reader);
}

MecAckXferProc::~MecAckXferProc()
{
    detachFromReader();
}

long MecAckXferProc::await(long milliseconds)
{
    if (wait(milliseconds) != CPI::RC_OK) {
        // Whatever the reason a wait fails, the caller sees a timeout.
        return CPI::RC_TIME_OUT;
    }
    // The code counts only for acknowledgements: an FF with code 0 gives RC_OK, one with code 2
    // gives RC_NOTOK. An awaited message is a success by its arrival alone.
    return m_answerIsMessage || m_code == 0 ? CPI::RC_OK : CPI::RC_NOTOK;
}

void MecAckXferProc::message(uint8_t id, const char* name, int subId)
{
    if (subId >= 0) {
        m_owner.trace(MeasEngControllerC::DBG_ACKS, "dbg> MecAckXferProc.%s, expect 0x%x, 0x%x\r\n", name,
                      m_expect.id, m_expect.subId);
    } else {
        m_owner.trace(MeasEngControllerC::DBG_ACKS, "dbg> MecAckXferProc.%s, expect 0x%x\r\n", name, m_expect.id);
    }
    // A negative subId means the message has no sub-ids, so the id alone decides. For 0x88, an
    // expected almanac is not satisfied by an ephemeris.
    if (m_answerIsMessage && m_expect.id == id && (subId < 0 || subId == m_expect.subId)) {
        signal();
    }
}

void MecAckXferProc::proc0D(const Msg0DHdrT&, const Msg0DChanT*, unsigned) { message(0x0D, "proc0D"); }
void MecAckXferProc::proc16(const Msg16T&) { message(0x16, "proc16"); }
void MecAckXferProc::proc88Eph(const Msg88EphHdrT&, const Msg88EphBodyT*, const Msg88EphExtT*)
{
    // The expected subId must hold this same combination of extension flag and kind, as the
    // comparison is for equality.
    message(0x88, "proc88Eph", MSG88_EXTENSION | MSG88_EPHEMERIS);
}
void MecAckXferProc::proc88Alm(const Msg88AlmDataHdrT&, const Msg88AlmDataBodyT*, const Msg88AlmDataExtT*)
{
    message(0x88, "proc88Alm", MSG88_EXTENSION | MSG88_ALMANAC);
}
void MecAckXferProc::proc88Iono(const Msg88IonoUTCHdrT&, const Msg88IonoBodyT*, const Msg88UTCBodyT*,
                                const Msg88IonoUTCExtT*)
{
    message(0x88, "proc88Iono", MSG88_EXTENSION | MSG88_IONO_UTC);
}
void MecAckXferProc::proc88Sf5(const Msg88Sf5P25HdrT&, const Msg88Sf5P25BodyT*, const Msg88Sf5P25ExtT*)
{
    message(0x88, "proc88Sf5", MSG88_EXTENSION | MSG88_SF5_P25);
}
void MecAckXferProc::proc88Sf4(const Msg88Sf4P25HdrT&, const Msg88Sf4P25BodyT*, const Msg88Sf4P25ExtT*)
{
    message(0x88, "proc88Sf4", MSG88_EXTENSION | MSG88_SF4_P25);
}
void MecAckXferProc::proc14(const Msg14T&) { message(0x14, "proc14"); }
void MecAckXferProc::proc8D(const Msg8DHdrT&, const Msg8DTrackModeT*, const Msg8DSmoothIntervalT*,
                            const Msg8DPLLConfigT*)
{
    message(0x8D, "proc8D");
}
void MecAckXferProc::proc08(const Msg08HdrT&, const Msg08BodyT*) { message(0x08, "proc08"); }
void MecAckXferProc::proc20(const Msg20HdrT&, const Msg20BodyT*) { message(0x20, "proc20"); }
void MecAckXferProc::proc13(const Msg13HdrT&, const Msg13ComponentHdrT*, const Msg13ComponentME2T*)
{
    message(0x13, "proc13");
}
void MecAckXferProc::proc15(const Msg15T&) { message(0x15, "proc15"); }
void MecAckXferProc::procF0(const MsgF0HdrT&, const MsgF0BodyT*) { message(0xF0, "procF0"); }
void MecAckXferProc::procFA_A0(const MsgFA_A0T&) { message(0xFA, "procFA_A0", MSGFA_SUB_A0); }
void MecAckXferProc::procB0(const MsgB0HdrT&, const unsigned char*, unsigned short) { message(0xB0, "procB0"); }

void MecAckXferProc::procCB(const MsgCBHdrT&, const unsigned char*, unsigned short)
{
    std::printf("dbg> MecAckXferProc.procCB, expect 0x%x\r\n", m_expect.id);
    if (m_answerIsMessage && m_expect.id == 0xCB) {
        std::printf("dbg> MecAckXferProc.procCB  SIGNAL, expect 0x%x\r\n", m_expect.id);
        signal();
    }
}

void MecAckXferProc::procFF(const MsgFFT& msg)
{
    m_owner.trace(MeasEngControllerC::DBG_ACKS, "dbg> MecAckXferProc.procFF, msgid 0x%lx, acc/rej 0x%lx, expect 0x%x\r\n",
                  static_cast<unsigned long>(msg.uiMsgId), static_cast<unsigned long>(msg.uiCode), m_expect.id);
    if (!m_answerIsMessage && msg.uiMsgId == m_expect.id) {
        // Stored before the signal because await reads it as soon as it wakes.
        m_code = msg.uiCode;
        signal();
    }
}

void MecAckXferProc::procA1(const MsgA1T& msg)
{
    m_owner.trace(MeasEngControllerC::DBG_ACKS, "dbg> MecAckXferProc.procA1, expect 0x%x\r\n", m_expect.id);
    // For a download, subId holds the first byte of the block sent, so an answer to a different
    // block is passed over.
    if (m_expect.id == ID_DOWNLOAD && msg.uiRequest == m_expect.subId) {
        m_code = msg.uiCode;
        // Makes await judge the code even if the exchange was set up to expect a message;
        // otherwise a rejected block would count as accepted.
        m_answerIsMessage = false;
        signal();
    }
}

} // namespace CDV::MEC
