/*
 * Adapts the common phone controller to US phones by replacing its command texts and the reading
 * of a few answers, while sequences, locking and states stay with the base class. The three
 * classes are the state of its own: a setter stores one, a restart follows if the phone is already
 * up, and the next initialisation puts the values into its first command through
 * handleSpecialInsert. Reading goes through the base's queryText, writing through one checked
 * path, sendSetting.
 */
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"

#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <cstdio>
#include <cstring>

namespace CDV::COM {

using OS::startsWith;

namespace {

// The text is a chain of commands, each ended by ^M. The marks ^B, ^A and ^T are replaced by
// handleSpecialInsert when the command is built; with all classes at 4 the second command reads
// AT*ECTS=4,4,4,4.
constexpr char US_INIT1[] = "AT&FE0Q0V1X4S0=1^MAT*ECTS=^B,^A,^T,4^MAT+FLO=2^M";
constexpr char US_INIT2[] = "AT+COS=4,1,2,0^MAT+CTA=1,1,2,0^M";
constexpr unsigned long PHONE_US_BASE_SHORT_TIMEOUT_MS = 500;
constexpr unsigned long SERVICE_TIMEOUT_MS = 2250;

} // namespace

PhoneUSBaseC::PhoneUSBaseC(InBetweenPortC* port, unsigned short portNumber) : PhoneBaseC(port, portNumber)
{
    // Makes getTASignalQuality send AT+CSQ? instead of AT+CSQ.
    m_csqWithQuery = true;
    setCommandInit1(US_INIT1);
    setCommandInit2(US_INIT2);
    setBurstClass(4);
    setAmpsClass(4);
    setTdma800Class(4);
}

PhoneUSBaseC::~PhoneUSBaseC()
{
    // The task must end while this object is still complete: once the base destructor runs,
    // virtual calls no longer reach the overrides here and the class members are gone.
    stopControlTask();
}

// Appends the class for `code` at text + length and moves `length` behind it. An unknown code
// returns false and changes nothing.
bool PhoneUSBaseC::handleSpecialInsert(char code, char* text, long& length)
{
    unsigned char value = 0;
    switch (code) {
    case 'A':
    case 'a': value = m_ampsClass; break;
    case 'B':
    case 'b': value = m_burstClass; break;
    case 'T':
    case 't': value = m_tdma800Class; break;
    default: return false;
    }
    const int written = std::snprintf(text + length, static_cast<std::size_t>(BUILD_SIZE - length), "%hu",
                                      static_cast<unsigned short>(value));
    // Measured from the text, because snprintf returns the length it would have needed, which is
    // too large when the output was cut.
    length = static_cast<long>(std::strlen(text));
    return written >= 0;
}

// Sorts the lock answer into three outcomes: nothing to unlock sets UNBLOCKED, a locked phone is
// sent its code, and anything else is reported as RC_PHONE_SIM_LOCKED without sending a code. A
// failed command returns its own result and leaves the state alone.
long PhoneUSBaseC::unblockDevice()
{
    BSS::TSK::GuardC guard(m_mutex);
    const long result = doAtCommandSequence("AT+CPIN?^M", PHONE_US_BASE_SHORT_TIMEOUT_MS);
    if (result != 0) {
        return result;
    }
    extractAnswer("+CPIN:");
    // The answer may come as a number or as words, so both forms are compared. No answer text
    // after a successful command counts as not locked.
    if (m_answer == nullptr || startsWith(m_answer, "30") || startsWith(m_answer, "NO WAY")) {
        setState(UNBLOCKED);
        return 0;
    }
    if (startsWith(m_answer, "39") || startsWith(m_answer, "MT LOCKED")) {
        return sendSimCode(false); // the phone's unlock code
    }
    return RC_PHONE_SIM_LOCKED;
}

long PhoneUSBaseC::getRegistrationStatus(bool force)
{
    long known = 0;
    // Tried before the mutex is taken, so a status that is already known costs neither a wait nor
    // a command.
    if (registrationKnownWithoutAsking(force, known)) {
        return known;
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (doAtCommandSequence("AT*NSERV?^M", SERVICE_TIMEOUT_MS) != 0) {
        return RC_PHONE_ERROR;
    }
    extractAnswer("*NSERV:");
    if (m_answer == nullptr) {
        return RC_PHONE_REG_UNKNOWN;
    }
    // Just the start of the answer is compared, so text after the word does no harm. "Home" gives
    // 0, "Roaming" its own code, and other words mean not registered.
    if (startsWith(m_answer, "Home")) {
        return 0;
    }
    return startsWith(m_answer, "Roaming") ? RC_PHONE_ROAMING : RC_PHONE_NOT_REGISTERED;
}

// `stored` is one of the three class members. Value and restart stay under one lock, so the phone
// cannot change state between them. In states other than SEARCHING and READY the value is merely
// stored. An equal value restarts the phone too.
void PhoneUSBaseC::setClass(unsigned char& stored, unsigned char value)
{
    BSS::TSK::GuardC guard(m_mutex);
    stored = value;
    if (m_state == SEARCHING || m_state == READY) {
        restart();
    }
}

void PhoneUSBaseC::setBurstClass(unsigned char value) { setClass(m_burstClass, value); }
void PhoneUSBaseC::setAmpsClass(unsigned char value) { setClass(m_ampsClass, value); }
void PhoneUSBaseC::setTdma800Class(unsigned char value) { setClass(m_tdma800Class, value); }
unsigned char PhoneUSBaseC::getBurstClass() { return m_burstClass; }
unsigned char PhoneUSBaseC::getAmpsClass() { return m_ampsClass; }
unsigned char PhoneUSBaseC::getTdma800Class() { return m_tdma800Class; }

// Replaces the base's operator query, so getStatus shows this text for a US phone as well.
long PhoneUSBaseC::getTANetOperator(char* text, unsigned short size)
{
    return queryText("AT*ECURTAG?^M", "*ECURTAG:", text, size, true);
}

long PhoneUSBaseC::getTAModelIdAndDesc(char* text, unsigned short size)
{
    return queryText("AT*EMOD^M", "*EMOD:", text, size, true);
}

long PhoneUSBaseC::getTAKRD(char* text, unsigned short size)
{
    return queryText("AT*EKRD?^M", "*EKRD:", text, size, true);
}

long PhoneUSBaseC::getTAESN(char* text, unsigned short size)
{
    return queryText("AT*NDSN?^M", "*NDSN:", text, size, true);
}

long PhoneUSBaseC::getTAMIN(char* text, unsigned short size)
{
    return queryText("AT*NMIN?^M", "*NMIN:", text, size, true);
}

long PhoneUSBaseC::getTASID(char* text, unsigned short size)
{
    return queryText("AT*NSID?^M", "*NSID:", text, size, true);
}

long PhoneUSBaseC::getTAAOLC(char* text, unsigned short size)
{
    return queryText("AT*NAOLC?^M", "*NAOLC:", text, size, true);
}

long PhoneUSBaseC::getTABAND(char* text, unsigned short size)
{
    return queryText("AT*NBAND?^M", "*NBAND:", text, size, true);
}

long PhoneUSBaseC::getTAIPCH(char* text, unsigned short size)
{
    return queryText("AT*NIPCH?^M", "*NIPCH:", text, size, true);
}

long PhoneUSBaseC::getTASPCH(char* text, unsigned short size)
{
    return queryText("AT*NSPCH?^M", "*NSPCH:", text, size, true);
}

long PhoneUSBaseC::getTASOC(char* text, unsigned short size)
{
    return queryText("AT*NSOC?^M", "*NSOC:", text, size, true);
}

// Checks come before anything is sent: first the phone's state, then the value, then the length of
// the finished command. `format` must hold exactly one %s, because the compiler's check of it is
// switched off below; the setters pass literals. The value 123 in the setting AT*NSID=%s^M gives
// AT*NSID=123^M.
long PhoneUSBaseC::sendSetting(const char* format, const char* value)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_state < INITIALISATION || isBusy() || m_state == DATAMODE) {
        return reasonOrNotReady();
    }
    // Null is judged and formatted as an empty text, since neither the check nor %s may be given a
    // null pointer.
    if (value == nullptr) {
        value = "";
    }
    if (!isSendableCode(value)) {
        return CPI::RC_IVPARAM; // would send further commands
    }
    char command[BUILD_SIZE];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int needed = std::snprintf(command, sizeof command, format, value);
#pragma GCC diagnostic pop
    if (needed < 0 || static_cast<std::size_t>(needed) >= sizeof command) {
        // Cut, the command would lose its end and never be sent.
        return CPI::RC_IVPARAM;
    }
    m_operation = OP_QUERY;
    nextEvent();
    const long result = doAtCommandSequence(command, PHONE_US_BASE_SHORT_TIMEOUT_MS);
    std::memset(command, 0, sizeof command); // may have held the key
    m_operation = OP_NONE;
    return result;
}

// The setters differ in the command name alone; checks, locking and the short timeout are the same
// for all of them.
long PhoneUSBaseC::setTAAKEY(const char* value) { return sendSetting("AT*NAKEY=%s^M", value); }
long PhoneUSBaseC::setTAAOLC(const char* value) { return sendSetting("AT*NAOLC=%s^M", value); }
long PhoneUSBaseC::setTABAND(const char* value) { return sendSetting("AT*NBAND=%s^M", value); }
long PhoneUSBaseC::setTAMIN(const char* value) { return sendSetting("AT*NMIN=%s^M", value); }
long PhoneUSBaseC::setTAIPCH(const char* value) { return sendSetting("AT*NIPCH=%s^M", value); }
long PhoneUSBaseC::setTASID(const char* value) { return sendSetting("AT*NSID=%s^M", value); }
long PhoneUSBaseC::setTASOC(const char* value) { return sendSetting("AT*NSOC=%s^M", value); }
long PhoneUSBaseC::setTASPCH(const char* value) { return sendSetting("AT*NSPCH=%s^M", value); }

} // namespace CDV::COM
