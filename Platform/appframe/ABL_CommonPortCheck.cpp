/*
 * Narrows a port number to one byte, checking the range before the cast so that 256 is refused
 * instead of wrapping to port 0.
 */
#include "appframe/ABL_CommonPortCheck.h"

#include <limits>

namespace ABL {

std::optional<unsigned char> PortNumber(long port)
{
    if (port < 0 || port > std::numeric_limits<unsigned char>::max()) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(port);
}

bool CommonPortCheckC::SetPort(long port)
{
    const std::optional<unsigned char> narrow = PortNumber(port);
    if (!narrow) {
        return false;
    }
    m_ucPort = *narrow;
    return true;
}

} // namespace ABL
