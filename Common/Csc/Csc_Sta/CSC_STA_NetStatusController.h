#pragma once
// The network side of the receiver's status: the one PPP link and the
// network interface, kept as two online flags (bit 0 PPP online, bit 1
// network interface connected) with the time since when PPP is online.
#include "Bss/Bss_Net/BSS_NET_NetTypes.h"
#include "Bss/Bss_Net/BSS_NET_PPPAdapter.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

#include <cstdint>

namespace BSS {
class BasicSysServiceControllerC;
}
namespace CDV::NET {
class PPPControllerC;
}

namespace CSC::STA {

class NetStatusControllerC {
public:
    static constexpr uint8_t PPP_ONLINE = 0x01;
    static constexpr uint8_t NET_CONNECTED = 0x02;

    void connect(BSS::BasicSysServiceControllerC& services) { m_services = &services; }
    void disconnect(BSS::BasicSysServiceControllerC&) { m_services = nullptr; }

    [[nodiscard]] long attachPPPController(CDV::NET::PPPControllerC* ppp);
    [[nodiscard]] long detachPPPController(CDV::NET::PPPControllerC* ppp);
    void detachAllPPPControllers();
    bool hasPPPController() const { return m_ppp != nullptr; }

    // Without system services the network interface counts as not connected.
    void updateOnlineStatus(BSS::NET::PPPStatusT* status);
    [[nodiscard]] long getPPPStatus(BSS::NET::PPPStatusT* status);
    uint8_t getOnlineFlags();
    [[nodiscard]] long getNetPortStatus(unsigned char port, BSS::NET::PortStatus& status);

    BSS::TSK::SubjectC* getOnlineSubject() { return &m_onlineSubject; }

private:
    BSS::TSK::SubjectC m_onlineSubject;
    BSS::BasicSysServiceControllerC* m_services = nullptr;
    CDV::NET::PPPControllerC* m_ppp = nullptr;
    uint8_t m_flags = 0;
    BSS::TIM::GpsC m_onlineSince{0xFFFF, 0};
};

} // namespace CSC::STA
