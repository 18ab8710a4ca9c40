#pragma once
// NTRIP 1.0 server of a correction output: logs in to the caster with a
// SOURCE request until the caster answers, then lets the output's stream
// through the port; a refusal disconnects the device.
#include "Cdv/Cdv_Rel/CDV_REL_NtripClient.h"
#include "Cdv/Cdv_Rel/CDV_REL_NtripLink.h"

namespace CDV::REL {

struct NtripServerSettingsT {
    char szPassword[37];
    char szMountPoint[37];
};

class NtripServerC;

class NtripServerLineProcC : public CIO::LINE::LineConsumerC {
public:
    explicit NtripServerLineProcC(NtripServerC* server) : m_server(server) {}
    void procLine(const unsigned char* bytes, unsigned short length) override;

private:
    NtripServerC* m_server;
};

class NtripServerC : public NtripLinkC {
public:
    enum StateT : uint8_t { NSS_Offline = 0, NSS_Requesting = 1, NSS_Rejected = 2, NSS_Online = 3 };
    static constexpr unsigned short LINE_BUFFER = 256;

    // False when the mount point or password would break the request line.
    static bool settingsValid(const NtripServerSettingsT& settings);

    // `task` is the output's task the server runs on.
    NtripServerC(BSS::TSK::CommandTaskC* task, COM::InBetweenPortC* port, const NtripServerSettingsT* settings);
    ~NtripServerC() override;

protected:
    void checkConnection() override;
    void resend() override { sendSourceRequest(); }
    void toOffline() override { changeState(NSS_Offline); }
    bool reconnectsAtStart() const override { return false; }

private:
    friend class NtripServerLineProcC;
    void changeState(uint8_t state);
    void sendSourceRequest();
    void procReply(bool accepted);

    NtripServerLineProcC m_lineProc;
    uint8_t m_lastReply = 0xFF;
    NtripServerSettingsT m_settings;
};

} // namespace CDV::REL
