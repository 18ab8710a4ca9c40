/*
 * Shows the state of one network port, chosen by the index in the model. At each refresh the base
 * page empties the lines and calls Fill, which writes the port's name from the model and then, if
 * the status controller answers, the live values. Each early return in Fill therefore leaves the
 * remaining lines blank.
 */
#include "appframe/ABL_StatusDeviceEth.h"

#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"

namespace ABL {

namespace {

constexpr unsigned short STATUS_DEVICE_ETH_TOK_PORT = 4220;
constexpr unsigned short TOK_TCP_PORT = 7706;
constexpr unsigned short TOK_PEER = 7707;
constexpr unsigned short TOK_CONNECTED = 7708;
constexpr unsigned short TOK_RECEIVED = 7709;
constexpr unsigned short TOK_SENT = 7710;
constexpr unsigned short STATUS_DEVICE_ETH_TOK_TITLE = 7711;
// "Network 1" to "Network 3", by index.
constexpr unsigned short STATUS_DEVICE_ETH_TOK_PORT_NAME[StatusDeviceEthModelC::PORT_COUNT] = {4312, 4311, 4310};
constexpr auto STATUS_DEVICE_ETH_STRING = GUI::ComboLineCtrlC::IC_String;

StringC Number(unsigned long value)
{
    StringC text;
    (void)text.Format(u"%lu", value); // fixed format
    return text;
}

} // namespace

bool StatusDeviceEthModelC::SetNETPort(unsigned index)
{
    // Fill uses the index in the name table without another check, so this refusal is what keeps
    // it within 0 to 2.
    if (index >= PORT_COUNT) {
        return false;
    }
    m_port = index;
    return true;
}

// The order of the lines must match BaseLineT, since Fill addresses them by number.
StatusDeviceEthDlgC::StatusDeviceEthDlgC(StatusDeviceEthModelC* model)
    : StatusPageC({{STATUS_DEVICE_ETH_TOK_PORT, STATUS_DEVICE_ETH_STRING},
                   {TOK_TCP_PORT, STATUS_DEVICE_ETH_STRING},
                   {TOK_PEER, STATUS_DEVICE_ETH_STRING},
                   {TOK_CONNECTED, STATUS_DEVICE_ETH_STRING},
                   {TOK_RECEIVED, STATUS_DEVICE_ETH_STRING},
                   {TOK_SENT, STATUS_DEVICE_ETH_STRING}})
{
    (void)SetModel(model); // the page takes any model: Fill reads only its own kind
}

void StatusDeviceEthDlgC::Fill(CSC::CommonStatusControllerC* status)
{
    // With a null model or one of another kind the cast gives null and the whole page stays empty.
    const auto* model = dynamic_cast<const StatusDeviceEthModelC*>(GetModel());
    if (model == nullptr) {
        return;
    }
    SetBaseLineText(LINE_PORT, StringC(0, STATUS_DEVICE_ETH_TOK_PORT_NAME[model->GetNETPort()]));
    BSS::NET::PortStatus port;
    // The model counts ports from 0 and the status call from 1: index 2 asks for port 3.
    if (status == nullptr ||
        status->getNetPortStatus(static_cast<unsigned char>(model->GetNETPort() + 1), port) != CPI::RC_OK) {
        return;
    }
    SetBaseLineText(LINE_TCP_PORT, Number(port.tcpPort));
    StringC peer;
    (void)peer.Format(u"%s", port.remoteAddress); // fixed format
    SetBaseLineText(LINE_PEER, peer);
    // A connected time of 0 stands for no connection, so the line stays empty instead of showing
    // 0:00:00.
    if (const int64_t connected = port.timeConnected.getTotalMs(); connected != 0) {
        SetBaseLineText(LINE_CONNECTED, FormatDuration(connected));
    }
    SetBaseLineText(LINE_RECEIVED, Number(port.bytesReceived));
    SetBaseLineText(LINE_SENT, Number(port.bytesSent));
}

StatusDeviceEthControllerC::StatusDeviceEthControllerC() : StatusScreenC(STATUS_DEVICE_ETH_TOK_TITLE) {}

} // namespace ABL
