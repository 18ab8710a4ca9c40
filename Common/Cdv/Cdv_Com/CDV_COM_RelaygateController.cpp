/*
 * Turns each setting or query into one "$PZRGRG" sentence, sends it over the in-between port and
 * judges the outcome by the replies gathered in m_responses. The request path takes
 * m_requestMutex, builds the sentence in ask(), runs it in request(), and reads the replies before
 * the lock is released, because the next request clears them. Status sentences take a separate
 * path: handleStatus() stores their values under m_statusMutex and announces them on the state
 * event subject. The two locks are kept apart so that stored values can be read and updated while
 * a request is still waiting for its answer.
 */
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"

#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace CDV::COM {

using OS::copyText;

namespace {

constexpr char SENTENCE_HEADER[] = "PZRGRG";
constexpr char KIND_SET[] = "S";
constexpr char KIND_QUERY[] = "Q";
constexpr char KIND_LIST[] = "L";
constexpr char UNKNOWN[] = "UNKNOWN";
constexpr std::size_t SENTENCE_SIZE = 128;
// What a sentence field may not hold: it would end the field or the
// sentence.
constexpr char FIELD_BREAKERS[] = "$*,";
constexpr short MAX_PROFILE = 99;
// One above MAX_PROFILE, so it cannot collide with a profile number that readProfile() accepts.
constexpr unsigned char CURRENT_PROFILE = 100;
// Sets only the capacity reserved up front; addResponse() does not enforce it, and the vector
// grows if more replies arrive.
constexpr unsigned short RESPONSES_KEPT = 10;
constexpr unsigned short SERVER_ADDRESS_KEPT = CDV_COM_RGW_SERVERADDR_LEN - 1;

// Status codes of the device's status sentences.
enum : short {
    STATUS_CONNECTED = 3,
    STATUS_DISCONNECTED = 4,
    STATUS_FKP_OFF = 14,
    STATUS_FKP_ON = 15,
    STATUS_NUMBER = 16,
    STATUS_PHONE_NUMBER = 17,
    STATUS_SERVER_ADDRESS = 18,
    STATUS_MESSAGE_19 = 19,
    STATUS_MESSAGE_20 = 20,
    STATUS_GSM_CONNECTED = 21,
};

// Null is refused, while an empty text passes. The cast to unsigned char matters because iscntrl()
// is undefined for negative values, which a plain char above 127 can have.
bool fitsField(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::strchr(FIELD_BREAKERS, *c) != nullptr || std::iscntrl(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    return true;
}

// Copies a kept text with its NUL: RC_NA while it is empty.
long copyOut(const char* kept, std::size_t size, char* out)
{
    if (kept[0] == '\0') {
        return CPI::RC_NA;
    }
    // The strnlen() limit of size - 1 keeps the copy, NUL included, within `size` bytes, so `out`
    // needs as much room as the kept array.
    std::memcpy(out, kept, ::strnlen(kept, size - 1) + 1);
    return CPI::RC_OK;
}

} // namespace

RelaygateControllerC::RelaygateControllerC(InBetweenPortC* port, unsigned short portNumber)
    : m_port(port), m_portNumber(portNumber), m_statusProc(this)
{
    m_responses.reserve(RESPONSES_KEPT);
    if (m_port != nullptr) {
        m_port->attachExtra(&m_statusProc);
    }
}

RelaygateControllerC::~RelaygateControllerC()
{
    if (m_port != nullptr) {
        m_port->detachExtra(&m_statusProc, false);
    }
}

void RelaygateControllerC::handleCommandQueueTimeout()
{
    // Waits for a request under way instead of emptying the list that its caller is about to read.
    BSS::TSK::GuardC guard(m_requestMutex);
    m_responses.clear();
}

long RelaygateControllerC::request(const char* sentence, unsigned long timeout, bool listMode)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    PortHoldC hold(m_port);
    // The pause marker: a port that cannot be written fails the exchange.
    (void)hold.writeEmpty();
    m_responses.clear();
    // The processor works on m_responseBuffer, which all requests share; together with m_responses
    // this is why the caller must hold m_requestMutex until it has read the replies.
    RelaygateXferProcC processor(&m_responseBuffer, this, listMode);
    return hold.exchange(sentence, static_cast<long>(timeout), processor);
}

long RelaygateControllerC::ask(const char* kind, const char* command, const char* parameter, unsigned long timeout,
                               bool listMode)
{
    // Cleared before the length check and before request() tests the port. Callers judge by the
    // replies alone, so a request that never went out must not find those of the previous one.
    m_responses.clear();
    char sentence[SENTENCE_SIZE];
    // Station 12, for example, gives "$PZRGRG,S,00,DST,12". A null parameter drops the last comma
    // too, whereas an empty one keeps it.
    const int length = std::snprintf(sentence, sizeof sentence, "$%s,%s,%s,%s%s%s", SENTENCE_HEADER, kind, "00",
                                     command, parameter != nullptr ? "," : "", parameter != nullptr ? parameter : "");
    // snprintf() returns the length the full text would have had, so a cut sentence is caught here
    // as well. Six bytes stay free for what WrapNmeaMessage() adds in place: a length of 122
    // passes, 123 is refused.
    if (length < 0 || static_cast<std::size_t>(length) + 6 > sizeof sentence) {
        return CPI::RC_IVPARAM;
    }
    RelaygateNmeaProcC::WrapNmeaMessage(sentence, static_cast<unsigned short>(length));
    return request(sentence, timeout, listMode);
}

// The pointer leads into m_responses, so it holds only until the next request and only under
// m_requestMutex.
const RelaygateControllerC::RelaygateResponseTypeT* RelaygateControllerC::lastData(const char* type) const
{
    if (m_responses.empty() || checkResponse(m_responses.back(), RESP_DATA, type) != CPI::RC_OK) {
        return nullptr;
    }
    return &m_responses.back();
}

long RelaygateControllerC::checkResponse(const RelaygateResponseTypeT& reply, eResponseType kind, const char* type,
                                         const char* echo, unsigned char echoLength)
{
    // reply.type has three letters and no NUL, so the comparison must stop at its size.
    if (std::strncmp(reply.type, type, sizeof reply.type) != 0) {
        return CPI::RC_NOTOK;
    }
    // The echo is compared as a prefix: data "5,abc" satisfies the echo "5". A reply of another
    // kind fails here even when its letters match.
    if (kind == RESP_DATA && echo != nullptr) {
        const bool echoed = echoLength < sizeof reply.data && reply.kind == RESP_DATA &&
                            std::strncmp(reply.data, echo, echoLength) == 0;
        return echoed ? CPI::RC_OK : CPI::RC_NOTOK;
    }
    return reply.kind == kind ? CPI::RC_OK : CPI::RC_NOTOK;
}

long RelaygateControllerC::setAcknowledged(const char* command, const char* parameter)
{
    BSS::TSK::GuardC guard(m_requestMutex);
    // Only RC_IVPARAM is passed on. A missing port or a failed exchange shows up as an empty list
    // or a last reply that is no "ACK", and so becomes RC_NOTOK.
    if (ask(KIND_SET, command, parameter) == CPI::RC_IVPARAM) {
        return CPI::RC_IVPARAM;
    }
    return m_responses.empty() ? CPI::RC_NOTOK : checkResponse(m_responses.back(), RESP_ACK, command);
}

long RelaygateControllerC::setText(const char* command, const char* text)
{
    if (!fitsField(text)) {
        return CPI::RC_IVPARAM;
    }
    char parameter[SENTENCE_SIZE];
    // The width pads short texts with blanks on the left and does not cut long ones: "12345" goes
    // out behind 15 blanks. The limit comes from ask(): "$PZRGRG,S,00,DTL," takes 17 characters,
    // so a text of up to 105 fits and a longer one ends in RC_IVPARAM.
    std::snprintf(parameter, sizeof parameter, "%20s", text);
    return setAcknowledged(command, parameter);
}

long RelaygateControllerC::setCommandPower(ePowerState state)
{
    char parameter[8];
    std::snprintf(parameter, sizeof parameter, "%1u", static_cast<unsigned>(state));
    return setAcknowledged("PWR", parameter);
}

// The kept number is forgotten first, even if the new text is then refused, so
// getCurrentPhoneNumber() gives RC_NA until the device reports one with status 17. The inner block
// releases m_statusMutex before the request: handleStatus() needs it on the reader task, which
// would otherwise be held up while this call waits for the reply.
long RelaygateControllerC::setPhoneNumber(const char* number)
{
    {
        BSS::TSK::GuardC guard(m_statusMutex);
        m_currentPhoneNumber[0] = '\0';
    }
    return setText("DTL", number);
}

// Same order as setPhoneNumber(), for the same reason; status 18 fills the address again.
long RelaygateControllerC::setServerAdress(const char* address)
{
    {
        BSS::TSK::GuardC guard(m_statusMutex);
        m_currentServerAddress[0] = '\0';
    }
    return setText("DIP", address);
}

long RelaygateControllerC::setFrequency(double megahertz)
{
    char parameter[32];
    // Four decimals are sent whatever the value: 438.5 becomes "438.5000".
    std::snprintf(parameter, sizeof parameter, "%.4f", megahertz);
    return setAcknowledged("DFQ", parameter);
}

long RelaygateControllerC::setStation(unsigned short station)
{
    char parameter[8];
    std::snprintf(parameter, sizeof parameter, "%d", station);
    return setAcknowledged("DST", parameter);
}

long RelaygateControllerC::enableFkp(bool enable)
{
    return setAcknowledged("FKP", enable ? "1" : "0");
}

// Three outcomes: an echo of the mode sets both flags, a "NAK" leaves them alone and raises no
// event, and anything else, silence included, raises the event but returns RC_NOTOK.
long RelaygateControllerC::setCommandDecodeMode(eRtcmDecodeMode mode)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(mode));
    const bool on = mode > 1;
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_SET, "DEC", digits); // judged by its replies
    if (!m_responses.empty() &&
        checkResponse(m_responses.back(), RESP_DATA, "DEC", digits, static_cast<unsigned char>(std::strlen(digits))) ==
            CPI::RC_OK) {
        m_dataFlowOn = on;
        m_gsmConnected = on;
        tell(EVENT_DECODE_MODE_SET, m_portNumber);
        return CPI::RC_OK;
    }
    // Only the kind of the last reply counts here, not its command letters.
    if (!m_responses.empty() && m_responses.back().kind == RESP_NAK) {
        return CPI::RC_NOTOK;
    }
    // Not confirmed: a stop is taken as done, a start is not.
    if (!on) {
        // The caller still gets RC_NOTOK for such a stop, and m_dataFlowOn keeps its former value.
        m_gsmConnected = false;
    }
    tell(EVENT_DECODE_MODE_SET, m_portNumber);
    return CPI::RC_NOTOK;
}

long RelaygateControllerC::connect()
{
    return setCommandDecodeMode(DECODE_START);
}

long RelaygateControllerC::disconnect()
{
    return setCommandDecodeMode(DECODE_STOP);
}

// Target and start are two requests, each taking m_requestMutex for itself, so another task's
// request may run between them. Any failure of the target, RC_IVPARAM included, comes back as
// RC_NOTOK.
long RelaygateControllerC::connect(const char* phoneNumber)
{
    return setPhoneNumber(phoneNumber) == CPI::RC_OK ? connect() : CPI::RC_NOTOK;
}

long RelaygateControllerC::connectGPRS(const char* serverAddress)
{
    return setServerAdress(serverAddress) == CPI::RC_OK ? connect() : CPI::RC_NOTOK;
}

long RelaygateControllerC::connect(double megahertz)
{
    return setFrequency(megahertz) == CPI::RC_OK ? connect() : CPI::RC_NOTOK;
}

long RelaygateControllerC::connect(unsigned short station)
{
    return setStation(station) == CPI::RC_OK ? connect() : CPI::RC_NOTOK;
}

// The number is sent without a range check; the device decides by echoing it or not. The event is
// raised only after a matching echo.
long RelaygateControllerC::setProfile(unsigned char profile)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", profile);
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_SET, "PRO", digits); // judged by its replies
    if (m_responses.empty() ||
        checkResponse(m_responses.back(), RESP_DATA, "PRO", digits, static_cast<unsigned char>(std::strlen(digits))) !=
            CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    tell(EVENT_PROFILE_SET, m_portNumber);
    return CPI::RC_OK;
}

namespace {

// A profile entry of a reply: RC_NOTOK without its number and name, RC_NA
// for a number outside 0 to 99 or the name "UNKNOWN".
long readProfile(const char* data, RelaygateControllerC::ProfileEntryT& entry)
{
    short number = 0;
    char name[21] = {};
    // The name may contain commas, since only '*' or the 20-character limit ends it: "7,North,2"
    // gives 7 and "North,2". An empty name does not match, so "7," counts as one field and is
    // RC_NOTOK.
    if (std::sscanf(data, "%hd,%20[^*]", &number, name) != 2) {
        return CPI::RC_NOTOK;
    }
    if (number < 0 || number > MAX_PROFILE) {
        return CPI::RC_NA;
    }
    // Stored before the name is judged, so an entry named "UNKNOWN" returns RC_NA with its number
    // filled in.
    entry.profileNumber = static_cast<unsigned char>(number);
    if (std::strcmp(name, UNKNOWN) == 0) {
        return CPI::RC_NA;
    }
    copyText(entry.name, name);
    return CPI::RC_OK;
}

} // namespace

long RelaygateControllerC::getProfile(unsigned char profile, ProfileEntryT& entry)
{
    entry = ProfileEntryT{};
    char parameter[8] = {};
    // For the profile in use the parameter stays empty but not null, so the sentence ends in
    // "PNM," with no number after the comma.
    if (profile != CURRENT_PROFILE) {
        std::snprintf(parameter, sizeof parameter, "%u", profile);
    }
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "PNM", parameter); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("PNM");
    return reply == nullptr ? CPI::RC_NOTOK : readProfile(reply->data, entry);
}

long RelaygateControllerC::getProfileList(unsigned char profile, std::vector<ProfileEntryT>& entries)
{
    entries.clear();
    char parameter[8];
    std::snprintf(parameter, sizeof parameter, "%u", profile);
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_LIST, "PNM", parameter, LIST_TIMEOUT_MS, true); // judged by its replies
    // A list brings one reply per profile, so all replies are examined rather than just the last.
    // Those of another type or without a usable number and name are skipped and do not fail the
    // call.
    for (const RelaygateResponseTypeT& reply : m_responses) {
        ProfileEntryT entry{};
        if (checkResponse(reply, RESP_DATA, "PNM") == CPI::RC_OK && readProfile(reply.data, entry) == CPI::RC_OK) {
            entries.push_back(entry);
        }
    }
    return entries.empty() ? CPI::RC_NOTOK : CPI::RC_OK;
}

long RelaygateControllerC::getCurrentUsedAccountStatus(unsigned char& account, unsigned long& creditUnits,
                                                       unsigned long& creditTime, char* service)
{
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "AAC", nullptr); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("AAC");
    if (reply == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Tested before the parsing, because "UNKNOWN" has no leading number and would otherwise end
    // as RC_NOTOK instead of RC_NA.
    if (std::strncmp(reply->data, UNKNOWN, std::strlen(UNKNOWN)) == 0) {
        return CPI::RC_NA;
    }
    short number = 0;
    long units = 0;
    long time = 0;
    char text[21] = {};
    // The service text may be missing; the account and its credits may not.
    if (std::sscanf(reply->data, "%hd,%ld,%ld,%20[^*]", &number, &units, &time, text) < 3) {
        return CPI::RC_NOTOK;
    }
    account = static_cast<unsigned char>(number);
    creditUnits = static_cast<unsigned long>(units);
    creditTime = static_cast<unsigned long>(time);
    // `text` starts out zeroed, so "3,120,3600" without a service text delivers an empty string.
    // The output arguments are written only once the reply has been accepted.
    if (service != nullptr) {
        std::memcpy(service, text, std::strlen(text) + 1);
    }
    return CPI::RC_OK;
}

long RelaygateControllerC::getAccountProvider(unsigned char account, char* provider, char* name)
{
    char digits[8];
    const int echoLength = std::snprintf(digits, sizeof digits, "%u", account);
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "ACC", digits); // judged by its replies
    if (m_responses.empty() ||
        checkResponse(m_responses.back(), RESP_DATA, "ACC", digits, static_cast<unsigned char>(echoLength)) !=
            CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // "<account>,<provider>,<name>"
    const char* rest = m_responses.back().data + echoLength;
    rest += *rest == ',' ? 1 : 0;
    char first[21] = {};
    char second[21] = {};
    // The provider must end in a comma within 20 characters and the name must not be empty;
    // otherwise fewer than two fields match and the result is RC_NA.
    if (std::strncmp(rest, UNKNOWN, std::strlen(UNKNOWN)) == 0 ||
        std::sscanf(rest, "%20[^,],%20[^*]", first, second) != 2) {
        return CPI::RC_NA;
    }
    if (provider != nullptr) {
        std::memcpy(provider, first, std::strlen(first) + 1);
    }
    if (name != nullptr) {
        std::memcpy(name, second, std::strlen(second) + 1);
    }
    return CPI::RC_OK;
}

long RelaygateControllerC::getInputMedium(eInputMedium& medium)
{
    // This preset is what the caller sees on failure, and also when the device reports 0, which is
    // accepted with RC_OK and leaves the 2 standing.
    medium = static_cast<eInputMedium>(2);
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "AIP", nullptr); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("AIP");
    short value = 0;
    if (reply == nullptr || std::sscanf(reply->data, "%hd", &value) != 1) {
        return CPI::RC_NOTOK;
    }
    switch (value) {
    case 1:
    case 2:
    case 4:
    case 8: medium = static_cast<eInputMedium>(value); return CPI::RC_OK;
    case 0: return CPI::RC_OK;
    default: return CPI::RC_NOTOK;
    }
}

long RelaygateControllerC::getSignalStrength(unsigned char& strength, unsigned char& quality)
{
    // Zeroed before the request, so a failed query leaves no old values behind; one number alone
    // in the reply is not enough.
    strength = 0;
    quality = 0;
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "ASS", nullptr); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("ASS");
    short first = 0;
    short second = 0;
    if (reply == nullptr || std::sscanf(reply->data, "%hd,%hd", &first, &second) != 2) {
        return CPI::RC_NOTOK;
    }
    strength = static_cast<unsigned char>(first);
    quality = static_cast<unsigned char>(second);
    return CPI::RC_OK;
}

long RelaygateControllerC::getCurrentErrorRate(unsigned char& rate)
{
    rate = 0;
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "AER", nullptr); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("AER");
    short value = 0;
    if (reply == nullptr || std::sscanf(reply->data, "%hd", &value) != 1) {
        return CPI::RC_NOTOK;
    }
    rate = static_cast<unsigned char>(value);
    return CPI::RC_OK;
}

long RelaygateControllerC::getRelaygateStatus(char* deviceId, char* firmwareVersion, char* firmwareDate,
                                              char* serialNumber)
{
    BSS::TSK::GuardC guard(m_requestMutex);
    (void)ask(KIND_QUERY, "SID", nullptr); // judged by its replies
    const RelaygateResponseTypeT* reply = lastData("SID");
    char id[17] = {};
    char version[12] = {};
    char date[11] = {};
    char serial[8] = {};
    // The serial number may be missing; the three texts before it may not.
    if (reply == nullptr ||
        std::sscanf(reply->data, "%16[^,],%11[^,],%10[^,],%7[^*]", id, version, date, serial) < 3) {
        return CPI::RC_NOTOK;
    }
    // Whole arrays are copied, not just the text, so each target needs its full room of 17, 12, 11
    // and 8 bytes even for short values. None of the four pointers may be null. A missing serial
    // number arrives as an empty string.
    std::memcpy(deviceId, id, sizeof id);
    std::memcpy(firmwareVersion, version, sizeof version);
    std::memcpy(firmwareDate, date, sizeof date);
    std::memcpy(serialNumber, serial, sizeof serial);
    return CPI::RC_OK;
}

long RelaygateControllerC::getCurrentPhoneNumber(char* number)
{
    // Uses only the status lock, so the value can be read while another task waits for a reply.
    BSS::TSK::GuardC guard(m_statusMutex);
    return copyOut(m_currentPhoneNumber, sizeof m_currentPhoneNumber, number);
}

long RelaygateControllerC::getCurrentServerAdress(char* address)
{
    BSS::TSK::GuardC guard(m_statusMutex);
    return copyOut(m_currentServerAddress, sizeof m_currentServerAddress, address);
}

long RelaygateControllerC::getUnknownMessage(char* text)
{
    BSS::TSK::GuardC guard(m_statusMutex);
    return copyOut(m_unknownMessage, sizeof m_unknownMessage, text);
}

// Takes no lock on purpose: the requesting task holds m_requestMutex throughout the exchange, and
// waiting for it here would stall the reader task that delivers the replies.
void RelaygateControllerC::addResponse(const RelaygateResponseTypeT& reply)
{
    m_responses.push_back(reply);
}

unsigned short RelaygateControllerC::getResponseCount() const
{
    return static_cast<unsigned short>(m_responses.size());
}

void RelaygateControllerC::tell(unsigned short event, unsigned long param)
{
    m_stateEventSubject.notify(event, param);
}

void RelaygateControllerC::tellNak(unsigned char digit, const char* type)
{
    // Digit 2 with "DTL" gives 0x0244544C. The casts to unsigned char keep a letter above 127 from
    // being sign-extended into the higher bytes. `type` must have three characters; a NUL is not
    // needed.
    const unsigned long param = (static_cast<unsigned long>(digit) << 24) +
                                (static_cast<unsigned long>(static_cast<unsigned char>(type[0])) << 16) +
                                (static_cast<unsigned long>(static_cast<unsigned char>(type[1])) << 8) +
                                static_cast<unsigned char>(type[2]);
    tell(EVENT_NAK, param);
}

void RelaygateControllerC::handleStatus(const char* body, unsigned short length)
{
    // `body` comes with a length, and sscanf() needs a terminated text, hence the copy.
    // "17,0123456" yields status 17 and `first` "0123456".
    const std::string text(body, length);
    short status = 0;
    char first[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    char second[CDV_COM_RGW_TEXTPARAM_LEN] = {};
    // A status without its code says nothing.
    if (std::sscanf(text.c_str(), "%hd,%30[^,],%30[^*]", &status, first, second) < 1) {
        return;
    }
    unsigned short event = EVENT_UNKNOWN_STATUS;
    unsigned long param = m_portNumber;
    bool announce = true;
    {
        BSS::TSK::GuardC guard(m_statusMutex);
        switch (status) {
        case 0:
        case 1:
        case 2: event = static_cast<unsigned short>(EVENT_STATUS_0 + status); break;
        case STATUS_CONNECTED:
            // The latch suppresses repeats: only the first connect after a disconnect is
            // announced, and a disconnect only if a connect came before it.
            announce = !m_connectedLatch;
            m_connectedLatch = true;
            event = EVENT_CONNECTED;
            break;
        case STATUS_DISCONNECTED:
            announce = m_connectedLatch;
            m_connectedLatch = false;
            event = EVENT_DISCONNECTED;
            break;
        case 5:
        case 6:
        case 7:
        // Status 7 gives 6 + 7 - 5 = 8, which is EVENT_STATUS_7; the four event values must stay
        // consecutive.
        case 8: event = static_cast<unsigned short>(EVENT_STATUS_5 + status - 5); break;
        case STATUS_FKP_OFF:
        case STATUS_FKP_ON:
            m_fkpApplied = status == STATUS_FKP_ON;
            // Kept silently; the state is available through isFKPApplied() only.
            announce = false;
            break;
        case STATUS_NUMBER:
            event = EVENT_STATUS_16;
            // atoi() gives 0 when the text is missing or does not start with a number.
            param = static_cast<unsigned long>(std::atoi(first));
            break;
        case STATUS_PHONE_NUMBER:
            copyText(m_currentPhoneNumber, first);
            event = EVENT_PHONE_NUMBER;
            break;
        case STATUS_SERVER_ADDRESS:
            // `first` can hold 30 characters but the member only 20 and its NUL, hence the
            // explicit limit.
            copyText(m_currentServerAddress, first, SERVER_ADDRESS_KEPT);
            event = EVENT_SERVER_ADDRESS;
            break;
        case STATUS_MESSAGE_19:
        case STATUS_MESSAGE_20:
            copyText(m_unknownMessage, first);
            event = status == STATUS_MESSAGE_19 ? EVENT_MESSAGE_19 : EVENT_MESSAGE_20;
            break;
        case STATUS_GSM_CONNECTED:
            // Shares the latch with status 3. After a status 3, this one is not announced and does
            // not set m_gsmConnected until a status 4 has released the latch.
            announce = !m_connectedLatch;
            if (announce) {
                m_gsmConnected = true;
                m_connectedLatch = true;
            }
            event = EVENT_GSM_CONNECTED;
            break;
        default:
            // Goes into the same text as statuses 19 and 20, so getUnknownMessage() returns
            // whichever came last. The event carries the code instead of the port number, so that
            // observers can tell unlisted statuses apart.
            copyText(m_unknownMessage, first);
            param = static_cast<unsigned long>(static_cast<long>(status));
            break;
        }
    }
    // Announced after m_statusMutex is released, so an observer that reacts by reading the new
    // number or address does not run into a lock still held here.
    if (announce) {
        tell(event, param);
    }
}

} // namespace CDV::COM
