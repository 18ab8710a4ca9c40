#pragma once
// Answers about one external device: its stored settings (asked by name)
// and the state of the device on a port. Built for one get request,
// requested once and destroyed by the port's sub-controller.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

// The settings of the device with the given name (at most 30 characters).
// The SIM codes a phone keeps are never part of the answer: its PIN and PUK
// fields go out empty.
class MsgDeviceConfigurationC : public MsgBaseC {
public:
    MsgDeviceConfigurationC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                            bool active, const char* deviceName);

    // RC_OK when answered (or inactive), RC_FATAL without configurator or
    // interface controller, RC_NA when no device has that name.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    char m_deviceName[NAME_SIZE] = {};
    DcfRequestT m_record;
};

// The state of the device on a port (0: the requesting port): a radio's
// channel, a phone's or modem's station and connection, the gateway's
// connection.
class MsgDeviceControlC : public MsgBaseC {
public:
    MsgDeviceControlC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                      unsigned char port);

    // RC_OK when answered (or inactive), RC_NOTOK when the port holds no
    // device or one whose state is not reported, RC_FATAL without
    // configurator or interface controller.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    unsigned char m_port;
    DctRequestT m_record;
};

} // namespace OWI
