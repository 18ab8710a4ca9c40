/*
 * Finds lines by testing just the last byte of the buffer, which works because reset_() makes the
 * terminator and the start byte read triggers. decode() returns how many leading bytes are
 * finished with.
 */
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"

#include <algorithm>

namespace CIO::LINE {

namespace {
constexpr unsigned short OVERFLOW_DROP = 10;
}

LineDecoderC::LineDecoderC(unsigned short maxLength, short terminator, short start)
    : BSS::BIO::DecoderC(static_cast<unsigned short>(maxLength + OVERFLOW_DROP)), m_maxLength(maxLength),
      m_terminator(static_cast<unsigned char>(terminator)), m_start(start)
{
    reset_();
}

void LineDecoderC::reset_()
{
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(-1);
    m_readLimits.addTrigger(m_terminator);
    if (m_start > 0) {
        m_readLimits.addTrigger(static_cast<unsigned char>(m_start));
    }
}

void LineDecoderC::reset()
{
    BSS::BIO::DecoderC::reset();
    reset_();
}

unsigned short LineDecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    if (length == 0) {
        return 0;
    }
    const unsigned char last = buffer[length - 1];
    if (m_start > 0) {
        const auto start = static_cast<unsigned char>(m_start);
        if (last == start) {
            return static_cast<unsigned short>(length - 1); // the start byte begins the next line
        }
        if (last == m_terminator) {
            if (buffer[0] == start && length <= m_maxLength) {
                provideLine(buffer, length);
            }
            return length;
        }
    } else if (last == m_terminator) {
        // Skips the oldest bytes: with a limit of 256, a 260-byte line is passed on from byte 4.
        const unsigned short n = std::min(length, m_maxLength);
        provideLine(buffer + (length - n), n);
        return length;
    }
    // A full buffer without a line end gives up its oldest 10 bytes; with a start byte set, that
    // loses the start and so the line.
    return isBufferFull() ? OVERFLOW_DROP : 0;
}

} // namespace CIO::LINE
