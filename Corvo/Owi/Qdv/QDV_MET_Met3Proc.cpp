/*
 * Cuts the sensor's byte stream into sentences and turns each transducer sentence into one meteo
 * reading. The object is both decoder and consumer: decode passes each complete sentence to
 * procSentence, which delivers a reading or a failure to the sink. The echo of the set-up command
 * is passed over silently.
 */
#include "Owi/Qdv/QDV_MET_Met3Proc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace QDV::MET {

namespace {
constexpr unsigned char MET3_PROC_LF = 0x0A;
constexpr std::string_view SET_UP_ECHO = "$PASHS,\r\n";
} // namespace

DecoderC::DecoderC() : BSS::BIO::DecoderC(BUFFER_SIZE, BSS::BIO::ReadLimitsC(-1, MET3_PROC_LF)) {}

unsigned short DecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    const std::string_view held(reinterpret_cast<const char*>(buffer), length);
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = held.find('$', pos);
        if (start == std::string_view::npos) {
            // Without a '$' nothing held can start a sentence, so the bytes are all used up.
            return length;
        }
        const std::size_t end = held.find("\r\n", start);
        if (end == std::string_view::npos) {
            // Only a full buffer that starts with '$' is hopeless. Otherwise the bytes before the
            // '$' are given up, which makes room for the rest.
            if (start == 0 && isBufferFull()) {
                provideBadSentence(held.data());
                return length;
            }
            return static_cast<unsigned short>(start);
        }
        provideSentence(held.data() + start, static_cast<unsigned short>(end + 2 - start));
        pos = end + 2;
    }
}

Met3ProcC::Met3ProcC(unsigned short key, DeviceDataControllerC* store) : m_sink(key, QDV_DATA::KIND_METEO, store)
{
    OWI::NMEA::ReaderC::attach(this);
}

Met3ProcC::~Met3ProcC()
{
    OWI::NMEA::ReaderC::detach(this);
}

void Met3ProcC::procSentence(const char* sentence, unsigned short length)
{
    // sscanf needs a terminated string, and the sentence is a slice of the decoder's buffer.
    char text[BUFFER_SIZE + 1];
    const unsigned short kept = std::min<unsigned short>(length, BUFFER_SIZE);
    std::memcpy(text, sentence, kept);
    text[kept] = '\0';

    char types[3] = {};
    char units[3] = {};
    double values[3] = {};
    char lastId[11] = {};
    int firstIdAt = 0;
    // %n notes where the first id starts and does not count as a field, so 9 means that only the
    // last id is missing.
    const int fields = std::sscanf(text + 1, "PASHS,XDR,%c,%lf,%c,%n%*[^,],%c,%lf,%c,%*[^,],%c,%lf,%c,%10[^*]", &types[0],
                                   &values[0], &units[0], &firstIdAt, &types[1], &values[1], &units[1], &types[2],
                                   &values[2], &units[2], lastId);
    if ((fields != 9 && fields != 10) || types[0] != 'P' || types[1] != 'C' || types[2] != 'H') {
        if (std::string_view(text, kept).starts_with(SET_UP_ECHO)) {
            return;
        }
        m_sink.deliverFailure();
        return;
    }
    QDV_DATA reading;
    if (units[0] == 'B') {
        // Both units end on one scale: 1.013 with 'B' and 101300 with 'P' each give 1013.
        reading.pressure = values[0] * 1000.0;
        reading.pressureValid = 1;
    } else if (units[0] == 'P') {
        reading.pressure = values[0] * 0.01;
        reading.pressureValid = 1;
    }
    if (units[1] == 'C') {
        reading.temperature = values[1];
        reading.temperatureValid = 1;
    }
    if (units[2] == 'P') {
        reading.humidity = values[2];
        reading.humidityValid = 1;
    }
    if (fields == 10) {
        const char* firstId = text + 1 + firstIdAt;
        // The first id is used when both begin with the same character, otherwise the last one.
        if (firstId[0] == lastId[0]) {
            std::sscanf(firstId, "%10[^,]", reading.sensorId);
        } else {
            std::memcpy(reading.sensorId, lastId, sizeof lastId);
        }
        reading.sensorIdValid = 1;
    }
    m_sink.deliver(reading);
}

void Met3ProcC::procBadSentence(const char*)
{
    m_sink.deliverFailure();
}

} // namespace QDV::MET
