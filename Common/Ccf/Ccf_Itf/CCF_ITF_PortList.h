#pragma once
// The ports an interface controller offers: serial ports by their number,
// network ports by their number 1 to 3.
#include <vector>

namespace CCF::ITF {

class PortListElementC {
public:
    PortListElementC(unsigned char index, unsigned char networkFlag, unsigned char portNumber)
        : m_index(index), m_networkFlag(networkFlag), m_portNumber(portNumber)
    {
    }

    unsigned char getIndex() const { return m_index; }
    // 0 a serial port, 1 a network port.
    unsigned char getNetworkFlag() const { return m_networkFlag; }
    bool isNetworkPort() const { return m_networkFlag != 0; }
    unsigned char getPortNumber() const { return m_portNumber; }
    bool operator==(const PortListElementC&) const = default;

private:
    unsigned char m_index;
    unsigned char m_networkFlag;
    unsigned char m_portNumber;
};

class PortListC : public std::vector<PortListElementC> {};

} // namespace CCF::ITF
