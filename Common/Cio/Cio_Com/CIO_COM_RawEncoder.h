#pragma once
// Writes remote-command replies: escapes 0xDD and CR in binary mode and
// ends the reply with CR (and LF), except a binary reply beginning with 0x40.
#include <cstdint>

namespace BSS::BIO {
class WriterC;
}

namespace CIO::COM {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;
constexpr unsigned char ESCAPE = 0xDD;
constexpr unsigned char ESCAPED_CR = 0x02;
constexpr unsigned char SINGLE_BYTE_PACKET = 0x40;

class RawEncoderC {
public:
    static constexpr unsigned short CAPACITY = 1024;

    virtual ~RawEncoderC() = default;

    void setTerm(bool withLf) { m_terminateWithLf = withLf; }
    void setBinaryMode(bool binary, bool single)
    {
        m_binary = binary;
        m_single = single;
    }
    void setWritePort(BSS::BIO::WriterC* port) { m_port = port; }
    // RC_NOMEMORY, nothing written, when the reply does not fit; otherwise
    // the port writer's result.
    [[nodiscard]] long procReply(const unsigned char* bytes, unsigned short length);

private:
    BSS::BIO::WriterC* m_port = nullptr;
    unsigned char m_output[CAPACITY] = {};
    unsigned short m_length = 0;
    bool m_terminateWithLf = true;
    bool m_binary = true;
    bool m_single = true; // kept for the owner; replies are coded alike
};

} // namespace CIO::COM
