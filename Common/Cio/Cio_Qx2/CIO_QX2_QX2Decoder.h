#pragma once
// Cuts QX2 frames out of a byte stream: hunts for 0x9C 0xAE, checks the
// length and the checksum, and delivers each good frame.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Reader.h"

namespace CIO::QX2 {

class QX2DecoderC : public BSS::BIO::DecoderC, public QX2ReaderC {
public:
    QX2DecoderC();

    void reset() override;
    unsigned short decode(const unsigned char* buffer, unsigned short length) override;
    // A frame whose checksum is wrong; the base ignores it.
    virtual void onChecksumError(const unsigned char* frame);

private:
    void reset_();
};

} // namespace CIO::QX2
