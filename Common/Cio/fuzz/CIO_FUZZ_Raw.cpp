// Fuzz target: remote-command packets in both modes, delivered as a port
// does, up to and including each trigger byte.
#include "Cio/Cio_Com/CIO_COM_RawDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    CIO::COM::RawDecoderC decoder;
    decoder.setBinaryMode((data[0] & 1) != 0, (data[0] & 2) != 0);
    for (size_t at = 1; at < size;) {
        size_t end = at;
        while (end < size && !decoder.getReadLimits()->isTrigger(data[end])) {
            ++end;
        }
        end = std::min(end + 1, size);
        decoder.procReadData(data + at, static_cast<unsigned short>(std::min<size_t>(end - at, 65535)));
        at = end;
    }
    return 0;
}
