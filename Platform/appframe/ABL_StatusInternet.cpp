/*
 * Shows the internet link: its kind comes from the model, everything else from the status
 * controller. Fill runs at each refresh on lines the base page has just emptied, so the addresses
 * and the time vanish by themselves once the link is offline. The Ethernet line is worked out
 * separately and is filled whether or not the link is online.
 */
#include "appframe/ABL_StatusInternet.h"

#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/Csc_Sta/CSC_STA_NetStatusController.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_LINK = 7712;
constexpr unsigned short TOK_STATE = 7713;
constexpr unsigned short TOK_OWN_IP = 7714;
constexpr unsigned short TOK_PEER_IP = 7707;
constexpr unsigned short STATUS_INTERNET_TOK_ETHERNET = 5413;
constexpr unsigned short STATUS_INTERNET_TOK_TITLE = 7716;
constexpr unsigned short TOK_ONLINE = 7715;
constexpr unsigned short TOK_OFFLINE = 8301;
constexpr unsigned short STATUS_INTERNET_TOK_CONNECTED = 7708;
constexpr unsigned short TOK_NOT_CONNECTED = 7717;
// By transmission type.
constexpr unsigned short TOK_LINK_KIND[] = {7718, 7719, 4212};
constexpr auto STATUS_INTERNET_STRING = GUI::ComboLineCtrlC::IC_String;

} // namespace

bool StatusInternetModelC::SetTransmissionType(unsigned char type)
{
    // The type indexes TOK_LINK_KIND in Fill, so a value above 2 must not get in.
    if (type > TT_GPRS) {
        return false;
    }
    m_type = static_cast<TransmissionTypeT>(type);
    return true;
}

StatusInternetDlgC::StatusInternetDlgC(StatusInternetModelC* model)
    : StatusPageC({{TOK_LINK, STATUS_INTERNET_STRING},
                   {TOK_STATE, STATUS_INTERNET_STRING},
                   {TOK_OWN_IP, STATUS_INTERNET_STRING},
                   {TOK_PEER_IP, STATUS_INTERNET_STRING},
                   {TOK_ONLINE, STATUS_INTERNET_STRING},
                   {STATUS_INTERNET_TOK_ETHERNET, STATUS_INTERNET_STRING}})
{
    (void)SetModel(model); // the page takes any model: Fill reads only its own kind
}

void StatusInternetDlgC::Fill(CSC::CommonStatusControllerC* status)
{
    // Without a model of this kind only the link line stays empty; the lines below are still
    // filled.
    if (const auto* model = dynamic_cast<const StatusInternetModelC*>(GetModel())) {
        SetBaseLineText(LINE_LINK, StringC(0, TOK_LINK_KIND[model->GetTransmissionType()]));
    }
    if (status == nullptr) {
        return;
    }
    BSS::NET::PPPStatusT link;
    // The result code itself tells whether the link is online; link is read only when the call
    // succeeded.
    const bool online = status->getPPPStatus(&link) == CPI::RC_OK;
    SetBaseLineText(LINE_STATE, StringC(0, online ? TOK_ONLINE : TOK_OFFLINE));
    if (online) {
        SetBaseLineText(LINE_OWN_IP, FormatAddress(link.localAddress));
        SetBaseLineText(LINE_PEER_IP, FormatAddress(link.peerAddress));
        // upTime is the moment the link came up, so the duration is the current time minus it.
        // Should the clock stand before that moment, the difference is negative and FormatDuration
        // gives an empty text.
        SetBaseLineText(LINE_ONLINE, FormatDuration(BSS::TIM::GpsC::getCurrentTime().getTotalMs() - link.upTime.getTotalMs()));
    }
    const bool ethernet = (status->getOnlineFlags() & CSC::STA::NetStatusControllerC::NET_CONNECTED) != 0;
    SetBaseLineText(LINE_ETHERNET, StringC(0, ethernet ? STATUS_INTERNET_TOK_CONNECTED : TOK_NOT_CONNECTED));
}

StatusInternetControllerC::StatusInternetControllerC() : StatusScreenC(STATUS_INTERNET_TOK_TITLE) {}

} // namespace ABL
