/*
 * Converts dotted IPv4 text into a 32-bit value, passes that value through a record archive, and
 * judges an address by its first octet alone.
 */
#include "Ccf/CCF_NetConfigItem.h"

#include "Ccf/CCF_RecordArchive.h"

#include <arpa/inet.h>
#include <cstring>

namespace CCF {

NetConfigItemC::NetConfigItemC(const char* address) : m_uiAddress(toAddress(address)) {}

void NetConfigItemC::fields(RecordArchiveC& archive)
{
    archive.field(m_uiAddress);
}

uint32_t NetConfigItemC::toAddress(const char* dotted)
{
    const in_addr_t network = inet_addr(dotted);
    // In memory the conversion's result holds the octets in their order.
    const auto* octets = reinterpret_cast<const unsigned char*>(&network);
    return static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
           static_cast<uint32_t>(octets[2]) << 16 | static_cast<uint32_t>(octets[3]) << 24;
}

uint32_t NetConfigItemC::fromDottedField(const unsigned char* field)
{
    char text[16] = {};
    // The sixteenth byte of text stays zero, so a field without a terminator still ends.
    std::memcpy(text, field, 15);
    return toAddress(text);
}

bool NetConfigItemC::isValidHostAddress(uint32_t address)
{
    const unsigned char first = firstOctet(address);
    return first != 0 && first != 127 && first != 255;
}

bool NetConfigItemC::isValidPeerAddress(uint32_t address)
{
    return isValidHostAddress(address) || firstOctet(address) == 127;
}

} // namespace CCF
