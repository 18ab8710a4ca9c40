/*
 * Feeds short inputs to a line decoder in random chunks of one to five bytes and compares the
 * collected lines with the expected ones. Two seeds per case let the chunk borders fall in
 * different places.
 */
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"

#include <gtest/gtest.h>

using namespace CIO::LINE;
using CIO::TEST::BytesT;

namespace {

class LineCollectorC : public LineConsumerC {
public:
    void procLine(const unsigned char* bytes, unsigned short length) override { lines.emplace_back(bytes, bytes + length); }
    std::vector<BytesT> lines;
};

struct LineCaseT {
    const char* name;
    short start;
    BytesT input;
    std::vector<BytesT> lines;
};

} // namespace

TEST(LineDecoder, LinesWithAndWithoutStartByte)
{
    // 300 bytes against a limit of 256: without a start byte the last 256, line feed included,
    // must survive.
    BytesT longLine(300, 'a');
    longLine.back() = 0x0A;
    const LineCaseT cases[] = {
        {"plain line", -1, {0x41, 0x42, 0x43, 0x0A}, {{0x41, 0x42, 0x43, 0x0A}}},
        {"long line keeps its end", -1, longLine, {BytesT(longLine.end() - 256, longLine.end())}},
        {"start byte drops what comes before", 0x24, {0x78, 0x78, 0x24, 0x41, 0x0A}, {{0x24, 0x41, 0x0A}}},
        {"line without start byte is dropped", 0x24, {0x41, 0x42, 0x0A}, {}},
        {"two lines", 0x24, {0x24, 0x31, 0x0A, 0x24, 0x32, 0x0A}, {{0x24, 0x31, 0x0A}, {0x24, 0x32, 0x0A}}},
        {"too long with start byte is dropped", 0x24, [] {
             BytesT b(300, 'b');
             // The same length with a start byte is dropped whole, not cut.
             b.front() = 0x24;
             b.back() = 0x0A;
             return b;
         }(), {}},
    };
    for (const LineCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned seed : {1u, 2u}) {
            // A new decoder for each seed, so no bytes are left over from the run before.
            LineDecoderC decoder(256, 0x0A, c.start);
            LineCollectorC collector;
            decoder.attach(&collector);
            CIO::TEST::feedInChunks(decoder, c.input, seed, 5);
            EXPECT_EQ(collector.lines, c.lines);
            decoder.detach(&collector);
        }
    }
}
