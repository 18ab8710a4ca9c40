/*
 * Turns the bytes or sentences of three families of distance devices into readings and delivers
 * them to the store. The two byte protocols share a buffer that grows piece by piece; after each
 * piece the derived reader looks at the newest bytes, then empties the buffer or shifts it to find
 * the record boundary again. The sentence protocol gets whole sentences and splits them at the
 * commas. Distances end up as whole 0.1 mm and angles as radians, each with its own valid flag,
 * and unreadable input is reported as a failure.
 */
#include "Owi/Qdv/QDV_HPT_Procs.h"

#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace QDV::HPT {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr double DEGREE = std::numbers::pi / 180.0;

// A distance in 0.1 mm, or none when it does not fit the record.
std::optional<int32_t> toDistance(long long tenthsOfMm)
{
    if (tenthsOfMm < std::numeric_limits<int32_t>::min() || tenthsOfMm > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(tenthsOfMm);
}

// The same for a computed distance, truncated.
std::optional<int32_t> toDistance(double tenthsOfMm)
{
    // The negated comparison also turns away NaN, which compares false with everything. It has to
    // come before the cast, which is undefined for a value outside the range.
    if (!(std::fabs(tenthsOfMm) < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        return std::nullopt;
    }
    return static_cast<int32_t>(tenthsOfMm);
}

} // namespace

BufferedProcC::BufferedProcC(unsigned char trigger) : ReadConsumerC(BSS::BIO::ReadLimitsC(BUFFER_SIZE, trigger)) {}

void BufferedProcC::procReadData(const unsigned char* data, unsigned short length)
{
    // Each piece up to a trigger byte is looked at on its own, as if the
    // port had handed it over alone.
    while (length > 0) {
        const unsigned char* trigger =
            std::find_if(data, data + length, [this](unsigned char byte) { return m_readLimits.isTrigger(byte); });
        const unsigned char* piece = data;
        unsigned short size = trigger == data + length ? length : static_cast<unsigned short>(trigger - data + 1);
        data += size;
        length = static_cast<unsigned short>(length - size);
        // With 120 bytes held, a piece of 20 does not fit: the 120 are given up and the 20 start
        // the buffer afresh. Only a piece longer than the whole buffer loses its own tail.
        const bool overflowed = m_fill + size > BUFFER_SIZE;
        if (overflowed) {
            m_fill = 0;
            size = std::min(size, BUFFER_SIZE);
        }
        std::memcpy(m_buffer + m_fill, piece, size);
        m_fill = static_cast<unsigned short>(m_fill + size);
        process(overflowed);
    }
    updateLimits();
}

void BufferedProcC::dropFront(std::size_t count)
{
    count = std::min<std::size_t>(count, m_fill);
    std::memmove(m_buffer, m_buffer + count, m_fill - count);
    m_fill = static_cast<unsigned short>(m_fill - count);
    updateLimits();
}

void BufferedProcC::updateLimits()
{
    // A full buffer still asks for one byte, as a limit of 0 would leave no way to go on; that
    // byte then overflows and restarts the buffer.
    m_readLimits.setNumBytes(static_cast<short>(std::max(1, BUFFER_SIZE - m_fill)));
}

// ---- laser distance meter ----

namespace {

constexpr std::size_t WORD = 16;
constexpr std::size_t ONE_WORD_SPAN = 18; // a word and its line end
constexpr std::size_t TWO_WORD_SPAN = 34;
constexpr unsigned DISTANCE_WORD = 31;

enum class WordT { DISTANCE, IGNORED, FAILED };

// The distance of a distance word in 0.1 mm by its unit code.
WordT readDistance(const char* word, int32_t& distance)
{
    const char unit = word[5];
    const char* value = word + 6;
    long long tenths = 0;
    int number = 0;
    char sign = '+';
    unsigned whole = 0;
    unsigned part = 0;
    unsigned fraction = 0;
    switch (unit) {
    case '0':
    case '1':
    case '2':
    case '6': {
        if (std::sscanf(value, "%9d", &number) != 1) {
            return WordT::FAILED;
        }
        const long long n = number;
        // The factor turns the unit into 0.1 mm: 100 gives 1000 for '0', 3048 for '1', 2540 for
        // '2' and stays 100 for '6'. Multiplying first in 64 bits keeps the precision and cannot
        // overflow with nine characters of input.
        tenths = unit == '0' ? n * 10 : unit == '1' ? n * 3048 / 100 : unit == '2' ? n * 254 / 10 : n;
        break;
    }
    case '3':
        if (std::sscanf(value, "%c%6u%2u", &sign, &whole, &part) != 3) {
            return WordT::FAILED;
        }
        // Inches and 1/32 inches: 1/32 inch is 7.9375 tenths of a millimetre, written as 15875 /
        // 2000, and adding 1999 rounds up. So 2 inches and 1/32 give 508 + 8 = 516.
        tenths = static_cast<long long>(whole) * 254 + (static_cast<long long>(part) * 15875 + 1999) / 2000;
        break;
    case '8':
    case '9': {
        if (std::sscanf(value, "%c%4u%2u%2u", &sign, &whole, &part, &fraction) != 4) {
            return WordT::FAILED;
        }
        // The fraction counts 1/16 inch for '8' and 1/32 inch for '9', again rounded up. One
        // sixteenth is 15.875 and becomes 16.
        const long long f = unit == '8' ? (static_cast<long long>(fraction) * 15875 + 999) / 1000
                                        : (static_cast<long long>(fraction) * 15875 + 1999) / 2000;
        // Feet, inches and fraction add up: 5 feet, 3 inches and 1/16 give 15240 + 762 + 16 =
        // 16018. The sign is applied last, so a negative value is rounded by its magnitude as
        // well.
        tenths = static_cast<long long>(whole) * 3048 + static_cast<long long>(part) * 254 + f;
        if (sign == '-') {
            tenths = -tenths;
        }
        break;
    }
    default:
        // A value of two numbers is none of ours; a single one reads as 0.
        if (word[11] == '+' || word[11] == '-') {
            return WordT::IGNORED;
        }
        tenths = 0;
        break;
    }
    const std::optional<int32_t> fitted = toDistance(tenths);
    if (!fitted) {
        return WordT::FAILED;
    }
    distance = *fitted;
    return WordT::DISTANCE;
}

} // namespace

LaskoProcC::LaskoProcC(unsigned short key, DeviceDataControllerC* store)
    : BufferedProcC(LF), m_sink(key, QDV_DATA::KIND_HIDDEN_POINT, store)
{
}

// An answer starting with '@' goes before data words. While one is held but shorter than six
// characters, nothing else is looked at. Once it is long enough the whole buffer is dropped,
// whether or not it read as an error.
void LaskoProcC::process(bool)
{
    const std::string_view buffer = held();
    if (const std::size_t at = buffer.find('@'); at != std::string_view::npos) {
        if (buffer.size() <= at + 5) {
            return; // the rest of the answer is on its way
        }
        unsigned code = 0;
        const std::string answer(buffer.substr(at, 6));
        if (answer[5] == CR && answer[1] == 'E' && std::sscanf(answer.c_str() + 2, "%3u", &code) == 1) {
            QDV_DATA reading;
            reading.errorCode = code;
            reading.errorCodeValid = 1;
            m_sink.deliver(reading);
        }
        empty();
        return;
    }
    // A line end closes the word before it; more than two words' room
    // without one means the word two places back is complete.
    const bool lineEnded = buffer.size() >= ONE_WORD_SPAN && buffer.back() == LF;
    if (!lineEnded && buffer.size() < TWO_WORD_SPAN) {
        return;
    }
    // The word is found by counting back from the end of the buffer. With 20 bytes held and a line
    // end, it is bytes 2 to 17, followed by CR LF.
    const std::size_t span = lineEnded ? ONE_WORD_SPAN : TWO_WORD_SPAN;
    char word[WORD + 1] = {};
    std::memcpy(word, buffer.data() + buffer.size() - span, WORD);
    // A word ends in a blank. Anything else there means the count back landed off a word boundary,
    // so the bytes are shifted instead of being read as a value.
    if (word[WORD - 1] != ' ') {
        resynchronise(span);
        return;
    }
    takeWord(word);
    empty();
}

// Puts the last blank at index 31 or, failing that, at 15, the last place of a second or first
// word. A blank at 40 drops 9 bytes, one at 20 drops 5. Without a usable blank only the last
// `wordSpan` bytes stay; the caller has checked that at least that many are held, so the
// subtraction cannot wrap.
void LaskoProcC::resynchronise(std::size_t wordSpan)
{
    const std::string_view buffer = held();
    const std::size_t blank = buffer.rfind(' ');
    if (blank != std::string_view::npos && blank >= 2 * WORD - 1) {
        dropFront(blank - (2 * WORD - 1));
    } else if (blank != std::string_view::npos && blank >= WORD - 1) {
        dropFront(blank - (WORD - 1));
    } else {
        dropFront(buffer.size() - wordSpan);
    }
}

void LaskoProcC::takeWord(const char* word)
{
    unsigned index = 0;
    if (std::sscanf(word, "%4u", &index) != 1) {
        m_sink.deliverFailure();
        return;
    }
    // Words with another index are valid data of no interest here, so they are passed over without
    // a failure.
    if (index != DISTANCE_WORD) {
        return;
    }
    QDV_DATA reading;
    switch (readDistance(word, reading.distance)) {
    case WordT::DISTANCE:
        reading.distanceValid = 1;
        m_sink.deliver(reading);
        break;
    case WordT::FAILED:
        m_sink.deliverFailure();
        break;
    case WordT::IGNORED:
        break;
    }
}

// The time-out code doubles as "no answer yet". It is set before attaching, because from then on
// the port's reader task may call process.
LaskoCmdProcC::LaskoCmdProcC(BSS::BIO::ReaderC* reader)
    : XferProcC(static_cast<unsigned char>(LF)), m_verdict(CPI::RC_TIME_OUT)
{
    attachToReader(reader);
}

LaskoCmdProcC::~LaskoCmdProcC()
{
    detachFromReader();
}

void LaskoCmdProcC::process(bool overflowed)
{
    // The first verdict stands; whatever arrives later must not change what the waiting caller
    // reads.
    if (m_verdict != CPI::RC_TIME_OUT) {
        return;
    }
    const std::string_view buffer = held();
    const std::size_t at = buffer.find('@');
    // An overflow has thrown away the front of the answer, so it can no longer be judged and
    // counts as refused.
    if (overflowed) {
        m_verdict = CPI::RC_NOTOK;
    } else if (at != std::string_view::npos && buffer.size() > at + 5 && buffer[at + 1] == 'E' &&
               buffer[at + 5] == CR) {
        m_verdict = CPI::RC_NOTOK;
    } else if (buffer.starts_with("?\r\n")) {
        m_verdict = CPI::RC_OK;
    }
    // The verdict is stored before the signal, so the woken caller finds it in place.
    if (m_verdict != CPI::RC_TIME_OUT) {
        signal();
    }
}

// ---- laser binocular ----

namespace {

// The record's checksum field against the sum of its first seven bytes.
bool checksumMatches(const char* record, unsigned checksum)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        sum += static_cast<unsigned char>(record[i]);
    }
    return (sum & 0xFF) == checksum;
}

// The value of a measurement record with its letter, when it reads and its
// checksum matches.
std::optional<double> recordValue(const char* record, const char* format)
{
    double value = 0.0;
    unsigned checksum = 0;
    if (std::sscanf(record, format, &value, &checksum) != 2 || !checksumMatches(record, checksum)) {
        return std::nullopt;
    }
    return value;
}

// Scales a raw angle so that 31416 becomes pi; one step is thus almost exactly 0.0001 radian.
constexpr double VECTOR_ANGLE = std::numbers::pi / 31416.0;

} // namespace

VectorProcC::VectorProcC(unsigned short key, DeviceDataControllerC* store)
    : BufferedProcC(CR), m_sink(key, QDV_DATA::KIND_HIDDEN_POINT, store)
{
}

void VectorProcC::process(bool)
{
    const std::string_view buffer = held();
    if (buffer.size() < GROUP) {
        return;
    }
    // The newest 30 bytes are taken as three records of ten. The extra byte of each stays zero and
    // ends the string for sscanf.
    char records[3][RECORD + 1] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        std::memcpy(records[i], buffer.data() + buffer.size() - GROUP + i * RECORD, RECORD);
    }
    for (const char* record : records) {
        unsigned code = 0;
        unsigned checksum = 0;
        // An error record in any of the three places wins over a measurement. The test for '\0' is
        // needed because strchr also finds the terminator of its string.
        if (std::strchr("CMR", record[0]) != nullptr && record[0] != '\0' &&
            std::sscanf(record + 1, "%6x%2x\r", &code, &checksum) == 2 && checksumMatches(record, checksum)) {
            QDV_DATA reading;
            reading.errorCode = code;
            reading.errorCodeValid = 1;
            m_sink.deliver(reading);
            empty();
            return;
        }
    }
    // A 'd' in the first place shows that the group is aligned: distance, azimuth, elevation.
    if (records[0][0] == 'd') {
        const std::optional<double> distance = recordValue(records[0], "d%6lf%2x\r");
        const std::optional<double> azimuth = recordValue(records[1], "a%6lf%2x\r");
        const std::optional<double> elevation = recordValue(records[2], "e%6lf%2x\r");
        QDV_DATA reading;
        // This flag is provisional: a horizontal distance computed below clears it, and one that
        // does not fit the record sets it.
        reading.processingFailure = distance && azimuth && elevation ? 0 : 1;
        if (azimuth) {
            reading.azimuth = *azimuth * VECTOR_ANGLE;
            reading.azimuthValid = 1;
        }
        if (elevation) {
            reading.inclination = *elevation * VECTOR_ANGLE;
            reading.inclinationValid = 1;
        }
        // Reduces the slope distance to the horizontal; the factor 100 gives 0.1 mm. A raw 1000 at
        // elevation 0 becomes 100000, which is 10 m, and at 10472 (60 degrees) about half of that.
        const std::optional<int32_t> horizontal =
            distance && elevation ? toDistance(std::cos(reading.inclination) * *distance * 100.0) : std::nullopt;
        if (horizontal) {
            reading.distance = *horizontal;
            reading.distanceValid = 1;
            reading.processingFailure = 0;
        } else if (distance && elevation) {
            reading.processingFailure = 1;
        }
        m_sink.deliver(reading);
        empty();
        return;
    }
    // The group is out of step, so the last 'd' moves to the front and the next bytes can complete
    // it. With 'd' at 12 of 30 bytes, 18 stay and 12 more are awaited. Without a later 'd' only
    // the newest 30 bytes stay.
    const std::size_t lastD = buffer.rfind('d');
    if (lastD != std::string_view::npos && lastD > 0) {
        dropFront(lastD);
    } else {
        dropFront(buffer.size() - GROUP);
    }
}

// ---- laser sentences ----

namespace {

// Tells which value and unit pairs follow the form's name; those present come in the order of the
// flags.
struct FormT {
    const char* name;
    bool distance;
    bool azimuth;
    bool inclination;
};

constexpr FormT FORMS[] = {
    {"HV", true, true, true},
    {"HD", true, false, true},
    {"AZ", false, true, false},
    {"SD", true, false, false},
};

const FormT* findForm(const std::string& name)
{
    for (const FormT& form : FORMS) {
        if (name == form.name) {
            return &form;
        }
    }
    return nullptr;
}

// The sentence's fields after the '$', up to its '*'.
std::vector<std::string> fieldsOf(const char* sentence, unsigned short length)
{
    // The guard keeps the unsigned length from wrapping on an empty sentence. Without a '*' the
    // find gives npos and the whole text is kept.
    std::string_view text(sentence + 1, length > 0 ? length - 1u : 0u);
    text = text.substr(0, text.find('*'));
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        // Two commas in a row give an empty field, so later fields keep their positions. For the
        // last field the count is huge and substr cuts it to what is left.
        fields.emplace_back(text.substr(from, comma - from));
        if (comma == std::string_view::npos) {
            return fields;
        }
        from = comma + 1;
    }
}

std::optional<double> angleOf(double value, const std::string& unit)
{
    if (unit == "D") {
        return value * DEGREE;
    }
    if (unit == "G") {
        // 400 gon make a full circle, so 100 become 90 degrees. A unit other than these two yields
        // no angle, and the caller leaves the value not valid.
        return value * 0.9 * DEGREE;
    }
    return std::nullopt;
}

// A number that fills its field; none otherwise.
std::optional<double> numberOf(const std::string& field)
{
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

} // namespace

LaserProcC::LaserProcC(unsigned short key, unsigned short kind, DeviceDataControllerC* store)
    : m_kind(kind), m_sink(key, QDV_DATA::KIND_HIDDEN_POINT, store)
{
    // The object is its own consumer: its decoder half cuts the sentences and hands them to
    // procSentence below.
    OWI::NMEA::ReaderC::attach(this);
}

LaserProcC::~LaserProcC()
{
    OWI::NMEA::ReaderC::detach(this);
}

void LaserProcC::procSentence(const char* sentence, unsigned short length)
{
    const std::vector<std::string> fields = fieldsOf(sentence, length);
    const FormT* form = fields.size() >= 2 && fields[1].size() == 2 ? findForm(fields[1]) : nullptr;
    const bool accepted = form != nullptr && (m_kind == 4 || (m_kind == 2 && fields[0] == "PMDLA" && fields[1] == "HV") ||
                                              (m_kind == 3 && fields[0] == "PLTIT" && fields[1] == "HV"));
    if (!accepted) {
        m_sink.deliverFailure();
        return;
    }
    QDV_DATA reading;
    std::size_t next = 2;
    // Each group is a value and its unit; an empty value (or the
    // placeholder of the first kind) skips it.
    auto group = [&](const char* placeholder) -> std::optional<std::pair<double, std::string>> {
        const std::size_t at = next;
        // Moves on by a pair even when the value is skipped, so the next group stays aligned. In
        // "HV" the distance is in fields 2 and 3, the azimuth in 4 and 5, the inclination in 6 and
        // 7.
        next += 2;
        if (at >= fields.size() || fields[at].empty() || (m_kind == 2 && fields[at] == placeholder)) {
            return std::nullopt;
        }
        const std::optional<double> value = numberOf(fields[at]);
        if (!value) {
            reading.processingFailure = 1;
            return std::nullopt;
        }
        // A missing unit field becomes an empty string, which matches no unit.
        return std::make_pair(*value, at + 1 < fields.size() ? fields[at + 1] : std::string());
    };
    if (form->distance) {
        if (const auto distance = group("999.99")) {
            const float metres = static_cast<float>(distance->first);
            const std::string& unit = distance->second;
            if (unit == "M" || unit == "F") {
                // 12.5 with "M" becomes 125000 and 10 with "F" becomes 30480, both in 0.1 mm.
                const float tenths = metres * (unit == "M" ? 10000.0f : 3048.0f);
                if (const auto fitted = toDistance(static_cast<double>(tenths))) {
                    reading.distance = *fitted;
                    reading.distanceValid = 1;
                } else {
                    reading.processingFailure = 1;
                }
            }
        }
    }
    if (form->azimuth) {
        if (const auto azimuth = group("000.0")) {
            if (const auto radians = angleOf(azimuth->first, azimuth->second)) {
                reading.azimuth = *radians;
                reading.azimuthValid = 1;
            }
        }
    }
    if (form->inclination) {
        if (const auto inclination = group("000.0")) {
            if (const auto radians = angleOf(inclination->first, inclination->second)) {
                reading.inclination = *radians;
                reading.inclinationValid = 1;
            }
        }
    }
    m_sink.deliver(reading);
}

void LaserProcC::procBadSentence(const char*)
{
    m_sink.deliverFailure();
}

} // namespace QDV::HPT
