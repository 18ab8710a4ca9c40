#pragma once
// The internet monitor: NTRIP caster, network ports and the online state,
// reported on the message line, in message boxes and in the message log.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

namespace GBL {

class NetConnectionStateC : public OBS::CommandC {
public:
    NetConnectionStateC();
    ~NetConnectionStateC() override;
    NetConnectionStateC(const NetConnectionStateC&) = delete;
    NetConnectionStateC& operator=(const NetConnectionStateC&) = delete;

    // Attaches to the status controller's NTRIP and online subjects and the
    // interface controller's network-port subject, as far as they exist.
    void Attach();

    // Caster state 0 to 5 as event id.
    void OnNtripStatusChange(unsigned short state, unsigned long param);
    void OnNetStatusChange(unsigned short netPort, unsigned long state);
    // Parameter bit 0: online.
    void OnOnlineStatusChange(unsigned short event, unsigned long flags);

private:
    OBS::ObserverC m_ntrip;
    OBS::ObserverC m_netPort;
    OBS::ObserverC m_online;
};

} // namespace GBL
