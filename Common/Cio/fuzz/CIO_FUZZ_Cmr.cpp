// Fuzz target: a CMR byte stream through the packet and message decoders,
// and the same bytes as the data of good CMR, CMR+ and own type-7 packets.
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiDecoder.h"
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"
#include "Cio/fuzz/CIO_FUZZ_Feed.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CIO::CMR;
    if (size < 2) {
        return 0;
    }
    CMRDecoderC packets;
    CMRHiDecoderC messages;
    CMRHiScanDecoderC scan;
    packets.attach(&messages);
    packets.attach(&scan);
    messages.SetRefStnAcceptance({static_cast<int32_t>(data[0] % 3), static_cast<uint16_t>(data[1] & 0x1F)});
    CIO::FUZZ::feedInChunks(packets, data + 1, size - 1, data[0]);

    // The rest cut into packets of data-driven lengths, for the CMR+ pages to meet.
    unsigned char packet[MAX_PACKET_LENGTH];
    const unsigned char types[] = {TYPE_CMR, TYPE_CMR_PLUS, TYPE_OWN};
    for (size_t at = 1; at < size;) {
        const size_t n = std::min<size_t>(data[at] % 64 + 1, size - at - 1);
        if (n == 0) {
            break;
        }
        std::memcpy(packet + 4, data + at + 1, n);
        wrapCMRMsg(types[data[at] % 3], static_cast<unsigned char>(n), sizeof packet, packet);
        messages.procCMR(packet);
        at += n + 1;
    }
    packets.detach(&scan);
    packets.detach(&messages);
    return 0;
}
