// What a gateway state shows. States name their text (and a few a log
// text) in STATE_ROWS; states 1, 17, 18, 19 and 23 are spelled out below.
// Every state but 17 and 23 concerns one port: it is shown only by the
// monitor of the port named in the parameter.
#include "GBL_RelaygateConnectionState.h"

#include "GBL_Assert.h"
#include "GBL_Firmware.h"
#include "GBL_PortMessage.h"
#include "GBL_RealTimeLink.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_LogTexts.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "obs/OBS_Observer.h"
#include "utilkit/UTL_LogManagement.h"
#include "utilkit/UTL_TextConvert.h"

#include <string_view>

namespace GBL {

namespace {

using DevicePtrT = CCF::PortDeviceConfigC::DeviceProxyPtrT;

// The source name and the trace level go into each log call of this monitor.
constexpr const char* RELAYGATE_CONNECTION_STATE_SOURCE = "GBL_RelaygateConnectionState";
constexpr unsigned long RELAYGATE_CONNECTION_STATE_TRACE = 4;
constexpr unsigned short STATE_DEBUG = 1;
constexpr unsigned short STATE_RESULT = 17;
constexpr unsigned short STATE_DIALING_PHONE = 18;
constexpr unsigned short STATE_DIALING_SERVER = 19;
constexpr unsigned short STATE_REFUSED = 23;
// Highest state that passes as known. States up to 25 with neither a row nor a branch of their
// own, such as 10 or 24, show nothing; 26 and above show the unknown-state text.
constexpr unsigned short LAST_STATE = 25;
constexpr unsigned short UNKNOWN_STATE_TOK = 4996;
constexpr unsigned short DIALING_TOK = 6003;
constexpr unsigned short NAK_TOK = 8126;
constexpr unsigned long NAK_BOX_TYPE = 3;
constexpr unsigned long NAK_BOX_NUMBER = 964;
// Big enough for the gateway's phone number and server address.
constexpr size_t ADDRESS_SIZE = 64;

struct StateRowT {
    unsigned short state;
    unsigned short token;
    const char* logText;
};

const StateRowT STATE_ROWS[] = {
    {0, 8111, nullptr},
    {2, 6019, nullptr},
    {3, 6009, nullptr},
    {4, 6026, ABL::szLogPhoneConnect},
    {22, 6026, ABL::szLogPhoneConnect},
    {5, 5034, ABL::szLogPhoneDisconnect},
    {6, 6020, ABL::szLogPhoneNotInit},
    {7, 6018, nullptr},
    {8, 6008, nullptr},
    {9, 8112, nullptr},
    {20, 8109, nullptr},
    {21, 8110, nullptr},
};

struct ResultRowT {
    unsigned long param;
    unsigned short token;
};

// State 17 by its parameter; any other parameter gives 8118.
const ResultRowT RESULT_ROWS[] = {{10, 8113}, {12, 8114}, {13, 8115}, {14, 8116}, {15, 8117}};
constexpr unsigned short OTHER_RESULT_TOK = 8118;

} // namespace

// Kept behind a pointer so that the header needs only a forward declaration. Both observers are
// bound to the owner given here, so a record belongs to one monitor for life.
struct RelaygateConnectionStateC::RecordT {
    explicit RecordT(RelaygateConnectionStateC* owner)
        : gatewayState(&RelaygateConnectionStateC::OnRelaygateStatusChange, owner),
          portConfig(&RelaygateConnectionStateC::OnPortConfigChange, owner)
    {
    }
    unsigned char port = NO_PORT;
    DevicePtrT device;
    OBS::ObserverC gatewayState;
    OBS::ObserverC portConfig;
};

RelaygateConnectionStateC::RelaygateConnectionStateC() : m_record(std::make_unique<RecordT>(this)) {}

// Defaulted here and not in the header, because unique_ptr can only delete RecordT where the type
// is complete.
RelaygateConnectionStateC::~RelaygateConnectionStateC() = default;

unsigned char RelaygateConnectionStateC::GetPort() const
{
    return m_record->port;
}

// A dynamic_cast of a null pointer gives null, so an empty port and a device of another kind look
// the same to the caller.
CCF::ITF::RelaygateProxyC* RelaygateConnectionStateC::getRelaygateProxy() const
{
    return dynamic_cast<CCF::ITF::RelaygateProxyC*>(m_record->device.get());
}

// Stores the port before calling OnPortConfigChange, which looks the device up by it. The direct
// call makes the first lookup at once; later ones follow from the configuration subject. Without a
// configurator the previous port and device stay.
void RelaygateConnectionStateC::SetPort(unsigned char port)
{
    CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
    if (configurator == nullptr) {
        return;
    }
    m_record->portConfig.AttachHandle(configurator->getNewConfigSubject());
    m_record->port = port;
    OnPortConfigChange(0, 0);
}

// In any other mode the port set before stays watched.
void RelaygateConnectionStateC::UseRealTimeConfigForPort()
{
    const RealTimeLinkT link = ReadRealTimeLink();
    if (link.mode == RealTimeLinkT::RTM_ROVER) {
        SetPort(link.port);
    }
}

// Both event arguments are ignored: the device is looked up again whatever changed. Without an
// interface controller the state observer is left as it was.
void RelaygateConnectionStateC::OnPortConfigChange(unsigned short, unsigned long)
{
    m_record->device = DeviceOnPort(m_record->port);
    if (QCF::ITF::CorvoInterfControllerC* interf = InterfaceController()) {
        m_record->gatewayState.AttachHandle(interf->getRelaygateSubject());
    }
}

// The order of the tests matters. States 23 and 17 carry a code instead of a port, so they are
// handled before the port comparison: a result of 12 would otherwise be dropped by the monitor of
// port 2 instead of showing text 8114.
void RelaygateConnectionStateC::OnRelaygateStatusChange(unsigned short state, unsigned long param)
{
    const unsigned char port = m_record->port;
    const StringC prefix = PortPrefix(port);
    UTL::LogManagementC::Log(RELAYGATE_CONNECTION_STATE_SOURCE, __LINE__, RELAYGATE_CONNECTION_STATE_TRACE,
                             "RelaygateConnectionStateC::OnRelaygateStatusChange(), notification captured: <%d>\n",
                             state);
    if (state == STATE_REFUSED) {
        handleNAKMessage(param);
        return;
    }
    if (state == STATE_RESULT) {
        unsigned short token = OTHER_RESULT_TOK;
        for (const ResultRowT& row : RESULT_ROWS) {
            if (row.param == param) {
                token = row.token;
            }
        }
        ShowPortMessage(prefix, StringC(0, token), nullptr);
        return;
    }
    // The port is widened, the parameter is not cut: for port 2 a parameter of 258 does not match.
    if (param != port) {
        return;
    }
    if (state == STATE_DEBUG) {
        UTL::LogManagementC::Log(RELAYGATE_CONNECTION_STATE_SOURCE, __LINE__, RELAYGATE_CONNECTION_STATE_TRACE,
                                 "RelaygateConnectionStateC::OnRelaygateStatusChange(), Relaygate debug text: <%d>\n",
                                 state);
        ShowPortMessage(prefix, StringC(), nullptr);
        return;
    }
    if (state == STATE_DIALING_PHONE || state == STATE_DIALING_SERVER) {
        // Zeroed so that without a gateway an empty address is appended and the dialing text still
        // shows.
        char address[ADDRESS_SIZE] = {};
        CCF::ITF::RelaygateProxyC* gateway = getRelaygateProxy();
        // Decides only on the trace entry. The conditions run left to right, so a gateway is asked
        // only when there is one: for its phone number in state 18, for its server address in
        // state 19.
        const bool known = gateway != nullptr &&
                           (state == STATE_DIALING_PHONE ? gateway->getPhoneNumber(address)
                                                         : gateway->getServerAdress(address)) == CPI::RC_OK &&
                           address[0] != '\0';
        ShowPortMessage(prefix, StringC(0, DIALING_TOK) + UTL::AsciiToUnicode(address), nullptr);
        if (known) {
            UTL::LogManagementC::Log(RELAYGATE_CONNECTION_STATE_SOURCE, __LINE__, RELAYGATE_CONNECTION_STATE_TRACE,
                                     "RelaygateConnectionStateC::OnRelaygateStatusChange(), Port %d: Dialing #%s\n",
                                     port, address);
        }
        return;
    }
    if (state > LAST_STATE) {
        ShowPortMessage(prefix, StringC(0, UNKNOWN_STATE_TOK), nullptr);
        return;
    }
    for (const StateRowT& row : STATE_ROWS) {
        if (row.state == state) {
            ShowPortMessage(prefix, StringC(0, row.token), row.logText);
            return;
        }
    }
}

// Splits the code into its group and three characters. 0x02414243 gives group 2 and "ABC"; both
// are filled into the text of NAK_TOK, and text 8121 is appended.
void RelaygateConnectionStateC::handleNAKMessage(unsigned long code)
{
    const unsigned long group = code >> 24;
    const char characters[4] = {static_cast<char>(code >> 16 & 0xFF), static_cast<char>(code >> 8 & 0xFF),
                                static_cast<char>(code & 0xFF), '\0'};
    if (group == 4 && std::string_view(characters, 3) == "ACC") {
        return;
    }
    // Group 0 takes text 8119, groups 1 to 5 take 8120 to 8124 and higher ones 8125. A code below
    // 0x1000000 is the same as group 0.
    const unsigned short groupToken =
        code < 0x1000000 ? 8119 : (group >= 1 && group <= 5 ? static_cast<unsigned short>(8119 + group) : 8125);
    StringC format;
    if (!Expect(format.LoadTxt(0, NAK_TOK), RELAYGATE_CONNECTION_STATE_SOURCE, __LINE__, "strTmp.LoadTxt(0, M_RELAYGATE_NAK_TOK)")) {
        return;
    }
    StringC groupText;
    (void)groupText.Format(u"%lu", group); // a number always formats
    StringC text;
    (void)text.Format(format, groupText, UTL::AsciiToUnicode(characters, 3)); // a bad text shows as written
    (void)ABL::ShowMessageBox(NAK_BOX_TYPE, NAK_BOX_NUMBER, ABL::MsgInfoC(text + StringC(0, groupToken)));
}

} // namespace GBL
