#pragma once
// The status of one network port of the receiver: which port, its TCP
// port, the peer connected to it, for how long, and the bytes carried each
// way. The real-time status and the interfaces status screens show it for a
// network port that has no device, as a page of their own or as this
// screen.
//
// Decisions of this stand-in:
// - The model chooses the port by its index, 0 to 2 (the port numbers 6 to
//   8 minus 6, as the callers pass them); another index is refused (false)
//   and the choice stays. Index 0 is chosen at first.
// - Lines (all text, in this order): "Port" (the port's name "Network 1"
//   to "Network 3"), "TCP port", "Peer IP" (the address the port reports: a
//   server's current or last client, a client's server), "Connected" (for
//   how long, h:mm:ss; empty while not connected), "Received" and "Sent"
//   (bytes). While the port has no status (not set up, or no system) only
//   the port's name is shown.
// - The page holds the model it is given (a reference; null leaves it
//   without a port: every line empty).
#include "appframe/ABL_StatusPage.h"

namespace ABL {

class StatusDeviceEthModelC : public GUI::ModelC {
public:
    static constexpr unsigned PORT_COUNT = 3;

    [[nodiscard]] bool SetNETPort(unsigned index);
    unsigned GetNETPort() const { return m_port; }

private:
    unsigned m_port = 0;
};

class StatusDeviceEthDlgC : public StatusPageC {
public:
    enum BaseLineT : unsigned {
        LINE_PORT = 1, LINE_TCP_PORT = 2, LINE_PEER = 3, LINE_CONNECTED = 4, LINE_RECEIVED = 5, LINE_SENT = 6
    };

    explicit StatusDeviceEthDlgC(StatusDeviceEthModelC* model);

protected:
    void Fill(CSC::CommonStatusControllerC* status) override;
};

class StatusDeviceEthControllerC : public StatusScreenC<StatusDeviceEthModelC, StatusDeviceEthDlgC> {
public:
    StatusDeviceEthControllerC();
};

} // namespace ABL
