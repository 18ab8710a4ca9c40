#pragma once
// Collects bytes into a frame buffer until a frame may be complete and hands
// the held bytes to the format's decode(), which says how many it used.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"

#include <atomic>
#include <memory>

namespace BSS::BIO {

class DecoderC : public ReadConsumerC {
public:
    explicit DecoderC(unsigned short capacity);
    DecoderC(unsigned short capacity, const ReadLimitsC& limits);

    void procReadData(const unsigned char* data, unsigned short length) override;
    // Empties the frame buffer: on the thread that delivers the bytes, or
    // while none is delivered.
    void reset() override { m_held = 0; }
    // The same from any thread while bytes may be delivered: the reset runs
    // on the delivering thread before it takes the next bytes.
    void requestReset() { m_resetRequested.store(true, std::memory_order_release); }
    // Returns how many leading bytes of the frame were used (0: wait for more).
    virtual unsigned short decode(const unsigned char* frame, unsigned short length) = 0;

    // Frames that filled the buffer without being used and were discarded.
    unsigned long getDiscardedFrames() const { return m_discarded; }

protected:
    bool isBufferFull() const { return m_held >= m_capacity; }

private:
    unsigned short m_capacity;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned short m_held = 0;
    unsigned long m_discarded = 0;
    std::atomic<bool> m_resetRequested{false};
};

} // namespace BSS::BIO
