#include "Owi/Nmea/OWI_NMEA_Encoder.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Owi/Nmea/OWI_NMEA_Checksum.h"

#include <cstdio>
#include <cstring>

namespace OWI::NMEA {

namespace {
// The header goes in front of the body, joined to it by a comma; then the
// trailer. `header` has exactly bodyOffset - 1 characters.
unsigned short completeSentence(char* buffer, unsigned short capacity, unsigned short bodyOffset,
                                unsigned short bodyEnd, const char* header)
{
    if (bodyEnd < bodyOffset || bodyEnd + EncoderC::TRAILER_SIZE > capacity) {
        return 0;
    }
    std::memcpy(buffer, header, bodyOffset - 1u);
    buffer[bodyOffset - 1] = ',';
    const auto bytes = reinterpret_cast<unsigned char*>(buffer);
    char digits[3];
    computeChecksum(bytes + 1, bytes + bodyEnd, digits);
    char* at = buffer + bodyEnd;
    *at++ = static_cast<char>(CHECKSUM_MARK);
    *at++ = digits[0];
    *at++ = digits[1];
    *at++ = '\r';
    *at = '\n';
    return static_cast<unsigned short>(bodyEnd + EncoderC::TRAILER_SIZE);
}
} // namespace

void EncoderC::init(BSS::BIO::WriterC* writer)
{
    m_first = writer;
    m_second = nullptr;
}

void EncoderC::clear()
{
    m_first = nullptr;
    m_second = nullptr;
}

unsigned short EncoderC::frameSentence(const char* code, bool makerHeader, unsigned short bodyEnd, char* buffer,
                                       unsigned short capacity)
{
    char header[MAKER_BODY_OFFSET];
    if (makerHeader) {
        std::snprintf(header, sizeof header, "$PKVAR,%3.3s", code);
        return completeSentence(buffer, capacity, MAKER_BODY_OFFSET, bodyEnd, header);
    }
    std::snprintf(header, sizeof header, "$GP%3.3s", code);
    return completeSentence(buffer, capacity, TALKER_BODY_OFFSET, bodyEnd, header);
}

unsigned short EncoderC::frameTalkerSentence(const char* code, const char* talker, unsigned short bodyEnd,
                                             char* buffer, unsigned short capacity)
{
    char header[TALKER_BODY_OFFSET];
    std::snprintf(header, sizeof header, "$%2.2s%3.3s", talker, code);
    return completeSentence(buffer, capacity, TALKER_BODY_OFFSET, bodyEnd, header);
}

unsigned short EncoderC::writeSentence(const char* sentence, unsigned short length)
{
    if (length == 0) {
        return 0;
    }
    const auto bytes = reinterpret_cast<const unsigned char*>(sentence);
    if (m_first != nullptr) {
        m_first->write(bytes, length);
    }
    if (m_second != nullptr) {
        m_second->write(bytes, length);
    }
    return length;
}

unsigned short EncoderC::sendAck(const char* code, unsigned char result)
{
    char buffer[MAKER_BODY_OFFSET + 16 + TRAILER_SIZE];
    const int body = std::snprintf(buffer + MAKER_BODY_OFFSET, 16, "%3.3s,%1d", code,
                                   static_cast<int>(static_cast<signed char>(result)));
    const unsigned short length = frameSentence("ACK", true, static_cast<unsigned short>(MAKER_BODY_OFFSET + body),
                                                buffer, sizeof buffer);
    return writeSentence(buffer, length);
}

} // namespace OWI::NMEA
