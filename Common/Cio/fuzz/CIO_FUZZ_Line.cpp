// Fuzz target: text lines with and without a start byte, in chunks.
#include "Cio/Cio_Line/CIO_LINE_LineDecoder.h"
#include "Cio/fuzz/CIO_FUZZ_Feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    CIO::LINE::LineDecoderC decoder(static_cast<unsigned short>(data[0] % 64 + 1), 0x0A,
                                     static_cast<short>(data[0] & 0x80 ? 0x24 : -1));
    CIO::FUZZ::feedInChunks(decoder, data + 1, size - 1, data[0]);
    return 0;
}
