/*
 * Turns records into text sentences of comma-separated fields and writes them to a port. An encode
 * method prints its fields into a BodyC on the stack, which starts behind free room for the
 * header; framing then fills in the header in front and the checksum and line end behind, and
 * writeSentence passes the result to the writers. Because a failure sticks in the body, prints are
 * chained unchecked and send tells the outcome: the sentence length, 0 when the port refused it,
 * or the first failure's code. init has to attach a writer before sentences can reach a port.
 */
#include "Owi/Nmea/OWI_NMEA_Encoder.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace OWI::NMEA {

namespace {
// The header goes in front of the body, joined to it by a comma; then the
// trailer. `header` has exactly bodyOffset - 1 characters.
unsigned short completeSentence(char* buffer, unsigned short capacity, unsigned short bodyOffset,
                                unsigned short bodyEnd, const char* header)
{
    // An empty body passes, one that ends before its start does not. The five trailer bytes must
    // still fit behind it; 0 tells the caller that nothing was framed.
    if (bodyEnd < bodyOffset || bodyEnd + EncoderC::TRAILER_SIZE > capacity) {
        return 0;
    }
    // The header is copied without its NUL and the comma takes that place: for the maker header
    // the ten characters fill 0 to 9, the comma sits at 10 and the body starts at 11.
    std::memcpy(buffer, header, bodyOffset - 1u);
    buffer[bodyOffset - 1] = ',';
    const auto bytes = reinterpret_cast<unsigned char*>(buffer);
    char digits[3];
    // The sum covers everything after '$' and before '*', so the header and the comma must already
    // be in place.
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

// bodyEnd is an index into the whole buffer, not a body length, and the body must already stand at
// the offset that belongs to the chosen header, MAKER_BODY_OFFSET or TALKER_BODY_OFFSET.
unsigned short EncoderC::frameSentence(const char* code, bool makerHeader, unsigned short bodyEnd, char* buffer,
                                       unsigned short capacity)
{
    char header[MAKER_BODY_OFFSET];
    if (makerHeader) {
        // %3.3s both pads and cuts, so the code takes exactly three characters and the header has
        // the fixed length that completeSentence counts on.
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

// Returns the length when the port's writer took the sentence, and also when no port writer is
// attached; 0 stands for an empty sentence or a refusal.
unsigned short EncoderC::writeSentence(const char* sentence, unsigned short length)
{
    if (length == 0) {
        return 0;
    }
    const auto bytes = reinterpret_cast<const unsigned char*>(sentence);
    // The first writer is the port's: a sentence it refused did not go out.
    const bool sent = m_first == nullptr || QX2::EncoderC::isSent(m_first->write(bytes, length));
    if (m_second != nullptr) {
        (void)m_second->write(bytes, length); // a copy: the port's answer counts
    }
    return sent ? length : 0;
}

unsigned short EncoderC::sendAck(const char* code, unsigned char result)
{
    char buffer[MAKER_BODY_OFFSET + 16 + TRAILER_SIZE];
    // The result goes out signed: code "CFG" with result 255 prints "CFG,-1", and the longest
    // body, such as "CFG,-128", takes 8 of the 16 bytes.
    const int body = std::snprintf(buffer + MAKER_BODY_OFFSET, 16, "%3.3s,%1d", code,
                                   static_cast<int>(static_cast<signed char>(result)));
    const unsigned short length = frameSentence("ACK", true, static_cast<unsigned short>(MAKER_BODY_OFFSET + body),
                                                buffer, sizeof buffer);
    return writeSentence(buffer, length);
}

// --- message bodies ---------------------------------------------------------

namespace {

// Characters a text field cannot carry: they would end the field or the
// sentence early for every reader.
bool breaksSentence(char c)
{
    return c == ',' || c == static_cast<char>(CHECKSUM_MARK) || c == '\r' || c == '\n';
}

// A body printed into a work buffer behind the room for the maker header,
// keeping room for the trailer. The first failure (no room, a text that
// cannot be carried) sticks: later prints do nothing and the sentence is not
// sent.
class BodyC {
public:
    // m_end is the first byte kept for the trailer. With capacity N the body can take N - 16
    // characters: 11 in front go to header and comma, 5 behind to the trailer.
    BodyC(char* buffer, unsigned short capacity)
        : m_buffer(buffer), m_capacity(capacity), m_at(buffer + EncoderC::MAKER_BODY_OFFSET),
          m_end(buffer + capacity - EncoderC::TRAILER_SIZE)
    {
        *m_at = 0;
    }

    [[gnu::format(printf, 2, 3)]] BodyC& print(const char* format, ...)
    {
        if (m_failure != 0) {
            return *this;
        }
        const auto room = static_cast<size_t>(m_end - m_at);
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_at, room + 1, format, args); // the NUL may take the trailer's first byte
        va_end(args);
        // vsnprintf returns the length it needed, so n above room means the text was cut, while a
        // text of exactly room characters fits. After a failure the NUL goes back to m_at, so no
        // part of the cut text stays in the body.
        if (n < 0 || static_cast<size_t>(n) > room) {
            *m_at = 0;
            return fail(CPI::RC_OVERFLOW);
        }
        m_at += n;
        return *this;
    }
    // At most `maxLength` characters of `text`, refused when one of them
    // would break the sentence.
    BodyC& text(const char* text, size_t maxLength)
    {
        // strnlen stops at maxLength, so a field that fills its array without a NUL is not read
        // past its end.
        const size_t length = strnlen(text, maxLength);
        if (std::any_of(text, text + length, breaksSentence)) {
            return fail(CPI::RC_IVPARAM);
        }
        return print("%.*s", static_cast<int>(length), text);
    }
    // Takes fixed-size character fields by their declared size; the last element is left for the
    // NUL, so a field of 17 carries at most 16 characters.
    template <std::size_t N>
    BodyC& text(const char (&text)[N])
    {
        return this->text(text, N - 1);
    }
    BodyC& text(const std::string& text) { return this->text(text.c_str(), text.size()); }
    // The same behind a comma.
    template <class Text>
    BodyC& field(const Text& text)
    {
        return print(",").text(text);
    }
    BodyC& latLon(double latitude, double longitude)
    {
        if (m_failure == 0) {
            char* const end = appendLatLon(m_at, m_end + 1, latitude, longitude);
            if (end == nullptr) {
                *m_at = 0;
                return fail(CPI::RC_IVPARAM);
            }
            m_at = end;
        }
        return *this;
    }
    // Bytes carried unchanged (a reader takes them by their count).
    BodyC& bytes(const unsigned char* data, unsigned short length)
    {
        // No NUL is written behind the bytes; framing goes by m_at, not by a terminator. Commas,
        // stars and line ends pass unchecked, so either a count goes out with them or the caller
        // checks them first.
        if (m_failure == 0) {
            if (length > m_end - m_at) {
                return fail(CPI::RC_OVERFLOW);
            }
            // memcpy must not be given a null pointer even for zero bytes, so an empty block is
            // left out.
            if (length > 0) {
                std::memcpy(m_at, data, length);
            }
            m_at += length;
        }
        return *this;
    }
    // Hours, minutes, seconds and hundredths, then day, month and year of
    // the century.
    BodyC& timeAndDate(const BSS::TIM::YmdhmsC& t)
    {
        // 14:05:09.30 on 7 March 2024 prints as "140509.30,070324".
        return print("%02u%02u%02u.%02u,%02u%02u%02u", t.hour, t.minute, t.second, t.hundredths, t.day, t.month,
                     t.year % 100u);
    }
    BodyC& fail(long reason)
    {
        if (m_failure == 0) {
            m_failure = reason;
        }
        return *this;
    }

    // Drops the last character printed (a trailing separator).
    void dropLast()
    {
        if (m_failure == 0 && m_at > m_buffer + EncoderC::MAKER_BODY_OFFSET) {
            *--m_at = 0;
        }
    }
    char* position() const { return m_at; }
    const char* limit() const { return m_end; }
    // Only moves the end of the body: a failure already recorded stays. encodeINF uses it to drop
    // an entry that was half printed.
    void skipTo(char* at) { m_at = at; }

    // Frames the body under `code`: the sentence length, 0 after a failure.
    unsigned short frame(const char* code)
    {
        if (m_failure == 0) {
            const unsigned short length = EncoderC::frameSentence(
                code, true, static_cast<unsigned short>(m_at - m_buffer), m_buffer, m_capacity);
            if (length != 0) {
                return length;
            }
            // A length of 0 carries no reason of its own, so it is recorded as an overflow and
            // send returns that code instead of 0.
            m_failure = CPI::RC_OVERFLOW;
        }
        return 0;
    }
    long failure() const { return m_failure; }
    const char* sentence() const { return m_buffer; }

    // Frames the body under `code` and writes it; the sentence length or
    // the first failure.
    long send(EncoderC& encoder, const char* code)
    {
        const unsigned short length = frame(code);
        return length != 0 ? encoder.writeSentence(m_buffer, length) : m_failure;
    }

private:
    char* m_buffer;
    unsigned short m_capacity;
    char* m_at;
    char* m_end;
    long m_failure = 0;
};

// A body in a work buffer of its own.
template <unsigned short Size>
class WorkBodyC : public BodyC {
public:
    WorkBodyC() : BodyC(m_space, Size) {}

private:
    // The base holds pointers into this array, so a body must not be copied or moved: the copy
    // would go on printing into the first one's space.
    char m_space[Size];
};
using SmallBodyC = WorkBodyC<EncoderC::BUFFER_SIZE>;
using LargeBodyC = WorkBodyC<EncoderC::LARGE_BUFFER_SIZE>;

BSS::TIM::YmdhmsC inUtc(BSS::TIM::YmdhmsC t)
{
    t.toTimeBase(BSS::TIM::TB_UTC);
    return t;
}

// The part that the position and the position-and-quality sentences share:
// time, the position's flags and the first two coordinates.
void positionHead(BodyC& body, const PositionQualityRecT& r)
{
    body.timeAndDate(inUtc(r.time))
        .print(",%u,%u,%u,%u,%u,%u,%u,%u", r.latencyMs, r.measurementPresent, r.confidence, r.positionType,
               r.positionFlag, r.noPositionType, r.localGrid, r.localGrid);
    // The same two coordinates hold grid values when localGrid is set and latitude and longitude
    // otherwise. The third one is left to the callers, which print it straight after this head.
    if (r.localGrid != 0) {
        body.print(",%-.3f,%-.3f", r.coordinates[0], r.coordinates[1]);
    } else {
        body.latLon(r.coordinates[0], r.coordinates[1]);
    }
}

// The five commands of a user-defined phone or modem.
void deviceCommands(BodyC& body, const DcfRequestT& r)
{
    body.field(r.init1).field(r.init2).field(r.dial).field(r.hangUp).field(r.escape);
}

} // namespace

long EncoderC::encodeAHT(const AhtRequestT& r)
{
    SmallBodyC body;
    body.print("%u,%-.3f,%u", r.source, static_cast<double>(r.height), r.heightKind);
    return body.send(*this, "AHT");
}

long EncoderC::encodeANT(const AntRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.target).field(r.name).field(r.secondName);
    for (float v : r.values) {
        body.print(",%-.3f", static_cast<double>(v));
    }
    return body.send(*this, "ANT");
}

long EncoderC::encodeBAT(const PowerStatusRecT& r)
{
    uint8_t b[7];
    powerStatusBytes(r, b);
    // Through int8_t a byte of 0xFF prints as -1 instead of 255.
    const auto s = [&](int i) { return static_cast<int>(static_cast<int8_t>(b[i])); };
    SmallBodyC body;
    body.print("%d,%d,%d,%d,%d,%d,%d", s(0), s(1), s(2), s(3), s(4), s(5), s(6));
    return body.send(*this, "BAT");
}

long EncoderC::encodeCFG(const CfgRequestT& r)
{
    SmallBodyC body;
    body.print("%lu", static_cast<unsigned long>(r.flags));
    // The flags go first because they tell the reader which groups follow, in order of rising
    // bits. Flags 0x12 with meteoRate 5, meteoFlag 1 and satelliteOption 2 print "18,5,1,2".
    if (r.flags & 0x02) {
        body.print(",%u,%u", r.meteoRate, r.meteoFlag);
    }
    if (r.flags & 0x04) {
        body.print(",%u,%u", r.tiltRate, r.tiltFlag);
    }
    if (r.flags & 0x08) {
        body.print(",0");
    }
    if (r.flags & 0x10) {
        body.print(",%u", r.satelliteOption);
    }
    if (r.flags & 0x20) {
        body.print(",%u", r.asciiMode);
        if (r.asciiMode == 3) {
            body.print(",%u", r.asciiValue);
        }
    }
    return body.send(*this, "CFG");
}

long EncoderC::encodeCMD(const CmdRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.reserved);
    // Anything but 0 ends the body here. With 0 the optional parts sit between the two switches
    // and the options: splitOn 1, deletionOn 0, interval 2, option 3 and options 4 and 5 print
    // "0,1,0,2,3,4,5".
    if (r.reserved == 0) {
        body.print(",%u,%u", r.splitOn, r.deletionOn);
        if (r.splitOn == 1) {
            body.print(",%u,%u", r.splitInterval, r.splitOption);
        }
        if (r.deletionOn == 1) {
            body.print(",%u", r.deletionAge);
        }
        body.print(",%u,%u", r.options[0], r.options[1]);
    }
    return body.send(*this, "CMD");
}

long EncoderC::encodeCNF(const CurrentConfigurationRecT& r)
{
    SmallBodyC body;
    body.text(r.name).field(r.description);
    return body.send(*this, "CNF");
}

long EncoderC::encodeCTL(const CtlRequestT& r)
{
    SmallBodyC body;
    body.print("%lu", static_cast<unsigned long>(r.flags));
    // Bit 0x01 announces a group of its own, so two zeros hold its place; without them the later
    // groups would be read from the wrong position.
    if (r.flags & 0x01) {
        body.print(",0,0");
    }
    if (r.flags & 0x02) {
        body.print(",%u,%u,%u", r.meteoOn, r.meteoPort, r.meteoDevice);
    }
    if (r.flags & 0x04) {
        body.print(",%u,%u,%u", r.tiltOn, r.tiltPort, r.tiltDevice);
    }
    if (r.flags & 0x20) {
        body.print(",%u,%u", r.asciiOn, r.asciiParameter);
    }
    if (r.flags & 0x40) {
        body.print(",%u", r.rtmeOption);
    }
    return body.send(*this, "CTL");
}

long EncoderC::encodeCUT(const CutRequestT& r)
{
    SmallBodyC body;
    // The shift rounds an odd value down: 21 half degrees go out as 10.
    body.print("%u", r.cutOff >> 1); // held in half degrees
    return body.send(*this, "CUT");
}

long EncoderC::encodeDCF(const DcfRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.action);
    // Other actions send just the action number. For these two the number of fields varies twice:
    // handshake 5 adds two link values, and the device class decides what follows them.
    if (r.action == 0 || r.action == 1) {
        body.field(r.deviceName)
            .print(",%u,%u,%u,%u,%u,%u", r.deviceClass, r.baudCode, r.parity, r.dataBits, r.stopBits, r.handshake);
        if (r.handshake == 5) {
            body.print(",%u,%u", r.linkValues[0], r.linkValues[1]);
        }
        switch (r.deviceClass) {
        case 1:
        case 8:
        case 9:
        case 10: body.print(",%u", r.model); break;
        case 2:
        case 15:
            body.print(",%u", r.model).field(r.pin).field(r.puk);
            if (r.model == 0) {
                deviceCommands(body, r);
            }
            break;
        case 3:
            body.print(",%u", r.model);
            if (r.model == 0) {
                deviceCommands(body, r);
            }
            break;
        case 7: body.print(",%u,%f", r.model, r.modelValue); break;
        case 11:
            body.print(",%u,%u", r.model, r.gatewayKind);
            switch (r.gatewayKind) {
            case 0: body.print(",%u", r.gatewayProfile); break;
            case 1: body.print(",%f", static_cast<double>(r.gatewayFrequency)); break;
            case 2: body.field(r.gatewayPhone); break;
            case 3: body.print(",%u", r.gatewayStation); break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return body.send(*this, "DCF");
}

long EncoderC::encodeDCT(const DctRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.stationIndex).field(r.deviceName).print(",%u", r.deviceClass);
    switch (r.deviceClass) {
    case 1: body.print(",%u", r.channel); break;
    case 2:
    case 15:
        body.field(r.stationPhone).print(",%u,%u", r.dialMode, r.positionGiven);
        if (r.positionGiven == 1) {
            body.print(",%u,%u", r.coordinateKind, r.coordinateFlags);
            // Bit 0x01 wins when several are set. Elements 0 and 1 serve the angular form, 2 and 3
            // the plain one, and 4 is printed in both cases; with none of the three bits set it
            // stands alone, so the reader has to look at coordinateFlags.
            if (r.coordinateFlags & 0x01) {
                body.latLon(r.coordinates[0], r.coordinates[1]);
            } else if (r.coordinateFlags & 0x06) {
                body.print(",%f,%f", r.coordinates[2], r.coordinates[3]);
            }
            body.print(",%f", r.coordinates[4]);
        }
        body.print(",%u,%u,%u", r.speedCode, r.connectionElement, r.connect);
        break;
    case 3: body.field(r.stationPhone).print(",%u", r.connect); break;
    case 11: body.print(",%u", r.connect); break;
    default: break;
    }
    return body.send(*this, "DCT");
}

long EncoderC::encodeDPM(const DevicePortListRecT& r)
{
    // The clamp is applied before the count is printed, so the number announced and the entries
    // that follow agree even when the record claims more than its array holds.
    const auto count = std::min<unsigned>(r.count, DevicePortListRecT::MAX_ENTRIES);
    SmallBodyC body;
    body.print("%u,%u,%u", r.usage, r.lastPage, count);
    for (unsigned i = 0; i < count; ++i) {
        body.print(",%u", r.entry[i].port).field(r.entry[i].deviceName).print(",%u", r.entry[i].deviceKind);
    }
    return body.send(*this, "DPM");
}

long EncoderC::encodeDYN(unsigned char dynamics)
{
    SmallBodyC body;
    body.print("%u", dynamics);
    return body.send(*this, "DYN");
}

long EncoderC::encodeGDB(const GdbRequestT& r)
{
    SmallBodyC body;
    body.print("%u,%u", r.kind, r.action);
    if (r.kind == 100) {
        body.print(",%u", r.memDevice).field(r.name).field(r.text1).field(r.text2);
    }
    return body.send(*this, "GDB");
}

long EncoderC::encodeINI(const IniRequestT& r)
{
    static constexpr uint8_t ALL_PARTS = 7;
    SmallBodyC body;
    // The record's flags and the number sent differ: the full set 7 goes out as 6 with the
    // position, anything else as 4 without it. The time setting follows in both cases.
    if (r.flags == ALL_PARTS) {
        body.print("6").latLon(r.initialPosition[0], r.initialPosition[1]).print(",%.4f", r.initialPosition[2]);
    } else {
        body.print("4");
    }
    body.print(",%d", r.timeSetting);
    return body.send(*this, "INI");
}

long EncoderC::encodeLOG(const LogRequestT& r)
{
    SmallBodyC body;
    body.print("%u,%u,%u,%u,%lu", r.rate1, r.rate2, r.autoRate, r.memDevice,
               static_cast<unsigned long>(r.sessionLength))
        .field(r.jobName)
        .field(r.instrumentId)
        .print(",%f,%u", static_cast<double>(r.antennaHeight), r.heightKind);
    return body.send(*this, "LOG");
}

long EncoderC::encodeMST(const MemoryStatusRecT& r)
{
    SmallBodyC body;
    body.print("%u", memoryStatusFlags(r));
    for (int device : MEMORY_STATUS_DEVICES) {
        const MemoryStatusRecT::DeviceT& d = r.device[device];
        // A device that is not valid leaves no empty fields, so the pairs can only be assigned
        // with the flags printed first and the order of MEMORY_STATUS_DEVICES.
        if (d.valid) {
            body.print(",%lu,%lu", static_cast<unsigned long>(d.totalKilobytes()),
                       static_cast<unsigned long>(d.usedKilobytes()));
        }
    }
    return body.send(*this, "MST");
}

long EncoderC::encodeOPC(const OpcRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.flags);
    if (r.flags & 0x01) {
        body.print(",%u", r.mode);
    }
    if (r.flags & 0x02) {
        body.print(",%u", r.outputOption);
    }
    return body.send(*this, "OPC");
}

long EncoderC::encodePPR(const PprRequestT& r)
{
    SmallBodyC body;
    body.print("%u", r.set);
    if (r.set == 1) {
        body.field(r.pointId).print(",%u,%u", r.coordinateKind, r.accuracyClass);
        if (r.coordinateKind != 0) {
            body.print(",%f,%f,%f", r.cartesian[0], r.cartesian[1], r.cartesian[2]);
        } else {
            body.latLon(r.geodetic[0], r.geodetic[1]).print(",%.4f", r.geodetic[2]);
        }
    }
    return body.send(*this, "PPR");
}

long EncoderC::encodePRT(unsigned char port, const CCF::ITF::RS232PortSettingsT& settings)
{
    SmallBodyC body;
    // Parity becomes 0 for none, 1 for even and 2 for odd; parityOdd counts only while parity is
    // enabled. With no parity, 8 data bits, one stop bit and local unset the body ends in
    // "0,8,1,2".
    body.print("%u,%u,%u,%u,%u,%u", port, encodeBaudRate(static_cast<long>(settings.baudRate)),
               !settings.parityEnabled ? 0u : settings.parityOdd ? 2u : 1u, settings.dataBits,
               settings.twoStopBits ? 2u : 1u, settings.local ? 0u : 2u);
    return body.send(*this, "PRT");
}

long EncoderC::encodePUR(unsigned char rateCode)
{
    SmallBodyC body;
    body.print("%u", rateCode);
    return body.send(*this, "PUR");
}

long EncoderC::encodePWR(const PowerConfigRecT& r)
{
    SmallBodyC body;
    body.print("%u", r.mode);
    if (r.mode == 3) {
        body.print(",%u", r.second);
    }
    return body.send(*this, "PWR");
}

long EncoderC::encodeRBC(const uint8_t (&enabled)[10])
{
    SmallBodyC body;
    // The array's size is part of the parameter type, so the count is the constant 10. A first
    // buffer enabled and a second disabled begin "10,1,1,1,2,1,0".
    body.print("%u", static_cast<unsigned>(std::size(enabled)));
    for (unsigned i = 0; i < std::size(enabled); ++i) {
        body.print(",%u,1,%u", i + 1, enabled[i]); // flags 1: the enabled byte follows
    }
    return body.send(*this, "RBC");
}

long EncoderC::encodeRBF(const RbfRequestT& r)
{
    SmallBodyC body;
    body.print("%u,%u", r.id, r.kind);
    if (r.kind == 1) {
        body.print(",%u,%u,%lu,%u", r.state, r.rate, static_cast<unsigned long>(r.span), r.format);
    } else if (r.kind == 2) {
        body.print(",%u,%u,%u,%u,%u", r.state, r.rate, r.sizeCode, r.count, r.format);
    }
    return body.send(*this, "RBF");
}

long EncoderC::encodeRTK(const RtkRequestT& r, bool positionValid)
{
    const uint8_t k = r.linkKind;
    SmallBodyC body;
    body.print("%u", k);
    // The link kind fixes the layout. Kinds 0, 1 and 10 get the common group, 3 and 13 the same
    // group with two reference ids inside it; any other kind ends after its number.
    const bool shortGroup = k == 0 || k == 1 || k == 10;
    const bool fullGroup = k == 3 || k == 13;
    if (shortGroup || fullGroup) {
        body.print(",%u,%u,%u", r.format, r.port, static_cast<uint16_t>(r.stationId)).field(r.pointId);
        if (fullGroup) {
            body.print(",%u,%u", r.referenceId1, r.referenceId2);
        }
        body.print(",%u,%u,%u", r.optionFlag, r.rtcmInput, r.rtcmVariant);
    }
    if (k == 0 || k == 3) {
        if (positionValid) {
            body.latLon(r.referencePosition[0], r.referencePosition[1])
                .print(",%.3f,%u", r.referencePosition[2], r.accuracyClass);
        } else {
            body.print(",,,,");
        }
    }
    if (k == 1) {
        body.print(",%u", r.inputByte);
    }
    if (k == 0 || k == 3 || k == 10 || k == 13) {
        // The table lists for each format which bytes of the record belong to it. A format past
        // its end adds no fields, and an entry without a matching field prints 0, so the number of
        // values stays as listed.
        if (r.format < std::size(RTK_FORMATS)) {
            const RtkFormatT& f = RTK_FORMATS[r.format];
            for (uint8_t i = 0; i < f.count; ++i) {
                const uint8_t* value = rtkField(r, f.bytes[i]);
                body.print(",%u", value != nullptr ? *value : 0u);
            }
        }
    }
    return body.send(*this, "RTK");
}

long EncoderC::encodeUSR(const UsrRequestT& r)
{
    const auto length = static_cast<unsigned short>(strnlen(r.definition, sizeof r.definition - 1));
    LargeBodyC body;
    // The definition is copied as bytes, so commas or line ends in it pass where text() would
    // refuse them; its length goes out first for the reader to count by.
    body.print("%u,%u,%u,%u,", r.number, r.rate, r.port, length)
        .bytes(reinterpret_cast<const unsigned char*>(r.definition), length)
        .print(",%f,%f,%f,%u", static_cast<double>(r.factors[0]), static_cast<double>(r.factors[1]),
               static_cast<double>(r.factors[2]), r.framing);
    return body.send(*this, "USR");
}

long EncoderC::encodePOS(const PositionQualityRecT& r)
{
    SmallBodyC body;
    positionHead(body, r);
    body.print(",%-.3f,%-.3f,%-.3f,%-.3f", r.coordinates[2], static_cast<double>(r.quality[0]),
               static_cast<double>(r.quality[1]), static_cast<double>(r.quality[2]));
    return body.send(*this, "POS");
}

long EncoderC::encodeTPV(const PositionQualityRecT& r)
{
    if (!r.velocityValid) {
        return CPI::RC_NA;
    }
    SmallBodyC body;
    positionHead(body, r);
    body.print(",%-.3f,%-.3f,%-.3f,%-.3f,%-.3f,%-.3f", r.coordinates[2], static_cast<double>(r.quality[0]),
               static_cast<double>(r.quality[1]), static_cast<double>(r.quality[2]),
               r.horizontalSpeed * KNOTS_PER_MPS, static_cast<double>(r.course));
    // The values are held in tenths: 18 prints as "1.800". An unknown one keeps its comma, so the
    // satellite counts behind it stay in their places.
    for (uint16_t dop : r.dopTenths) {
        if (r.dopValid && dop != PositionQualityRecT::NO_DOP) {
            body.print(",%-.3f", dop * 0.1);
        } else {
            body.print(","); // unknown: left empty
        }
    }
    // A negative satellitesVisible prints as 0, and the used count is the larger of the L1 and L2
    // counts, not their sum.
    body.print(",%u,%u,%u", static_cast<unsigned>(std::max<int8_t>(r.satellitesVisible, 0)), r.satellitesTracked,
               std::max(r.satellitesUsedL1, r.satellitesUsedL2));
    return body.send(*this, "TPV");
}

long EncoderC::encodeVEL(const VelocityRecT& r)
{
    SmallBodyC body;
    // speedQuality is capped at MAX_SPEED_QUALITY and courseQuality is turned from radians into
    // arc seconds; the two speeds go out as held.
    body.timeAndDate(inUtc(r.time))
        .print(",%-.3f,%-.3f,%-.3f,%-.3f,%u,%-.3f,%-.3f", static_cast<double>(r.horizontalSpeed),
               static_cast<double>(std::min(r.speedQuality, VelocityRecT::MAX_SPEED_QUALITY)),
               static_cast<double>(r.course), r.courseQuality * ARC_SECONDS_PER_RADIAN, r.trueNorth,
               static_cast<double>(r.verticalVelocity), static_cast<double>(r.verticalQuality));
    return body.send(*this, "VEL");
}

long EncoderC::encodeSOB(const POS_OBSERVATION& o, bool withDoppler)
{
    // Bit 0x20 is tested first, so it wins when 0x40 is set as well; with neither the kind is 0.
    const auto signalKind = [](uint32_t bits) { return (bits & 0x20) ? 1u : (bits & 0x40) ? 2u : 0u; };
    const auto bit = [](uint32_t bits, uint32_t mask) { return (bits & mask) ? 1u : 0u; };
    const BSS::TIM::YmdhmsC t(o.time);
    // The number of groups goes out before them, so they are counted in a pass of its own. Count
    // and loop both leave out channels whose uiPrn is 0 and must keep to the same rule.
    const auto entries = static_cast<unsigned>(
        std::count_if(std::begin(o.chan), std::end(o.chan), [](const POS_OBS_CHANNEL& c) { return c.uiPrn != 0; }));
    LargeBodyC body; // an epoch of a dozen tracked channels already outgrows the small buffer
    body.print("%02u%02u%02u.%02u,%02u%02u%02u,%u,%u,%u,%u,%u,%u,%u", t.hour, t.minute, t.second, t.hundredths,
               t.month, t.day, t.year % 100u, o.status2, bit(o.status, 0x01), bit(o.status, 0x02),
               bit(o.status, 0x04), signalKind(o.status), withDoppler ? 1u : 0u, entries);
    for (const POS_OBS_CHANNEL& c : o.chan) {
        if (c.uiPrn < 1) {
            continue;
        }
        // A channel without bit 0x80 has ten fields; with it six measurements follow, and a
        // seventh when Doppler is wanted. The valid field among the first ten tells the reader
        // which it is.
        const bool valid = (c.flags & 0x80) != 0;
        body.print(",%u,%u,%u,%u,%u,%u,%u,%u,%u,%u", c.chan, c.uiPrn, signalKind(c.flags), valid ? 1u : 0u,
                   bit(c.flags, 0x04), (c.flags & 0x01) ? 0u : 1u, c.uiPrn > 32 ? 1u : 0u,
                   static_cast<unsigned>((c.flags >> 8) & 0x1F), bit(c.flags, 1u << 13), bit(c.flags, 1u << 15));
        if (valid) {
            body.print(",%u,%u,%u,%.2f,%.4f,%.4f", c.sn, c.cont, static_cast<uint16_t>(c.time_offset),
                       c.sn * CN0_DB_HZ_PER_SN, c.phase, c.range);
            if (withDoppler) {
                // The wavelength must match the signal: kind 2 uses L2, kinds 0 and 1 use L1.
                // Dividing by it expresses the value in carrier cycles, and the sign is turned.
                const double lambda = signalKind(c.flags) == 2 ? L2_WAVELENGTH : L1_WAVELENGTH;
                body.print(",%.4f", -(c.doppler / lambda));
            }
        }
    }
    return body.send(*this, "SOB");
}

long EncoderC::encodeSVP(const SatelliteVisibilityRecT& r, const MessageTimeT& utcNow)
{
    const auto count = std::min<unsigned>(r.count, std::size(r.entry));
    SmallBodyC body;
    // The year has four digits here, unlike in timeAndDate: 7 March 2024 prints as "07032024". The
    // caller passes UTC, so nothing is converted.
    body.print("%02u%02u%02u.%02u,%02u%02u%4u,%u", utcNow.hour, utcNow.minute, utcNow.second, utcNow.hundredths,
               utcNow.day, utcNow.month, utcNow.year, count);
    for (unsigned i = 0; i < count; ++i) {
        const SatelliteVisibilityRecT::EntryT& e = r.entry[i];
        body.print(",%u,%u,%u,%u", e.satellite, e.azimuth, e.elevation, e.status);
    }
    return body.send(*this, "SVP");
}

long EncoderC::encodeEI(const QSC::EVT::ExtEventRawT& e, unsigned char input)
{
    if (input > 9) {
        return CPI::RC_IVPARAM; // the code has room for one digit
    }
    char code[4];
    std::snprintf(code, sizeof code, "EI%1u", input);
    SmallBodyC body;
    body.print("%lu,%lu,%u,%u,%u", static_cast<unsigned long>(e.msOfWeek), static_cast<unsigned long>(e.nanoseconds),
               e.week, e.count, e.value);
    return body.send(*this, code);
}

long EncoderC::encodeHPT(uint32_t pulseParameter, uint16_t eventValue)
{
    SmallBodyC body;
    body.print("%lu,%u", static_cast<unsigned long>(pulseParameter), eventValue);
    return body.send(*this, "HPT");
}

long EncoderC::encodeRTD(const RealTimeStatusRecT& r)
{
    const auto count = std::min<unsigned>(r.count, RealTimeStatusRecT::MAX_ENTRIES);
    SmallBodyC body;
    body.print("%u", count);
    for (unsigned i = 0; i < count; ++i) {
        const RealTimeStatusRecT::EntryT& e = r.entry[i];
        body.print(",%u,%u,%lu,%u,0", e.port, e.direction, static_cast<unsigned long>(e.counter), e.quality);
    }
    return body.send(*this, "RTD");
}

long EncoderC::encodeRTP(const ReferenceStationPositionRecT& r)
{
    SmallBodyC body;
    body.print("%lu,%lu,%lu", static_cast<unsigned long>(r.referenceKind), static_cast<unsigned long>(r.coordinateKind),
               static_cast<unsigned long>(r.gridFlag));
    if (r.coordinateKind != 0) {
        body.print(",%-.4f,%-.4f", r.easting, r.northing);
    } else {
        body.latLon(r.latitude, r.longitude);
    }
    body.print(",%-.4f", r.height);
    return body.send(*this, "RTP");
}

long EncoderC::encodeMSG(const MessageLogPageT& page)
{
    const auto count = std::min<unsigned>(page.count, MessageLogPageT::MAX_ENTRIES);
    LargeBodyC body; // room for a full page of the longest entries
    body.print("%u,%u,", page.pageFlag, count);
    for (unsigned i = 0; i < count; ++i) {
        const MessageLogPageT::EntryT& e = page.entry[i];
        body.print("%02u%02u%02u,%02u%02u%02u,", e.time.hour, e.time.minute, e.time.second, e.time.day, e.time.month,
                   e.time.year % 100u)
            .text(e.text)
            .print(",");
    }
    // Each entry ends with a comma and so does the head, so one comma is left over even on an
    // empty page: "0,0," becomes "0,0".
    body.dropLast();
    return body.send(*this, "MSG");
}

long EncoderC::encodeUserDefined(const char* text, unsigned char number, bool withHeader)
{
    if (number > 99) {
        return CPI::RC_IVPARAM; // the code has room for two digits
    }
    char code[4];
    std::snprintf(code, sizeof code, "U%02u", number);
    // The user's text is the whole body and may hold its own separators;
    // only what would end the sentence is refused.
    const size_t length = strnlen(text, BUFFER_SIZE + 1);
    if (std::any_of(text, text + length, [](char c) { return c != ',' && breaksSentence(c); })) {
        return CPI::RC_IVPARAM;
    }
    // The scan stops one character past BUFFER_SIZE, enough to tell that a text is too long. A
    // text that passes may still not fit between header and trailer; then bytes records the
    // overflow.
    if (length > BUFFER_SIZE) {
        return CPI::RC_OVERFLOW;
    }
    SmallBodyC body;
    body.bytes(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(length));
    const unsigned short sentence = body.frame(code);
    if (sentence == 0) {
        return body.failure();
    }
    // Without the header the checksum still covers the whole sentence.
    const unsigned short from = withHeader ? 0 : MAKER_BODY_OFFSET;
    // For the text "ABC" the full sentence has 11 + 3 + 5 = 19 bytes; without the header the 8
    // bytes from index 11 go out.
    return writeSentence(body.sentence() + from, static_cast<unsigned short>(sentence - from));
}

long EncoderC::encodeDIR(const DirectoryPageT& page)
{
    const auto count = std::min<unsigned>(page.count, DirectoryPageT::MAX_ENTRIES);
    SmallBodyC body;
    body.print("%u,%u", page.lastPage, count);
    for (unsigned i = 0; i < count; ++i) {
        const DirectoryPageT::EntryT& e = page.entry[i];
        body.print(",%u", e.kind).field(e.name).print(",%lu,", static_cast<unsigned long>(e.size));
        body.timeAndDate(e.modified); // as stored
        if (isLoggingFileKind(e.kind)) {
            body.print(",%u,0,%lu,%u,%lu,%u", e.currentFile, static_cast<unsigned long>(e.startMs), e.startWeek,
                       static_cast<unsigned long>(e.endMs), e.endWeek);
        }
    }
    return body.send(*this, "DIR");
}

long EncoderC::encodeINF(const InformationListHeadT& head,
                         const std::vector<CSC::AXC::SystemInformationEntryT>& entries)
{
    // The entries are printed into a list of their own first: the count in
    // front of them is only known once it is clear how many fit.
    LargeBodyC body;
    body.print("%u,%lu,%u,", head.sensorCode, static_cast<unsigned long>(head.serialNumber), head.type);
    char countText[24];
    std::snprintf(countText, sizeof countText, "%zu", entries.size());
    // Room for the count is reserved with the digits of the full number of entries. Fewer may go
    // out, but their count is no longer than that: with 120 entries three characters are kept even
    // if 95 fit.
    const long room = body.limit() - body.position() - static_cast<long>(strlen(countText));
    LargeBodyC list;
    char* const listStart = list.position();
    unsigned included = 0;
    for (const CSC::AXC::SystemInformationEntryT& e : entries) {
        char* const entryStart = list.position();
        switch (head.type) {
        case 0:
            list.field(e.name).field(e.text).print(",%02u%02u%02u.%02u,%02u%02u%02u", e.hour, e.minute, e.second,
                                                  e.hundredths, e.day, e.month, e.year % 100u);
            break;
        case 5: list.print(",0,%u,%u", e.number1, e.number2); break;
        case 6:
        case 7:
        case 9: list.field(e.name).print(",%u,%u", e.number1, e.number2); break;
        case 8: list.field(e.name).field(e.text).print(",%u,%u", e.number1, e.number2); break;
        default: list.field(e.name).field(e.text); break;
        }
        // A text that cannot be carried refuses the whole list, while lack of room merely shortens
        // it; the two must be told apart before the next test.
        if (list.failure() == CPI::RC_IVPARAM) {
            return list.failure();
        }
        if (list.failure() != 0 || list.position() - listStart > room) {
            list.skipTo(entryStart); // this entry and the rest stay out
            break;
        }
        ++included;
    }
    // The list goes over as bytes because text() would refuse its commas. Each entry starts with
    // its own comma, so none is needed after the count.
    body.print("%u", included)
        .bytes(reinterpret_cast<const unsigned char*>(listStart),
               static_cast<unsigned short>(list.position() - listStart));
    return body.send(*this, "INF");
}

long EncoderC::encodeDLF(const FileBlockRecT& r, const unsigned char* data, unsigned short length)
{
    LargeBodyC body;
    // The block passes unchecked, so a '*' or a line end inside it does not mark the end of the
    // sentence. Its length stands right in front of it, and a reader has to count by it.
    body.print("%u,%u,%u", r.totalBlocks, r.blockNumber, r.fileKind)
        .field(r.fileName)
        .print(",%u,", length)
        .bytes(data, length);
    return body.send(*this, "DLF");
}

long EncoderC::encodeJOB(const JobBlockRecT& r, const unsigned char* data, unsigned short length)
{
    LargeBodyC body;
    body.text(r.jobName)
        .print(",%u,%u,%u,%u,%u", r.fileCount, r.fileNumber, r.blockCount, r.blockNumber, r.fileKind)
        .field(r.fileName)
        .print(",%u,", length)
        .bytes(data, length);
    return body.send(*this, "JOB");
}

long EncoderC::encodeRBD(const RingBufferBlockRecT& r, const unsigned char* data, unsigned short length)
{
    LargeBodyC body;
    // A block too large for the work buffer fails with an overflow in bytes; nothing is cut short,
    // and the sentence is not sent.
    body.print("%u,%u,%u,%u,%u", r.ringBuffer, r.fileCount, r.fileNumber, r.blockCount, r.blockNumber)
        .field(r.fileName)
        .print(",%u,", length)
        .bytes(data, length);
    return body.send(*this, "RBD");
}

} // namespace OWI::NMEA
