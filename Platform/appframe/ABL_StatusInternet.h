#pragma once
// The status of the receiver's internet link: over which kind of device it
// goes, whether it is online, its own and its peer's address and for how
// long it has been up, and whether the Ethernet interface is connected.
// The interfaces status screen opens it for the internet row (as screen
// 432, which the survey application base registers) after setting the
// model's transmission type from the row's device.
//
// Decisions of this stand-in:
// - Transmission types: 0 another device (TT_OTHER, the default), 1 a phone
//   dialling a data call (TT_PHONE), 2 a phone in GPRS mode (TT_GPRS); a
//   larger type is refused (false) and the type stays.
// - Lines (all text, in this order): "Link" ("Other device", "Data call",
//   "GPRS"), "State" ("Online" or "Offline"), "Own IP", "Peer IP",
//   "Online" (h:mm:ss since the link came up), "Ethernet" ("Connected" or
//   "Not connected"). Addresses and the time are shown only while online.
//   Without a system the link kind alone is shown.
// - The page holds the model it is given (a reference; null: the link line
//   is empty).
#include "appframe/ABL_StatusPage.h"

namespace ABL {

class StatusInternetModelC : public GUI::ModelC {
public:
    enum TransmissionTypeT : unsigned char { TT_OTHER = 0, TT_PHONE = 1, TT_GPRS = 2 };

    [[nodiscard]] bool SetTransmissionType(unsigned char type);
    TransmissionTypeT GetTransmissionType() const { return m_type; }

private:
    TransmissionTypeT m_type = TT_OTHER;
};

class StatusInternetDlgC : public StatusPageC {
public:
    enum BaseLineT : unsigned {
        LINE_LINK = 1, LINE_STATE = 2, LINE_OWN_IP = 3, LINE_PEER_IP = 4, LINE_ONLINE = 5, LINE_ETHERNET = 6
    };

    explicit StatusInternetDlgC(StatusInternetModelC* model);

protected:
    void Fill(CSC::CommonStatusControllerC* status) override;
};

class StatusInternetControllerC : public StatusScreenC<StatusInternetModelC, StatusInternetDlgC> {
public:
    StatusInternetControllerC();
};

} // namespace ABL
