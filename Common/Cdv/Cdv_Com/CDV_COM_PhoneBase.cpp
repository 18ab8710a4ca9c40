/*
 * Operates a phone by AT commands: it sets the phone up, unlocks the SIM, waits for the network,
 * dials, answers, hangs up and watches the link. The control task's cyclic step advances the
 * state, while connect and disconnect are posted to the same task and mark the phone busy so that
 * the step keeps off. Commands pass through doAtCommandSequence, which expands a small text
 * language and returns the final reply. State changes go through setState, which also moves the
 * port hold, and reports go through tellEvent, which words them for the operation under way. The
 * recursive device mutex guards all this and is given up during the long waits of the set-up.
 */
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdv/Cdv_Com/CDV_COM_AtProc.h"
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneCtrlTask.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace CDV::COM {

using OS::copyText;
using OS::startsWith;

namespace {

// One text may hold several commands: each ^M sends what has been gathered so far and waits for
// its reply, so this one makes three requests. ^S, ^C, ^# and ^N insert the speed code, connection
// element, address and APN.
constexpr char DEFAULT_INIT1[] = "AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M";
constexpr char DEFAULT_INIT2[] = "AT+CBST=^S,0,^C^M";
constexpr char DEFAULT_DIAL[] = "ATD^#^M";
constexpr char DEFAULT_HANGUP[] = "ATH^M";
// Each tilde is a pause of 250 ms, so the four give 1000 ms of silence before the escape.
constexpr char DEFAULT_ESCAPE[] = "~~~~+++";
constexpr char DEFAULT_ONLINE[] = "ATO^M";
constexpr char PRESENCE_SEQUENCE[] = "AT^M";
constexpr char NO_AUTO_ANSWER[] = "S0=0";

constexpr unsigned long SHORT_TIMEOUT_MS = 500;
constexpr unsigned long SIM_QUERY_TIMEOUT_MS = 200; // a SIM that may have no PIN query
constexpr unsigned long CODE_TIMEOUT_MS = 14000;
constexpr unsigned long REGISTRATION_TIMEOUT_MS = 2250;
constexpr unsigned long CALL_TIMEOUT_MS = 70000;
constexpr unsigned long PHONE_BASE_ESCAPE_TIMEOUT_MS = 4000;
constexpr long INIT_PAUSE_MS = 500;
constexpr long UNBLOCK_PAUSE_MS = 3000;
constexpr long REGISTRATION_PAUSE_MS = 2000;
constexpr long PHONE_BASE_ESCAPE_PAUSE_MS = 1000;
constexpr long HANGUP_RETRY_PAUSE_MS = 1500;
constexpr long GUARD_PAUSE_MS = 250;
// How long a connect waits for a set-up step to begin; once begun, the step is awaited to its end.
constexpr long SETUP_BEGIN_BOUND_MS = 2 * static_cast<long>(PhoneBaseC::STEP_INTERVAL_MS);
constexpr unsigned UNBLOCK_RETRYING_AFTER = 6;
// With 3000 ms between attempts, 46 failures include 45 pauses, so giving up takes at least 135
// seconds.
constexpr unsigned UNBLOCK_ATTEMPTS = 46;
// Each query without a result is followed by 2000 ms, so the pauses alone add up to 78 seconds.
constexpr unsigned REGISTRATION_QUERIES = 39;
constexpr unsigned char SEARCH_STEPS = 80;
// With the counter at 0, two steps pass idle and the third does the check.
constexpr unsigned char PHONE_BASE_IDLE_STEPS_BEFORE_CHECK = 2;

constexpr unsigned char DEBUG_REQUEST = RS232ControllerC::DEBUG_REQUEST;
constexpr unsigned char DEBUG_STATE = RS232ControllerC::DEBUG_STATE;
constexpr unsigned char DEBUG_CYCLE = RS232ControllerC::DEBUG_CYCLE;
constexpr unsigned char DEBUG_MODE = RS232ControllerC::DEBUG_MODE;

// A reply line is matched by its beginning, so "CONNECT 9600" counts as CONNECT.
struct FinalReplyT {
    std::string_view start;
    long code;
};
// The lines that end a request, compared in this order.
constexpr FinalReplyT FINAL_REPLIES[] = {
    {"OK", CPI::RC_OK},
    {"CONNECT", PhoneBaseC::RC_PHONE_CONNECT},
    {"*ADCP:", PhoneBaseC::RC_PHONE_CONNECT},
    {"NO DIALTONE", PhoneBaseC::RC_PHONE_NO_DIALTONE},
    {"NO DIAL TONE", PhoneBaseC::RC_PHONE_NO_DIALTONE},
    {"BUSY", PhoneBaseC::RC_PHONE_BUSY},
    {"RING", PhoneBaseC::RC_PHONE_RING},
    {"NO CARRIER", PhoneBaseC::RC_PHONE_NO_CARRIER},
    {"NO ANSWER", PhoneBaseC::RC_PHONE_NO_ANSWER},
    {"DIALING", PhoneBaseC::RC_PHONE_DIALING},
    {"ERROR", PhoneBaseC::RC_PHONE_ERROR},
    {"+CME ERROR", PhoneBaseC::RC_PHONE_ERROR},
    {"+CMS ERROR", PhoneBaseC::RC_PHONE_ERROR},
    {"ALERTING", PhoneBaseC::RC_PHONE_ERROR},
};

// +CBST speed codes by bearer protocol (analogue, V.110, V.120); 0 where a
// protocol has none.
struct SpeedCodeT {
    unsigned long speed;
    // The column is the phone type minus PT_ANALOGUE: 9600 gives 7, 71 or 39.
    unsigned long codes[3];
};
constexpr SpeedCodeT SPEED_CODES[] = {
    {2400, {4, 68, 36}},   {4800, {6, 70, 38}},   {9600, {7, 71, 39}},
    {14400, {14, 75, 43}}, {19200, {15, 79, 47}}, {28800, {16, 80, 48}},
    {38400, {0, 81, 49}},  {48000, {0, 82, 50}},  {56000, {0, 83, 51}},
};

// Indexed by the state value, so the order must follow the enumeration; the null entry keeps the
// place of a value without a line.
const char* const STATE_LINES[] = {
    "Phone.setState: NONE\n",      nullptr,
    "Phone.setState: DETECTION\n", "Phone.setState: INITIALISATION\n",
    "Phone.setState: UNBLOCKED\n", "Phone.setState: SEARCHING\n",
    "Phone.setState: READY\n",     "Phone.setState: DIALING\n",
    "Phone.setState: COMMANDMODE\n", "Phone.setState: DATAMODE\n",
};

// Only the first N - 1 characters count: a longer text that differs beyond them is taken as
// unchanged.
template <std::size_t N>
bool differs(const char (&stored)[N], const char* text)
{
    return std::strncmp(stored, text != nullptr ? text : "", N - 1) != 0;
}

bool isSimFailure(long rc)
{
    // Relies on the SIM result codes being numbered in one run from RC_PHONE_PIN_FAILED to
    // RC_PHONE_SIM_LOCKED.
    return rc >= PhoneBaseC::RC_PHONE_PIN_FAILED && rc <= PhoneBaseC::RC_PHONE_SIM_LOCKED;
}

} // namespace

// Refuses control characters and the characters that would act in the command language or end the
// AT parameter. A code such as 12^M34 would otherwise send the command after 12. An empty code
// passes; sendSimCode sorts it out before.
bool PhoneBaseC::isSendableCode(const char* code)
{
    for (const char* c = code; *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("^~+/\";", *c) != nullptr) {
            return false;
        }
    }
    return true;
}

PhoneBaseC::PhoneBaseC(InBetweenPortC* port, unsigned short portNumber)
    : ConnectDevBaseC(port), m_urcProc(std::make_unique<URCProcC>(this)), m_replyBuffer(REPLY_SIZE)
{
    auto task = std::make_unique<PhoneCtrlTaskC>(this, DevCtrlTaskC::taskIdOfPort(portNumber));
    // The plain pointer is taken before the ownership moves on at the end of the constructor, when
    // the settings already have their defaults.
    m_task = task.get();
    setPhoneType(PT_V110);
    setConnectionElement(CE_NON_TRANSPARENT);
    setSpeedValue(9600);
    m_stationName[0] = u'\0';
    setApn("");
    setPin("");
    setPuk("");
    setAddress("");
    setUserCommand("");
    setCommandInit1(DEFAULT_INIT1);
    setCommandInit2(DEFAULT_INIT2);
    setCommandDial(DEFAULT_DIAL);
    setCommandHangup(DEFAULT_HANGUP);
    setCommandEscape(DEFAULT_ESCAPE);
    setCommandOnline(DEFAULT_ONLINE);
    setCommandInit1I("");
    setCommandInit2I("");
    setCommandDialI("");
    addControlTask(std::move(task), STEP_INTERVAL_MS);
}

PhoneBaseC::~PhoneBaseC()
{
    // The task must end first, because its steps may attach or detach the same consumer through
    // setState.
    stopControlTask();
    if (m_urcAttached && m_port != nullptr) {
        m_port->detachExtra(m_urcProc.get(), false);
    }
}

// ---------------------------------------------------------------- events

void PhoneBaseC::tellEvent(long rc, PhoneEventPrioT prio, long oldState)
{
    BSS::TSK::GuardC guard(m_mutex);
    phoneTrace().logPrintf("phoneevent raw: rc %ld, prio %ld, oldstate %ld\n", rc, static_cast<long>(prio), oldState);
    // Forced events keep their code and skip the translation. The others are reworded for the
    // operation under way; rc may be a state or a result code, and the priority says which filter
    // below applies.
    if (prio < PRIO_FORCED) {
        if (m_operation != OP_NONE && rc == RC_PHONE_NOT_INIT) {
            if (m_operation == OP_QUERY) {
                prio = PRIO_INFO;
            } else if (m_lastReason != 0) {
                // The reason remembered from the last set-up or check says more than "not
                // initialised".
                rc = m_lastReason;
                prio = PRIO_INFO;
            }
        }
        switch (m_operation) {
        case OP_CONNECT:
            if (rc == 0 || rc == DATAMODE || rc == RC_PHONE_CONNECT) {
                // Success may arrive as result 0, as the state DATAMODE or as the reply CONNECT;
                // listeners get the one code RC_PHONE_CONNECT for all three.
                rc = RC_PHONE_CONNECT;
                prio = PRIO_FORCED;
            } else if (rc == DIALING || rc == RC_PHONE_DIALING) {
                rc = RC_PHONE_DIALING;
                // In packet-data mode the report keeps its low priority and is dropped by the
                // filters below.
                if (!m_gprsMode) {
                    prio = PRIO_FORCED;
                }
            } else if (prio == PRIO_RESULT) {
                // A failed connect reports the remembered reason if there is one, then
                // RC_PHONE_NOT_READY if that is the result, and otherwise the general
                // RC_PHONE_CONNECT_FAILED.
                rc = m_lastReason != 0 ? m_lastReason : rc == RC_PHONE_NOT_READY ? rc : RC_PHONE_CONNECT_FAILED;
                prio = PRIO_FORCED;
            }
            break;
        case OP_DISCONNECT:
            // Each state other than DATAMODE counts as hung up, so entering COMMANDMODE during a
            // disconnect already reports RC_PHONE_DISCONNECTED.
            if (rc == 0 || (prio == PRIO_STATE && rc != DATAMODE)) {
                rc = RC_PHONE_DISCONNECTED;
                prio = PRIO_FORCED;
            } else if (prio == PRIO_RESULT) {
                rc = RC_PHONE_DISCONNECT_FAILED;
                prio = PRIO_FORCED;
            }
            break;
        case OP_ANSWER:
            if (rc == 0 || rc == DATAMODE || rc == RC_PHONE_CONNECT) {
                rc = RC_PHONE_CONNECT;
                prio = PRIO_FORCED;
            } else if (prio == PRIO_RESULT) {
                rc = RC_PHONE_ANSWER_FAILED;
                prio = PRIO_FORCED;
            }
            break;
        case OP_INIT2:
            if (rc != 0 && rc != READY) {
                rc = RC_PHONE_INIT2_FAILED;
                prio = PRIO_FORCED;
            }
            break;
        case OP_NONE:
        case OP_QUERY:
            break;
        }
    }
    // A plain result means something only to the operation that asked for it; one that was not
    // translated above ends here.
    if (prio == PRIO_RESULT) {
        return;
    }
    if (prio == PRIO_STATE) {
        // Leaving data mode without a disconnect in progress means that the call was lost:
        // DATAMODE to SEARCHING is told as RC_PHONE_NO_CARRIER. A fall back to DETECTION or
        // INITIALISATION is judged by the next rule.
        if (oldState == DATAMODE && rc != DETECTION && rc != INITIALISATION) {
            rc = RC_PHONE_NO_CARRIER;
            prio = PRIO_FORCED;
        } else if (!(rc == INITIALISATION ||
                     (rc == DETECTION && oldState != INITIALISATION && oldState != UNBLOCKED && oldState != SEARCHING))) {
            // Other state changes stay internal, and so does a return to DETECTION from a set-up
            // or search that did not succeed.
            return;
        }
    }
    // Within one sequence number a lighter event cannot follow a weightier one. A repeated code is
    // dropped unless it is forced, which is why operations clear m_lastEventRc when they start.
    const bool newOrWeightier = m_eventSeq != m_lastEventSeq || prio >= m_lastEventPrio;
    if (!newOrWeightier || (rc == m_lastEventRc && prio != PRIO_FORCED)) {
        return;
    }
    phoneTrace().logPrintf("phoneevent cooked: rc %ld\n", rc);
    if (traces(DEBUG_STATE)) {
        std::printf("Phone.tellevent <%d>\n", static_cast<int>(rc));
    }
    m_lastEventRc = rc;
    m_lastEventSeq = m_eventSeq;
    m_lastEventPrio = prio;
    m_stateEventSubject.notify(0, static_cast<unsigned long>(rc));
}

// ---------------------------------------------------------------- states

void PhoneBaseC::setState(PhoneStatusT state)
{
    BSS::TSK::GuardC guard(m_mutex);
    bool announce = true;
    // NONE is not kept as a state: it becomes DETECTION without an event.
    if (state == NONE) {
        if (traces(DEBUG_STATE)) {
            std::printf("%s", STATE_LINES[NONE]);
        }
        state = DETECTION;
        announce = false;
    }
    const PhoneStatusT old = m_state;
    if (state == old) {
        return;
    }
    m_state = state;
    if (m_port != nullptr) {
        // Outside data mode the phone keeps one hold on the port. It is given up on entering
        // DATAMODE, so that the users' bytes pass, and taken back on leaving; changing the state
        // elsewhere must not skip this pair.
        if (state == DATAMODE) {
            m_port->decrLock();
        } else if (old == DATAMODE) {
            m_port->incrLock();
        }
        // Unsolicited codes are listened for from READY upwards. The reset clears what was left
        // from an earlier attachment before new bytes arrive.
        if (state >= READY && !m_urcAttached) {
            m_urcProc->reset();
            m_port->attachExtra(m_urcProc.get());
            m_urcAttached = true;
        } else if (state < READY && m_urcAttached) {
            m_port->detachExtra(m_urcProc.get(), false);
            m_urcAttached = false;
        }
    }
    if (state <= READY) {
        m_ringCount = 0;
    }
    if (state == SEARCHING) {
        m_searchCount = 0;
    }
    if (announce) {
        // Told after the state, the hold and the listener have changed, so that a listener asking
        // back finds the new state in force.
        tellEvent(state, PRIO_STATE, old);
    }
    // Also starts the cyclic step again after a set-up had switched it off with NO_TIMEOUT.
    setTaskTimeout(STEP_INTERVAL_MS);
    if (traces(DEBUG_STATE)) {
        std::printf("%s", STATE_LINES[state]);
    }
}

void PhoneBaseC::setTaskTimeout(unsigned long ms)
{
    if (m_task != nullptr) {
        m_task->setTimeoutValue(ms);
    }
}

// ---------------------------------------------------------------- cyclic step

void PhoneBaseC::handleCommandQueueTimeout()
{
    BSS::TSK::GuardC guard(m_mutex);
    const PhoneStatusT state = m_state;
    phoneTrace().logPrintf("phonehandleCyc: state %ld\n", static_cast<long>(state));
    // A posted or running operation owns the phone; a check in between would mix its replies with
    // the operation's.
    if (isBusy()) {
        return;
    }
    switch (state) {
    case NONE:
    case DETECTION:
        setUpStep();
        break;
    case SEARCHING:
        searchingStep();
        break;
    case READY:
        readyStep();
        break;
    case DIALING:
        // Not busy means that no connect is at work on the dialing, so the third idle step takes
        // the phone back to READY.
        if (m_idleCycles++ >= PHONE_BASE_IDLE_STEPS_BEFORE_CHECK) {
            if (traces(DEBUG_CYCLE)) {
                std::printf("Phone.dialing -> ready\n");
            }
            nextEvent();
            setState(READY);
        }
        break;
    case COMMANDMODE:
        commandModeStep();
        break;
    case DATAMODE:
        detectNoCarrier();
        break;
    // Both are passed within one set-up step. A phone left here waits for a new setting, such as a
    // PIN, and has nothing to check.
    case INITIALISATION:
    case UNBLOCKED:
        break;
    }
}

void PhoneBaseC::setUpStep()
{
    // The end is counted however the step ends, so that no connect waits
    // for a step that is over.
    struct CountedT {
        explicit CountedT(PhoneBaseC& phone) : phone(phone) { count(phone.m_setUpsBegun); }
        ~CountedT() { count(phone.m_setUpsEnded); }
        void count(unsigned long& counter)
        {
            // Counted under the set-up mutex and announced to all waiters. Begun and ended differ
            // exactly while a step is running, which awaitSetUp uses.
            std::lock_guard lock(phone.m_setUpMutex);
            ++counter;
            phone.m_setUpChanged.notify_all();
        }
        PhoneBaseC& phone;
    };
    // Must be a named object: a temporary would be destroyed at once and count the end before
    // detectionStep had run.
    const CountedT counted(*this);
    detectionStep();
}

void PhoneBaseC::detectionStep()
{
    BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
    // Packet-data mode needs both switches and is settled here for the whole set-up. The matching
    // init and dial texts are copied into the active ones, which the later requests use.
    m_gprsMode = m_pppEnabled && m_gprsCmdValidity;
    phoneTrace().logPrintf("phonehandleCyc: GPRS mode %ld (cfg: %ld, cmd: %ld)\n", static_cast<long>(m_gprsMode),
                           static_cast<long>(m_pppEnabled), static_cast<long>(m_gprsCmdValidity));
    copyText(m_preConnectCommand, m_gprsMode ? m_init1I : m_init1);
    copyText(m_connectCommand, m_gprsMode ? m_init2I : m_init2);
    copyText(m_activeDial, m_gprsMode ? m_dialI : m_dial);
    nextEvent();
    // The state stays DETECTION on failure, so the next cyclic step tries again.
    if (initModem1() != 0) {
        tellEvent(RC_PHONE_NOT_INIT, PRIO_INFO);
        return;
    }
    setState(INITIALISATION);
    if (m_phoneType != PT_NO_NETWORK) {
        nextEvent();
        long result = loginToNet();
        if (result == RC_PHONE_NOT_REGISTERED) {
            // A US phone without a service option waits for the user.
            auto* usPhone = dynamic_cast<PhoneUSBaseC*>(this);
            char option[TEXT_SIZE] = {};
            // An option that is zero or not a number counts as none, because strtol gives 0 for
            // both.
            if (usPhone != nullptr && usPhone->getTASOC(option, sizeof option) == CPI::RC_OK &&
                std::strtol(option, nullptr, 10) == 0) {
                tellEvent(result, PRIO_FORCED);
                // Without a time-out the cyclic step rests until a state change or a connect sets
                // a finite one again.
                setTaskTimeout(DevCtrlTaskC::NO_TIMEOUT);
                return;
            }
            m_lastReason = result; // as a denied registration
            setState(SEARCHING);
            return;
        }
        if (result == RC_PHONE_ROAMING) {
            tellEvent(result, PRIO_INFO);
        }
        if (result == RC_PHONE_ERROR) {
            restart();
            return;
        }
        if (result == RC_PHONE_NO_ANSWER || result == RC_PHONE_BUSY) {
            m_lastReason = result;
            restart();
            return;
        }
        // Faults of the SIM codes or of the number need new settings. Trying again would not help,
        // so the phone reports them and rests.
        if (result >= RC_PHONE_PIN_FAILED && result <= RC_PHONE_NO_NUMBER) {
            m_lastReason = result;
            tellEvent(result, PRIO_FORCED);
            setTaskTimeout(DevCtrlTaskC::NO_TIMEOUT);
            return;
        }
        if (result == RC_PHONE_REG_DENIED) {
            m_lastReason = result;
            // A denied registration may still change, so the phone goes on asking from the
            // SEARCHING state and does not start over.
            setState(SEARCHING);
            return;
        }
        // Unknown registration and roaming are good enough to go on; another result stops the
        // cyclic step.
        if (result != 0 && result != RC_PHONE_REG_UNKNOWN && result != RC_PHONE_ROAMING) {
            setTaskTimeout(DevCtrlTaskC::NO_TIMEOUT);
            return;
        }
        m_lastReason = result;
    }
    nextEvent();
    (void)initModem2(); // tells its own failure
    setState(READY);
}

void PhoneBaseC::searchingStep()
{
    BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
    if (m_phoneType == PT_NO_NETWORK) {
        // The step goes on, but with the state below INITIALISATION the query answers
        // RC_PHONE_NOT_INIT without asking the phone, and no branch below acts on that.
        setState(DETECTION);
    }
    if (traces(DEBUG_CYCLE)) {
        std::printf("Phone.getRegistration\n");
    }
    nextEvent();
    const long result = getRegistrationStatus(false);
    if (result == RC_PHONE_ERROR) {
        setState(DETECTION);
    } else if (result == RC_PHONE_NOT_REGISTERED || result == RC_PHONE_NO_ANSWER) {
        m_lastReason = result;
        // From 0, the 81st unsuccessful step starts the detection over. Status 0 of +CREG raises
        // the counter to 80 beforehand, so it does so at once. RC_PHONE_SEARCHING and
        // RC_PHONE_REG_DENIED fit no branch and leave the phone searching without counting.
        if (m_searchCount++ >= SEARCH_STEPS) {
            setState(DETECTION);
        }
    } else if (result == 0 || result == RC_PHONE_REG_UNKNOWN || result == RC_PHONE_ROAMING) {
        if (result == RC_PHONE_ROAMING) {
            tellEvent(result, PRIO_INFO);
        }
        m_lastReason = result;
        nextEvent();
        (void)initModem2(); // tells its own failure
        setState(READY);
    }
}

void PhoneBaseC::readyStep()
{
    BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
    if (m_idleCycles++ < PHONE_BASE_IDLE_STEPS_BEFORE_CHECK) {
        return;
    }
    // Without a network there is no registration to ask for, so a bare AT has to show that the
    // phone still answers.
    if (m_phoneType == PT_NO_NETWORK) {
        if (traces(DEBUG_CYCLE)) {
            std::printf("Phone.check with AT\n");
        }
        nextEvent();
        const long result = doAtCommandSequence(PRESENCE_SEQUENCE, SHORT_TIMEOUT_MS);
        if (result == RC_PHONE_ERROR) {
            setState(DETECTION);
        }
        m_lastReason = result;
    } else {
        if (traces(DEBUG_CYCLE)) {
            std::printf("Phone.check by Reg\n");
        }
        nextEvent();
        const long result = getRegistrationStatus(false);
        if (result == 0 || result == RC_PHONE_REG_UNKNOWN) {
            m_lastReason = result;
        } else if (result == RC_PHONE_ERROR) {
            setState(DETECTION);
        } else if (result == RC_PHONE_NO_ANSWER || result == RC_PHONE_NOT_REGISTERED || result == RC_PHONE_SEARCHING ||
                   result == RC_PHONE_REG_DENIED) {
            m_lastReason = result;
            // The phone answers but has lost the network, so it searches again and skips the
            // detection; only RC_PHONE_ERROR leads back there.
            setState(SEARCHING);
        } else {
            // What remains, such as roaming, is reported but keeps the phone READY.
            tellEvent(result, PRIO_INFO);
            m_lastReason = result;
        }
    }
    if (m_gprsMode) {
        // Keeps the packet-data call up; one the full queue refused is
        // posted again on the next step.
        (void)postConnect(0);
    }
}

void PhoneBaseC::commandModeStep()
{
    BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
    // The idle counter moves on only if no loss of carrier was found, as the second condition is
    // then not evaluated.
    if (detectNoCarrier() || m_idleCycles++ < PHONE_BASE_IDLE_STEPS_BEFORE_CHECK) {
        return;
    }
    if (traces(DEBUG_CYCLE)) {
        std::printf("Phone.check with AT\n");
    }
    nextEvent();
    const long result = doAtCommandSequence(PRESENCE_SEQUENCE, SHORT_TIMEOUT_MS);
    // A RING still proves that the phone answers; another reply or none means that it must be
    // detected afresh.
    if (result != 0 && result != RC_PHONE_RING) {
        setState(DETECTION);
    }
}

// ---------------------------------------------------------------- initialisation

long PhoneBaseC::initModem1()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.initModem1\n");
    }
    if (m_state == COMMANDMODE || m_state == DATAMODE) {
        // A phone that did not hang up fails the presence check below.
        (void)disconnectInternal(true);
    }
    if (m_phoneType != PT_NO_NETWORK) {
        const long result = doAtCommandSequence(PRESENCE_SEQUENCE, SHORT_TIMEOUT_MS);
        // RC_PHONE_CONNECT is not a failure here: it is also what doAtCommandSequence answers,
        // without sending, while the phone is in data mode.
        if (result != 0 && result != RC_PHONE_CONNECT) {
            return RC_PHONE_ERROR;
        }
    }
    const long result = doAtCommandSequence(m_preConnectCommand, SHORT_TIMEOUT_MS);
    if (result != 0 && result != RC_PHONE_CONNECT) {
        return RC_PHONE_ERROR;
    }
    BSS::TSK::TaskC::delay(INIT_PAUSE_MS);
    return result;
}

long PhoneBaseC::initModem2()
{
    BSS::TSK::GuardC guard(m_mutex);
    // With a call up, the bearer commands must not be sent, and the call counts as success.
    if (m_state == COMMANDMODE || m_state == DATAMODE) {
        return 0;
    }
    // Makes tellEvent report a failure as RC_PHONE_INIT2_FAILED. The operation is NONE afterwards,
    // so a caller must set its own operation after this call, not before.
    m_operation = OP_INIT2;
    nextEvent();
    long result = doAtCommandSequence(m_connectCommand, SHORT_TIMEOUT_MS);
    if (result != 0) {
        tellEvent(result, PRIO_RESULT);
        result = RC_PHONE_ERROR;
    }
    m_operation = OP_NONE;
    return result;
}

long PhoneBaseC::loginToNet()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.loginToNet\n");
    }
    if (m_state == COMMANDMODE || m_state == DATAMODE) {
        return 0;
    }
    // Set directly, without an event. The phone is in neither command nor data mode at this point,
    // so no port hold has to change with it.
    m_state = INITIALISATION;
    const bool usPhone = dynamic_cast<PhoneUSBaseC*>(this) != nullptr;
    // The device mutex is given up completely for a pause, so that settings
    // from other tasks are not blocked meanwhile.
    auto pause = [this](long ms) {
        // The mutex may be held several times by this thread. The number is kept so that exactly
        // as many holds are taken again afterwards.
        const unsigned long holds = m_mutex.releaseAll();
        BSS::TSK::TaskC::delay(ms);
        m_mutex.acquireAll(holds, -1);
    };
    long last = 0;
    bool retrying = false;
    if (!isBusy()) {
        for (unsigned failed = 0; m_state == INITIALISATION;) {
            nextEvent();
            last = unblockDevice();
            // A SIM failure ends the tries at once, since repeating the same code cannot mend it;
            // other failures are tried again after a pause.
            if (last == 0 || isSimFailure(last)) {
                break;
            }
            ++failed;
            // The sixth failure comes after five pauses, 15 seconds or more. A US phone gives up
            // here; others report the retrying once and go on.
            if (failed == UNBLOCK_RETRYING_AFTER) {
                if (usPhone) {
                    break;
                }
                tellEvent(RC_PHONE_UNBLOCK_RETRYING, PRIO_FORCED);
                retrying = true;
            }
            if (failed >= UNBLOCK_ATTEMPTS) {
                break;
            }
            pause(UNBLOCK_PAUSE_MS);
            // The mutex was free during the pause, so a connect or disconnect may have been posted
            // meanwhile; the set-up then gives way to it.
            if (isBusy()) {
                break;
            }
        }
    }
    // The loop may also have ended without an attempt, when last is still 0. That must not look
    // like success, so it becomes RC_PHONE_ERROR.
    if (m_state != UNBLOCKED && m_state != SEARCHING) {
        return last != 0 ? last : RC_PHONE_ERROR;
    }
    if (retrying) {
        tellEvent(RC_PHONE_UNBLOCK_RECOVERED, PRIO_FORCED);
    }
    for (unsigned query = 0;; ++query) {
        if (isBusy() || query >= REGISTRATION_QUERIES || (m_state != UNBLOCKED && m_state != SEARCHING)) {
            return RC_PHONE_NOT_REGISTERED;
        }
        const long result = getRegistrationStatus(false);
        // While UNBLOCKED, the first result other than RC_PHONE_SEARCHING ends the wait. If the
        // state has become SEARCHING, the loop runs on until another condition ends it.
        if (result != RC_PHONE_SEARCHING && m_state != SEARCHING) {
            return result;
        }
        pause(REGISTRATION_PAUSE_MS);
    }
}

long PhoneBaseC::unblockDevice()
{
    BSS::TSK::GuardC guard(m_mutex);
    long result = doAtCommandSequence("AT+CPIN?^M", m_missingSimPinOk ? SIM_QUERY_TIMEOUT_MS : SHORT_TIMEOUT_MS);
    // Where a phone without a PIN query is allowed, an ERROR that came with another line goes on
    // to the judgement below. Other failures, silence among them, are returned and tried again.
    if (result != 0 && !(m_missingSimPinOk && result == RC_PHONE_ERROR && m_answer != nullptr)) {
        return result;
    }
    extractAnswer("+CPIN:");
    // An answer without text after +CPIN: counts as no code being asked for, just like READY.
    if (m_answer == nullptr || startsWith(m_answer, "READY")) {
        setState(UNBLOCKED);
        return 0;
    }
    if (startsWith(m_answer, "SIM PIN")) {
        return sendSimCode(false);
    }
    if (startsWith(m_answer, "SIM PUK")) {
        return sendSimCode(true);
    }
    return RC_PHONE_SIM_LOCKED;
}

long PhoneBaseC::sendSimCode(bool withPuk)
{
    const char* code = withPuk ? m_puk : m_pin;
    // A refused code is marked and not sent again, because a SIM counts wrong entries and locks
    // itself. The mark is cleared when setSimCode stores a changed code.
    bool& refused = withPuk ? m_pukRefused : m_pinRefused;
    const long failed = withPuk ? RC_PHONE_PUK_FAILED : RC_PHONE_PIN_FAILED;
    if (code[0] == '\0') {
        return withPuk ? RC_PHONE_PUK_MISSING : RC_PHONE_PIN_MISSING;
    }
    // The PIN goes with the PUK as the SIM's new PIN, so it must be sendable either way.
    if (refused || !isSendableCode(code) || !isSendableCode(m_pin)) {
        return failed;
    }
    char command[BUILD_SIZE];
    if (withPuk) {
        std::snprintf(command, sizeof command, "AT+CPIN=%s,%s^M", m_puk, m_pin);
    } else {
        std::snprintf(command, sizeof command, "AT+CPIN=%s^M", m_pin);
    }
    const long result = doAtCommandSequence(command, CODE_TIMEOUT_MS);
    // Wipes the code from the stack; doAtCommandSequence does the same with its own command
    // buffer.
    std::memset(command, 0, sizeof command);
    if (result == RC_PHONE_ERROR) {
        refused = true;
        return failed;
    }
    if (result != 0) {
        return RC_PHONE_SIM_LOCKED;
    }
    setState(UNBLOCKED);
    return 0;
}

// Answers what needs no request: set-up not far enough, phone busy or in data mode, or no network
// wanted. With force, a connect that has itself marked the phone busy can still ask; data mode is
// not overridden.
bool PhoneBaseC::registrationKnownWithoutAsking(bool force, long& result)
{
    if (m_state < INITIALISATION) {
        result = RC_PHONE_NOT_INIT;
    } else if ((isBusy() && !force) || m_state == DATAMODE) {
        result = RC_PHONE_REG_UNKNOWN;
    } else if (m_phoneType == PT_NO_NETWORK) {
        result = 0;
    } else {
        return false;
    }
    return true;
}

long PhoneBaseC::getRegistrationStatus(bool force)
{
    long known = 0;
    if (registrationKnownWithoutAsking(force, known)) {
        return known;
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (doAtCommandSequence("AT+CREG?^M", REGISTRATION_TIMEOUT_MS) != 0) {
        return RC_PHONE_ERROR;
    }
    extractAnswer("+CREG:");
    // The status is the second field: "+CREG: 0,1" is cut to "0,1", and the 1 after the comma
    // means registered, result 0. Without a comma the status is unknown.
    const char* comma = m_answer != nullptr ? std::strchr(m_answer, ',') : nullptr;
    if (comma == nullptr) {
        return RC_PHONE_REG_UNKNOWN;
    }
    const char* status = comma + 1;
    while (*status == ' ') {
        ++status;
    }
    switch (*status) {
    case '0':
        // Status 0 says that the phone is not even searching. Filling the counter makes
        // searchingStep go back to DETECTION at once and not after 80 more steps.
        if (m_searchCount < SEARCH_STEPS) {
            m_searchCount = SEARCH_STEPS;
        }
        return RC_PHONE_NOT_REGISTERED;
    case '1': return 0;
    case '2': return RC_PHONE_SEARCHING;
    case '3': return RC_PHONE_REG_DENIED;
    case '4': return RC_PHONE_REG_UNKNOWN;
    case '5': return RC_PHONE_ROAMING;
    default: return RC_PHONE_NOT_REGISTERED;
    }
}

long PhoneBaseC::setTABearerService()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.setTABearer\n");
    }
    const PhoneStatusT state = m_state;
    // Before the phone is initialised there is nothing to send to, so the last reason or "not
    // ready" is returned.
    if (state <= DETECTION) {
        return reasonOrNotReady();
    }
    if (state >= COMMANDMODE || m_phoneType == PT_NO_NETWORK) {
        return 0;
    }
    updateStationInfo();
    m_operation = OP_QUERY;
    nextEvent();
    char command[BUILD_SIZE];
    // For 9600 on a V.110 phone with a non-transparent connection this gives AT+CBST=71,0,1.
    std::snprintf(command, sizeof command, "AT+CBST=%lu,0,%lu^M", encodeSpeed(m_speed),
                  encodeConnElement(m_connElement));
    const long result = doAtCommandSequence(command, SHORT_TIMEOUT_MS) != 0 ? RC_PHONE_ERROR : 0;
    m_operation = OP_NONE;
    return result;
}

// ---------------------------------------------------------------- connecting

long PhoneBaseC::postConnect(unsigned short attempts, bool waited)
{
    // Marked busy before posting, so that no cyclic check slips in ahead of the queued command. If
    // the queue refuses it, nobody would clear the flag later, so it is cleared here.
    setBusy(true);
    const long result = m_task->postConnect(attempts, waited);
    if (result != CPI::RC_OK) {
        setBusy(false);
    }
    return result;
}

long PhoneBaseC::connect()
{
    return postConnect(0);
}

long PhoneBaseC::autoConnect()
{
    return postConnect(6);
}

long PhoneBaseC::disconnect()
{
    // Follows the same rule as postConnect: busy first, and cleared again if the command could not
    // be queued.
    setBusy(true);
    const long result = m_task->postDisconnect();
    if (result != CPI::RC_OK) {
        setBusy(false);
    }
    return result;
}

unsigned long PhoneBaseC::setUpsEnded()
{
    std::lock_guard lock(m_setUpMutex);
    return m_setUpsEnded;
}

void PhoneBaseC::awaitSetUp(unsigned long endedOnArrival)
{
    // The control task would wait for its own step, a stopped task runs none, and a busy phone
    // skips its steps; waiting would be in vain in each case.
    if (BSS::TSK::TaskC::getSelf() == m_task || !m_task->isRunning() || isBusy()) {
        return;
    }
    std::unique_lock lock(m_setUpMutex);
    const bool running = m_setUpsBegun != m_setUpsEnded;
    // A set-up that ended since the caller arrived has given its verdict already, and a phone past
    // detection with no step running needs none.
    if (m_setUpsEnded != endedOnArrival || (m_state >= INITIALISATION && !running)) {
        return;
    }
    // With three steps ended and a fourth running, the fourth is awaited; with none running, the
    // next one to begin.
    const unsigned long awaited = m_setUpsEnded + 1;
    // The step needs the device mutex, so all holds are given up for the wait. The beginning is
    // awaited for a limited time, the end without limit, because a step that began counts its end
    // however it leaves.
    const unsigned long holds = m_mutex.releaseAll();
    if (m_setUpChanged.wait_for(lock, std::chrono::milliseconds(SETUP_BEGIN_BOUND_MS),
                                [&] { return m_setUpsBegun >= awaited; })) {
        m_setUpChanged.wait(lock, [&] { return m_setUpsEnded >= awaited; });
    }
    // Released before the device mutex is taken again: a step locks the device first and the
    // set-up mutex second, and the opposite order could deadlock.
    lock.unlock();
    m_mutex.acquireAll(holds, -1);
}

// Decides as awaitSetUp does but does not block: true while a step is running, or while one may
// still begin within the time allowed since arrival.
bool PhoneBaseC::setUpAwaited(unsigned long endedOnArrival, std::chrono::steady_clock::time_point arrival)
{
    std::lock_guard lock(m_setUpMutex);
    const bool running = m_setUpsBegun != m_setUpsEnded;
    if (m_setUpsEnded != endedOnArrival || (m_state >= INITIALISATION && !running)) {
        return false;
    }
    return running ||
           std::chrono::steady_clock::now() - arrival < std::chrono::milliseconds(SETUP_BEGIN_BOUND_MS);
}

long PhoneBaseC::connectInternal()
{
    // Read before the device mutex is requested, because waiting for that mutex may already
    // outlast a whole set-up. The changed count then tells awaitSetUp not to wait for another.
    const unsigned long endedOnArrival = setUpsEnded();
    BSS::TSK::GuardC guard(m_mutex);
    awaitSetUp(endedOnArrival);
    setBusy(true);
    setTaskTimeout(STEP_INTERVAL_MS);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.connectInternal\n");
    }
    phoneTrace().logPrintf("phoneconnect: (state %ld)\n", static_cast<long>(m_state.load()));
    nextEvent();
    // Cleared so that a result equal to the last event is told again for this new attempt.
    m_lastEventRc = 0;
    // Each return after this point must go through here, or the phone would stay busy and its
    // cyclic step would stop working.
    auto finish = [this](long result) {
        m_operation = OP_NONE;
        setBusy(false);
        return result;
    };
    const PhoneStatusT state = m_state;
    if (state < INITIALISATION) {
        return finish(RC_PHONE_NOT_INIT);
    }
    if (state == INITIALISATION || state == UNBLOCKED) {
        return finish(reasonOrNotReady());
    }
    if (state == COMMANDMODE || state == DATAMODE) {
        // A call that is already up counts as connected, and no new one is dialled.
        return finish(0);
    }
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.initModem2\n");
    }
    (void)initModem2(); // tells its own failure; the dial below fails on its own
    // Set after initModem2, which ends with the operation NONE.
    m_operation = OP_CONNECT;
    long registration = 0;
    if (m_phoneType != PT_NO_NETWORK) {
        if (traces(DEBUG_MODE)) {
            std::printf("Phone.getRegistration\n");
        }
        // Forced, because this very connect has marked the phone busy and would otherwise get
        // RC_PHONE_REG_UNKNOWN.
        registration = getRegistrationStatus(true);
        if (registration == RC_PHONE_NOT_REGISTERED || registration == RC_PHONE_REG_DENIED ||
            registration == RC_PHONE_SEARCHING) {
            const long reported = registration == RC_PHONE_SEARCHING ? RC_PHONE_NOT_REGISTERED : registration;
            finish(0);
            tellEvent(reported, PRIO_FORCED);
            return reported;
        }
    }
    updateStationInfo();
    if (m_address[0] == '\0') {
        // In packet-data mode the address is the APN. An empty one ends the connect quietly with
        // the registration result, while a normal call without a number is reported as a fault.
        if (m_gprsMode) {
            return finish(registration);
        }
        tellEvent(RC_PHONE_NO_NUMBER, PRIO_FORCED);
        return finish(RC_PHONE_NO_NUMBER);
    }
    setState(DIALING);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.dial\n");
    }
    const long result = doAtCommandSequence(m_activeDial, CALL_TIMEOUT_MS);
    if (result == RC_PHONE_CONNECT || result == 0) {
        // After CONNECT, doAtCommandSequence has already switched to DATAMODE; a plain OK leaves
        // that to this place.
        if (result == 0) {
            setState(DATAMODE);
        }
        tellEvent(0, PRIO_RESULT);
        return finish(0);
    }
    // Leaves DIALING before the clean-up, whose hang-up may change the state again.
    setState(READY);
    if (result == RC_PHONE_ERROR || result == RC_PHONE_NO_ANSWER) {
        if (traces(DEBUG_MODE)) {
            std::printf("Phone.abort_dial\n");
        }
        // Clean-up only: the dial's failure is the result.
        (void)doAtCommandSequence("H^M", SHORT_TIMEOUT_MS);
        (void)disconnectInternal(true);
    }
    // These three tell listeners the exact cause. Other failures go out as a result, which
    // tellEvent turns into the remembered reason or a general connect failure.
    if (result == RC_PHONE_NO_DIALTONE || result == RC_PHONE_BUSY || result == RC_PHONE_NO_CARRIER) {
        tellEvent(result, PRIO_FORCED);
    } else {
        tellEvent(result, PRIO_RESULT);
    }
    return finish(result);
}

long PhoneBaseC::disconnectInternal(bool internal)
{
    BSS::TSK::GuardC guard(m_mutex);
    // An internal hang-up is a step of its caller's operation: the caller's
    // operation and busy flag stay as they were.
    const PhoneOperationT callerOperation = m_operation;
    const bool callerBusy = isBusy();
    setBusy(true);
    // Lets commands through while the state is still DATAMODE; without it doAtCommandSequence
    // would answer RC_PHONE_CONNECT and send nothing.
    m_switchingMode = true;
    setTaskTimeout(STEP_INTERVAL_MS);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.disconnectInternal\n");
    }
    phoneTrace().logPrintf("phonedisconnect: (state %ld)\n", static_cast<long>(m_state.load()));
    if (!internal) {
        m_operation = OP_DISCONNECT;
    }
    nextEvent();
    m_lastEventRc = 0;
    long result = toCommandMode();
    if (result != 0) {
        // The escape got no answer, perhaps because the call is already gone, so the carrier is
        // looked at.
        detectNoCarrier();
    } else {
        result = doAtCommandSequence(m_hangupCommand, SHORT_TIMEOUT_MS);
        // One second try after 1500 ms; only its failure counts.
        if (result != 0) {
            BSS::TSK::TaskC::delay(HANGUP_RETRY_PAUSE_MS);
            result = doAtCommandSequence(m_hangupCommand, SHORT_TIMEOUT_MS);
        }
        if (result != 0) {
            detectNoCarrier();
            result = RC_PHONE_ERROR;
        } else {
            setState(READY);
        }
    }
    // Only a disconnect asked for from outside is reported; an internal one leaves the telling to
    // its caller.
    if (!internal) {
        tellEvent(result, PRIO_RESULT);
    }
    m_operation = internal ? callerOperation : OP_NONE;
    m_switchingMode = false;
    setBusy(internal && callerBusy);
    return result;
}

long PhoneBaseC::toCommandMode()
{
    BSS::HAL::ExtRS232PortC* serial = m_port != nullptr ? m_port->getRS232Port() : nullptr;
    BSS::TSK::GuardC guard(m_mutex);
    BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
    m_switchingMode = true;
    setTaskTimeout(STEP_INTERVAL_MS);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.toCommandMode\n");
    }
    long result = RC_PHONE_ERROR;
    // Without an active serial port nothing is sent and the result stays RC_PHONE_ERROR.
    if (serial != nullptr && serial->isActive()) {
        // Two rounds at most. If the escape gets no OK, a plain AT after a second finds out
        // whether the phone is in command mode all the same, and an OK to that ends the loop too.
        for (int round = 0; round < 2 && result != 0; ++round) {
            result = doAtCommandSequence(m_escapeCommand, PHONE_BASE_ESCAPE_TIMEOUT_MS);
            if (result == 0) {
                break;
            }
            if (!serial->isActive()) {
                result = RC_PHONE_ERROR;
                break;
            }
            BSS::TSK::TaskC::delay(PHONE_BASE_ESCAPE_PAUSE_MS);
            result = doAtCommandSequence(PRESENCE_SEQUENCE, SHORT_TIMEOUT_MS);
        }
        if (result == 0) {
            // A second AT must be answered as well before the state changes, so that one stray OK
            // is not enough.
            result = doAtCommandSequence(PRESENCE_SEQUENCE, SHORT_TIMEOUT_MS);
            if (result == 0) {
                setState(COMMANDMODE);
            }
        }
        if (result != 0) {
            result = RC_PHONE_ERROR;
        }
    }
    m_switchingMode = false;
    return result;
}

long PhoneBaseC::toDataMode()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (traces(DEBUG_MODE)) {
        std::printf("Phone.toDataMode\n");
    }
    if (m_state == DATAMODE) {
        return 0;
    }
    // Only CONNECT counts as success; an OK does not. The change to DATAMODE has then already been
    // made by doAtCommandSequence on that reply.
    return doAtCommandSequence(m_dataModeCommand, CALL_TIMEOUT_MS) == RC_PHONE_CONNECT ? RC_PHONE_CONNECT
                                                                                     : RC_PHONE_ERROR;
}

// ---------------------------------------------------------------- unsolicited codes

void PhoneBaseC::processURCInternal(unsigned long event)
{
    BSS::TSK::GuardC guard(m_mutex);
    const PhoneStatusT state = m_state;
    // During an operation or a set-up, the code running there handles the replies. This also makes
    // a RING that arrives within a busy operation end here without an answer to the call.
    if (isBusy() || state == INITIALISATION || state == UNBLOCKED || state == DIALING) {
        return;
    }
    phoneTrace().logPrintf("phoneprocessURC: event %ld\n", static_cast<long>(event));
    switch (static_cast<long>(event)) {
    case RC_PHONE_RING: {
        tellEvent(RC_PHONE_RING, PRIO_INFO);
        ++m_ringCount;
        BSS::TSK::CondGuardC hold(m_port != nullptr ? m_port->getExclAccessLock() : nullptr);
        setBusy(true);
        if (traces(DEBUG_MODE)) {
            std::printf("Phone.ring -> ATA\n");
        }
        nextEvent();
        m_operation = OP_ANSWER;
        // Cleared so that a second call in a row is reported even though its event has the same
        // code as the last.
        m_lastEventRc = 0;
        answerCall();
        m_operation = OP_NONE;
        setBusy(false);
        break;
    }
    case RC_PHONE_NO_CARRIER:
        nextEvent();
        // Only a phone with a call can lose it; in the other states the code just starts a new
        // event sequence.
        if (state == COMMANDMODE || state == DATAMODE) {
            setState(SEARCHING);
        }
        break;
    case RC_PHONE_SEARCHING:
        nextEvent();
        setState(SEARCHING);
        break;
    default:
        break;
    }
}

void PhoneBaseC::answerCall()
{
    // With S0=0 in the active init text the phone does not pick up by itself and needs ATA.
    // Another setting, such as the default S0=1, leads to the waiting below.
    if (std::strstr(m_preConnectCommand, NO_AUTO_ANSWER) != nullptr) {
        const long result = doAtCommandSequence("ATA^M", CALL_TIMEOUT_MS);
        // For CONNECT, doAtCommandSequence has set DATAMODE already, so only a plain OK needs it
        // here.
        if (result == 0) {
            setState(DATAMODE);
        } else if (result != RC_PHONE_CONNECT) {
            tellEvent(result, PRIO_RESULT);
        }
        return;
    }
    if (m_ringCount == 0 || m_port == nullptr) {
        return;
    }
    // The phone answers by itself: only its final reply is waited for.
    m_answer = nullptr;
    m_answerLength = 0;
    AtProcC collector(this, &m_replyBuffer);
    m_port->setExclusiveConsumer(&collector);
    if (collector.wait(static_cast<long>(CALL_TIMEOUT_MS)) == CPI::RC_OK && collector.getStatus() == CPI::RC_OK) {
        m_idleCycles = 0;
        if (m_lastReply == RC_PHONE_CONNECT) {
            setState(DATAMODE);
        }
    }
    // The collector lives on this stack frame and must be off the port before the method returns;
    // the call also waits for a delivery still running.
    m_port->setExclusiveConsumer(nullptr);
}

// ---------------------------------------------------------------- command language

template <class LogT>
void PhoneBaseC::traceHidden(const char* text, const char* console, LogT log)
{
    // The text passes through showSecretSafe before the log or the console sees it, so secrets are
    // to be hidden there and not by the callers.
    char shown[REPLY_SIZE + 16];
    showSecretSafe(text, shown, sizeof shown);
    log(shown);
    if (console != nullptr && traces(DEBUG_REQUEST)) {
        std::printf("Phone.%s <%s>\n", console, shown);
    }
}

// Works through the text from left to right, gathering characters until ^M sends them; text after
// the last ^M is not sent. Returns 0 for OK, the reply code that stopped the sequence, or
// RC_PHONE_ERROR when a request failed. With the address 123, ATD^#^M sends ATD123 and a carriage
// return.
long PhoneBaseC::doAtCommandSequence(const char* sequence, unsigned long timeout)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_port == nullptr) {
        return RC_PHONE_ERROR;
    }
    BSS::TSK::GuardC hold(*m_port->getExclAccessLock());
    // In data mode the characters would go to the far end of the call as data, so nothing is sent
    // unless a mode switch is under way.
    if (m_state == DATAMODE && !m_switchingMode) {
        return RC_PHONE_CONNECT;
    }
    if (sequence == nullptr) {
        sequence = "";
    }
    // Its commands are logged as they are requested.
    traceHidden(sequence, "doAtCmd", [](const char*) {});
    char command[BUILD_SIZE] = {};
    long length = 0;
    auto append = [&](std::string_view text) {
        // One byte is kept for the terminator; text beyond the buffer is cut off without an error.
        const long room = static_cast<long>(BUILD_SIZE) - 1 - length;
        const long taken = std::min(room, static_cast<long>(text.size()));
        std::memcpy(command + length, text.data(), static_cast<std::size_t>(taken));
        length += taken;
        command[length] = '\0';
    };
    auto appendNumber = [&](unsigned long value) {
        char digits[24];
        std::snprintf(digits, sizeof digits, "%lu", value);
        append(digits);
    };
    m_lastReply = 0;
    bool failedSlashEscape = false;
    for (const char* at = sequence; *at != '\0';) {
        if (at[0] == '^' && at[1] != '\0') {
            const char code = at[1];
            at += 2;
            switch (code) {
            case '#':
                updateStationInfo();
                if (m_address[0] == '\0') {
                    // The missing number is reported, but the sequence goes on with nothing
                    // inserted.
                    tellEvent(RC_PHONE_NO_NUMBER, PRIO_FORCED);
                } else {
                    append(m_address);
                }
                break;
            // Inserts plus signs as ordinary text. The caret with three of them gives a literal
            // +++, which without the caret would be sent at once as the escape.
            case '+':
                if (std::strncmp(at, "++", 2) == 0) {
                    append("+++");
                    at += 2;
                } else {
                    append("+");
                }
                break;
            case 'C':
            case 'c':
                if (m_connElement != CE_NONE) {
                    appendNumber(encodeConnElement(m_connElement));
                }
                break;
            case 'S':
            case 's':
                updateStationInfo();
                // Without a set speed nothing is inserted, not even a 0.
                if (m_speed != NO_SPEED) {
                    appendNumber(encodeSpeed(m_speed));
                }
                break;
            case 'N':
            case 'n':
                if (m_apn[0] == '\0') {
                    tellEvent(RC_PHONE_APN_MISSING, PRIO_FORCED);
                } else {
                    append(m_apn);
                }
                break;
            case 'M':
            case 'm': {
                append("\r");
                failedSlashEscape = false;
                const long sent = request(command, timeout);
                std::memset(command, 0, sizeof command); // may have held a SIM code
                length = 0;
                if (sent != CPI::RC_OK) {
                    return RC_PHONE_ERROR;
                }
                // Read into a local first, because the handling below may send further requests
                // that change m_lastReply.
                const long reply = m_lastReply;
                if (reply == 0 || reply == RC_PHONE_ERROR) {
                    break; // an error reply does not stop a sequence
                }
                if (reply == RC_PHONE_CONNECT) {
                    setState(DATAMODE);
                } else if (reply == RC_PHONE_RING) {
                    // The call is handled at once and the rest of the sequence is dropped. The
                    // result is 0, since the ring is no failure of the command.
                    processURCInternal(static_cast<unsigned long>(RC_PHONE_RING));
                    m_lastReply = 0;
                    return 0;
                } else if (reply == RC_PHONE_NO_CARRIER) {
                    if (m_state == COMMANDMODE || m_state == DATAMODE) {
                        // Without a call the same reply is only a failed dial, and the state is
                        // left to the caller.
                        setState(SEARCHING);
                    }
                    tellEvent(reply, PRIO_RESULT);
                } else if (reply == RC_PHONE_DIALING) {
                    tellEvent(reply, PRIO_RESULT);
                }
                return reply;
            }
            default:
                // A derived phone may claim further letters. An unclaimed one stands for itself,
                // so two carets give one caret.
                if (!handleSpecialInsert(code, command, length)) {
                    append(std::string_view(&code, 1));
                }
                break;
            }
        } else if (at[0] == '^') {
            ++at; // a lone caret at the end
        } else if (at[0] == '~') {
            writeEmpty();
            BSS::TSK::TaskC::delay(GUARD_PAUSE_MS);
            ++at;
        } else if (std::strncmp(at, "+++", 3) == 0) {
            // Sent by itself, without a carriage return and without the text gathered so far. Only
            // a time-out is tried once more; another failure ends the sequence.
            long sent = request("+++", timeout);
            if (sent == CPI::RC_TIME_OUT) {
                sent = request("+++", timeout);
            }
            if (sent != CPI::RC_OK) {
                return RC_PHONE_ERROR;
            }
            if (m_lastReply != 0) {
                return m_lastReply;
            }
            failedSlashEscape = false;
            at += 3;
        } else if (std::strncmp(at, "///", 3) == 0) {
            // A failure is only remembered: a later ^M or answered +++ clears it, and it becomes
            // the result if neither follows.
            failedSlashEscape = request("///", timeout) != CPI::RC_OK;
            at += 3;
        } else {
            append(std::string_view(at, 1));
            ++at;
        }
    }
    return failedSlashEscape ? RC_PHONE_ERROR : m_lastReply.load();
}

long PhoneBaseC::request(const char* command, unsigned long timeout)
{
    traceHidden(command, "request", [timeout](const char* shown) {
        phoneTrace().logPrintf("phonerequest: %s (tout %ld)\n", shown, static_cast<long>(timeout));
    });
    // Forgets the old answer first, so that a request without an answer line cannot be judged by
    // the previous one.
    m_answer = nullptr;
    m_answerLength = 0;
    return exchange(command, timeout, &m_replyBuffer);
}

// RC_OK means that the line ended the request, and its code is in m_lastReply. RC_TIME_OUT means
// that it did not: the line is kept as the answer and replaces an earlier one.
long PhoneBaseC::handleReplyLine(char* line, unsigned short length)
{
    char text[REPLY_SIZE];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(length), line);
    traceHidden(text, nullptr, [length](const char* shown) {
        phoneTrace().logPrintf("phonereply: (%d) %s\n", static_cast<int>(length), shown);
    });
    // The line is used with its length, as it need not be terminated.
    const std::string_view reply(line, length);
    for (const FinalReplyT& final : FINAL_REPLIES) {
        if (reply.substr(0, final.start.size()) == final.start) {
            m_lastReply = final.code;
            return CPI::RC_OK;
        }
    }
    // Points into the received line and is no copy; extractAnswer and trimAnswer later write into
    // it.
    m_answer = line;
    m_answerLength = length;
    return CPI::RC_TIME_OUT;
}

bool PhoneBaseC::handleSpecialInsert(char, char*, long&)
{
    // False tells the caller that the letter was not handled and stands for itself.
    return false;
}

// Cuts the answer to the text after the prefix: "+CPIN: SIM PIN" becomes "SIM PIN". If the prefix
// is missing or nothing follows it, the answer becomes null, so callers must test m_answer
// afterwards.
void PhoneBaseC::extractAnswer(const char* prefix)
{
    if (m_answer == nullptr) {
        return;
    }
    // Writes one place past the line's length, so the buffer behind the line must have room for
    // it.
    m_answer[m_answerLength] = '\0';
    char* found = std::strstr(m_answer, prefix);
    const std::size_t prefixLength = std::strlen(prefix);
    if (found == nullptr || found[prefixLength] == '\0') {
        m_answer = nullptr;
        m_answerLength = 0;
        return;
    }
    m_answer = found + prefixLength;
    m_answerLength = static_cast<unsigned short>(std::strlen(m_answer));
    trimAnswer(" \r\n");
}

void PhoneBaseC::trimAnswer(const char* set)
{
    if (m_answer == nullptr) {
        return;
    }
    unsigned short start = 0;
    // strchr also finds the terminator of the set, so zero bytes at either end are trimmed too.
    while (start < m_answerLength && std::strchr(set, m_answer[start]) != nullptr) {
        ++start;
    }
    // An answer made up only of trimmed characters becomes null, not an empty text.
    if (start == m_answerLength) {
        m_answer = nullptr;
        m_answerLength = 0;
        return;
    }
    unsigned short end = m_answerLength;
    while (end > start && std::strchr(set, m_answer[end - 1]) != nullptr) {
        --end;
    }
    m_answer += start;
    m_answerLength = static_cast<unsigned short>(end - start);
    m_answer[m_answerLength] = '\0';
}

// Works in place, as the result is never longer. With a semicolon, A, CR, LF, B becomes A;B; with
// a zero character the pair is dropped. A CR or LF standing alone is removed either way.
void PhoneBaseC::replaceCrLf(char* text, char c)
{
    char* to = text;
    for (const char* from = text; *from != '\0'; ++from) {
        if (*from == '\r' && from[1] == '\n' && c != '\0') {
            *to++ = c;
            ++from;
        } else if (*from != '\r' && *from != '\n') {
            *to++ = *from;
        }
    }
    *to = '\0';
}

bool PhoneBaseC::copyAnswer(char* text, unsigned short size) const
{
    if (m_answer == nullptr || size == 0) {
        return false;
    }
    // Cuts the answer to the caller's size and terminates it; on false the caller's text is
    // untouched.
    std::snprintf(text, size, "%.*s", static_cast<int>(m_answerLength), m_answer);
    return true;
}

// ---------------------------------------------------------------- bearer and station

unsigned long PhoneBaseC::encodeConnElement(PhoneConnElemT element)
{
    return element == CE_NON_TRANSPARENT ? 1 : 0;
}

unsigned long PhoneBaseC::encodeSpeed(unsigned long speed) const
{
    // Keeps the table index within its three columns; types outside the range, and speeds not in
    // the table, give 0.
    if (m_phoneType < PT_ANALOGUE || m_phoneType > PT_V120) {
        return 0;
    }
    for (const SpeedCodeT& entry : SPEED_CODES) {
        if (entry.speed == speed) {
            // 19200 on a V.120 phone gives 47, while 38400 on an analogue one gives 0, as the
            // table has no code for it.
            return entry.codes[m_phoneType - PT_ANALOGUE];
        }
    }
    return 0;
}

void PhoneBaseC::updateStationInfo()
{
    if (m_gprsMode) {
        // In packet-data mode the APN takes the place of the number, and the station is not looked
        // up.
        copyText(m_address, m_apn);
        return;
    }
    CCF::CommonConfiguratorC* configurator = CCF::CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_PANIC("poConfigurator", reinterpret_cast<intptr_t>(this), 0);
        return;
    }
    CCF::ITF::CommonInterfControllerC* interfaces = configurator->getCommonInterfaceController();
    if (interfaces == nullptr) {
        SYS_PANIC("poInterfController", reinterpret_cast<intptr_t>(this), 0);
        return;
    }
    CCF::ITF::StationProxyPtrT station = interfaces->getStationProxyCollection()->findByName(m_stationName);
    CCF::ITF::StationDataC* data = station ? station->getData() : nullptr;
    if (data == nullptr) {
        // An empty address is how callers learn that the station is unknown; connectInternal and
        // the number insert turn it into RC_PHONE_NO_NUMBER.
        m_address[0] = '\0';
        return;
    }
    const CDT::FIL::StationDataT& record = data->getRecord().data;
    // The station's kind decides the bearer type, but a phone set to work without a network keeps
    // that setting.
    if (m_phoneType != PT_NO_NETWORK) {
        m_phoneType = record.kind == 1 ? PT_V110 : record.kind == 2 ? PT_V120 : PT_ANALOGUE;
    }
    // The precision bounds the read to the field, which may fill its array without a terminator.
    std::snprintf(m_address, sizeof m_address, "%.*s", static_cast<int>(sizeof record.text), record.text);
}

// ---------------------------------------------------------------- settings

void PhoneBaseC::setAddress(const char* address)
{
    BSS::TSK::GuardC guard(m_mutex);
    deviceTrace().logPrintf("phonesetAddress: %s\n", address != nullptr ? address : "");
    // Holds only until updateStationInfo next runs, which sets the address from the APN or the
    // station.
    copyText(m_address, address);
}

void PhoneBaseC::setPhoneType(PhoneTypeT type)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_phoneType = type;
}

void PhoneBaseC::setConnectionElement(PhoneConnElemT element)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_connElement = element;
    // The element is part of the second init text, so a phone already set up has to go through it
    // again. Before SEARCHING the value is picked up anyway, and a call in progress is not
    // disturbed.
    if ((m_state == SEARCHING || m_state == READY) && !m_gprsMode) {
        restart();
    }
}

void PhoneBaseC::setSpeedValue(unsigned long speed)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_speed = speed;
    if ((m_state == SEARCHING || m_state == READY) && !m_gprsMode) {
        restart();
    }
}

void PhoneBaseC::activate(char (&active)[COMMAND_SIZE], const char* text, bool restartWhenChanged)
{
    // An unchanged text must not restart a phone that is working.
    if (!differs(active, text)) {
        return;
    }
    copyText(active, text);
    if (restartWhenChanged) {
        restart();
    }
}

void PhoneBaseC::setCommandInit1(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_init1, text);
    if (!m_gprsMode) {
        activate(m_preConnectCommand, text, m_state == SEARCHING || m_state == READY);
    }
}

void PhoneBaseC::setCommandInit2(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_init2, text);
    if (!m_gprsMode) {
        activate(m_connectCommand, text, m_state == SEARCHING || m_state == READY);
    }
}

void PhoneBaseC::setCommandDial(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_dial, text);
    if (!m_gprsMode) {
        // No restart is needed: the dial text is read only when a call is made.
        copyText(m_activeDial, text);
    }
}

// Stores the text in each case but acts on it only in packet-data mode. Otherwise the next
// detectionStep that settles on that mode copies it into the active command.
void PhoneBaseC::setPacketCommand(char (&stored)[TEXT_SIZE], char (&active)[COMMAND_SIZE], const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(stored, text);
    if (m_gprsMode && differs(active, text)) {
        copyText(active, text);
        if (m_state > UNBLOCKED) {
            hangUpAndRestart();
        }
    }
}

void PhoneBaseC::setCommandInit1I(const char* text)
{
    setPacketCommand(m_init1I, m_preConnectCommand, text);
}

void PhoneBaseC::setCommandInit2I(const char* text)
{
    setPacketCommand(m_init2I, m_connectCommand, text);
}

void PhoneBaseC::setCommandDialI(const char* text)
{
    setPacketCommand(m_dialI, m_activeDial, text);
}

void PhoneBaseC::setCommandHangup(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_hangupCommand, text);
}

void PhoneBaseC::setCommandEscape(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_escapeCommand, text);
}

void PhoneBaseC::setCommandOnline(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_dataModeCommand, text);
}

void PhoneBaseC::setUserCommand(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    copyText(m_userCommand, text);
}

void PhoneBaseC::hangUpAndRestart()
{
    // Above READY there may be a call, which has to be ended before the phone can take init
    // commands.
    if (m_state > READY) {
        (void)disconnectInternal(true); // the restart starts over whatever it answered
    }
    restart();
}

void PhoneBaseC::setApn(const char* text)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Compared before the copy overwrites the old text; setting the same APN again does not break
    // the connection.
    const bool changed = differs(m_apn, text);
    copyText(m_apn, text);
    if (m_gprsMode && changed && m_state > DETECTION) {
        hangUpAndRestart();
    }
}

void PhoneBaseC::setPin(const char* pin)
{
    setSimCode(m_pin, pin, true);
}

void PhoneBaseC::setPuk(const char* puk)
{
    setSimCode(m_puk, puk, false);
}

void PhoneBaseC::setSimCode(char (&stored)[CODE_SIZE], const char* code, bool isPin)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Setting the same code again keeps its refused mark, so a wrong PIN is not tried a second
    // time.
    if (!differs(stored, code)) {
        return;
    }
    copyText(stored, code);
    // A new code may be tried; the PUK is sent with the PIN, so after a new
    // PIN a refused PUK may be tried again too.
    m_pukRefused = false;
    if (isPin) {
        m_pinRefused = false;
    }
    if (!m_gprsMode) {
        // INITIALISATION is included because that is where a phone with a missing or refused code
        // rests; the new code sets it going again.
        if (m_state == INITIALISATION || m_state == SEARCHING || m_state == READY) {
            restart();
        }
    } else if (m_state > DETECTION) {
        hangUpAndRestart();
    }
}

void PhoneBaseC::setExpectPrefix(bool on)
{
    m_expectPrefix = on;
}

void PhoneBaseC::setMissingSimPinOk(bool on)
{
    m_missingSimPinOk = on;
}

void PhoneBaseC::setStationName(const char16_t* name)
{
    {
        BSS::TSK::GuardC guard(m_mutex);
        std::size_t i = 0;
        // Cuts the name to STATION_NAME_SIZE - 1 characters; null gives an empty name.
        for (; name != nullptr && name[i] != u'\0' && i + 1 < STATION_NAME_SIZE; ++i) {
            m_stationName[i] = name[i];
        }
        m_stationName[i] = u'\0';
    }
    updateStationInfo();
}

void PhoneBaseC::gprsSwitchesChanged(bool pppEnabled, bool cmdValidity)
{
    m_pppEnabled = pppEnabled;
    m_gprsCmdValidity = cmdValidity;
    // Only a change of the combined mode restarts the phone: turning on one switch while the other
    // is off does nothing yet. m_gprsMode itself follows in the next detectionStep.
    if ((pppEnabled && cmdValidity) != m_gprsMode) {
        hangUpAndRestart();
    }
}

void PhoneBaseC::enablePPP(bool on)
{
    BSS::TSK::GuardC guard(m_mutex);
    phoneTrace().logPrintf("phoneenablePPP: newcfg %ld (gprs %ld, oldcfg %ld, cmd %ld)\n", static_cast<long>(on),
                           static_cast<long>(m_gprsMode), static_cast<long>(m_pppEnabled),
                           static_cast<long>(m_gprsCmdValidity));
    if (on != m_pppEnabled) {
        gprsSwitchesChanged(on, m_gprsCmdValidity);
    }
}

void PhoneBaseC::setGprsCmdValidity(bool valid)
{
    BSS::TSK::GuardC guard(m_mutex);
    phoneTrace().logPrintf("phonesetGprsCmdValidity: newcmdval %ld (gprs %ld, cfg %ld, oldcmdval %ld)\n",
                           static_cast<long>(valid), static_cast<long>(m_gprsMode), static_cast<long>(m_pppEnabled),
                           static_cast<long>(m_gprsCmdValidity));
    if (valid != m_gprsCmdValidity) {
        gprsSwitchesChanged(m_pppEnabled, valid);
    }
}

// These getters hand out the member arrays themselves, without the mutex: the pointer lasts as
// long as the phone, but a later setter changes the text behind it.
const char* PhoneBaseC::getPin() { return m_pin; }
const char* PhoneBaseC::getPuk() { return m_puk; }
const char* PhoneBaseC::getApn() { return m_apn; }
const char* PhoneBaseC::getCommandInit1() { return m_init1; }
const char* PhoneBaseC::getCommandInit2() { return m_init2; }
const char* PhoneBaseC::getCommandInit1I() { return m_init1I; }
const char* PhoneBaseC::getCommandInit2I() { return m_init2I; }
const char* PhoneBaseC::getCommandDial() { return m_dial; }
const char* PhoneBaseC::getCommandDialI() { return m_dialI; }
const char* PhoneBaseC::getCommandHangup() { return m_hangupCommand; }
const char* PhoneBaseC::getCommandEscape() { return m_escapeCommand; }
const char* PhoneBaseC::getCommandOnline() { return m_dataModeCommand; }
const char* PhoneBaseC::getUserCommand() { return m_userCommand; }
PhoneBaseC::PhoneConnElemT PhoneBaseC::getConnectionElement() { return m_connElement; }
unsigned long PhoneBaseC::getSpeedValue() { return m_speed; }
bool PhoneBaseC::getGprsCmdValidity() { return m_gprsCmdValidity; }
bool PhoneBaseC::isGprsMode() { return m_gprsMode; }

PhoneBaseC::PhoneTypeT PhoneBaseC::getPhoneType()
{
    // Refreshes the type from the station, except while busy: a running operation may hold the
    // device mutex for long, and the caller then gets the last known type without waiting.
    if (!isBusy()) {
        BSS::TSK::GuardC guard(m_mutex);
        updateStationInfo();
    }
    return m_phoneType;
}

} // namespace CDV::COM
