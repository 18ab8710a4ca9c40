/*
 * Turns a tilt sensor's sentences into readings. The object is both the decoder that takes the
 * port's bytes and the consumer of the sentences it finds. Each sentence callback ends in one
 * delivery to the sink, either a measurement or a failure.
 */
#include "Owi/Qdv/QDV_TLT_MD900TProc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

namespace QDV::TLT {

namespace {

constexpr double DEGREE = std::numbers::pi / 180.0;

// An angle in radians from its value and unit letter; none for a unit the
// sensor does not use.
std::optional<double> toRadians(double value, char unit)
{
    switch (unit) {
    case 'R':
        return value;
    case 'D':
        return value * DEGREE;
    case 'M':
        return value * 0.000001;
    case 'G':
        // One G is 0.9 degree, so 100 G is 90 degrees, about 1.5708 rad.
        return value * 0.9 * DEGREE;
    default:
        return std::nullopt;
    }
}

} // namespace

MD900TProcC::MD900TProcC(unsigned short key, unsigned short deviceType, DeviceDataControllerC* store)
    : m_deviceType(deviceType), m_sink(key, QDV_DATA::KIND_TILT, store)
{
    OWI::NMEA::ReaderC::attach(this);
}

MD900TProcC::~MD900TProcC()
{
    OWI::NMEA::ReaderC::detach(this);
}

void MD900TProcC::procSentence(const char* sentence, unsigned short length)
{
    // sscanf needs a terminated string, so the sentence is copied; anything beyond BUFFER_SIZE is
    // cut off.
    char text[BUFFER_SIZE + 1];
    const unsigned short kept = std::min<unsigned short>(length, BUFFER_SIZE);
    std::memcpy(text, sentence, kept);
    text[kept] = '\0';

    char types[3] = {};
    char units[3] = {};
    double values[3] = {};
    char name[11] = {};
    // The scan starts after the leading '$'. Starred conversions are not counted, so three groups
    // of letter, value and unit make nine fields. The tenth is the text after the '-': T-K12 gives
    // K12, while a plain T stops at nine.
    const int fields = std::sscanf(text + 1, "YXXDR,%c,%lf,%c,%*[^,],%c,%lf,%c,%*[^,],%c,%lf,%c,%*[^-]-%10[^*]",
                                   &types[0], &values[0], &units[0], &types[1], &values[1], &units[1], &types[2],
                                   &values[2], &units[2], name);
    if ((fields != 9 && fields != 10) || types[0] != 'A' || types[1] != 'A' || types[2] != 'C') {
        m_sink.deliverFailure();
        return;
    }
    QDV_DATA reading;
    // An unknown unit leaves only this angle without its valid flag; the rest of the reading is
    // still delivered.
    if (const auto tiltN = toRadians(values[0], units[0])) {
        reading.tiltN = *tiltN;
        reading.tiltNValid = 1;
    }
    if (const auto tiltE = toRadians(values[1], units[1])) {
        reading.tiltE = *tiltE;
        reading.tiltEValid = 1;
    }
    if (units[2] == 'C') {
        reading.temperature = values[2];
        reading.temperatureValid = 1;
    }
    if (fields == 10) {
        // The 11 bytes are up to ten characters and the terminator.
        std::memcpy(reading.sensorId, name, sizeof name);
        reading.sensorIdValid = 1;
    }
    m_sink.deliver(reading);
}

void MD900TProcC::procBadSentence(const char*)
{
    m_sink.deliverFailure();
}

} // namespace QDV::TLT
