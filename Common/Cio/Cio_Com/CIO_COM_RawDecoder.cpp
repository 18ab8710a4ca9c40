/*
 * Collects incoming bytes one at a time into its own buffer, with the state kept between calls, so
 * a packet or an escape pair may be split over several reads. A finished packet goes to the
 * consumers before reset clears the fill count.
 */
#include "Cio/Cio_Com/CIO_COM_RawDecoder.h"

#include "Cio/Cio_Com/CIO_COM_RawEncoder.h"

namespace CIO::COM {

RawDecoderC::RawDecoderC()
{
    reset();
}

void RawDecoderC::setBinaryMode(bool binary, bool single)
{
    m_binary = binary;
    // Single-byte packets exist only in binary mode.
    m_single = binary && single;
    if (m_single) {
        m_readLimits.addTrigger(SINGLE_BYTE_PACKET);
    } else {
        m_readLimits.delTrigger(SINGLE_BYTE_PACKET);
    }
}

void RawDecoderC::reset()
{
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(CAPACITY);
    m_readLimits.addTrigger(CR);
    // The trigger set was just cleared, so this one must be added again.
    if (m_single) {
        m_readLimits.addTrigger(SINGLE_BYTE_PACKET);
    }
    m_state = NORMAL;
    m_fill = 0;
}

void RawDecoderC::procReadData(const unsigned char* bytes, unsigned short length)
{
    for (unsigned short i = 0; i < length && m_state != COMPLETE && m_state != BROKEN; ++i) {
        const unsigned char b = bytes[i];
        if (isBufferFull()) {
            m_state = BROKEN;
        } else if (m_state == ESCAPED) {
            if (b == ESCAPE || b == ESCAPED_CR) {
                // DD DD gives DD, DD 02 gives CR.
                m_buffer[m_fill++] = b == ESCAPE ? ESCAPE : CR;
                m_state = NORMAL;
            } else {
                m_buffer[m_fill++] = b;
                m_state = BROKEN;
            }
        } else if (b == ESCAPE && m_binary) {
            m_state = ESCAPED;
        } else if (b == CR) {
            // The NUL is not counted in the length.
            m_buffer[m_fill] = 0;
            m_state = COMPLETE;
        } else if (m_fill == 0 && b == LF) {
            // Skips the LF of a preceding CR LF.
            continue;
        } else if (m_fill == 0 && b == SINGLE_BYTE_PACKET && m_single) {
            m_buffer[m_fill++] = b;
            m_state = COMPLETE;
        } else {
            m_buffer[m_fill++] = b;
        }
    }
    if (m_state == COMPLETE) {
        provideRequest(m_buffer, m_fill);
        reset();
    } else if (m_state == BROKEN) {
        reset();
    }
}

} // namespace CIO::COM
