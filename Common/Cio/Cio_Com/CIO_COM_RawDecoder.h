#pragma once
// Reads remote-command packets: text ended by CR, with 0xDD escapes for
// binary data, and in single-byte mode the one-byte packet 0x40. Keeps its
// own buffer; an over-long or badly escaped packet is dropped whole.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Cio/Cio_Com/CIO_COM_RawReader.h"

namespace CIO::COM {

class RawDecoderC : public RawReaderC, public BSS::BIO::ReadConsumerC {
public:
    static constexpr unsigned short CAPACITY = 1024;

    RawDecoderC();

    void setBinaryMode(bool binary, bool single);
    void reset() override;
    bool isBufferFull() const { return m_fill >= CAPACITY; }
    void procReadData(const unsigned char* bytes, unsigned short length) override;

private:
    enum StateE : unsigned char { NORMAL = 0, ESCAPED = 1, COMPLETE = 2, BROKEN = 3 };

    unsigned char m_buffer[CAPACITY + 1] = {}; // room for the closing NUL
    unsigned short m_fill = 0;
    StateE m_state = NORMAL;
    bool m_binary = true;
    bool m_single = true;
};

} // namespace CIO::COM
