/*
 * Brings a phone's connects, disconnects and unsolicited codes onto one task, so that the serial
 * port's reader only recognises lines and never runs the phone's logic itself. A recognised code
 * enters the task's queue or, when that refuses it, a small list under its own mutex, which the
 * task empties before its next step. A connect that comes too early waits in a single slot and is
 * posted again from the timeout step. Failed connects and disconnects are told as events through
 * the phone, since the posting call returns no more than the queue's answer.
 */
#include "Cdv/Cdv_Com/CDV_COM_PhoneCtrlTask.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cdv/Cdv_Com/CDV_COM_DeviceTrace.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace CDV::COM {

namespace {

constexpr unsigned char DEBUG_URC = 0x20;
constexpr char REGISTRATION_PREFIX[] = "+CREG: ";

struct UnsolicitedT {
    std::string_view start;
    long event;
};
// Compared in this order; the registration code is judged on its own.
constexpr UnsolicitedT UNSOLICITED[] = {
    {"RING", PhoneBaseC::RC_PHONE_RING},
    {"+CRING", PhoneBaseC::RC_PHONE_RING},
    {"NO CARRIER", PhoneBaseC::RC_PHONE_NO_CARRIER},
    {"*ADCCO:", PhoneBaseC::RC_PHONE_NO_CARRIER},
};

} // namespace

PhoneCtrlTaskC::PhoneCtrlTaskC(PhoneBaseC* phone, unsigned char taskId) : DevCtrlTaskC(phone, taskId), m_phone(phone)
{
}

long PhoneCtrlTaskC::postConnect(unsigned short attemptsLeft, bool waited)
{
    return requestExecution(&PhoneCtrlTaskC::doConnect, this, attemptsLeft, waited ? 1 : 0);
}

long PhoneCtrlTaskC::postDisconnect()
{
    return requestExecution(&PhoneCtrlTaskC::doDisconnect, this, 0, 0);
}

void PhoneCtrlTaskC::postURC(long event)
{
    if (requestExecution(&PhoneCtrlTaskC::doProcessURC, this, 0, static_cast<unsigned long>(event)) == CPI::RC_OK) {
        return;
    }
    BSS::TSK::GuardC guard(m_keptMutex);
    // Just the newest kept code is compared: RING, RING takes one slot, but RING, NO CARRIER, RING
    // takes three, so the sequence of changes survives.
    if (m_keptCount > 0 && m_kept[m_keptCount - 1] == event) {
        return; // the same code again adds nothing
    }
    if (m_keptCount == KEPT_EVENTS) {
        ++m_lost;
        phoneTrace().logPrintf("phoneURC: queue full, event %ld lost\n", event);
        std::printf("URCProc: event %ld lost\n", event);
        return;
    }
    m_kept[m_keptCount++] = event;
    phoneTrace().logPrintf("phoneURC: queue full, event %ld kept\n", event);
}

void PhoneCtrlTaskC::handKeptEvents()
{
    std::array<long, KEPT_EVENTS> kept;
    unsigned short count = 0;
    {
        // The list is copied and emptied under the lock and the phone called after its release.
        // The reader task in postURC is thus not held up by the phone's work, and a code kept
        // meanwhile starts a new list instead of being wiped.
        BSS::TSK::GuardC guard(m_keptMutex);
        kept = m_kept;
        count = m_keptCount;
        m_keptCount = 0;
    }
    for (unsigned short i = 0; i < count; ++i) {
        m_phone->processURCInternal(static_cast<unsigned long>(kept[i]));
    }
}

void PhoneCtrlTaskC::commandQueueTimeout()
{
    // Kept codes go first, so that the step already finds them processed. The held connect is
    // looked at last, so that a step which ends the initialisation can release it in the same
    // round.
    handKeptEvents();
    DevCtrlTaskC::commandQueueTimeout();
    releaseHeldConnect();
}

void PhoneCtrlTaskC::releaseHeldConnect()
{
    if (!m_heldConnect.held ||
        m_phone->setUpAwaited(m_heldConnect.endedOnArrival, m_heldConnect.arrival)) {
        return;
    }
    // Cleared before the post, so that the next timeout does not post it a second time; a refused
    // post is told as a failure and not repeated.
    m_heldConnect.held = false;
    if (m_phone->postConnect(m_heldConnect.attemptsLeft, true) != CPI::RC_OK) {
        m_phone->tellEvent(PhoneBaseC::RC_PHONE_NOT_INIT, PhoneBaseC::PRIO_RESULT);
    }
}

void PhoneCtrlTaskC::doConnect(unsigned short attemptsLeft, unsigned long waited)
{
    // Waiting here would hold up the initialisation, a step of this task.
    const HeldConnectT arriving{true, attemptsLeft, m_phone->setUpsEnded(), std::chrono::steady_clock::now()};
    // The count of ended set-ups and the arrival time are stored with the connect, and
    // releaseHeldConnect repeats this test with the same two values. A connect posted with
    // `waited` skips the test, which keeps it from being held again and again.
    if (waited == 0 && m_phone->setUpAwaited(arriving.endedOnArrival, arriving.arrival)) {
        m_heldConnect = arriving;
        m_phone->setBusy(false);
        return;
    }
    const long result = m_phone->connectInternal();
    if (result == CPI::RC_OK) {
        return;
    }
    m_phone->tellEvent(result, PhoneBaseC::PRIO_RESULT);
    // With attemptsLeft 2 the connect runs at most three times, and each failure is told. The
    // retry goes back through the queue, so other queued work gets its turn between attempts.
    if (attemptsLeft > 0) {
        // This attempt's failure was just told: a retry the full queue
        // refused is one attempt fewer.
        (void)m_phone->postConnect(static_cast<unsigned short>(attemptsLeft - 1));
    }
}

void PhoneCtrlTaskC::doDisconnect(unsigned short, unsigned long)
{
    m_heldConnect.held = false; // hung up before it was made
    const long result = m_phone->disconnectInternal(false);
    if (result != CPI::RC_OK) {
        m_phone->tellEvent(result, PhoneBaseC::PRIO_RESULT);
    }
}

void PhoneCtrlTaskC::doProcessURC(unsigned short, unsigned long event)
{
    handKeptEvents();
    m_phone->processURCInternal(event);
}

URCProcC::URCProcC(PhoneBaseC* phone)
    : DecoderC(BUFFER_SIZE, BSS::BIO::ReadLimitsC(-1, static_cast<short>('\n'))), m_phone(phone)
{
}

unsigned short URCProcC::decode(const unsigned char* bytes, unsigned short length)
{
    const std::string_view line(reinterpret_cast<const char*>(bytes), length);
    // A blank line is two bytes, "\r\n", and a piece without that ending is not judged. Both are
    // still consumed, because the full length is returned.
    if (length <= 2 || line.substr(length - 2) != "\r\n") {
        return length;
    }
    char text[BUFFER_SIZE];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(length), reinterpret_cast<const char*>(bytes));
    char shown[BUFFER_SIZE + 16];
    CDDeviceBaseC::showSecretSafe(text, shown, sizeof shown);
    phoneTrace().logPrintf("phoneURC: (%d) %s\n", static_cast<int>(length), shown);
    const bool traced = (m_phone->getDebugLevel() & DEBUG_URC) != 0;
    long event = 0;
    for (const UnsolicitedT& code : UNSOLICITED) {
        if (line.substr(0, code.start.size()) == code.start) {
            event = code.event;
            break;
        }
    }
    const std::string_view registration(REGISTRATION_PREFIX);
    // The prefix has no line end in it, so behind it at least "\r\n" remains and status[0] below
    // is always readable.
    if (event == 0 && line.substr(0, registration.size()) == registration) {
        const std::string_view status = line.substr(registration.size());
        if (status.find(',') != std::string_view::npos) {
            return length; // the reply to the phone's own query
        }
        if (traced) {
            std::printf("URCProc: detected <%s>\n", shown);
        }
        // "+CREG: 2" posts SEARCHING, "+CREG: 1" posts nothing, and "+CREG: 0,2" was already
        // dropped above for its comma.
        if (status[0] == '2' || status[0] == '3') {
            m_phone->getPhoneTask()->postURC(PhoneBaseC::RC_PHONE_SEARCHING);
        }
        return length;
    }
    if (event != 0) {
        if (traced) {
            std::printf("URCProc: detected <%s>\n", shown);
        }
        m_phone->getPhoneTask()->postURC(event);
    }
    return length;
}

} // namespace CDV::COM
