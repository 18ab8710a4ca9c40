#pragma once
// One PPP link over a serial device: own address (the network base's), the
// serial port that carries it, how the addresses are settled, and the
// authentication. The password is only handed to the link; nothing writes it
// to a log or trace.
#include "Ccf/CCF_InterfConfigItem.h"
#include "Ccf/CCF_NetConfigItem.h"

namespace CCF {

class RecordArchiveC;

class PPPConfigItemC : public NetConfigItemC, public InterfConfigItemC {
public:
    static constexpr unsigned TEXT_LENGTH = 50;
    static constexpr const char* DEFAULT_LOCAL_ADDRESS = "192.168.55.1";
    static constexpr const char* DEFAULT_PEER_ADDRESS = "192.168.55.2";
    static constexpr unsigned char DEFAULT_PORT = 1;

    PPPConfigItemC();

    void setDefault() override;

    bool isDynamicAddresses() const { return m_bDynamicAddresses; }
    void setDynamicAddresses(bool dynamic) { m_bDynamicAddresses = dynamic; }
    bool isFixedPeer() const { return m_bFixedPeer; }
    void setFixedPeer(bool fixed) { m_bFixedPeer = fixed; }
    uint32_t getPeerAddress() const { return m_uiPeerAddress; }
    void setPeerAddress(uint32_t address) { m_uiPeerAddress = address; }
    const char* getUserName() const { return m_szUserName; }
    // Keeps at most TEXT_LENGTH characters.
    void setUserName(const char* name);
    const char* getPassword() const { return m_szPassword; }
    void setPassword(const char* password);

    // The port's record, the address, the two flags, the peer address and
    // the two texts, each behind the size of its field.
    void fields(RecordArchiveC& archive);

private:
    bool m_bDynamicAddresses = true;
    bool m_bFixedPeer = false;
    uint32_t m_uiPeerAddress;
    char m_szUserName[TEXT_LENGTH + 1] = {};
    char m_szPassword[TEXT_LENGTH + 1] = {};
};

} // namespace CCF
