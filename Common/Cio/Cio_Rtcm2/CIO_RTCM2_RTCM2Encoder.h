#pragma once
// Turns frames back into the RTCM 2 byte stream: parity per word from the
// previous word's D29* and D30*, bits packed least significant first into
// 6-of-8 or 8-bit bytes. Parity and a partial byte carry over between frames.
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"

namespace BSS::BIO {
class WriterC;
}

namespace CIO::RTCM2 {

class RTCM2EncoderC {
public:
    RTCM2EncoderC() { reset(); }

    void applySettings(const structRTCM2DecEncSettings* settings) { m_settings = *settings; }
    void setWriter(BSS::BIO::WriterC* writer) { m_writer = writer; }
    void reset();
    void writeRTCM2Msg(const unsigned char* frame, unsigned short numWords);

private:
    BSS::BIO::WriterC* m_writer = nullptr;
    structRTCM2DecEncSettings m_settings = DEFAULT_DEC_ENC_SETTINGS;
    bool m_d29Star = false;
    bool m_d30Star = false;
    unsigned char m_byte = 0;
    uint16_t m_bits = 0;
};

} // namespace CIO::RTCM2
