#pragma once
// Test helpers for codecs: recordings from the shared data folder, fed to a
// read consumer in random chunk sizes as a port would deliver them.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace CIO::TEST {

using BytesT = std::vector<unsigned char>;

// Empty when the recording is missing; the caller skips then.
inline BytesT readRecording(const std::string& name)
{
    std::ifstream in(std::string(FS_TEST_DATA_DIR) + "/gnss/" + name, std::ios::binary);
    return in ? BytesT(std::istreambuf_iterator<char>(in), {}) : BytesT();
}

inline void feedInChunks(BSS::BIO::ReadConsumerC& consumer, const BytesT& bytes, unsigned seed, size_t maxChunk = 700)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> size(1, maxChunk);
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(size(random), bytes.size() - at);
        consumer.procReadData(bytes.data() + at, static_cast<unsigned short>(n));
        at += n;
    }
}

inline void feed(BSS::BIO::ReadConsumerC& consumer, const BytesT& bytes)
{
    consumer.procReadData(bytes.data(), static_cast<unsigned short>(bytes.size()));
}

} // namespace CIO::TEST
