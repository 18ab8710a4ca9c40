#pragma once
// Cuts RTCM 3 frames out of a byte stream: hunts for 0xD3, waits for the
// whole frame and delivers it when its CRC is correct.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Reader.h"

namespace CIO::RTCM3 {

class RTCM3DecoderC : public BSS::BIO::DecoderC, public RTCM3ReaderC {
public:
    RTCM3DecoderC();

    void reset() override;
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;

private:
    void reset_();
};

} // namespace CIO::RTCM3
