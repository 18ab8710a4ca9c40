/*
 * Drives radios through short text commands and reads their answers as they arrive. Each request
 * takes a hold on the port and goes through attempts, which sends the text and lets a judge
 * function rule on the reply collected so far: good, bad, or RC_TIME_OUT for not yet decided.
 * Commands are judged by "OK" or "ERROR". Queries first set m_replyExpected, which selects the
 * judge; that judge leaves the value in a member, and the getter copies it out only on RC_OK.
 */
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"

#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace CDV::COM {

namespace {

// A request that fails throughout spends 4 x 10 ms in pauses, besides the waiting for answers.
constexpr int ATTEMPTS = 4;
constexpr long ATTEMPT_PAUSE_MS = 10;
constexpr long SL_RADIO_ANSWER_TIMEOUT_MS = 100;
constexpr long CLOSING_PAUSE_MS = 10;
// The channel answer reads from its sign: at least the sign and two digits.
constexpr unsigned short CHANNEL_TEXT_MIN = 3;
// A frequency answer is looked at once it may be whole.
constexpr unsigned short FREQUENCY_TEXT_MIN = 13;
constexpr unsigned short VERSION_TEXT_MIN = 5;

// The judges search the result with strstr, strchr and strcspn, so the reply must be
// NUL-terminated behind its fill.
const char* text(const unsigned char* reply)
{
    return reinterpret_cast<const char*>(reply);
}

long judgeOkError(const unsigned char* reply, unsigned short)
{
    // "OK" is looked for first and wins if both words are present. A partial "ERR" matches
    // neither, so the verdict stays open.
    if (std::strstr(text(reply), "OK") != nullptr) {
        return CPI::RC_OK;
    }
    return std::strstr(text(reply), "ERROR") != nullptr ? CPI::RC_NOTOK : CPI::RC_TIME_OUT;
}

} // namespace

SLRadioC::SLRadioC(InBetweenPortC* port, const char* closingText)
    : RadioBaseC(port), m_closingText(closingText)
{
}

long SLRadioC::attempts(PortHoldC& hold, const unsigned char* text, unsigned short length,
                        const ReplyCollectorC::JudgeT& judge)
{
    long result = CPI::RC_TIME_OUT;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        BSS::TSK::TaskC::delay(ATTEMPT_PAUSE_MS);
        // Each attempt gets a fresh collector over the same reply buffer, so a reply is valid only
        // until the next exchange. Any result but RC_OK, "ERROR" included, leads to another try,
        // and the last one is returned.
        ReplyCollectorC collector(m_replyBuffer, REPLY_SIZE, m_replyFill, judge, CPI::RC_IVRESULT);
        result = hold.exchange(text, length, answerTimeout(SL_RADIO_ANSWER_TIMEOUT_MS), collector);
        if (result == CPI::RC_OK) {
            return result;
        }
    }
    hold.discardWr();
    return result;
}

long SLRadioC::command(unsigned char* text, unsigned short length)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    // The hold lives to the end of the function, so the closing text and its pause fall under the
    // same hold as the command.
    PortHoldC hold(m_port);
    long result = attempts(hold, text, length, judgeOkError);
    if (result == CPI::RC_OK && m_closingText != nullptr) {
        // A radio that never got its closing text stays in its command state.
        result = hold.write(m_closingText);
        BSS::TSK::TaskC::delay(CLOSING_PAUSE_MS);
    }
    return result;
}

long SLRadioC::commandText(const char* text)
{
    // The cast only fits the parameter type: command hands the text on as const, so string
    // literals may be passed.
    return command(reinterpret_cast<unsigned char*>(const_cast<char*>(text)),
                   static_cast<unsigned short>(std::strlen(text)));
}

Sat3ASControllerC::Sat3ASControllerC(InBetweenPortC* port) : SLRadioC(port, "SL**>\r") {}

long Sat3ASControllerC::setChannel(short channel)
{
    char text[16];
    // The sign is part of the format and the number its magnitude: 5 gives "SL&+=05\r" and -12
    // gives "SL&-=12\r". Any short fits in the 16 bytes.
    std::snprintf(text, sizeof text, channel >= 0 ? "SL&+=%02d\r" : "SL&-=%02d\r", std::abs(channel));
    return commandText(text);
}

long Sat3ASControllerC::getChannel(short& channel)
{
    const long result = queryKind("SL&N?\r", VALUE_CHANNEL);
    // On failure the caller's variable keeps its old value; the frequency getters do the same.
    if (result == CPI::RC_OK) {
        channel = m_channelValue;
    }
    return result;
}

long Sat3ASControllerC::getChanFreq(double& megahertz)
{
    const long result = queryKind("SL&F?\r", VALUE_FREQUENCY);
    if (result == CPI::RC_OK) {
        megahertz = m_frequencyValue;
    }
    return result;
}

long Sat3ASControllerC::getCenterFreq(double& megahertz)
{
    // Shares its reply kind and m_frequencyValue with getChanFreq; only the query text differs.
    const long result = queryKind("SL&C?\r", VALUE_FREQUENCY);
    if (result == CPI::RC_OK) {
        megahertz = m_frequencyValue;
    }
    return result;
}

long Sat3ASControllerC::getVersion(char* text, unsigned short size)
{
    if (text == nullptr || size == 0) {
        return CPI::RC_IVPARAM;
    }
    const long result = queryKind("SL%V?\r", VALUE_VERSION);
    if (result == CPI::RC_OK) {
        // m_versionText points into the reply buffer and has no NUL at the version's end, so the
        // precision limits the copy. It must happen before another exchange reuses the buffer.
        std::snprintf(text, size, "%.*s", m_versionLength, m_versionText);
    }
    return result;
}

long Sat3ASControllerC::queryKind(const char* text, unsigned short kind)
{
    // Must be set before the query is sent, because judgeQuery reads it while the reply comes in.
    m_replyExpected = kind;
    return query(reinterpret_cast<unsigned char*>(const_cast<char*>(text)),
                 static_cast<unsigned short>(std::strlen(text)));
}

long Sat3ASControllerC::query(unsigned char* text, unsigned short length)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    PortHoldC hold(m_port);
    return attempts(hold, text, length,
                    [this](const unsigned char* reply, unsigned short fill) { return judgeQuery(reply, fill); });
}

long Sat3ASControllerC::judgeQuery(const unsigned char* reply, unsigned short fill)
{
    switch (m_replyExpected) {
    case VALUE_CHANNEL: return judgeChannel(text(reply), fill);
    case VALUE_FREQUENCY: return judgeFrequency(text(reply), fill);
    case VALUE_VERSION: return judgeVersion(text(reply), fill);
    default: return CPI::RC_IVPARAM;
    }
}

long Sat3ASControllerC::judgeChannel(const char* reply, unsigned short fill)
{
    const char* sign = std::strchr(reply, '+');
    if (sign == nullptr) {
        sign = std::strchr(reply, '-');
    }
    // "+0" is still too short and waits; "+05" gives 5 and "-12" gives -12. strtol reads the sign
    // itself.
    if (sign == nullptr || reply + fill - sign < CHANNEL_TEXT_MIN) {
        return CPI::RC_TIME_OUT;
    }
    m_channelValue = static_cast<short>(std::strtol(sign, nullptr, 10));
    return CPI::RC_OK;
}

long Sat3ASControllerC::judgeFrequency(const char* reply, unsigned short fill)
{
    const char* z = std::strchr(reply, 'z');
    // A short reply is worth parsing once it has a 'z': "433.0000 MHz" has only 12 characters but
    // is whole.
    if (fill < FREQUENCY_TEXT_MIN && z == nullptr) {
        return CPI::RC_TIME_OUT;
    }
    // At the start of the reply, or after any 'z' (an echo or an earlier
    // value ends in "MHz").
    if (readFrequency(reply)) {
        return CPI::RC_OK;
    }
    // In "abcMHz433.5 MHz" the start does not parse, but the text behind the first 'z' gives
    // 433.5. The first value that parses wins.
    for (; z != nullptr; z = std::strchr(z + 1, 'z')) {
        if (readFrequency(z + 1)) {
            return CPI::RC_OK;
        }
    }
    return CPI::RC_TIME_OUT;
}

bool Sat3ASControllerC::readFrequency(const char* from)
{
    // Only a number with its unit after it is whole: the reply comes in
    // pieces as the line delivers it, and "433" may be all of it so far of
    // "433.0000 MHz" (nor is "25 kHz" a frequency in MHz).
    double value = 0;
    int end = -1;
    // sscanf returns 1 as soon as the number is read, even for "433.0 MH". Only %n behind the unit
    // proves the whole match, so end stays -1 otherwise. The blank in the format also matches no
    // space at all.
    if (std::sscanf(from, "%lf MHz%n", &value, &end) < 1 || end < 0) {
        return false;
    }
    m_frequencyValue = value;
    return true;
}

long Sat3ASControllerC::judgeVersion(const char* reply, unsigned short fill)
{
    const char* v = std::strchr(reply, 'V');
    if (v == nullptr || reply + fill - (v + 1) < VERSION_TEXT_MIN) {
        return CPI::RC_TIME_OUT;
    }
    // The version is whole at its line end; what came so far may stop
    // anywhere in it.
    const std::size_t length = std::strcspn(v, "\r\n");
    // "V1.234" reaches the end of what has arrived and waits; with "\r" behind it the length is 6,
    // the "V" included.
    if (v + length == reply + fill) {
        return CPI::RC_TIME_OUT;
    }
    m_versionText = v;
    m_versionLength = static_cast<int>(length);
    return CPI::RC_OK;
}

Sat2ASControllerC::Sat2ASControllerC(InBetweenPortC* port, bool enhanced)
    : SLRadioC(port, enhanced ? "SLS0S" : nullptr), m_enhanced(enhanced)
{
}

long Sat2ASControllerC::setChannel(short channel)
{
    char text[16];
    if (!m_enhanced) {
        // The channel goes out as its low byte in hexadecimal: 10 gives "SLC0A" and -1 gives
        // "SLCFF". Without the mask, -1 would print eight digits.
        std::snprintf(text, sizeof text, "SLC%02X", static_cast<unsigned>(channel) & 0xFFu);
    } else {
        // Here the letter carries the sign: 5 gives "SLH05" and -5 gives "SLL05".
        std::snprintf(text, sizeof text, channel >= 0 ? "SLH%02d" : "SLL%02d", std::abs(channel));
    }
    return commandText(text);
}

long Sat2ASControllerC::getChannel(short&)
{
    // Nothing is sent, and the caller's variable stays unwritten.
    return CPI::RC_NA;
}

} // namespace CDV::COM
