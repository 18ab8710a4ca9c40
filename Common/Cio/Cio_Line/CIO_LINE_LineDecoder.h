#pragma once
// Cuts a byte stream into lines ended by a terminator byte, optionally
// begun by a start byte. Over-long lines lose their oldest bytes.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Cio/Cio_Line/CIO_LINE_LineReader.h"

namespace CIO::LINE {

class LineDecoderC : public BSS::BIO::DecoderC, public LineReaderC {
public:
    // A start byte of 0 or below means none.
    LineDecoderC(unsigned short maxLength, short terminator, short start);

    void reset() override;
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;

private:
    void reset_();

    unsigned short m_maxLength;
    unsigned char m_terminator;
    short m_start;
};

} // namespace CIO::LINE
