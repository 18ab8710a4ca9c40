#pragma once
// The gateway monitor of one serial port: turns the state events of the
// internet gateway device into message-line texts, message-log entries and,
// for refusals, a message box. The application task holds one for each of
// ports 1, 2 and 3.
#include "obs/OBS_Command.h"

#include <memory>

namespace CCF::ITF {
class RelaygateProxyC;
}

namespace GBL {

class RelaygateConnectionStateC : public OBS::CommandC {
public:
    static constexpr unsigned char NO_PORT = 255;

    RelaygateConnectionStateC();
    ~RelaygateConnectionStateC() override;
    RelaygateConnectionStateC(const RelaygateConnectionStateC&) = delete;
    RelaygateConnectionStateC& operator=(const RelaygateConnectionStateC&) = delete;

    // Watches the gateway on `port`; does nothing without a configurator.
    void SetPort(unsigned char port);
    // Watches the port of the real-time link while the receiver is a rover.
    void UseRealTimeConfigForPort();
    unsigned char GetPort() const;
    // The device on the port as a gateway; null when it is none.
    CCF::ITF::RelaygateProxyC* getRelaygateProxy() const;

    // Gateway state (0 to 25) as event id; the port, a sub-code or a refusal
    // code as parameter.
    void OnRelaygateStatusChange(unsigned short state, unsigned long param);
    void OnPortConfigChange(unsigned short event, unsigned long param);

    // A refusal: group in the top byte, three characters below.
    static void handleNAKMessage(unsigned long code);

private:
    struct RecordT;
    std::unique_ptr<RecordT> m_record;
};

} // namespace GBL
