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

namespace {

// Whole bytes gathered for one write to the port; a word gives at most five.
constexpr unsigned short OUT_BUFFER = 256;
constexpr unsigned short MAX_BYTES_PER_WORD = 5;

} // namespace

void RTCM2EncoderC::writeRTCM2Msg(const unsigned char* frame, unsigned short numWords)
{
    const unsigned bitsPerByte = m_settings.uiBitsPerByte == 8 ? 8 : 6;
    unsigned char out[OUT_BUFFER];
    unsigned short count = 0;
    const auto flush = [&] {
        if (m_writer != nullptr && count > 0) {
            // The consumer's interface has no answer for a refusal; the
            // receiver finds the next frame by its preamble and parity.
            (void)m_writer->write(out, count);
        }
        count = 0;
    };
    // Bits go in least significant first; a byte leaves once it is full.
    const auto emit = [&](unsigned bit) {
        m_byte = static_cast<unsigned char>((m_byte >> 1) | (bit << 7));
        if (++m_bits >= bitsPerByte) {
            out[count++] = bitsPerByte == 6 ? static_cast<unsigned char>((m_byte >> 2) + 0x40) : m_byte;
            m_byte = 0;
            m_bits = 0;
        }
    };
    for (unsigned short w = 0; w < numWords; ++w) {
        if (count + MAX_BYTES_PER_WORD > OUT_BUFFER) {
            flush();
        }
        const uint32_t data = (static_cast<uint32_t>(frame[3 * w]) << 16) | (frame[3 * w + 1] << 8) | frame[3 * w + 2];
        const unsigned char parity = calcParity(data, m_d29Star, m_d30Star);
        for (int i = 23; i >= 0; --i) {
            emit(((data >> i) & 1u) ^ (m_d30Star ? 1u : 0u));
        }
        for (int i = 5; i >= 0; --i) {
            emit((parity >> i) & 1u);
        }
        m_d29Star = (parity & 0x02) != 0;
        m_d30Star = (parity & 0x01) != 0;
    }
    if (m_settings.bLineEnd) {
        if (count == OUT_BUFFER) {
            flush();
        }
        out[count++] = 13;
    }
    flush();
}

} // namespace CIO::RTCM2
