#pragma once
// Collects bytes into a frame buffer until a frame may be complete and hands
// the held bytes to the format's decode(), which says how many it used.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"

#include <memory>

namespace BSS::BIO {

class DecoderC : public ReadConsumerC {
public:
    explicit DecoderC(unsigned short capacity);
    DecoderC(unsigned short capacity, const ReadLimitsC& limits);

    void procReadData(const unsigned char* data, unsigned short length) override;
    // Empties the frame buffer.
    void reset() override { m_held = 0; }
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
};

} // namespace BSS::BIO
