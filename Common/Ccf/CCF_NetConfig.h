#pragma once
// System set item 17: the client or server set-up of network ports 1 to 3.
#include "Ccf/CCF_CommonConfig.h"

#include <cstdint>

namespace BSS::NET {
struct NetPortCfgT;
}

namespace CCF {

class RecordArchiveC;

namespace SYS {
class CommonSystemConfigSetC;
}

class NetConfigC : public CommonConfigC<SYS::CommonSystemConfigSetC, NetConfigC> {
public:
    static constexpr unsigned short ID = 17;
    static constexpr unsigned PORT_COUNT = 3;
    static constexpr unsigned RANGE_COUNT = 3;
    static constexpr unsigned short SERIAL_SIZE = 111;
    static constexpr unsigned short WRITE_ROOM = 144;
    static constexpr unsigned short ENTRY_SIZE = 36;
    // The older record that the network and the Ethernet items shared.
    static constexpr unsigned short COMMON_RECORD_SIZE = 332;
    static constexpr const char* DEFAULT_REMOTE_ADDRESS = "192.168.0.1";
    static constexpr const char* DEFAULT_RANGE_FIRST = "1.1.1.1";
    static constexpr const char* DEFAULT_RANGE_LAST = "254.254.254.254";

    enum ModeT : uint8_t { MODE_NONE = 0, MODE_CLIENT = 1, MODE_SERVER = 2 };
    enum InterfaceT : uint8_t { INTERFACE_AUTO = 0, INTERFACE_ETHERNET = 1, INTERFACE_SERIAL_NET = 2 };

    struct RangeT {
        uint32_t first;
        uint32_t last;
    };
    struct PortEntryT {
        uint8_t mode;
        uint32_t remoteAddress;
        uint16_t remotePort;
        bool autoConnect;
        uint8_t interface;
        uint16_t localPort;
        RangeT ranges[RANGE_COUNT];
    };

    NetConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    // Reads the current form (1, 1) and the older common record (0, 7).
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    // Port 1 to 3.
    PortEntryT& getPort(unsigned port) { return m_entries[port - 1]; }
    const PortEntryT& getPort(unsigned port) const { return m_entries[port - 1]; }
    // The network port layer's set-up of port 1 to 3: the server's interface
    // is the port layer's kind of the entry's interface (Ethernet or PPP link),
    // automatic meaning Ethernet when the receiver has it.
    void getNetPortCfg(unsigned port, bool ethernetAvailable, BSS::NET::NetPortCfgT& config) const;

protected:
    [[nodiscard]] long checkDataConsistency(SYS::CommonSystemConfigSetC* set) override;
    [[nodiscard]] long activateInSystem(SYS::CommonSystemConfigSetC* set) override;

private:
    static PortEntryT defaultEntry(unsigned port);
    [[nodiscard]] long readCommonRecord(unsigned short length, const unsigned char* buffer);

    PortEntryT m_entries[PORT_COUNT];
};

extern template class CommonConfigC<SYS::CommonSystemConfigSetC, NetConfigC>;

} // namespace CCF
