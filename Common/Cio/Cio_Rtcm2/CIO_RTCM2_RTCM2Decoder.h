#pragma once
// Turns the RTCM 2 byte stream (6-of-8 or 8-bit bytes, 30-bit words with
// GPS parity) into frames: hunts bit by bit for a preamble word whose parity
// holds, collects the header's number of words and delivers the frame when
// every word passed parity.
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Reader.h"

namespace CIO::RTCM2 {

class RTCM2DecoderC : public BSS::BIO::DecoderC, public RTCM2ReaderC {
public:
    RTCM2DecoderC();

    void applySettings(const structRTCM2DecEncSettings* settings) { m_settings = *settings; }
    void getSettings(structRTCM2DecEncSettings* settings) const { *settings = m_settings; }
    void reset() override;
    unsigned short decode(const unsigned char* bytes, unsigned short length) override;

private:
    void reset_();
    void takeBit(unsigned bit);
    // The 30 bits of m_ulWord are a whole word: a preamble hunted, a word
    // checked and stored, a frame delivered.
    void takeWord();
    bool huntPreamble();
    void storeWord();

    structRTCM2DecEncSettings m_settings = DEFAULT_DEC_ENC_SETTINGS;
    bool m_bInSync = false;
    uint16_t m_usNumWordsExpected = 2;
    uint16_t m_usNumWordsReceived = 0;
    uint16_t m_usNumBits = 0;
    uint32_t m_ulWord = 0;
    unsigned char m_aucFrame[MAX_FRAME_LENGTH] = {};
};

} // namespace CIO::RTCM2
