#pragma once
// The device controller that stands for the device on a network port: its
// online state and subject are the port's, connecting connects the port.
#include "Cdv/Cdv_Com/CDV_COM_DevController.h"

namespace BSS::NET {
class NetPortC;
}

namespace CDV::NET {

class NetPortPseudoDeviceC : public CDV::COM::DevControllerC {
public:
    explicit NetPortPseudoDeviceC(BSS::NET::NetPortC* port) : m_port(port) {}

    [[nodiscard]] long connect() override;
    [[nodiscard]] long disconnect() override;
    bool isOnline() override;
    unsigned char getOnlineState() override;
    BSS::TSK::SubjectC* getOnlineSubject() override;
    unsigned char getMode();
    void setClientAutoConnect(bool autoConnect) { m_clientAutoConnect = autoConnect; }
    // A client port with auto-connect set.
    bool hasAutoConnect();

private:
    BSS::NET::NetPortC* m_port;
    bool m_clientAutoConnect = false;
};

} // namespace CDV::NET
