#pragma once
// A port's QX2 frame decoder: cuts the port's bytes into checked frames for
// the request decoder, and answers a frame whose checksum is wrong with a
// QX2 acknowledgement of result 1 on the port.
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"

namespace OWI::QX2 {

class EncoderC;

class DecoderC : public CIO::QX2::QX2DecoderC {
public:
    // `encoder`: the port's QX2 encoder.
    explicit DecoderC(EncoderC& encoder) : m_encoder(encoder) {}

    void onChecksumError(const unsigned char* frame) override;

private:
    EncoderC& m_encoder;
};

} // namespace OWI::QX2
