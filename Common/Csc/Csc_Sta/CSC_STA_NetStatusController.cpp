/*
 * Tracks whether the PPP link and the network interface are up, and announces each change on one
 * subject. The state is polled: updateOnlineStatus compares fresh readings with the stored flags,
 * and the flag getters run it first so that their answers are current. Attaching a link only
 * stores the pointer, so its flag changes at the next update, whereas detaching updates at once.
 */
#include "Csc/Csc_Sta/CSC_STA_NetStatusController.h"

#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Net/CDV_NET_PPPController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CSC::STA {

namespace {
// The interface bit of the network port controller that stands for the
// network link.
constexpr unsigned char NET_INTERFACE = 2;
constexpr unsigned char FIRST_NET_PORT = 1;
constexpr unsigned char LAST_NET_PORT = 3;
} // namespace

// One link fits at a time. The occupied test comes first, so even attaching the same link again
// gives RC_OVERFLOW.
long NetStatusControllerC::attachPPPController(CDV::NET::PPPControllerC* ppp)
{
    if (m_ppp != nullptr) {
        return CPI::RC_OVERFLOW;
    }
    if (ppp == nullptr) {
        return CPI::RC_NOTOK;
    }
    m_ppp = ppp;
    return CPI::RC_OK;
}

long NetStatusControllerC::detachPPPController(CDV::NET::PPPControllerC* ppp)
{
    if (ppp == nullptr || ppp != m_ppp) {
        return CPI::RC_NA;
    }
    // Cleared before the update, which then finds no link, drops the PPP flag and notifies if it
    // was set.
    m_ppp = nullptr;
    updateOnlineStatus(nullptr);
    return CPI::RC_OK;
}

void NetStatusControllerC::detachAllPPPControllers()
{
    if (m_ppp != nullptr) {
        (void)detachPPPController(m_ppp); // the attached link itself: cannot be refused
    }
}

void NetStatusControllerC::updateOnlineStatus(BSS::NET::PPPStatusT* status)
{
    BSS::NET::PPPStatusT local;
    const bool online = m_ppp != nullptr && m_ppp->getPPPStatus(&local) == CPI::RC_OK;
    if (!online) {
        local = BSS::NET::PPPStatusT{};
    }
    // Only a transition sets the time or notifies; repeated polls in the same state keep the
    // original start time.
    if (online != ((m_flags & PPP_ONLINE) != 0)) {
        if (online) {
            m_onlineSince = BSS::TIM::GpsC::getCurrentTime();
            m_flags |= PPP_ONLINE;
        } else {
            m_onlineSince = BSS::TIM::GpsC(0xFFFF, 0);
            m_flags &= static_cast<uint8_t>(~PPP_ONLINE);
        }
        m_onlineSubject.notify(0, m_flags);
    }
    if (online) {
        // The caller receives the moment the link was first seen online, not a duration.
        local.upTime = m_onlineSince;
    }
    if (status != nullptr) {
        *status = local;
    }
    const bool connected =
        m_services != nullptr && m_services->getNetPortController()->isNetInterfaceConnected(NET_INTERFACE);
    if (connected != ((m_flags & NET_CONNECTED) != 0)) {
        m_flags = connected ? static_cast<uint8_t>(m_flags | NET_CONNECTED)
                            : static_cast<uint8_t>(m_flags & ~NET_CONNECTED);
        // Event 1 marks a change of the interface and event 0 one of PPP; both carry the full
        // flags.
        m_onlineSubject.notify(1, m_flags);
    }
}

long NetStatusControllerC::getPPPStatus(BSS::NET::PPPStatusT* status)
{
    updateOnlineStatus(status);
    return (m_flags & PPP_ONLINE) ? CPI::RC_OK : CPI::RC_NA;
}

uint8_t NetStatusControllerC::getOnlineFlags()
{
    updateOnlineStatus(nullptr);
    return m_flags;
}

long NetStatusControllerC::getNetPortStatus(unsigned char port, BSS::NET::PortStatus& status)
{
    if (port < FIRST_NET_PORT || port > LAST_NET_PORT || m_services == nullptr) {
        return CPI::RC_NA;
    }
    // Callers count ports from 1, the port controller from 0: port 3 is asked for as 2.
    return m_services->getNetPortController()->getPortStatus(static_cast<unsigned short>(port - 1), status);
}

} // namespace CSC::STA
