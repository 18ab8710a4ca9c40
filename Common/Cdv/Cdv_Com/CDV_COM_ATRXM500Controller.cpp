/*
 * Sends one command to the radio within a complete session: pause, ask for the prompt with RCM,
 * send the command, wait for END, and close with CDL. The port is held from the first pause to the
 * close, and the caller is blocked for at least 4.75 seconds. setChannel only builds the text for
 * this sequence.
 */
#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>

namespace CDV::COM {

namespace {

constexpr long FIRST_PAUSE_MS = 250;
constexpr long WAKE_PAUSE_MS = 4500;
constexpr int PROMPT_ATTEMPTS = 4;
constexpr long ATRXM500_CONTROLLER_ANSWER_TIMEOUT_MS = 500;

// The judge searches the reply as zero-terminated text, so the answer may stand anywhere in it. It
// keeps only the pointer to the answer, which must outlive the collector; string literals do.
ReplyCollectorC::JudgeT awaiting(const char* answer, bool printed)
{
    return [answer, printed](const unsigned char* reply, unsigned short) {
        const char* text = reinterpret_cast<const char*>(reply);
        if (printed) {
            std::printf("ATRX: reply <%s>\n", text);
        }
        return std::strstr(text, answer) != nullptr ? CPI::RC_OK : CPI::RC_TIME_OUT;
    };
}

} // namespace

long ATRXM500ControllerC::command(unsigned char* text, unsigned short length)
{
    if (m_port == nullptr || m_port->getRS232Port() == nullptr) {
        return CPI::RC_NA;
    }
    PortHoldC hold(m_port);
    BSS::TSK::TaskC::delay(FIRST_PAUSE_MS);
    BSS::TSK::TaskC::delay(WAKE_PAUSE_MS);
    // The command goes out even when the radio never showed its prompt.
    for (int attempt = 0; attempt < PROMPT_ATTEMPTS; ++attempt) {
        ReplyCollectorC prompt(m_replyBuffer, REPLY_SIZE, m_replyFill, awaiting("MNO=3\r", false), CPI::RC_IVRESULT);
        const long answered = hold.exchange("RCM\r", answerTimeout(ATRXM500_CONTROLLER_ANSWER_TIMEOUT_MS), prompt);
        std::printf("ATRX: RCM written\n");
        if (answered == CPI::RC_OK) {
            std::printf("ATRX: MNO=3 recveived\n");
            break;
        }
    }
    ReplyCollectorC answer(m_replyBuffer, REPLY_SIZE, m_replyFill, awaiting("END\r", true), CPI::RC_IVRESULT);
    const long result = hold.exchange(text, length, answerTimeout(ATRXM500_CONTROLLER_ANSWER_TIMEOUT_MS), answer);
    std::printf("ATRX: <%.*s> written\n", static_cast<int>(length), reinterpret_cast<const char*>(text));
    if (result == CPI::RC_OK) {
        std::printf("ATRX: END received\n");
    }
    // The close goes out whatever the command's answer; a radio that never
    // got it stays in its command state.
    long closed = hold.write("CDL\r");
    if (closed == CPI::RC_OK) {
        closed = hold.writeEmpty();
    }
    std::printf("ATRX: CDL written\n");
    // A failure of the command takes precedence; the result of the close counts only when the
    // command succeeded.
    return result != CPI::RC_OK ? result : closed;
}

long ATRXM500ControllerC::setChannel(short channel)
{
    char text[24];
    // Channel 5 gives "STO 1,,,05" and a carriage return. Even the longest short, -32768, needs
    // only 15 characters, so the text is never cut and length is its true size.
    const int length = std::snprintf(text, sizeof text, "STO 1,,,%02d\r", channel);
    return command(reinterpret_cast<unsigned char*>(text), static_cast<unsigned short>(length));
}

// Not supported: the argument is left unchanged.
long ATRXM500ControllerC::getChannel(short&)
{
    return CPI::RC_NA;
}

} // namespace CDV::COM
