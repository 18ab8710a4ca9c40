// The phone's information queries and user commands, asked on the caller's
// task through the same command sequences as the phone's own steps.
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace CDV::COM {

namespace {

constexpr unsigned long QUERY_TIMEOUT_MS = 500;
// A status screen does not wait longer for a phone that logs in or dials.
constexpr long QUERY_LOCK_TIMEOUT_MS = 3000;
constexpr unsigned long USER_COMMAND_DEFAULT_TIMEOUT_MS = 10000;
constexpr unsigned long SEND_COMMAND_TIMEOUT_MS = 3000;

// A size of 0 leaves the buffer untouched; otherwise the text is cut to fit and always terminated.
void setText(char* text, unsigned short size, const char* value)
{
    if (size > 0) {
        std::snprintf(text, size, "%s", value);
    }
}

} // namespace

// Frame of the queries: it refuses at once while the phone is busy or in data mode, then takes the
// phone's mutex for a bounded time and marks the operation while `ask` runs. The result of `ask`
// is passed on unchanged, so its codes must make sense to the caller.
template <class AskT>
long PhoneBaseC::runQuery(AskT ask)
{
    if (isBusy() || m_state == DATAMODE) {
        return reasonOrNotReady();
    }
    try {
        m_mutex.acquire(QUERY_LOCK_TIMEOUT_MS);
    } catch (const BSS::TSK::LockingExceptionC&) {
        m_operation = OP_NONE;
        return RC_PHONE_NOT_READY;
    }
    m_operation = OP_QUERY;
    nextEvent();
    const long result = ask();
    m_operation = OP_NONE;
    m_mutex.release();
    return result;
}

// Two kinds of failure stay apart here: a failed command gives the sequence's own result, while a
// command that succeeded but left nothing to copy gives RC_NOTOK. getTAVersion and getTANr rely on
// this to choose their second command.
long PhoneBaseC::queryText(const char* command, const char* prefix, char* text, unsigned short size, bool usePrefix)
{
    return runQuery([&] {
        const long result = doAtCommandSequence(command, QUERY_TIMEOUT_MS);
        if (result != 0) {
            return result;
        }
        // Without a prefix to look for, just blanks and line ends are trimmed off, and the rest
        // counts as the answer.
        if (usePrefix && m_expectPrefix) {
            extractAnswer(prefix);
        } else {
            trimAnswer(" \r\n");
        }
        return copyAnswer(text, size) ? 0 : CPI::RC_NOTOK;
    });
}

long PhoneBaseC::getTAManufacturer(char* text, unsigned short size)
{
    return queryText("AT+CGMI^M", "+CGMI:", text, size, true);
}

long PhoneBaseC::getTAModelId(char* text, unsigned short size)
{
    return queryText("AT+CGMM^M", "+CGMM:", text, size, true);
}

long PhoneBaseC::getTAVersion(char* text, unsigned short size)
{
    const long result = queryText("AT+CGMR^M", "+CGMR:", text, size, true);
    // RC_NOTOK means that the phone accepted the command, so asking with the other one is left
    // out; it is tried after other failures.
    if (result == 0 || result == CPI::RC_NOTOK) {
        return result;
    }
    return queryText("AT+GMR^M", "+GMR:", text, size, true);
}

long PhoneBaseC::getTANr(char* text, unsigned short size)
{
    const long result = queryText("AT+GSN^M", "", text, size, false);
    if (result == 0 || result == CPI::RC_NOTOK) {
        return result;
    }
    return queryText("AT+CGSN^M", "+CGSN:", text, size, true);
}

long PhoneBaseC::getTASimNr(char* text, unsigned short size)
{
    return queryText("AT+CIMI^M", "", text, size, false);
}

long PhoneBaseC::getTANetOperator(char* text, unsigned short size)
{
    return runQuery([&] {
        const long result = doAtCommandSequence("AT+COPS?^M", QUERY_TIMEOUT_MS);
        if (result != 0) {
            setText(text, size, "");
            return result;
        }
        extractAnswer("+COPS:");
        if (m_answer == nullptr) {
            return CPI::RC_NOTOK;
        }
        // Traced with 0,0,"Name": the first comma is followed by the format 0, the second by the
        // name. Four characters are skipped and the quotes trimmed, which leaves Name. With
        // 0,2,"12345" the format is 2, so the text is emptied and the long format requested.
        if (const char* format = std::strchr(m_answer, ',')) {
            if (format[1] != '0') {
                // Numeric or short names: the phone answers with the long
                // name from now on; this time there is no name to show.
                setText(text, size, "");
                // A phone that refuses is asked again at the next query.
                (void)doAtCommandSequence("AT+COPS=3,0^M", QUERY_TIMEOUT_MS);
                // Written as 0L because all returns of the lambda must have the same type, long.
                return 0L;
            }
            const char* name = std::strchr(format + 1, ',');
            // Without a second comma the whole answer is skipped, so the format digits are never
            // shown as a name.
            const unsigned short skipped =
                static_cast<unsigned short>(name != nullptr ? name + 1 - m_answer : m_answerLength);
            m_answer += skipped;
            m_answerLength = static_cast<unsigned short>(m_answerLength - skipped);
            trimAnswer("\"");
        }
        return copyAnswer(text, size) ? 0 : CPI::RC_NOTOK;
    });
}

long PhoneBaseC::getTASignalQuality(unsigned short& rssi, unsigned short& ber)
{
    // The numbers are read into locals first, so the caller's values change only for what was
    // really parsed: "17,99" sets both, "17" sets rssi and leaves ber as it was. An answer without
    // a number still returns 0 with both unchanged.
    return runQuery([&] {
        const long result = doAtCommandSequence(m_csqWithQuery ? "AT+CSQ?^M" : "AT+CSQ^M", QUERY_TIMEOUT_MS);
        if (result != 0) {
            return result;
        }
        extractAnswer("+CSQ:");
        if (m_answer == nullptr) {
            return CPI::RC_NOTOK;
        }
        unsigned short strength = 0;
        unsigned short errors = 0;
        const int read = std::sscanf(m_answer, "%hu,%hu", &strength, &errors);
        if (read >= 1) {
            rssi = strength;
        }
        if (read >= 2) {
            ber = errors;
        }
        return 0L;
    });
}

long PhoneBaseC::getStatus(char* version, unsigned short versionSize, char* netOperator,
                           unsigned short netOperatorSize, unsigned short& rssi, unsigned short& ber)
{
    // Held over all the queries, so that the state judged here still applies to them. Each query
    // takes the same mutex again, which requires that its owner may acquire it repeatedly.
    BSS::TSK::GuardC guard(m_mutex);
    const PhoneStatusT state = m_state;
    if (state <= DETECTION) {
        return RC_PHONE_NOT_INIT;
    }
    if (state == INITIALISATION || state == UNBLOCKED) {
        return reasonOrNotReady();
    }
    if (state == DATAMODE) {
        return RC_PHONE_ERROR;
    }
    // A busy phone is no error for a status display: 0 is returned and the texts and numbers stay
    // as the caller passed them.
    if (isBusy()) {
        return 0;
    }
    // The first failure ends the chain and becomes the result; texts already fetched remain
    // filled. The calls are virtual where a phone type brings its own query, such as the operator
    // name.
    long result = getTAVersion(version, versionSize);
    if (result == 0) {
        result = getTANetOperator(netOperator, netOperatorSize);
    }
    if (result == 0) {
        result = getTASignalQuality(rssi, ber);
    }
    return result == 0 ? getRegistrationStatus(false) : result;
}

long PhoneBaseC::sendUserCommand(char* command, unsigned long timeout, char* reply, unsigned short replySize, bool)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Judged under the mutex, unlike in runQuery, so no other holder can change the state between
    // the test and the command.
    if (isBusy() || m_state == DATAMODE) {
        setText(reply, replySize, "ERROR");
        return RC_PHONE_NOT_INIT;
    }
    m_operation = OP_QUERY;
    nextEvent();
    // Emptied so that an answer from an earlier command cannot be handed out as the reply to this
    // one.
    m_answer = nullptr;
    m_answerLength = 0;
    char ended[TEXT_SIZE];
    const char* sequence = command != nullptr ? command : "";
    // A command without its end mark gets one: "ATI" becomes "ATI^M". The text is cut to TEXT_SIZE
    // - 3, which leaves room for the two characters of the mark and the terminator. A null command
    // is sent as the bare mark.
    if (std::strstr(sequence, "^M") == nullptr && std::strstr(sequence, "^m") == nullptr) {
        std::snprintf(ended, sizeof ended, "%.*s^M", static_cast<int>(TEXT_SIZE - 3), sequence);
        sequence = ended;
    }
    const long result =
        doAtCommandSequence(sequence, timeout != 0 ? timeout : USER_COMMAND_DEFAULT_TIMEOUT_MS);
    if (result == 0) {
        trimAnswer("\r\n");
        // A command that succeeds without an answer text is shown as "OK", so the reply is not
        // left blank.
        if (!copyAnswer(reply, replySize)) {
            setText(reply, replySize, "OK");
        }
    } else {
        setText(reply, replySize, "ERROR");
    }
    m_operation = OP_NONE;
    return result;
}

long PhoneBaseC::sendCommand(unsigned char* text, unsigned short length)
{
    char command[TEXT_SIZE];
    // The input is counted, not terminated, so it is copied and closed here; bytes beyond
    // TEXT_SIZE - 1 are dropped. The reply is discarded and the result alone returned.
    const unsigned short kept = std::min<unsigned short>(length, TEXT_SIZE - 1);
    std::memcpy(command, text, kept);
    command[kept] = '\0';
    char reply[TEXT_SIZE];
    return sendUserCommand(command, SEND_COMMAND_TIMEOUT_MS, reply, sizeof reply, false);
}

} // namespace CDV::COM
