#pragma once
// Messages between applications on the controller and peers on the
// instrument's ports: a 16-bit application id and up to 512 data bytes,
// framed as QX2 message 204. Received messages are read from the device data
// controller's message store; outgoing ones go to a port through the
// interface controller, which writes only to a port no other function uses.
//
// A port identifier names the port number in its low byte and the port kind
// (0 serial port, 1 network port) in its high byte.
#include "API_Base.h"

namespace CCF {
class CommonConfiguratorC;
namespace ITF {
class CommonInterfControllerC;
}
} // namespace CCF
namespace CDV {
class ApplMessageControllerC;
class DeviceDataControllerC;
} // namespace CDV

namespace CPI {

class ApplMessageInfoImplC : public API::ImplObjectC {
public:
    ApplMessageInfoImplC() = default;
    ApplMessageInfoImplC(const ApplMessageInfoImplC& other) = default;
    ApplMessageInfoImplC& operator=(const ApplMessageInfoImplC& other) = default;

    API::BaseC* GetApiBase() const override;

    // Set when the info was filled from a received message.
    bool m_bReceived = false;
    unsigned short m_uiApplId = 0;
};

class ApplMessageInfoC : public API::HandleT<ApplMessageInfoC, ApplMessageInfoImplC> {
public:
    // A new info is not received and carries application id 0.
    using HandleT::HandleT;

    unsigned short GetApplId() const;
    void SetApplId(unsigned short applId);
    void Reset();
};

class ApplCommunicatorImplC : public API::ImplObjectC {
public:
    static constexpr unsigned short MAX_DATA = 512;
    static constexpr unsigned short FRAME_SIZE = 522;
    static constexpr unsigned char MSG_ID = 204;

    ApplCommunicatorImplC() = default;
    ApplCommunicatorImplC(const ApplCommunicatorImplC&) = delete;
    ApplCommunicatorImplC& operator=(const ApplCommunicatorImplC&) = delete;

    API::BaseC* GetApiBase() const override;

    void connect(CCF::CommonConfiguratorC& configurator);
    void disconnect(CCF::CommonConfiguratorC& configurator);
    void connect(CDV::DeviceDataControllerC& deviceData);
    void disconnect(CDV::DeviceDataControllerC& deviceData);

    // Null when no device data controller is connected.
    void* GetApplMessageSubject();
    // 0xFFFF when no device data controller is connected.
    unsigned short GetLatestApplMessageHnd();
    // At most 512 data bytes into `data`; RC_NA without a device data
    // controller or for a handle no longer held.
    [[nodiscard]] long GetApplMessage(unsigned short hnd, ApplMessageInfoC& info, unsigned char* data, unsigned short& length,
                        unsigned short& portId);
    // The handle of the message after `lastHnd`, at once or after waiting up
    // to `timeout` ms (RC_TIME_OUT).
    [[nodiscard]] long WaitForNextApplMessage(unsigned short lastHnd, long timeout, unsigned short& nextHnd);
    // Frames the data (cut to 512 bytes) and writes it to the port when no
    // other function uses it; mode 0 or 2 (2 also writes to a terminal's port).
    [[nodiscard]] long WriteApplMessage(unsigned short portId, const ApplMessageInfoC& info, const unsigned char* data,
                          unsigned short length, unsigned char mode);

    // The frame of one message; 0 when it does not fit the buffer.
    static unsigned short buildFrame(unsigned short applId, const unsigned char* data, unsigned short length,
                                     unsigned char (&frame)[FRAME_SIZE]);

private:
    CCF::ITF::CommonInterfControllerC* m_poInterfController = nullptr;
    CDV::ApplMessageControllerC* m_poMessageController = nullptr;
};

class ApplCommunicatorC : public API::BaseC {
public:
    explicit ApplCommunicatorC(API::ImplObjectC* impl);
    ApplCommunicatorC(const ApplCommunicatorC&) = delete;
    ApplCommunicatorC& operator=(const ApplCommunicatorC&) = delete;

    void* GetApplMessageSubject();
    unsigned short GetLatestApplMessageHnd();
    [[nodiscard]] long GetApplMessage(unsigned short hnd, ApplMessageInfoC& info, unsigned char* data, unsigned short& length,
                        unsigned short& portId);
    [[nodiscard]] long WaitForNextApplMessage(unsigned short lastHnd, long timeout, unsigned short& nextHnd);
    [[nodiscard]] long WriteApplMessage(unsigned short portId, const ApplMessageInfoC& info, const unsigned char* data,
                          unsigned short length, unsigned char mode);

private:
    ApplCommunicatorImplC& impl() const;
};

} // namespace CPI
