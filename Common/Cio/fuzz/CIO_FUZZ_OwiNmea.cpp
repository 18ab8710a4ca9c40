// Fuzz target: the outside-world interface's text sentence reader, in
// chunks. Every sentence handed on must be framed and carry its checksum.
#include "Cio/fuzz/CIO_FUZZ_Feed.h"
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"

#include <cstdlib>

namespace {
class CheckingConsumerC : public OWI::NMEA::ConsumerC {
public:
    void procSentence(const char* sentence, unsigned short length) override
    {
        unsigned char sum = 0;
        for (unsigned short i = 1; i + 5 < length; ++i) {
            sum ^= static_cast<unsigned char>(sentence[i]);
        }
        static constexpr char digits[] = "0123456789ABCDEF";
        if (length < 6 || sentence[0] != '$' || sentence[length - 5] != '*' || sentence[length - 2] != '\r' ||
            sentence[length - 4] != digits[sum >> 4] || sentence[length - 3] != digits[sum & 0x0F]) {
            std::abort();
        }
    }
    void procBadSentence(const char* sentence) override
    {
        // The trailer after the '$' is in the buffer: reading up to it stays inside.
        if (sentence[0] != '$') {
            std::abort();
        }
        unsigned short i = 1;
        while (sentence[i] != '*' || sentence[i + 3] != '\r') {
            if (++i >= OWI::NMEA::DecoderC::BUFFER_SIZE) {
                std::abort();
            }
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    OWI::NMEA::DecoderC decoder;
    CheckingConsumerC consumer;
    decoder.attach(&consumer);
    CIO::FUZZ::feedInChunks(decoder, data + 1, size - 1, data[0]);
    decoder.detach(&consumer);
    return 0;
}
