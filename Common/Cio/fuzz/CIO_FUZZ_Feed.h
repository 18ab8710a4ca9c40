#pragma once
// Feeds fuzz input to a read consumer in chunks whose sizes follow a seed
// byte, as a port would deliver it.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace CIO::FUZZ {

inline void feedInChunks(BSS::BIO::ReadConsumerC& consumer, const uint8_t* data, size_t size, uint8_t seed)
{
    unsigned state = seed | 1u;
    for (size_t at = 0; at < size;) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(1 + (state >> 16) % 300, size - at);
        consumer.procReadData(data + at, static_cast<unsigned short>(n));
        at += n;
    }
}

} // namespace CIO::FUZZ
