/*
 * Sends a text and repeats it until the judge accepts the answer or the attempts run out. One
 * exchange holds the port across all its attempts and collects the answers in a single buffer
 * owned by the object. The recorder's opening, records and closing go through one command
 * function, which fixes the judge and the number of attempts. Its listener stays attached from
 * construction to destruction, so the port has to outlive the controller.
 */
#include "Cdv/Cdv_Ejb/CDV_EJB_AnsweringInstrument.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CDV::EJB {

namespace {

constexpr long ANSWERING_INSTRUMENT_ATTEMPT_PAUSE_MS = 10;
constexpr int ZEISS_ATTEMPTS = 2;
constexpr long ZEISS_TIMEOUT_MS = 100;
constexpr char ZEISS_OPEN[] = "A\r\n";
constexpr char ZEISS_CLOSE[] = "Z\r\n";

// RC_TIME_OUT means "no verdict yet". The fill count is not used, so the reply must be
// NUL-terminated. "B" is looked for first: "ZB" counts as accepted.
long judgeZeiss(const unsigned char* reply, unsigned short)
{
    const char* text = reinterpret_cast<const char*>(reply);
    if (std::strchr(text, 'B') != nullptr) {
        return CPI::RC_OK;
    }
    return std::strchr(text, 'Z') != nullptr ? CPI::RC_NOTOK : CPI::RC_TIME_OUT;
}

} // namespace

// The extra byte leaves room for the terminator: the recorder's 3 reply bytes get a buffer of 4.
AnsweringInstrumentC::AnsweringInstrumentC(CDV::COM::InBetweenPortC* port, unsigned short portNumber,
                                           unsigned short deviceType, unsigned short replySize)
    : ExportJobBaseControllerC(port, portNumber, deviceType), m_reply(replySize + 1u, 0)
{
}

long AnsweringInstrumentC::exchange(const unsigned char* text, unsigned short length, int attempts, long timeout,
                                    const CDV::COM::ReplyCollectorC::JudgeT& judge, long fullVerdict,
                                    bool dropOutputOnFailure)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    CDV::COM::PortHoldC hold(m_port);
    long result = hold.writeEmpty();
    if (result != CPI::RC_OK) {
        return result;
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        BSS::TSK::TaskC::delay(ANSWERING_INSTRUMENT_ATTEMPT_PAUSE_MS);
        CDV::COM::ReplyCollectorC collector(m_reply.data(), static_cast<unsigned short>(m_reply.size()), m_replyFill,
                                            judge, fullVerdict);
        // A refusal is repeated just like silence, so the instrument may receive the same text
        // more than once.
        result = hold.exchange(text, length, timeout, collector);
        if (result == CPI::RC_OK) {
            return result;
        }
    }
    if (dropOutputOnFailure) {
        hold.discardWr();
    }
    return result;
}

ZeissRec500ControllerC::ZeissRec500ControllerC(CDV::COM::InBetweenPortC* port, unsigned short portNumber,
                                               unsigned short deviceType)
    : AnsweringInstrumentC(port, portNumber, deviceType, REPLY_SIZE)
{
    if (m_port != nullptr) {
        m_port->attach(&m_listener);
    }
}

ZeissRec500ControllerC::~ZeissRec500ControllerC()
{
    // The port must let go of m_listener before that member is destroyed.
    if (m_port != nullptr) {
        m_port->detach(&m_listener);
    }
}

long ZeissRec500ControllerC::command(const unsigned char* text, unsigned short length)
{
    return exchange(text, length, ZEISS_ATTEMPTS, answerTimeout(ZEISS_TIMEOUT_MS), judgeZeiss, CPI::RC_IVRESULT, false);
}

long ZeissRec500ControllerC::open()
{
    // The terminating NUL is not sent: sizeof gives 4, so 3 bytes go out.
    return command(reinterpret_cast<const unsigned char*>(ZEISS_OPEN), sizeof ZEISS_OPEN - 1);
}

long ZeissRec500ControllerC::write(const char* text)
{
    if (text == nullptr) {
        return CPI::RC_IVPARAM;
    }
    return command(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(std::strlen(text)));
}

long ZeissRec500ControllerC::close()
{
    return command(reinterpret_cast<const unsigned char*>(ZEISS_CLOSE), sizeof ZEISS_CLOSE - 1);
}

} // namespace CDV::EJB
