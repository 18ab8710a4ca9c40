/*
 * Reports changes of the NTRIP caster, the network ports and the online state to the user and to
 * the message log. Attach connects three observers to subjects of the status and interface
 * controllers; from then on each notification arrives in its own callback as an event id and a
 * parameter. The callbacks keep no state between events, so a repeated event is reported again.
 */
#include "Status/GBL_NetConnectionState.h"

#include "GBL_Firmware.h"

#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"
#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_LogManagement.h"

#include <string>

namespace GBL {

namespace {

constexpr const char* NET_CONNECTION_STATE_SOURCE = "GBL_NetConnectionState";
constexpr unsigned long NET_CONNECTION_STATE_TRACE = 4;
constexpr unsigned short CASTER_CONNECTED_TOK = 8343;
constexpr unsigned long MSG_NTRIP_AUTHENTICATION = 979;
constexpr unsigned long MSG_NTRIP_MOUNT_POINT = 980;
constexpr unsigned short NET_DISCONNECTED_TOK = 8313;
constexpr unsigned short NET_CONNECTED_TOK = 8302;
constexpr unsigned short ONLINE_TOK = 8296;
constexpr unsigned short OFFLINE_TOK = 8301;

void LogAttaching(const void* handle)
{
    UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::Attach -> attaching handle <%p>\n",
                             handle);
}

// The format is widened because StringC formats wide text, and the result is narrowed again for
// the message log, which takes a char string.
std::string FormattedPort(const char* format, unsigned short netPort)
{
    StringC text;
    (void)text.Format(UTL::WidenUtf8(format).c_str(), netPort); // the log texts are well formed
    return UTL::NarrowToUtf8(text.View());
}

} // namespace

// Binds each observer to its callback but to no subject yet, so nothing is reported until Attach
// is called.
NetConnectionStateC::NetConnectionStateC()
    : m_ntrip(&NetConnectionStateC::OnNtripStatusChange, this),
      m_netPort(&NetConnectionStateC::OnNetStatusChange, this),
      m_online(&NetConnectionStateC::OnOnlineStatusChange, this)
{
}

NetConnectionStateC::~NetConnectionStateC()
{
    // The observers call back through this object, so they are released before it goes away. This
    // runs whether or not Attach found all the subjects.
    m_ntrip.Detach();
    m_netPort.Detach();
    m_online.Detach();
}

void NetConnectionStateC::Attach()
{
    CSC::CommonStatusControllerC* status = CommonStatusController();
    // Returning here also leaves the network ports unobserved, although their subject belongs to
    // the other controller.
    if (status == nullptr) {
        UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::Attach -->>>  NO poStatusController !!!\n");
        return;
    }
    LogAttaching(status->getNtripSubject());
    m_ntrip.AttachHandle(status->getNtripSubject());
    // A missing interface controller costs just the port reports; the online subject below is
    // still attached.
    if (QCF::ITF::CorvoInterfControllerC* interf = InterfaceController()) {
        LogAttaching(interf->getNetPortSubject());
        m_netPort.AttachHandle(interf->getNetPortSubject());
    }
    if (BSS::TSK::SubjectC* online = status->getOnlineSubject()) {
        LogAttaching(online);
        m_online.AttachHandle(online);
    } else {
        UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::Attach -> onlineSubject is NULL \n");
    }
}

void NetConnectionStateC::OnNtripStatusChange(unsigned short state, unsigned long)
{
    UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::OnNtripStatusChange<%d>\n", state);
    // Server and client states of the same meaning share one report. A state without a case leaves
    // nothing but the trace line above.
    switch (state) {
    case CDV::REL::eNtripServerConnected:
    case CDV::REL::eNtripClientConnected:
        GUI::DesktopC::Instance()->MessageShow(CASTER_CONNECTED_TOK);
        ABL::LogMessage(ABL::szLogConnectedToNtripCaster);
        break;
    case CDV::REL::eNtripServerRejected:
    case CDV::REL::eNtripClientUnauthorized:
        // The entry is logged before the box opens, so it does not wait for the user's answer.
        ABL::LogMessage(ABL::szLogNtripAuthenticationError);
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NTRIP_AUTHENTICATION, 0)); // an information box: one answer
        break;
    case CDV::REL::eNtripClientWrongMountPoint:
        ABL::LogMessage(ABL::szLogNtripWrongMountPoint);
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NTRIP_MOUNT_POINT, 0)); // an information box: one answer
        break;
    default:
        break;
    }
}

void NetConnectionStateC::OnNetStatusChange(unsigned short netPort, unsigned long state)
{
    UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::OnNetStatusChange<%d,%lu>\n", netPort,
                             state);
    // Only 0 (down) and 1 (up) are reported. For port 2, state 1 shows the connected text with the
    // number 2 and state 0 the disconnected one, while state 3 ends here, traced but not shown.
    if (state > 1) {
        return;
    }
    const bool up = state == 1;
    // The message line takes its text from the token, the log from its own format string; both get
    // the same port number.
    StringC text;
    (void)text.Format(StringC(0, up ? NET_CONNECTED_TOK : NET_DISCONNECTED_TOK), netPort); // a bad text shows as written
    GUI::DesktopC::Instance()->MessageShow(text);
    ABL::LogMessage(FormattedPort(up ? ABL::szLogNetxConnected : ABL::szLogNetxDisconnected, netPort).c_str());
    UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::OnNetStatusChange<%s>\n", text.View());
}

void NetConnectionStateC::OnOnlineStatusChange(unsigned short event, unsigned long flags)
{
    UTL::LogManagementC::Log(NET_CONNECTION_STATE_SOURCE, __LINE__, NET_CONNECTION_STATE_TRACE, "NetConnectionStateC::OnOnlineStatusChange(%d,%lu)\n", event,
                             flags);
    // The other bits are ignored: flags 3 means online, flags 2 offline. The event id is just
    // traced.
    const bool online = (flags & 1) != 0;
    GUI::DesktopC::Instance()->MessageShow(online ? ONLINE_TOK : OFFLINE_TOK);
    ABL::LogMessage(online ? ABL::szLogConnectedToInternet : ABL::szLogSystemIsOffline);
}

} // namespace GBL
