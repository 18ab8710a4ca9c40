#pragma once
// Cuts a port's byte stream into text sentences ("$", fields, "*", two
// checksum digits, CR LF), checks each checksum and hands good sentences and
// bad ones to the attached consumers. Bytes outside a sentence are dropped;
// an unfinished sentence waits in the 512-byte buffer, which is emptied when
// it fills up without a sentence being finished.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Owi/Nmea/OWI_NMEA_Reader.h"

namespace OWI::NMEA {

class DecoderC : public BSS::BIO::DecoderC, public ReaderC {
public:
    static constexpr unsigned short BUFFER_SIZE = 512;

    DecoderC();

    // Returns how many leading bytes are finished with.
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;
    // `length` runs from the '$' to the end of the line end, so the checksum
    // digits sit at length - 4 and length - 3.
    virtual bool isChecksumValid(const char* sentence, unsigned short length);
};

} // namespace OWI::NMEA
