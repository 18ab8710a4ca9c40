/*
 * Turns navigation records into the text of NMEA and proprietary sentences, and angles into degree
 * notation. Each encoder passes a lambda that prints the body to one of two framing helpers; the
 * helper runs it on the middle of a stack buffer, with room kept in front for the header and
 * behind for the trailer, then hands the finished text to the EncoderC. Failure is sticky in
 * BodyPrinterC, so the lambdas print on without checking and the helper looks once, returning 0
 * with nothing written for that sentence. Angles arrive in radians and all pass through
 * splitDegreesMinutes, which checks their range and rounds them. Unknown values still get their
 * commas, because a reader finds fields by position.
 */
#include "Owi/Nmea/OWI_NMEA_Format.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_MessageRecords.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

namespace OWI::NMEA {

namespace {
// Tied to the "%07u" in the angle formats below: seven digits hold 0 to 9999999, so a change here
// needs a change there.
constexpr double FRACTIONS_PER_MINUTE = 1e7;
constexpr double NMEA_FORMAT_FULL_TURN_DEGREES = 360.0;

// ",DD" or ",-DD" (width `degreeDigits`), then "MM.MMMMMMM".
char* appendAngle(char* cursor, const char* end, double radians, int degreeDigits)
{
    DegreesMinutesT dm;
    if (cursor == nullptr || !splitDegreesMinutes(radians, dm)) {
        return nullptr;
    }
    // Signed on purpose: a cursor at or past the end gives 0 or less, which is passed on as size 0
    // so that snprintf writes nothing.
    const long room = end - cursor;
    const int n = std::snprintf(cursor, static_cast<size_t>(room > 0 ? room : 0), ",%s%0*u%02u.%07u",
                                dm.negative ? "-" : "", degreeDigits, dm.degrees, dm.minutes, dm.fraction);
    // snprintf returns the length the whole text needs without its NUL, so n equal to room already
    // means that the last character was cut off.
    if (room <= 0 || n < 0 || n >= room) {
        return nullptr;
    }
    return cursor + n;
}


// Headers of the proprietary sentences; GGK's carries the comma before its body.
constexpr std::string_view PTNL_GGK_HEADER = "$PTNL,GGK,";
// Unlike the GGK header, these two end without a comma, so their bodies must print one in front of
// each value.
constexpr std::string_view ADV_POSITION_HEADER = "$PGPPADV,110";
constexpr std::string_view ADV_SATELLITES_HEADER = "$PGPPADV,120";
// Decimals of the gateway sentences' values.
constexpr int ADV_ANGLE_DECIMALS = 7;
constexpr int ADV_HEIGHT_DECIMALS = 3;
constexpr int ADV_SATELLITE_DECIMALS = 4;

// Degrees and minutes with a letter for the side ("DDMM.MMMMMMM,N"), or in
// the signed form with a leading "-" for the negative side. An angle of
// exactly 0 counts as the negative side. `degreeDigits` 2 or 3.
void formatAngle(double angle, bool signedForm, int degreeDigits, char positiveLetter, char negativeLetter,
                 BodyPrinterC& out)
{
    DegreesMinutesT dm;
    if (!splitDegreesMinutes(angle, dm)) {
        out.fail();
        return;
    }
    // The side comes from the angle itself, not from dm.negative, which is false for 0. That is
    // what puts an angle of 0 on the S or W side here, while appendAngle prints it without a
    // minus.
    const bool positive = angle > 0.0;
    out.print("%s%0*u%02u.%07u", signedForm && !positive ? "-" : "", degreeDigits, dm.degrees, dm.minutes, dm.fraction);
    if (!signedForm) {
        out.print(",%c", positive ? positiveLetter : negativeLetter);
    }
}

// Fixed width by zero padding: 12 h 5 min 9 s and 50 hundredths give "120509.50".
void printTime(const TimeOfDayT& t, BodyPrinterC& out)
{
    out.print("%02u%02u%02u.%02u", t.hours, t.minutes, t.seconds, t.hundredths);
}

// Month, day, year of the century.
void printDate(const DateT& d, BodyPrinterC& out)
{
    out.print("%02u%02u%02u", d.month, d.day, d.year);
}

// Fills four fields, each coordinate followed by its letter, as in
// "4830.7500000,N,01134.2000000,E". There is no comma in front; callers print it where one is
// needed.
void printLatLon(double latitude, double longitude, BodyPrinterC& out)
{
    formatLatitude(latitude, false, out);
    out.print(",");
    formatLongitude(longitude, false, out);
}

// ",value" with `decimals`, or "," for a value not known.
void printOptional(bool valid, double value, int decimals, BodyPrinterC& out)
{
    if (valid) {
        out.print(",%.*f", decimals, value);
    } else {
        out.print(",");
    }
}

// Age of corrections and reference station: ",age,id", ",,id" or ",,".
void printStation(bool station, uint16_t id, bool age, double seconds, BodyPrinterC& out)
{
    // An age is printed only together with a station; without one both fields stay empty even when
    // `age` is set.
    if (station && age) {
        out.print(",%.2f,%04u", seconds, id);
    } else if (station) {
        out.print(",,%04u", id);
    } else {
        out.print(",,");
    }
}

// One sentence: the body printed by `body` behind the header, framed and
// written with one write per writer.
template <class BodyF>
unsigned short encodeTalkerSentence(EncoderC& encoder, const char* code, const char* talker, BodyF body)
{
    char buffer[EncoderC::BUFFER_SIZE];
    // The printer's end lies TRAILER_SIZE before the buffer's end, so a body that fits leaves the
    // space for the checksum and line end untouched.
    BodyPrinterC out(buffer + EncoderC::TALKER_BODY_OFFSET, buffer + sizeof buffer - EncoderC::TRAILER_SIZE);
    body(out);
    if (out.failed()) {
        return 0;
    }
    // Counted from the start of the buffer, not of the body, so it includes TALKER_BODY_OFFSET.
    const auto bodyEnd = static_cast<unsigned short>(out.end() - buffer);
    return encoder.writeSentence(buffer,
                                 EncoderC::frameTalkerSentence(code, talker, bodyEnd, buffer, sizeof buffer));
}

// A sentence with a fixed header: the body printed by `body` behind it,
// then the checksum of everything after the "$" and the line end.
template <class BodyF>
unsigned short encodeHeaderSentence(EncoderC& encoder, std::string_view header, BodyF body)
{
    char buffer[EncoderC::BUFFER_SIZE];
    BodyPrinterC out(buffer + header.size(), buffer + sizeof buffer - EncoderC::TRAILER_SIZE);
    body(out);
    if (out.failed()) {
        return 0;
    }
    // The header must be in place before the checksum is computed, as the sum runs over its
    // characters too, from the one behind the "$" to the last of the body.
    std::memcpy(buffer, header.data(), header.size());
    // Points at the NUL of the last print; the checksum mark overwrites it. Five characters follow
    // from here, which TRAILER_SIZE has to cover.
    char* at = out.end();
    char digits[3];
    const auto bytes = reinterpret_cast<const unsigned char*>(buffer);
    computeChecksum(bytes + 1, reinterpret_cast<const unsigned char*>(at), digits);
    *at++ = static_cast<char>(CHECKSUM_MARK);
    *at++ = digits[0];
    *at++ = digits[1];
    *at++ = '\r';
    *at++ = '\n';
    return encoder.writeSentence(buffer, static_cast<unsigned short>(at - buffer));
}

// The empty form of GGQ, GGK, LLQ and LLK: time, date, two coordinates with
// their letters, quality 0, satellites, value, height and unit empty.
void printSurveyNoData(BodyPrinterC& out)
{
    out.print(",,,,,,%u,,,,", 0u);
}

// Quality 0 blanks the coordinates and the height with its unit, but time, date, satellites and
// the value behind them are still sent. Both branches print the same number of commas, so later
// fields keep their places.
void printGGK(const SurveyRecordT& r, BodyPrinterC& out)
{
    if (!r.valid) {
        printSurveyNoData(out);
        return;
    }
    printTime(r.time, out);
    out.print(",");
    printDate(r.date, out);
    if (r.quality != 0) {
        out.print(",");
        printLatLon(r.first, r.second, out);
        out.print(",%u", r.quality);
    } else {
        out.print(",,,,,%u", 0u);
    }
    out.print(",%02u", r.satellites);
    printOptional(r.dopOrQualityValid, r.dopOrQuality, 1, out);
    if (r.quality != 0) {
        // The "EHT" is part of the height field itself: a height of 123.4 gives "EHT123.400,M".
        out.print(",EHT%.3f,M", r.height);
    } else {
        out.print(",,");
    }
}

// LLQ and LLK: grid coordinates; the value after the satellites has
// `valueDecimals` decimals.
void printGridSentence(const SurveyRecordT& r, int valueDecimals, BodyPrinterC& out)
{
    if (!r.valid) {
        printSurveyNoData(out);
        return;
    }
    printTime(r.time, out);
    out.print(",");
    printDate(r.date, out);
    // Same rule as in printGGK: quality 0 empties both coordinates, their units and the height,
    // and keeps the rest.
    if (r.quality != 0) {
        out.print(",%.3f,M,%.3f,M,%u", r.first, r.second, r.quality);
    } else {
        out.print(",,,,,%u", 0u);
    }
    out.print(",%02u", r.satellites);
    printOptional(r.dopOrQualityValid, r.dopOrQuality, valueDecimals, out);
    if (r.quality != 0) {
        out.print(",%.3f,M", r.height);
    } else {
        out.print(",,");
    }
}
} // namespace

// Works in whole ten-millionths of a minute so that rounding happens once, before the parts are
// separated. 48.5125 degrees leaves 0.5125 * 600000000 = 307500000 fractions, which split into 30
// minutes and 7500000, printed as "4830.7500000".
bool splitDegreesMinutes(double radians, DegreesMinutesT& out)
{
    const double x = radians * POS::CAL::RAD_TO_DEG;
    // Must come before the casts below: converting a NaN or a value too large for the unsigned
    // type is undefined. Exactly 360 degrees is still accepted.
    if (!std::isfinite(x) || std::fabs(x) > NMEA_FORMAT_FULL_TURN_DEGREES) {
        return false;
    }
    const double a = std::fabs(x);
    auto degrees = static_cast<unsigned>(a);
    auto fractions = static_cast<unsigned long>(std::llround((a - degrees) * 60.0 * FRACTIONS_PER_MINUTE));
    constexpr auto PER_DEGREE = static_cast<unsigned long>(60 * FRACTIONS_PER_MINUTE);
    // Without the carry, 12.9999999999 degrees would round to 600000000 fractions and print as 12
    // degrees 60 minutes; with it the result is 13 degrees 0 minutes.
    if (fractions >= PER_DEGREE) {
        ++degrees;
        fractions -= PER_DEGREE;
    }
    // Taken from the value before rounding, so a tiny negative angle that rounds to zero keeps its
    // minus sign.
    out.negative = x < 0;
    out.degrees = degrees;
    out.minutes = static_cast<unsigned>(fractions / static_cast<unsigned long>(FRACTIONS_PER_MINUTE));
    out.fraction = static_cast<unsigned>(fractions % static_cast<unsigned long>(FRACTIONS_PER_MINUTE));
    return true;
}

char* appendLatLon(char* cursor, const char* end, double latitude, double longitude)
{
    // The inner call appends the latitude first; if it gives null, the outer call returns null at
    // once. When only the longitude fails, the latitude's text is already in the buffer, so the
    // caller must go by the returned pointer.
    return appendAngle(appendAngle(cursor, end, latitude, 2), end, longitude, 3);
}

void BodyPrinterC::print(const char* format, ...)
{
    // After a failure nothing more is appended; otherwise a shorter later field could still fit
    // and leave a sentence with a gap.
    if (m_failed) {
        return;
    }
    const auto room = static_cast<size_t>(m_end - m_at);
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(m_at, room, format, args);
    va_end(args);
    // The terminating NUL needs a place too: with 10 bytes of room, 9 characters fit and 10 fail.
    // On failure m_at stays where it was, although cut-off text may stand behind it.
    if (n < 0 || static_cast<size_t>(n) >= room) {
        m_failed = true;
        return;
    }
    // Moves onto the NUL, which the next print overwrites, so successive prints join into one
    // text.
    m_at += n;
}

void formatLatitude(double angle, bool signedForm, BodyPrinterC& out)
{
    formatAngle(angle, signedForm, 2, 'N', 'S', out);
}

void formatLongitude(double angle, bool signedForm, BodyPrinterC& out)
{
    formatAngle(angle, signedForm, 3, 'E', 'W', out);
}

// Takes radians like the other angle printers and goes through the same split, so the range check
// and the rounding to a ten-millionth of a minute apply here as well.
void formatDecimalDegrees(double angle, int decimals, BodyPrinterC& out)
{
    DegreesMinutesT dm;
    if (!splitDegreesMinutes(angle, dm)) {
        out.fail();
        return;
    }
    const double degrees = dm.degrees + (dm.minutes + dm.fraction / FRACTIONS_PER_MINUTE) / 60.0;
    // The split gives only the magnitude, so the minus is written as text. An angle of 0 falls on
    // the negative side and prints as "-0.0000000" with seven decimals.
    out.print(angle > 0.0 ? "%.*f" : "-%.*f", decimals, degrees);
}

// Each group of fields has its own flag bit and is left empty without it. With no flag set, even
// the time is left out and only quality 0 is sent.
unsigned short encodeGGA(EncoderC& encoder, const GgaRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "GGA", talker, [&r](BodyPrinterC& out) {
        if (r.flags == 0) {
            out.print(",,,,,%u,,,,,,,,", 0u);
            return;
        }
        printTime(r.time, out);
        // Independent of the position flag: coordinates can go out with quality 0, and a quality
        // without coordinates.
        const unsigned quality = (r.flags & GgaRecordT::QUALITY) != 0 ? r.quality : 0u;
        if ((r.flags & GgaRecordT::POSITION) != 0) {
            out.print(",");
            printLatLon(r.latitude, r.longitude, out);
            out.print(",%u", quality);
        } else {
            out.print(",,,,,%u", quality);
        }
        if ((r.flags & GgaRecordT::SATELLITES) != 0) {
            out.print(",%02u", r.satellites);
        } else {
            out.print(",");
        }
        printOptional((r.flags & GgaRecordT::HDOP) != 0, r.hdop, 1, out);
        // The height has no flag of its own and goes with the position.
        if ((r.flags & GgaRecordT::POSITION) != 0) {
            out.print(",%.3f,M", r.height);
        } else {
            out.print(",,");
        }
        if ((r.flags & GgaRecordT::SEPARATION) != 0) {
            out.print(",%.3f,M", static_cast<double>(r.separation));
        } else {
            out.print(",,");
        }
        printStation((r.flags & GgaRecordT::STATION) != 0, r.stationId, (r.flags & GgaRecordT::AGE) != 0, r.age, out);
    });
}

unsigned short encodeGLL(EncoderC& encoder, const GllRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "GLL", talker, [&r](BodyPrinterC& out) {
        if (!r.valid) {
            out.print(",,,,,%c,%c", r.status, r.mode);
            return;
        }
        // Mode 'N' in a valid record drops the position but keeps the time. These three commas and
        // the one printed next stand for four empty fields.
        if (r.mode == 'N') {
            out.print(",,,");
        } else {
            printLatLon(r.latitude, r.longitude, out);
        }
        out.print(",");
        printTime(r.time, out);
        out.print(",%c,%c", r.status, r.mode);
    });
}

unsigned short encodeGNS(EncoderC& encoder, const GnsRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "GNS", talker, [&r](BodyPrinterC& out) {
        // Only the mode decides here: with 'N' the time is left out too, and the other fields stay
        // empty around the mode letter.
        if (r.mode == 'N') {
            out.print(",,,,,%c,,,,,,", r.mode);
            return;
        }
        printTime(r.time, out);
        out.print(",");
        printLatLon(r.latitude, r.longitude, out);
        out.print(",%c,%02u", r.mode, r.satellites);
        printOptional(r.hdopValid, r.hdop, 1, out);
        out.print(",%.3f", r.height);
        printOptional(r.separationValid, r.separation, 3, out);
        printStation(r.stationValid, r.stationId, r.ageValid, r.age, out);
    });
}

unsigned short encodeVTG(EncoderC& encoder, const VtgRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "VTG", talker, [&r](BodyPrinterC& out) {
        // Eight commas stand for the four values and their unit letters, so the mode is the ninth
        // field in both forms.
        if (r.mode == 'N') {
            out.print(",,,,,,,,%c", r.mode);
            return;
        }
        out.print("%.4f,T,%.4f,M,%.3f,N,%.3f,K,%c", static_cast<double>(r.trueCourse),
                  static_cast<double>(r.magneticCourse), static_cast<double>(r.knots), static_cast<double>(r.kmh),
                  r.mode);
    });
}

unsigned short encodeZDA(EncoderC& encoder, const ZdaRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "ZDA", talker, [&r](BodyPrinterC& out) {
        if (r.valid) {
            printTime(r.time, out);
            out.print(",%02u,%02u,%04u", r.day, r.month, r.year);
        } else {
            // Time, day, month and year stay empty, but the zone fields below are printed in
            // either case.
            out.print(",,,");
        }
        out.print(r.zoneNotPositive ? ",%02u,%02u" : ",-%02u,%02u", r.zoneHours, r.zoneMinutes);
    });
}

unsigned short encodeGSA(EncoderC& encoder, const GsaRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "GSA", talker, [&r](BodyPrinterC& out) {
        if (!r.valid) {
            out.print("A,1,,,,,,,,,,,,,,,");
            return;
        }
        out.print("%c,%u", r.mode, r.fix);
        // Runs over the fixed number of slots, not the satellites in use: unused slots become
        // empty fields so that the DOP values keep their places, and a count above SATELLITES is
        // cut.
        for (unsigned i = 0; i < GsaRecordT::SATELLITES; ++i) {
            if (i < r.count) {
                out.print(",%02u", r.satellites[i]);
            } else {
                out.print(",");
            }
        }
        for (const float dop : {r.pdop, r.hdop, r.vdop}) {
            // A negative DOP marks a value that is not known and gives an empty field; 0 is
            // printed as "0.0".
            printOptional(dop >= 0.0f, dop, 1, out);
        }
    });
}

// Each group is framed and written as a sentence of its own, and the result is the sum of their
// lengths. No sentences give 0.
unsigned short encodeGSV(EncoderC& encoder, const GsvRecordT& r, const char* talker)
{
    const unsigned sentences = r.sentences();
    unsigned short written = 0;
    for (unsigned group = 0; group < sentences; ++group) {
        const unsigned short length = encodeTalkerSentence(encoder, "GSV", talker, [&](BodyPrinterC& out) {
            out.print("%u,%u,%02u", sentences, group + 1, r.count);
            for (unsigned slot = 0; slot < GsvRecordT::PER_SENTENCE; ++slot) {
                // Position in the whole list. With 6 satellites and four per sentence, the second
                // sentence takes entries 4 and 5, and its last two slots are filled with four
                // empty fields each.
                const unsigned index = group * GsvRecordT::PER_SENTENCE + slot;
                if (index >= r.count) {
                    out.print(",,,,");
                    continue;
                }
                const GsvRecordT::EntryT& e = r.entries[index];
                out.print(",%02u,%02u,%03u", e.number, e.elevation, e.azimuth);
                if (e.signalValid) {
                    out.print(",%02u", e.signal);
                } else {
                    out.print(",");
                }
            }
        });
        if (length == 0) {
            return 0;
        }
        written = static_cast<unsigned short>(written + length);
    }
    return written;
}

// Unlike GGK, a valid record is printed with its coordinates and height even when the quality is
// 0.
unsigned short encodeGGQ(EncoderC& encoder, const SurveyRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "GGQ", talker, [&r](BodyPrinterC& out) {
        if (!r.valid) {
            printSurveyNoData(out);
            return;
        }
        printTime(r.time, out);
        out.print(",");
        printDate(r.date, out);
        out.print(",");
        printLatLon(r.first, r.second, out);
        out.print(",%u,%02u", r.quality, r.satellites);
        printOptional(r.dopOrQualityValid, r.dopOrQuality, 3, out);
        out.print(",%.3f,M", r.height);
    });
}

unsigned short encodeGGK(EncoderC& encoder, const SurveyRecordT& record, const char* talker, bool ptnlHeader)
{
    // The same body serves both headers; with the proprietary one `talker` is not used.
    if (ptnlHeader) {
        return encodeHeaderSentence(encoder, PTNL_GGK_HEADER, [&record](BodyPrinterC& out) { printGGK(record, out); });
    }
    return encodeTalkerSentence(encoder, "GGK", talker, [&record](BodyPrinterC& out) { printGGK(record, out); });
}

unsigned short encodeLLQ(EncoderC& encoder, const SurveyRecordT& r, const char* talker)
{
    constexpr double TWO_DECIMALS_FROM = 100.0;
    return encodeTalkerSentence(encoder, "LLQ", talker, [&r](BodyPrinterC& out) {
        // Larger values give up one decimal, which keeps the width: 12.3456 prints as "12.346" and
        // 123.456 as "123.46". When the value is not valid the choice has no effect, as only a
        // comma is printed.
        printGridSentence(r, r.dopOrQuality < TWO_DECIMALS_FROM ? 3 : 2, out);
    });
}

unsigned short encodeLLK(EncoderC& encoder, const SurveyRecordT& r, const char* talker)
{
    return encodeTalkerSentence(encoder, "LLK", talker, [&r](BodyPrinterC& out) { printGridSentence(r, 1, out); });
}

// Prints no validity or quality and does not look at `valid`, so the caller has to decide whether
// the record is fit to send. `first` and `second` must be angles in radians here, not grid
// coordinates as for LLQ and LLK.
unsigned short encodeADV110(EncoderC& encoder, const SurveyRecordT& r)
{
    return encodeHeaderSentence(encoder, ADV_POSITION_HEADER, [&r](BodyPrinterC& out) {
        out.print(",");
        formatDecimalDegrees(r.first, ADV_ANGLE_DECIMALS, out);
        out.print(",");
        formatDecimalDegrees(r.second, ADV_ANGLE_DECIMALS, out);
        out.print(",%-.*f", ADV_HEIGHT_DECIMALS, r.height);
    });
}

unsigned short encodeADV120(EncoderC& encoder, const SatelliteVisibilityRecT& record)
{
    return encodeHeaderSentence(encoder, ADV_SATELLITES_HEADER, [&record](BodyPrinterC& out) {
        // Bounds the loop by the array's size in case the record's count is larger. A count of 0
        // still sends a sentence, made of the header and checksum alone.
        const unsigned count = std::min<unsigned>(record.count, std::size(record.entry));
        for (unsigned i = 0; i < count; ++i) {
            const SatelliteVisibilityRecT::EntryT& e = record.entry[i];
            out.print(",%02u,%-.*f,%-.*f", unsigned(e.satellite), ADV_SATELLITE_DECIMALS,
                      static_cast<double>(e.elevationDegrees), ADV_SATELLITE_DECIMALS,
                      static_cast<double>(e.azimuthDegrees));
        }
    });
}

} // namespace OWI::NMEA
