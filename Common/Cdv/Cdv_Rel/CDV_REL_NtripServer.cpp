/*
 * Logs a correction output in to an NTRIP caster as a small state machine. checkConnection goes
 * from offline to requesting once the link is up; changeState then sends the SOURCE request and
 * has it repeated until a reply line reaches procReply, which ends in online or rejected.
 * changeState unlocks the port on entering online and locks it again on leaving. A rejected server
 * asks again only after it has been offline.
 */
#include "Cdv/Cdv_Rel/CDV_REL_NtripServer.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace CDV::REL {

void NtripServerLineProcC::procLine(const unsigned char* bytes, unsigned short length)
{
    if (length < 4) {
        return;
    }
    // Only the caster's success status grants the stream; an error text
    // that happens to end in "OK" is a refusal.
    std::string_view line(reinterpret_cast<const char*>(bytes), length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // The size test has to precede substr(8, 4), which throws on a line shorter than 8. In
    // "HTTP/1.1 200 OK" the characters 8 to 11 are " 200"; the minor version is not looked at.
    const bool accepted = line == "ICY 200 OK" || (line.substr(0, 7) == "HTTP/1." && line.size() >= 12 &&
                                                  line.substr(8, 4) == " 200");
    m_server->procReply(accepted);
}

bool NtripServerC::settingsValid(const NtripServerSettingsT& s)
{
    const std::string_view mount(s.szMountPoint, strnlen(s.szMountPoint, sizeof s.szMountPoint));
    const std::string_view password(s.szPassword, strnlen(s.szPassword, sizeof s.szPassword));
    // strnlen returns the whole array size if there is no terminator, so the strict comparison
    // also ensures the terminated text that %s needs in sendSourceRequest.
    return mount.size() < sizeof s.szMountPoint && password.size() < sizeof s.szPassword && !mount.empty() &&
           isNtripToken(mount) && isNtripToken(password);
}

NtripServerC::NtripServerC(BSS::TSK::CommandTaskC* task, COM::InBetweenPortC* port,
                           const NtripServerSettingsT* settings)
    : NtripLinkC(task, port, LINE_BUFFER, &m_lineProc), m_lineProc(this), m_settings(*settings)
{
    if (task == nullptr) {
        SYS_PANIC("poRtmeOutTask", 0, 0);
    }
    if (port == nullptr) {
        SYS_PANIC("poInBetweenPort", 0, 0);
    }
    addComponent(&m_reactor);
}

NtripServerC::~NtripServerC() { removeComponent(&m_reactor); }

void NtripServerC::sendSourceRequest()
{
    if (m_state != NSS_Requesting) {
        return;
    }
    char request[1000] = {};
    const int n = std::snprintf(request, sizeof request, "SOURCE %s /%s\r\nSource-Agent: NTRIP %s\r\n\r\n",
                                m_settings.szPassword, m_settings.szMountPoint, NTRIP_AGENT);
    writeRequest(std::string_view(request, static_cast<size_t>(n)));
}

void NtripServerC::procReply(bool accepted)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Further lines after the status would otherwise count as refusals.
    if (m_state != NSS_Requesting) {
        return;
    }
    if (accepted) {
        changeState(NSS_Online);
    } else {
        m_lastReply = 0;
        changeState(NSS_Rejected);
    }
}

void NtripServerC::changeState(uint8_t state)
{
    if (state == m_state) {
        return;
    }
    if (m_state == NSS_Requesting) {
        m_reactor.stopResending();
    } else if (m_state == NSS_Online) {
        m_port->incrLock();
        m_subject.notify(eNtripServerLost, 0);
    }
    // Set before the switch, because sendSourceRequest returns at once in any state but
    // requesting.
    m_state = state;
    switch (state) {
    case NSS_Requesting:
        sendSourceRequest();
        m_reactor.startResending();
        break;
    case NSS_Rejected:
        disconnectDevice();
        if (m_lastReply == 0) {
            m_subject.notify(eNtripServerRejected, 0);
        }
        break;
    case NSS_Online:
        m_port->decrLock();
        m_subject.notify(eNtripServerConnected, 0);
        break;
    default: break;
    }
}

void NtripServerC::checkConnection()
{
    const bool up = linkUp();
    if (m_state == NSS_Offline && up) {
        changeState(NSS_Requesting);
    } else if (m_state != NSS_Offline && !up) {
        changeState(NSS_Offline);
    }
}

} // namespace CDV::REL
