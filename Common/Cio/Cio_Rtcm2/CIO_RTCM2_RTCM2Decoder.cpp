#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"

#include <algorithm>
#include <cstring>

namespace CIO::RTCM2 {

namespace {

constexpr unsigned short BYTE_BUFFER = 170;
constexpr uint32_t D30_STAR = 0x40000000u;
constexpr uint32_t D29_STAR = 0x80000000u;

bool parityHolds(uint32_t reg)
{
    const bool d30Star = (reg & D30_STAR) != 0;
    const uint32_t data = ((reg >> 6) & 0xFFFFFFu) ^ (d30Star ? 0xFFFFFFu : 0u);
    return calcParity(data, (reg & D29_STAR) != 0, d30Star) == (reg & 0x3Fu);
}

// A byte's bits in the order they are shifted into the word: least
// significant first, so the first bit received ends up highest.
struct ReversedT {
    unsigned char of[256];
};

constexpr ReversedT reversedBytes()
{
    ReversedT reversed{};
    for (unsigned value = 0; value < 256; ++value) {
        for (unsigned b = 0; b < 8; ++b) {
            reversed.of[value] = static_cast<unsigned char>(reversed.of[value] | (((value >> b) & 1u) << (7 - b)));
        }
    }
    return reversed;
}

constexpr ReversedT c_reversed = reversedBytes();

unsigned char preambleOf(uint32_t reg)
{
    const auto bits = static_cast<unsigned char>(reg >> 22);
    return (reg & D30_STAR) ? static_cast<unsigned char>(~bits) : bits;
}

} // namespace

RTCM2DecoderC::RTCM2DecoderC() : BSS::BIO::DecoderC(BYTE_BUFFER)
{
    reset_();
}

void RTCM2DecoderC::reset_()
{
    m_bInSync = false;
    m_usNumWordsExpected = 2;
    m_usNumWordsReceived = 0;
    m_usNumBits = 0;
    m_ulWord = 0;
    std::memset(m_aucFrame, 0, sizeof m_aucFrame);
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(8);
}

void RTCM2DecoderC::reset()
{
    BSS::BIO::DecoderC::reset();
    reset_();
}

// Tries the four values of D29* and D30*, the received ones first.
bool RTCM2DecoderC::huntPreamble()
{
    const auto raw = static_cast<unsigned char>(m_ulWord >> 22);
    if (raw != m_settings.uiPreamble && raw != static_cast<unsigned char>(~m_settings.uiPreamble)) {
        return false;
    }
    const uint32_t received = m_ulWord;
    for (int i = 0; i < 4; ++i) {
        if (parityHolds(m_ulWord) && preambleOf(m_ulWord) == m_settings.uiPreamble) {
            m_bInSync = true;
            m_usNumWordsReceived = 0;
            m_usNumWordsExpected = 2;
            return true;
        }
        m_ulWord += 0x40000000u;
    }
    m_ulWord = received;
    return false;
}

void RTCM2DecoderC::storeWord()
{
    const uint32_t word = (m_ulWord & D30_STAR) ? ~m_ulWord : m_ulWord;
    unsigned char* at = m_aucFrame + 3 * m_usNumWordsReceived;
    at[0] = static_cast<unsigned char>(word >> 22);
    at[1] = static_cast<unsigned char>(word >> 14);
    at[2] = static_cast<unsigned char>(word >> 6);
    ++m_usNumWordsReceived;
    if (m_usNumWordsReceived == 2) {
        m_usNumWordsExpected = static_cast<uint16_t>((m_aucFrame[5] >> 3) + 2);
    }
}

void RTCM2DecoderC::takeBit(unsigned bit)
{
    m_ulWord = (m_ulWord << 1) | bit;
    ++m_usNumBits;
    if (m_usNumBits < 30) {
        return;
    }
    if (m_usNumBits > 30) {
        m_bInSync = false;
        m_usNumBits = 30;
    }
    takeWord();
}

void RTCM2DecoderC::takeWord()
{
    if (!m_bInSync) {
        if (!huntPreamble()) {
            return;
        }
    } else if (m_usNumWordsReceived > 0 && !parityHolds(m_ulWord)) {
        m_bInSync = false; // the count stays at 30: hunting goes on bit by bit
        return;
    }
    storeWord();
    if (m_usNumWordsReceived >= m_usNumWordsExpected) {
        provideRTCM2(m_aucFrame);
        m_bInSync = false;
    }
    m_usNumBits = 0;
}

unsigned short RTCM2DecoderC::decode(const unsigned char* bytes, unsigned short length)
{
    const unsigned bitsPerByte = m_settings.uiBitsPerByte == 8 ? 8 : 6;
    const unsigned usedBits = (1u << bitsPerByte) - 1u;
    const bool skipLineEnds = m_settings.bLineEnd;
    // The word and its bit count live in registers between the words.
    uint32_t word = m_ulWord;
    unsigned bits = m_usNumBits;
    for (unsigned short i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (skipLineEnds && (b == 10 || b == 13)) {
            continue;
        }
        if (bitsPerByte == 6 && (b & 0xC0) != 0x40) {
            m_bInSync = false;
            continue;
        }
        // The byte's bits in the order they are received, the first highest.
        const unsigned in = c_reversed.of[b & usedBits] >> (8 - bitsPerByte);
        if (bits + bitsPerByte < 30) {
            // No word completes within this byte: its bits go in at once.
            word = (word << bitsPerByte) | in;
            bits += bitsPerByte;
            continue;
        }
        // A word completes within this byte: the bits up to its end go in
        // at once. When the word was taken (the next one starts at a known
        // bit), the rest of the byte goes in at once too; while hunting for
        // a preamble, bit by bit.
        unsigned next = 0;
        if (bits < 30) {
            next = 30 - bits;
            m_ulWord = (word << next) | (in >> (bitsPerByte - next));
            m_usNumBits = 30;
            takeWord();
            if (m_usNumBits == 0) {
                const unsigned rest = bitsPerByte - next;
                word = (m_ulWord << rest) | (in & ((1u << rest) - 1u));
                bits = rest;
                continue;
            }
        } else {
            m_ulWord = word;
            m_usNumBits = static_cast<uint16_t>(bits);
        }
        for (unsigned k = next; k < bitsPerByte; ++k) {
            takeBit((b >> k) & 1u);
        }
        word = m_ulWord;
        bits = m_usNumBits;
    }
    m_ulWord = word;
    m_usNumBits = static_cast<uint16_t>(bits);
    const unsigned wordsNeeded = m_bInSync ? m_usNumWordsExpected - m_usNumWordsReceived : 2u;
    const unsigned bitsNeeded = wordsNeeded * 30 - std::min<unsigned>(m_usNumBits, 29);
    const unsigned bytesNeeded = std::max(1u, (bitsNeeded + bitsPerByte - 1) / bitsPerByte);
    m_readLimits.setNumBytes(static_cast<short>(std::min(bytesNeeded, unsigned{BYTE_BUFFER})));
    return length;
}

} // namespace CIO::RTCM2
