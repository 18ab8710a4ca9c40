#include "Owi/Nmea/OWI_NMEA_Decoder.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"

namespace OWI::NMEA {

namespace {
constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

// A trailer at `star`: '*', two characters, CR, then LF, or CR LF, or a CR
// that is the last byte held. The caller guarantees star + 4 < length.
bool isTrailer(const unsigned char* buffer, unsigned star, unsigned length)
{
    if (buffer[star] != CHECKSUM_MARK || buffer[star + 3] != CR) {
        return false;
    }
    const unsigned char after = buffer[star + 4];
    if (after == LF) {
        return true;
    }
    return after == CR && (star + 5 == length || buffer[star + 5] == LF);
}
} // namespace

DecoderC::DecoderC() : BSS::BIO::DecoderC(BUFFER_SIZE, BSS::BIO::ReadLimitsC(-1, LF)) {}

unsigned short DecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    unsigned pos = 0;
    unsigned star = 0; // the trailer found last
    while (pos < length) {
        if (buffer[pos] != SENTENCE_START) {
            ++pos;
            continue;
        }
        // A '$' before the trailer found last belongs to the same trailer.
        if (star <= pos) {
            star = pos + 1;
            while (star + 4 < length && !isTrailer(buffer, star, length)) {
                ++star;
            }
        }
        if (star + 4 >= length) {
            break; // the trailer has not arrived: keep the sentence
        }
        const auto sentence = reinterpret_cast<const char*>(buffer + pos);
        const auto sentenceLength = static_cast<unsigned short>(star - pos + 5);
        if (isChecksumValid(sentence, sentenceLength)) {
            provideSentence(sentence, sentenceLength);
            // After CR CR LF the final LF is skipped as well.
            pos = buffer[star + 4] == CR ? star + 6 : star + 5;
        } else {
            provideBadSentence(sentence);
            ++pos;
        }
    }
    return static_cast<unsigned short>(pos < length ? pos : length);
}

bool DecoderC::isChecksumValid(const char* sentence, unsigned short length)
{
    if (length < 6) {
        return false;
    }
    const auto bytes = reinterpret_cast<const unsigned char*>(sentence);
    char digits[3];
    computeChecksum(bytes + 1, bytes + length - 5, digits);
    return sentence[length - 4] == digits[0] && sentence[length - 3] == digits[1];
}

} // namespace OWI::NMEA
