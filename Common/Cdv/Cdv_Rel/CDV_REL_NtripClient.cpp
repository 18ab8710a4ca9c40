#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace CDV::REL {

namespace {

constexpr std::string_view ICY_OK = "ICY 200 OK\r\n";
constexpr std::string_view SOURCETABLE_OK = "SOURCETABLE 200 OK\r\n";
constexpr std::string_view UNAUTHORIZED = "401 Unauthorized\r\n";
constexpr std::string_view SOURCETABLE_END = "ENDSOURCETABLE";

bool endsWith(std::string_view line, std::string_view end)
{
    return line.size() >= end.size() && line.substr(line.size() - end.size()) == end;
}

// A status line that refuses the request in a way the client does not
// know by itself: an HTTP status other than 200, or an "ERROR" reply.
bool isOtherRefusal(std::string_view line)
{
    if (line.starts_with("ERROR")) {
        return true;
    }
    return line.starts_with("HTTP/1") && line.size() >= 12 && line.substr(9, 3) != "200";
}

} // namespace

void NtripClientLineProcC::procLine(const unsigned char* bytes, unsigned short length)
{
    const std::string_view line(reinterpret_cast<const char*>(bytes), length);
    if (endsWith(line, ICY_OK)) {
        m_client->procAccepted();
    } else if (endsWith(line, SOURCETABLE_OK)) {
        m_client->procRejected(NtripClientC::REPLY_SOURCETABLE);
    } else if (line.size() >= 27 && line.substr(line.size() - 27, 6) == "HTTP/1" && endsWith(line, UNAUTHORIZED)) {
        m_client->procRejected(NtripClientC::REPLY_UNAUTHORIZED);
    } else if (isOtherRefusal(line)) {
        m_client->procRejected(NtripClientC::REPLY_OTHER_ERROR);
    } else if (line.starts_with(SOURCETABLE_END)) {
        m_client->procSourceTableEnded();
    }
}

namespace {

// Copies the next field of a record: at most `width` characters, up to
// ';', '\r' or the end; returns the position behind the field's ';'.
size_t takeField(std::string_view line, size_t at, char* out, size_t width)
{
    size_t n = 0;
    while (at < line.size() && line[at] != ';' && line[at] != '\r' && line[at] != '\n') {
        if (n < width) {
            out[n++] = line[at];
        }
        ++at;
    }
    return at < line.size() && line[at] == ';' ? at + 1 : line.size();
}

} // namespace

void NtripXferProcC::procLine(const unsigned char* bytes, unsigned short length)
{
    const std::string_view line(reinterpret_cast<const char*>(bytes), length);
    if (m_ended) {
        return; // the table is whole: a later answer does not replace it
    }
    if (endsWith(line, SOURCETABLE_OK)) {
        m_started = true;
        m_contentType = m_contentLength = false;
        m_records = 0;
        std::vector<SourceTableT>().swap(*m_table);
        return;
    }
    if (!m_started) {
        return;
    }
    if (line.starts_with("Content-Type:")) {
        m_contentType = true;
        return;
    }
    if (line.starts_with("Content-Length:")) {
        m_contentLength = true;
        return;
    }
    if (!m_contentType || !m_contentLength) {
        return;
    }
    if (line.starts_with(SOURCETABLE_END)) {
        m_ended = true;
        m_signal.signal();
        return;
    }
    char type[24] = {};
    size_t at = takeField(line, 0, type, 23);
    if (std::strcmp(type, "STR") != 0 || m_records >= MAX_RECORDS) {
        return;
    }
    SourceTableT r{};
    const auto text = [&](char (&field)[23]) { at = takeField(line, at, field, 22); };
    const auto one = [&](char& field) { at = takeField(line, at, &field, 1); };
    text(r.szMountpoint);
    text(r.szIdentifier);
    text(r.szFormat);
    text(r.szFormatDetails);
    one(r.cCarrier);
    text(r.szNavSystem);
    text(r.szNetwork);
    text(r.szCountry);
    text(r.szLatitude);
    text(r.szLongitude);
    one(r.cNmea);
    one(r.cSolution);
    text(r.szGenerator);
    text(r.szComprEncryp);
    one(r.cAuthentication);
    one(r.cFee);
    text(r.szBitrate);
    text(r.szMisc);
    m_table->push_back(r);
    ++m_records;
}

bool NtripClientC::settingsValid(const NtripClientSettingsT& s)
{
    const std::string_view mount(s.szMountPoint, strnlen(s.szMountPoint, sizeof s.szMountPoint));
    const std::string_view user(s.szUserId, strnlen(s.szUserId, sizeof s.szUserId));
    return mount.size() < sizeof s.szMountPoint && user.size() < sizeof s.szUserId &&
           strnlen(s.szPassword, sizeof s.szPassword) < sizeof s.szPassword && !mount.empty() &&
           isNtripToken(mount) && isNtripToken(user, ":");
}

NtripClientC::NtripClientC(COM::InBetweenPortC* port, const NtripClientSettingsT* settings)
    : NtripLinkC(&m_task, port, LINE_BUFFER, &m_lineProc), m_task(TASK_ID, QUEUE_LENGTH), m_lineProc(this),
      m_settings(*settings)
{
    if (port == nullptr) {
        SYS_PANIC("poInBetweenPort", 0, 0);
    }
    addComponent(&m_task);
    addComponent(&m_reactor);
}

NtripClientC::~NtripClientC()
{
    removeComponent(&m_reactor);
    removeComponent(&m_task);
}

bool NtripClientC::isOnline()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_state == NCS_Online;
}

unsigned NtripClientC::encodeBase64(char* out, unsigned capacity, const char* user, const char* password)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string octets = std::string(user) + ":" + password;
    unsigned written = 0;
    const auto put = [&](char c) {
        if (capacity > 0 && written < capacity - 1) {
            out[written] = c;
        }
        ++written;
    };
    for (size_t i = 0; i < octets.size(); i += 3) {
        const size_t n = std::min<size_t>(3, octets.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) {
            v = v << 8 | (k < n ? static_cast<unsigned char>(octets[i + k]) : 0);
        }
        put(kAlphabet[v >> 18 & 63]);
        put(kAlphabet[v >> 12 & 63]);
        put(n > 1 ? kAlphabet[v >> 6 & 63] : '=');
        put(n > 2 ? kAlphabet[v & 63] : '=');
    }
    if (capacity > 0) {
        out[std::min(written, capacity - 1)] = '\0';
    }
    return written;
}

void NtripClientC::sendMountPointRequest()
{
    if (m_state != NCS_Requesting) {
        return;
    }
    char request[1000] = {};
    const int n = std::snprintf(request, sizeof request,
                                "GET /%s HTTP/1.0\r\nUser-Agent: NTRIP %s\r\nAuthorization: Basic ",
                                m_settings.szMountPoint, NTRIP_AGENT);
    const unsigned room = static_cast<unsigned>(995 - n);
    const unsigned encoded = encodeBase64(request + n, room + 1, m_settings.szUserId, m_settings.szPassword);
    std::strcat(request + n + std::min(encoded, room), "\r\n\r\n");
    writeRequest(request);
}

void NtripClientC::sendSourceTableRequest()
{
    char request[200] = {};
    const int n = std::snprintf(request, sizeof request, "GET /WRONGMOUNTPOINT HTTP/1.0\r\nUser-Agent: NTRIP %s\r\n\r\n",
                                NTRIP_AGENT);
    writeRequest(std::string_view(request, static_cast<size_t>(n)));
}

void NtripClientC::procAccepted()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_state == NCS_Requesting) {
        changeState(NCS_Online);
    }
}

void NtripClientC::procRejected(uint8_t kind)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_state == NCS_Requesting) {
        m_lastReply = kind;
        changeState(NCS_Rejected);
    }
}

void NtripClientC::procSourceTableEnded()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_state == NCS_SourceTable) {
        // The caster closes the connection after its table and the device
        // connects again: that connection carries the client's own request,
        // not the table's once more. A table cut short is asked for again.
        m_sourceTableRequested = false;
    }
}

void NtripClientC::changeState(uint8_t state)
{
    if (state == m_state) {
        return;
    }
    if (m_state == NCS_Requesting) {
        m_reactor.stopResending();
    } else if (m_state == NCS_Online) {
        m_port->incrLock();
        m_subject.notify(eNtripClientLost, 0);
    }
    m_state = state;
    switch (state) {
    case NCS_Requesting:
        // On from a table's connection (or a later one) to the client's own
        // request: the table's request is over.
        for (NtripXferProcC* fetch : m_fetches) {
            fetch->abandon();
        }
        sendMountPointRequest();
        m_reactor.startResending();
        break;
    case NCS_Online:
        m_port->decrLock();
        m_subject.notify(eNtripClientConnected, 0);
        break;
    case NCS_Rejected: {
        disconnectDevice();
        static constexpr unsigned short kEvents[] = {eNtripClientWrongMountPoint, eNtripClientUnauthorized,
                                                     eNtripClientRefused};
        if (m_lastReply <= REPLY_OTHER_ERROR) {
            m_subject.notify(kEvents[m_lastReply], 0);
        }
        break;
    }
    case NCS_SourceTable: sendSourceTableRequest(); break;
    default: break;
    }
}

void NtripClientC::checkConnection()
{
    const bool up = linkUp();
    if (m_state == NCS_Offline && up) {
        changeState(m_sourceTableRequested ? NCS_SourceTable : NCS_Requesting);
    } else if (m_state != NCS_Offline && !up) {
        changeState(NCS_Offline);
    }
}

long NtripClientC::getSourceTable(std::vector<SourceTableT>* table)
{
    NtripXferProcC transfer(table);
    // The collector joins the line reader before the client's lock is taken:
    // the port's delivery thread holds the reader while it hands a line on,
    // and the reply handlers it calls take the client's lock.
    m_lines.attach(&transfer);
    bool opened = false;
    bool noDevice = false;
    long rc = CPI::RC_OK;
    {
        BSS::TSK::GuardC guard(m_mutex);
        noDevice = m_device == nullptr || m_device->getOnlineSubject() == nullptr;
        if (!noDevice) {
            m_sourceTableRequested = true;
            m_fetches.push_back(&transfer);
            // A device that refuses to connect gives no table to wait for.
            if (m_state == NCS_Offline) {
                rc = m_device->connect();
                opened = rc == CPI::RC_OK;
            } else {
                rc = m_device->disconnect();
                if (rc == CPI::RC_OK) {
                    rc = m_device->connect();
                }
            }
        }
    }
    if (noDevice) {
        m_lines.detach(&transfer);
        return CPI::RC_NA;
    }
    if (rc == CPI::RC_OK) {
        rc = transfer.wait(10000);
        if (rc != CPI::RC_OK && transfer.started()) {
            rc = transfer.wait(50000);
        }
        if (rc == CPI::RC_OK) {
            rc = transfer.started() && transfer.ended() ? CPI::RC_OK : CPI::RC_NOTOK;
        }
    }
    {
        BSS::TSK::GuardC guard(m_mutex);
        m_sourceTableRequested = false;
        std::erase(m_fetches, &transfer);
        if (opened) {
            // Only the link this fetch opened is closed: once the client has
            // gone on to its own request, the connection is the stream's.
            if (m_state == NCS_SourceTable || m_state == NCS_Offline) {
                (void)m_device->disconnect();
            }
        } else if (m_state == NCS_SourceTable) {
            // Still on the table's connection. Otherwise the client is
            // offline (its next connection asks for the stream) or has
            // asked for it already.
            changeState(NCS_Requesting);
        }
    }
    m_lines.detach(&transfer);
    return rc;
}

} // namespace CDV::REL
