#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Encoder.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"

namespace CIO::RTCM2 {

void RTCM2EncoderC::reset()
{
    m_d29Star = false;
    m_d30Star = false;
    m_byte = 0;
    m_bits = 0;
}

void RTCM2EncoderC::writeOutIfComplete()
{
    const unsigned bitsPerByte = m_settings.uiBitsPerByte == 8 ? 8 : 6;
    if (m_bits < bitsPerByte) {
        return;
    }
    unsigned char out = m_byte;
    if (bitsPerByte == 6) {
        out = static_cast<unsigned char>((out >> 2) + 0x40);
    }
    if (m_writer != nullptr) {
        m_writer->write(&out, 1);
    }
    m_byte = 0;
    m_bits = 0;
}

void RTCM2EncoderC::emitBit(unsigned bit)
{
    m_byte = static_cast<unsigned char>((m_byte >> 1) | (bit << 7));
    ++m_bits;
    writeOutIfComplete();
}

void RTCM2EncoderC::writeRTCM2Msg(const unsigned char* frame, unsigned short numWords)
{
    for (unsigned short w = 0; w < numWords; ++w) {
        const uint32_t data = (static_cast<uint32_t>(frame[3 * w]) << 16) | (frame[3 * w + 1] << 8) | frame[3 * w + 2];
        const unsigned char parity = calcParity(data, m_d29Star, m_d30Star);
        for (int i = 23; i >= 0; --i) {
            emitBit(((data >> i) & 1u) ^ (m_d30Star ? 1u : 0u));
        }
        for (int i = 5; i >= 0; --i) {
            emitBit((parity >> i) & 1u);
        }
        m_d29Star = (parity & 0x02) != 0;
        m_d30Star = (parity & 0x01) != 0;
    }
    if (m_settings.bLineEnd && m_writer != nullptr) {
        const unsigned char cr = 13;
        m_writer->write(&cr, 1);
    }
}

} // namespace CIO::RTCM2
