#pragma once
// Test helpers for codecs: recordings from the shared data folder, fed to a
// read consumer in random chunk sizes as a port would deliver them.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "testsupport/TestSupport.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace CIO::TEST {

using BytesT = std::vector<unsigned char>;

// A recording of the shared gnss folder; the test checks it with
// TS_REQUIRE_DATA(recordingName(name)) first.
inline std::string recordingName(const std::string& name) { return "gnss/" + name; }
inline BytesT readRecording(const std::string& name)
{
    return TestSupport::readBytes(TestSupport::dataPath(recordingName(name)));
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
