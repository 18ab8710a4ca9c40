#pragma once
// Base of the network records: one IPv4 address. Addresses are kept as the
// address conversion produces them (first octet in the lowest byte) and are
// stored as little-endian 32-bit values, so the octets lie in their order.
#include <cstdint>

namespace CCF {

class RecordArchiveC;

class NetConfigItemC {
public:
    NetConfigItemC() = default;
    explicit NetConfigItemC(const char* address);
    NetConfigItemC(const NetConfigItemC&) = default;
    NetConfigItemC& operator=(const NetConfigItemC&) = default;
    virtual ~NetConfigItemC() = default;

    virtual void setDefault() { m_uiAddress = 0; }

    uint32_t getAddress() const { return m_uiAddress; }
    void setAddress(uint32_t address) { m_uiAddress = address; }
    // The address, 32 bits.
    void fields(RecordArchiveC& archive);

    // The address of a dotted text; 0xFFFFFFFF for a text that is none.
    static uint32_t toAddress(const char* dotted);
    // The address of a dotted text in a 16-byte field of the older network
    // record, of which the first 15 bytes are used.
    static uint32_t fromDottedField(const unsigned char* field);
    static unsigned char firstOctet(uint32_t address) { return static_cast<unsigned char>(address & 0xFF); }
    // A host address: its first octet is none of 0, 127 and 255.
    static bool isValidHostAddress(uint32_t address);
    // A peer a client may connect to: a host address or the loopback. The
    // receiver's network is the PC's here, and the PC's loopback is where
    // peers on the same PC (a caster, a reference) listen.
    static bool isValidPeerAddress(uint32_t address);

private:
    uint32_t m_uiAddress = 0;
};

} // namespace CCF
