#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"

#include <algorithm>
#include <cstring>

namespace BSS::BIO {

DecoderC::DecoderC(unsigned short capacity) : DecoderC(capacity, ReadLimitsC()) {}

DecoderC::DecoderC(unsigned short capacity, const ReadLimitsC& limits)
    : ReadConsumerC(limits), m_capacity(capacity), m_buffer(std::make_unique<unsigned char[]>(capacity))
{
}

void DecoderC::procReadData(const unsigned char* data, unsigned short length)
{
    if (m_resetRequested.load(std::memory_order_relaxed) &&
        m_resetRequested.exchange(false, std::memory_order_acquire)) {
        reset();
    }
    while (length > 0) {
        // 1. The next chunk: the room left, and no more than a positive count asks for.
        unsigned short chunk = std::min<unsigned short>(length, static_cast<unsigned short>(m_capacity - m_held));
        const short wanted = m_readLimits.getNumBytes();
        if (wanted > 0 && wanted < chunk) {
            chunk = static_cast<unsigned short>(wanted);
        }
        // 2. End the chunk just after its first trigger byte.
        if (!m_readLimits.isTriggerSetEmpty()) {
            for (unsigned short i = 0; i < chunk; ++i) {
                if (m_readLimits.isTrigger(data[i])) {
                    chunk = static_cast<unsigned short>(i + 1);
                    break;
                }
            }
        }
        // 3. Hold it.
        std::memcpy(m_buffer.get() + m_held, data, chunk);
        m_held = static_cast<unsigned short>(m_held + chunk);
        data += chunk;
        length = static_cast<unsigned short>(length - chunk);
        m_readLimits.decNumBytes(static_cast<short>(chunk));
        // 4. Offer the frame when the count ran out, a trigger ended it or the buffer is full.
        if (m_readLimits.getNumBytes() == 0 || (m_held > 0 && m_readLimits.isTrigger(m_buffer[m_held - 1])) ||
            isBufferFull()) {
            const unsigned short used = std::min(decode(m_buffer.get(), m_held), m_held);
            if (used > 0) {
                std::memmove(m_buffer.get(), m_buffer.get() + used, m_held - used);
                m_held = static_cast<unsigned short>(m_held - used);
            }
            m_readLimits.decNumBytes(static_cast<short>(m_held));
        }
        // 5. A full buffer that decode could not use is given up, and counted.
        if (isBufferFull()) {
            ++m_discarded;
            reset();
        }
        if (chunk == 0) {
            break; // no room and nothing used: cannot make progress
        }
    }
}

} // namespace BSS::BIO
