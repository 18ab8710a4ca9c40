#pragma once
// The phone monitor of one serial port: turns the phone's result codes into
// message-line texts, message-log entries and message boxes. The
// application task holds one for each of ports 1, 2 and 3.
#include "obs/OBS_Command.h"

#include <memory>

namespace GBL {

class GsmConnectionStateC : public OBS::CommandC {
public:
    static constexpr unsigned char NO_PORT = 255;

    GsmConnectionStateC();
    ~GsmConnectionStateC() override;
    GsmConnectionStateC(const GsmConnectionStateC&) = delete;
    GsmConnectionStateC& operator=(const GsmConnectionStateC&) = delete;

    // Watches the phone on `port`; does nothing without a configurator.
    void SetPort(unsigned char port);
    // Watches the port of the real-time link, unless none is configured.
    void UseRealTimeConfigForPort();
    unsigned char GetPort() const;

    // Phone status: event id = port, parameter = the phone's result code.
    void OnGsmStatusChange(unsigned short port, unsigned long resultCode);
    // A new configuration: the device on the port may have changed.
    void OnPortConfigChange(unsigned short event, unsigned long param);

private:
    struct RecordT;
    std::unique_ptr<RecordT> m_record;
};

} // namespace GBL
