/*
 * Drives an AT device through its states by sending commands on its port and judging the replies.
 * The control task calls handleCommandQueueTimeout, which connects or detects the device in NONE
 * and DETECTION and checks in READY and COMMANDMODE that it still answers. A command passes
 * through request, which fills in the address and takes mutex and port, and then exchange, where
 * an AtProcC collects lines until handleReplyLine gives a verdict. State changes go through
 * setState, because it also moves the port hold and tells the observers. The mutex is recursive,
 * so a mode switch can keep it across its own requests.
 */
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"

#include "Bss/Bss_Bio/BSS_BIO_SimpleBuffer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Cdv/Cdv_Com/CDV_COM_AtProc.h"
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace CDV::COM {

using OS::copyText;

namespace {

constexpr char ADDRESS_PLACEHOLDER[] = "^#";
constexpr char PRESENCE_COMMAND[] = "AT\r";
constexpr unsigned long PRE_CONNECT_TIMEOUT_MS = 4000;
constexpr unsigned long CONNECT_TIMEOUT_MS = 70000;
constexpr unsigned long CD_DEVICE_BASE_ESCAPE_TIMEOUT_MS = 4000;
constexpr unsigned long PRESENCE_TIMEOUT_MS = 1500;
constexpr unsigned long MODE_CHECK_TIMEOUT_MS = 500;
constexpr unsigned long USER_COMMAND_TIMEOUT_MS = 3000;
constexpr long CD_DEVICE_BASE_ESCAPE_PAUSE_MS = 1000;
constexpr long DATA_MODE_SETTLE_MS = 3000;
// A device answered on this step; it is asked again on the third step.
constexpr unsigned char CD_DEVICE_BASE_IDLE_STEPS_BEFORE_CHECK = 2;

// Commands whose argument is a PIN, PUK or password.
constexpr std::string_view SECRET_COMMANDS[] = {"+CPIN", "+CPWD", "+CLCK", "*AGFP", "AKEY"};
// GSM code sequences that change a PIN or PIN2 or unblock it with a PUK: all
// that follows the code is secret (old and new PIN, PUK).
constexpr std::string_view SECRET_SEQUENCES[] = {"**04*", "**042*", "**05*", "**052*"};

// Where the secret part of a GSM code sequence in `text` begins, or npos.
std::size_t secretSequenceEnd(std::string_view text)
{
    std::size_t end = std::string_view::npos;
    for (const std::string_view sequence : SECRET_SEQUENCES) {
        const std::size_t at = text.find(sequence);
        if (at != std::string_view::npos) {
            // The earliest match wins, so nothing secret stands before the cut; npos is the
            // largest value and loses to the first match. In "ATD**04*1234" the code is found at 3
            // and is 5 long, which gives 8.
            end = std::min(end, at + sequence.size());
        }
    }
    return end;
}

const char* stateLine(CDDeviceBaseC::PhoneStatusT state)
{
    switch (state) {
    case CDDeviceBaseC::NONE: return "Base.setState: NONE\n";
    case CDDeviceBaseC::DETECTION: return "Base.setState: DETECTION\n";
    case CDDeviceBaseC::INITIALISATION: return "Base.setState: INITIALISATION\n";
    case CDDeviceBaseC::UNBLOCKED: return "Base.setState: UNBLOCKED\n";
    case CDDeviceBaseC::SEARCHING: return "Base.setState: SEARCHING\n";
    case CDDeviceBaseC::READY: return "Base.setState: READY\n";
    case CDDeviceBaseC::DIALING: return "Base.setState: DIALING\n";
    case CDDeviceBaseC::COMMANDMODE: return "Base.setState: COMMANDMODE\n";
    case CDDeviceBaseC::DATAMODE: return "Base.setState: DATAMODE\n";
    }
    return nullptr;
}

} // namespace

// The command names are looked for anywhere in an upper-case copy, so "at+cpin=1234" is found too.
// Null counts as an empty text, which is not secret.
bool CDDeviceBaseC::isSecretCommand(const char* command)
{
    std::string upper(command != nullptr ? command : "");
    if (secretSequenceEnd(upper) != std::string_view::npos) {
        return true;
    }
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::any_of(std::begin(SECRET_COMMANDS), std::end(SECRET_COMMANDS),
                       [&](std::string_view secret) { return upper.find(secret) != std::string::npos; });
}

CDDeviceBaseC::CDDeviceBaseC(InBetweenPortC* port) : m_port(port)
{
    if (m_port != nullptr) {
        m_port->incrLock();
    }
    // The state starts as NONE, so this is a real change that announces DETECTION. During
    // construction the call reaches this class's setState, not an override.
    setState(DETECTION);
}

CDDeviceBaseC::~CDDeviceBaseC()
{
    stopControlTask();
    // In data mode setState has already given the hold back; a second decrLock would unbalance the
    // port's count.
    if (m_port != nullptr && m_state != DATAMODE) {
        m_port->decrLock();
    }
    m_stateEventSubject.notify(0, DETECTION);
}

bool CDDeviceBaseC::isOnline()
{
    return m_state == DATAMODE;
}

BSS::TSK::SubjectC* CDDeviceBaseC::getOnlineSubject()
{
    return &m_onlineSubject;
}

BSS::TSK::SubjectC* CDDeviceBaseC::getStateEventSubject()
{
    return &m_stateEventSubject;
}

CDDeviceBaseC::PhoneStatusT CDDeviceBaseC::getState()
{
    return m_state;
}

const char* CDDeviceBaseC::getAddress()
{
    return m_address;
}

void CDDeviceBaseC::setCheckDCD(bool check)
{
    m_ignoreDcd = !check;
}

void CDDeviceBaseC::setAddress(const char* address)
{
    // Waits for a running step or mode switch to finish, so the address does not change between
    // the commands of one connect attempt.
    BSS::TSK::GuardC guard(m_mutex);
    deviceTrace().logPrintf("devsetAddress: %s\n", address != nullptr ? address : "");
    copyText(m_address, address);
    setState(DETECTION);
}

void CDDeviceBaseC::buildCommand(const char* command, char (&text)[COMMAND_SIZE]) const
{
    const char* placeholder = std::strstr(command, ADDRESS_PLACEHOLDER);
    if (placeholder == nullptr) {
        copyText(text, command);
        return;
    }
    // Just the first placeholder is replaced: "ATD^#;" with the address 123 becomes "ATD123;". A
    // result that is too long is cut, not refused.
    std::snprintf(text, COMMAND_SIZE, "%.*s%s%s", static_cast<int>(placeholder - command), command, m_address,
                  placeholder + std::strlen(ADDRESS_PLACEHOLDER));
}

void CDDeviceBaseC::writeEmpty()
{
    if (m_port != nullptr) {
        // A port that cannot be written fails the request that follows.
        (void)m_port->getExclAccessLock()->write(reinterpret_cast<const unsigned char*>(""), 0);
    }
}

void CDDeviceBaseC::showSecretSafe(const char* text, char* shown, std::size_t size)
{
    if (text == nullptr) {
        text = "";
    }
    if (!isSecretCommand(text)) {
        std::snprintf(shown, size, "%s", text);
        return;
    }
    if (const std::size_t end = secretSequenceEnd(text); end != std::string_view::npos) {
        std::snprintf(shown, size, "%.*s(secret)", static_cast<int>(end), text);
        return;
    }
    // "AT+CPIN=1234" is shown as "AT+CPIN=(secret)": strcspn counts the 7 characters before the
    // equals sign.
    std::snprintf(shown, size, "%.*s=(secret)", static_cast<int>(std::strcspn(text, "=")), text);
}

long CDDeviceBaseC::request(const char* command, unsigned long timeout, BSS::BIO::SimpleBufferC* reply)
{
    char text[COMMAND_SIZE];
    buildCommand(command != nullptr ? command : "", text);
    BSS::TSK::GuardC guard(m_mutex);
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    ExclusiveLockC* lock = m_port->getExclAccessLock();
    lock->acquire(-1);
    // A command of up to 95 characters, the 9 of "=(secret)" and the terminator need 105 bytes;
    // 112 are there.
    char shown[COMMAND_SIZE + 16];
    showSecretSafe(text, shown, sizeof shown);
    deviceTrace().logPrintf("devrequest: %s (tout %ld)\n", shown, static_cast<long>(timeout));
    if (traces(DEBUG_REQUEST)) {
        std::printf("Base.request <%s>\n", shown);
    }
    const long result = exchange(text, timeout, reply);
    lock->release();
    return result;
}

long CDDeviceBaseC::exchange(const char* text, unsigned long timeout, BSS::BIO::SimpleBufferC* reply)
{
    ExclusiveLockC* lock = m_port->getExclAccessLock();
    // Set before the command goes out, since the echo arrives on the reader task, where the
    // collector looks at this flag before it traces.
    m_secretRequest = isSecretCommand(text);
    writeEmpty();
    lock->discardRd();
    long result = CPI::RC_TIME_OUT;
    {
        AtProcC collector(this, reply);
        // The collector listens before the command is written, so even an immediate reply finds
        // it.
        m_port->setExclusiveConsumer(&collector);
        result = lock->write(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(std::strlen(text)));
        if (result == CPI::RC_OK) {
            result = collector.wait(static_cast<long>(timeout));
            if (result == CPI::RC_OK) {
                // The wait's RC_OK means just that a verdict is there; the result is the verdict
                // itself, which may be an error. Even a refusal shows that the device is alive, so
                // the idle count starts again.
                result = collector.getStatus();
                m_idleCycles = 0;
            }
        }
        // Also reached after a failed write or a time-out, as the collector is a local object that
        // ends with this block.
        m_port->setExclusiveConsumer(nullptr);
    }
    m_secretRequest = false;
    return result;
}

long CDDeviceBaseC::handleReplyLine(char*, unsigned short)
{
    // Without an override even an "ERROR" line is a success, so a request then tells that the
    // device answers, not that it obeyed.
    return CPI::RC_OK;
}

bool CDDeviceBaseC::detectNoCarrier()
{
    return false;
}

void CDDeviceBaseC::tellEvent(PhoneStatusT state)
{
    deviceTrace().logPrintf("devevent: %ld\n", static_cast<long>(state));
    if (traces(DEBUG_STATE)) {
        std::printf("Base.tellevent <%d>\n", static_cast<int>(state));
    }
    m_stateEventSubject.notify(0, static_cast<unsigned long>(state));
}

void CDDeviceBaseC::setState(PhoneStatusT state)
{
    BSS::TSK::GuardC guard(m_mutex);
    const PhoneStatusT previous = m_state;
    // A repeated state tells no one and leaves the port hold alone; without this check, a second
    // DATAMODE would give the hold back twice.
    if (state == previous) {
        return;
    }
    if (state == DATAMODE) {
        // The data link belongs to the port's other users.
        if (m_port != nullptr) {
            m_port->decrLock();
        }
        // Online observers are told while m_state still has the old value; state observers are
        // told after it has changed.
        m_onlineSubject.notify(1, 0);
    } else if (previous == DATAMODE) {
        if (m_port != nullptr) {
            m_port->incrLock();
        }
        m_onlineSubject.notify(0, 0);
    }
    m_state = state;
    // Entering data mode with the carrier check on and no carrier seen sends no state event,
    // although the online subject has already been notified.
    if (state != DATAMODE) {
        m_carrierSeen = false;
        tellEvent(state);
    } else if (m_ignoreDcd || m_carrierSeen) {
        tellEvent(state);
    }
    const char* line = stateLine(state);
    if (line != nullptr && traces(DEBUG_STATE)) {
        std::printf("%s", line);
    }
}

void CDDeviceBaseC::presenceTest()
{
    // The count goes 0, 1, 2: two steps pass and the third asks. With steps of 3000 ms that is
    // about 9 seconds after the last answer, and exchange sets the count back to 0 when a reply is
    // judged.
    if (m_idleCycles++ < CD_DEVICE_BASE_IDLE_STEPS_BEFORE_CHECK) {
        return;
    }
    if (traces(DEBUG_CYCLE)) {
        std::printf("Base.check with AT\n");
    }
    if (request(PRESENCE_COMMAND, PRESENCE_TIMEOUT_MS, nullptr) != CPI::RC_OK) {
        setState(DETECTION);
    }
}

void CDDeviceBaseC::handleCommandQueueTimeout()
{
    if (isStopRequested()) {
        return;
    }
    // Held for the whole step, which with a pre-connect command can take about 75 seconds (4 + 1 +
    // 70); requests and state changes from other tasks wait that long.
    BSS::TSK::GuardC guard(m_mutex);
    const PhoneStatusT state = m_state;
    deviceTrace().logPrintf("devhandleCyc: state %ld\n", static_cast<long>(state));
    if (traces(DEBUG_CYCLE)) {
        std::printf("Base.handleTimeout (state %d)\n", static_cast<int>(state));
    }
    switch (state) {
    case NONE:
    case DETECTION:
        if (traces(DEBUG_MODE)) {
            std::printf("Base.initModem1\n");
        }
        if (m_autoConnect && m_address[0] != '\0') {
            if (m_preConnectCommand[0] != '\0') {
                // Only makes sure of command mode, which a module may be in already.
                (void)request(m_preConnectCommand, PRE_CONNECT_TIMEOUT_MS, nullptr);
                writeEmpty();
                BSS::TSK::TaskC::delay(CD_DEVICE_BASE_ESCAPE_PAUSE_MS);
            }
            if (request(m_connectCommand, CONNECT_TIMEOUT_MS, nullptr) != CPI::RC_OK) {
                return; // tried again on the next step
            }
            if (!m_goOnlineAfterConnect) {
                setState(READY);
            } else if (m_dataModeCommand[0] == '\0') {
                // Without a data mode command the accepted connect command itself counts as the
                // start of the data link.
                setState(DATAMODE);
            } else {
                // Entered first so that a refusal in backToDataMode is a real change to DETECTION,
                // which observers are told about.
                setState(COMMANDMODE);
                (void)backToDataMode(); // a refusal starts over on the next step
            }
        } else {
            // A device in command mode already answers the escape with an error.
            (void)request(m_escapeCommand, CD_DEVICE_BASE_ESCAPE_TIMEOUT_MS, nullptr);
            writeEmpty();
            BSS::TSK::TaskC::delay(CD_DEVICE_BASE_ESCAPE_PAUSE_MS);
            // This answer alone decides: without it the state stays as it is and the next step
            // tries again.
            if (request(PRESENCE_COMMAND, PRESENCE_TIMEOUT_MS, nullptr) == CPI::RC_OK) {
                setState(READY);
            }
        }
        break;
    case READY:
        presenceTest();
        break;
    case COMMANDMODE:
        if (!detectNoCarrier()) {
            presenceTest();
        }
        break;
    case DATAMODE:
        // No presence test here: an "AT" would go out into the data link.
        detectNoCarrier();
        break;
    default:
        break; // the states of derived devices step in their own cycle
    }
}

long CDDeviceBaseC::toCommandMode()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_port != nullptr) {
        // A temporary hold for the switch. From data mode the device's holds go 0, 1 here, 2 in
        // setState(COMMANDMODE) and back to 1 at the decrLock below; a failed switch ends at 0
        // again, still in data mode.
        m_port->incrLock();
    }
    m_switchingMode = true;
    if (traces(DEBUG_MODE)) {
        std::printf("Base.toCommandMode\n");
    }
    long result = request(m_escapeCommand, CD_DEVICE_BASE_ESCAPE_TIMEOUT_MS, nullptr);
    writeEmpty();
    BSS::TSK::TaskC::delay(CD_DEVICE_BASE_ESCAPE_PAUSE_MS);
    // A refused or unanswered escape may mean that the device is in command mode already, so after
    // another pause a plain "AT" gets to decide.
    if (result != CPI::RC_OK) {
        BSS::TSK::TaskC::delay(CD_DEVICE_BASE_ESCAPE_PAUSE_MS);
        result = request(PRESENCE_COMMAND, MODE_CHECK_TIMEOUT_MS, nullptr);
    }
    if (result == CPI::RC_OK) {
        // One more "AT" has to succeed before the state changes, so after a failed escape the
        // device must answer twice in a row.
        result = request(PRESENCE_COMMAND, MODE_CHECK_TIMEOUT_MS, nullptr);
        if (result == CPI::RC_OK) {
            setState(COMMANDMODE);
        }
    }
    if (m_port != nullptr) {
        m_port->decrLock();
    }
    m_switchingMode = false;
    return result;
}

long CDDeviceBaseC::toDataMode()
{
    if (m_state == DATAMODE) {
        return CPI::RC_OK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (traces(DEBUG_MODE)) {
        std::printf("Base.toDataMode\n");
    }
    const long result = request(m_dataModeCommand, CONNECT_TIMEOUT_MS, nullptr);
    if (result == CPI::RC_OK) {
        setState(DATAMODE);
        // The state is already DATAMODE and the port given back, but the mutex is still held, so
        // steps and commands of other tasks wait out these 3 seconds.
        BSS::TSK::TaskC::delay(DATA_MODE_SETTLE_MS);
    }
    return result;
}

long CDDeviceBaseC::sendCommand(unsigned char* text, unsigned short length)
{
    if (m_state == DETECTION || isStopRequested()) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    const bool wasDataMode = m_state == DATAMODE;
    if (wasDataMode) {
        const long switched = toCommandMode();
        if (switched != CPI::RC_OK) {
            return switched;
        }
    }
    char command[COMMAND_SIZE];
    // The text comes with a length and gets its terminator here; anything past 95 characters is
    // dropped without an error. As request builds the final text, "^#" in a user's command is
    // replaced by the address as well.
    const unsigned short kept = std::min<unsigned short>(length, COMMAND_SIZE - 1);
    std::memcpy(command, text, kept);
    command[kept] = '\0';
    BSS::BIO::SimpleBufferC reply(REPLY_SIZE);
    const long result = request(command, USER_COMMAND_TIMEOUT_MS, &reply);
    // Data mode is taken up again even when the command failed; the command's own error then takes
    // precedence over the result of the return.
    const long back = wasDataMode ? backToDataMode() : CPI::RC_OK;
    return result != CPI::RC_OK ? result : back;
}

long CDDeviceBaseC::backToDataMode()
{
    BSS::TSK::GuardC guard(m_mutex);
    const long result = toDataMode();
    if (result != CPI::RC_OK) {
        // toDataMode leaves the state alone on a refusal, so the restart has to be set here.
        setState(DETECTION);
    }
    return result;
}

} // namespace CDV::COM
