#pragma once
// The exact text of the standard and survey NMEA sentences: each encode
// prints the sentence's body from its record into one stack buffer, frames
// it with the talker ("$", talker, name, body, checksum, line end) and writes
// it to the port's text encoder's writers. The printers do not judge the
// record: the sentence classes decide which fields are valid.
#include "Owi/Nmea/OWI_NMEA_MsgRecords.h"

#include <cstddef>

namespace OWI::NMEA {

class EncoderC;

// Appends printf-formatted text to a fixed buffer; text that does not fit
// marks the body as overflowed (the sentence is then not sent).
class BodyPrinterC {
public:
    BodyPrinterC(char* begin, char* end) : m_at(begin), m_end(end) {}
    [[gnu::format(printf, 2, 3)]] void print(const char* format, ...);
    char* end() const { return m_at; }
    bool overflowed() const { return m_overflow; }

private:
    char* m_at;
    char* m_end;
    bool m_overflow = false;
};

// Degrees and minutes of an angle: "ddmm.mmmmmmm,N" / "dddmm.mmmmmmm,E";
// the signed form has no letter and a leading "-" for the negative side.
// Minutes that round to 60 carry into the degrees. An angle of exactly 0
// counts as the negative side (S, W).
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

} // namespace OWI::NMEA
