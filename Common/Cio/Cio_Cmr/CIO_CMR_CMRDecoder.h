#pragma once
// Cuts CMR packets out of a byte stream: hunts for STX, waits for the whole
// packet and delivers it when checksum and ETX are right.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRReader.h"

namespace CIO::CMR {

class CMRDecoderC : public BSS::BIO::DecoderC, public CMRReaderC {
public:
    CMRDecoderC();

    void reset() override;
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;

private:
    void reset_();
};

} // namespace CIO::CMR
