#pragma once
// Printing of the values that the text sentences share (angles in degrees
// and minutes), and the exact text of the standard and survey NMEA
// sentences: each encode prints the sentence's body from its record into
// one stack buffer, frames it with the talker ("$", talker, name, body,
// checksum, line end) and writes it to the port's text encoder's writers.
// The printers do not judge the record: the sentence classes decide which
// fields are valid.
#include "Owi/Nmea/OWI_NMEA_MsgRecords.h"

namespace OWI {
struct SatelliteVisibilityRecT;
}

namespace OWI::NMEA {

// An angle split for printing as degrees and minutes with seven decimals.
// The minutes are rounded to those seven decimals here, and a rounding up to
// 60 minutes is carried into the degrees, so the minutes printed are always
// below 60.
struct DegreesMinutesT {
    bool negative = false; // the angle is below zero
    unsigned degrees = 0;  // of the angle's absolute value
    unsigned minutes = 0;  // whole minutes, 0 to 59
    unsigned fraction = 0; // ten-millionths of a minute
};

// `radians` must be finite and within a full turn either way; false (and
// `out` unchanged) otherwise.
bool splitDegreesMinutes(double radians, DegreesMinutesT& out);

// Appends ",[-]DDMM.MMMMMMM,[-]DDDMM.MMMMMMM" (latitude with two degree
// digits, longitude with three; a minus sign in front of a negative angle)
// at `cursor`, never writing at or beyond `end`. Returns the new end of the
// text (its terminating NUL), or null when it does not fit or an angle cannot
// be printed.
char* appendLatLon(char* cursor, const char* end, double latitude, double longitude);

class EncoderC;

// Appends printf-formatted text to a fixed buffer. Text that does not fit,
// or a value that cannot be printed, fails the body: the sentence is then
// not sent.
class BodyPrinterC {
public:
    BodyPrinterC(char* begin, char* end) : m_at(begin), m_end(end) {}
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    void fail() { m_failed = true; }
    char* end() const { return m_at; }
    bool failed() const { return m_failed; }

private:
    char* m_at;
    char* m_end;
    bool m_failed = false;
};

// Degrees and minutes of an angle: "ddmm.mmmmmmm,N" / "dddmm.mmmmmmm,E";
// the signed form has no letter and a leading "-" for the negative side.
// Minutes that round to 60 carry into the degrees (splitDegreesMinutes). An
// angle of exactly 0 counts as the negative side (S, W); an angle that cannot
// be printed fails the body.
void formatLatitude(double angle, bool signedForm, BodyPrinterC& out);
void formatLongitude(double angle, bool signedForm, BodyPrinterC& out);
// Degrees with `decimals` decimals and a leading "-" for the negative side.
void formatDecimalDegrees(double angle, int decimals, BodyPrinterC& out);

// Each returns the length written (0 when the sentence did not fit).
// GSV writes one sentence per four satellites.
unsigned short encodeGGA(EncoderC& encoder, const GgaRecordT& record, const char* talker);
unsigned short encodeGLL(EncoderC& encoder, const GllRecordT& record, const char* talker);
unsigned short encodeGNS(EncoderC& encoder, const GnsRecordT& record, const char* talker);
unsigned short encodeVTG(EncoderC& encoder, const VtgRecordT& record, const char* talker);
unsigned short encodeZDA(EncoderC& encoder, const ZdaRecordT& record, const char* talker);
unsigned short encodeGSA(EncoderC& encoder, const GsaRecordT& record, const char* talker);
unsigned short encodeGSV(EncoderC& encoder, const GsvRecordT& record, const char* talker);
unsigned short encodeGGQ(EncoderC& encoder, const SurveyRecordT& record, const char* talker);
// `ptnlHeader`: the sentence starts "$PTNL,GGK," instead of the talker's header.
unsigned short encodeGGK(EncoderC& encoder, const SurveyRecordT& record, const char* talker, bool ptnlHeader);
unsigned short encodeLLQ(EncoderC& encoder, const SurveyRecordT& record, const char* talker);
unsigned short encodeLLK(EncoderC& encoder, const SurveyRecordT& record, const char* talker);
// The gateway's sentences: "$PGPPADV,110" with the record's WGS84 latitude
// and longitude in decimal degrees and its height; "$PGPPADV,120" with each
// satellite's number, elevation and azimuth in degrees.
unsigned short encodeADV110(EncoderC& encoder, const SurveyRecordT& record);
unsigned short encodeADV120(EncoderC& encoder, const SatelliteVisibilityRecT& record);

} // namespace OWI::NMEA
