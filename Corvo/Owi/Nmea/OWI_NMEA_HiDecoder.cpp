#include "Owi/Nmea/OWI_NMEA_HiDecoder.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace OWI::NMEA {

namespace {

constexpr unsigned CODE_OFFSET = 7;   // "$PKVAQ," / "$PKVAS,"
constexpr unsigned FIELDS_OFFSET = 11; // behind "<code>,"
constexpr unsigned KIND_OFFSET = 5;    // Q or S

enum class StopT : unsigned char { COMMA, STAR };
enum class SlashT : unsigned char { CONVERT, KEEP };

// Reads the comma-separated fields of a sentence up to its checksum mark.
// A field that does not read (missing, not a number of its kind, beyond its
// field's range, a text longer than its array) marks the reader failed; the
// reads after a failure give zeros and empty texts.
class FieldsC {
public:
    // `open`: a field starts at `from` even when it is empty and last.
    FieldsC(const char* from, const char* end, bool open)
        : m_at(std::min(from, end)), m_end(end), m_open(open || from < end)
    {
    }

    bool ok() const { return !m_failed; }
    void fail() { m_failed = true; }
    // A further field follows (possibly empty).
    bool more() const { return !m_failed && (m_at < m_end || m_open); }
    const char* here() const { return m_at; }
    const char* end() const { return m_end; }

    uint8_t u8() { return static_cast<uint8_t>(unsignedField(std::numeric_limits<uint8_t>::max())); }
    uint16_t u16() { return static_cast<uint16_t>(unsignedField(std::numeric_limits<uint16_t>::max())); }
    uint32_t u32() { return static_cast<uint32_t>(unsignedField(std::numeric_limits<uint32_t>::max())); }
    long i32()
    {
        long v = 0;
        return numberField(v) ? v : 0;
    }
    float f32()
    {
        const double v = f64();
        if (std::fabs(v) > std::numeric_limits<float>::max()) {
            fail();
            return 0;
        }
        return static_cast<float>(v);
    }
    double f64()
    {
        double v = 0;
        return numberField(v) && std::isfinite(v) ? v : (fail(), 0.0);
    }
    // A latitude or longitude written as degrees and minutes (ddmm.mmmm).
    double degreesMinutes()
    {
        const double v = f64();
        if (std::fabs(v) >= 100.0 * std::numeric_limits<int16_t>::max()) {
            fail();
            return 0;
        }
        const auto degrees = static_cast<int16_t>(v / 100);
        const double minutes = v - degrees * 100.0;
        return (degrees + minutes / 60.0) * POS::CAL::DEG_TO_RAD;
    }
    // A text of at most size - 1 characters up to the next comma (COMMA) or
    // up to the checksum mark (STAR); '|' stands for '*', and with CONVERT a
    // '/' is kept as '\'. Without room for the text `out` is left empty.
    bool text(char* out, size_t size, StopT stop, SlashT slash)
    {
        out[0] = 0;
        if (!more()) {
            fail();
            return false;
        }
        const char* fieldEnd = stop == StopT::COMMA ? std::find(m_at, m_end, ',') : m_end;
        const auto length = static_cast<size_t>(fieldEnd - m_at);
        if (length >= size) {
            fail();
            return false;
        }
        for (size_t i = 0; i < length; ++i) {
            const char c = m_at[i];
            out[i] = c == '|' ? '*' : (c == '/' && slash == SlashT::CONVERT) ? '\\' : c;
        }
        out[length] = 0;
        skipTo(fieldEnd);
        return true;
    }
    template <std::size_t N>
    bool text(char (&out)[N], StopT stop = StopT::COMMA, SlashT slash = SlashT::CONVERT)
    {
        return text(out, N, stop, slash);
    }
    // `count` bytes taken as they stand (the data of a block upload).
    const char* take(size_t count)
    {
        if (m_failed || static_cast<size_t>(m_end - m_at) < count) {
            fail();
            return nullptr;
        }
        const char* data = m_at;
        m_at += count;
        m_open = false;
        return data;
    }

private:
    // The field's characters, up to the next comma or the end.
    const char* fieldEnd() const { return std::find(m_at, m_end, ','); }
    // Behind the comma that ends a field (a field follows), or at the end.
    void skipTo(const char* fieldEnd)
    {
        m_open = fieldEnd < m_end;
        m_at = m_open ? fieldEnd + 1 : m_end;
    }

    template <class T>
    bool numberField(T& value)
    {
        if (!more()) {
            fail();
            return false;
        }
        const char* end = fieldEnd();
        const char* first = m_at;
        if constexpr (std::is_floating_point_v<T>) {
            if (first < end && *first == '+') {
                ++first; // a sign the reader of floats accepts
            }
        }
        const auto [stop, error] = std::from_chars(first, end, value);
        if (error != std::errc() || stop != end || first == end) {
            fail();
            return false;
        }
        skipTo(end);
        return true;
    }
    unsigned long unsignedField(unsigned long max)
    {
        unsigned long v = 0;
        if (!numberField(v)) {
            return 0;
        }
        if (v > max) {
            fail();
            return 0;
        }
        return v;
    }

    const char* m_at;
    const char* m_end;
    bool m_open;
    bool m_failed = false;
};

// The leading '|' (read as '*') that marks a built-in device is dropped.
void dropBuiltInMark(char* name)
{
    if (name[0] == '*') {
        std::memmove(name, name + 1, std::strlen(name)); // moves the terminator too
    }
}

// A device name: kept with its '/', without the built-in mark.
bool deviceName(FieldsC& f, char (&name)[NAME_SIZE])
{
    const bool ok = f.text(name, StopT::COMMA, SlashT::KEEP);
    dropBuiltInMark(name);
    return ok;
}

// --- set sentences ------------------------------------------------------------

using SetDecodeT = void (*)(HiDecoderC&, FieldsC&);

template <class Record, class... Extra>
void hand(HiDecoderC& d, void (HiConsumerC::*operation)(const Record&, Extra...), const Record& record,
          Extra... extra)
{
    d.provide(operation, record, extra...);
}

void setAHT(HiDecoderC& d, FieldsC& f)
{
    AhtRequestT q;
    q.source = f.u8();
    q.height = f.f32();
    q.heightKind = f.u8();
    if (!f.ok()) {
        q.source = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procAHT, q);
}

void setANT(HiDecoderC& d, FieldsC& f)
{
    AntRequestT q;
    q.target = f.u8();
    f.text(q.name);
    f.text(q.secondName, POINT_ID_SIZE, StopT::COMMA, SlashT::CONVERT);
    for (float& v : q.values) {
        v = f.f32();
    }
    if (!f.ok()) {
        q.target = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procANT, q);
}

void setCFG(HiDecoderC& d, FieldsC& f)
{
    CfgRequestT q;
    q.flags = f.u32();
    if (q.flags & 0x02) {
        q.meteoRate = f.u8();
        q.meteoFlag = f.u8();
    }
    if (q.flags & 0x04) {
        q.tiltRate = f.u8();
        q.tiltFlag = f.u8();
    }
    if (q.flags & 0x08) {
        q.reserved = f.u8();
    }
    if (q.flags & 0x10) {
        q.satelliteOption = f.u8();
    }
    if (q.flags & 0x20) {
        q.asciiMode = f.u8();
        if (q.asciiMode == 3) {
            q.asciiValue = f.u8();
        }
    }
    if (!f.ok()) {
        q.meteoFlag = q.tiltFlag = q.reserved = q.satelliteOption = q.asciiMode = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procCFG, q);
}

void setCMD(HiDecoderC& d, FieldsC& f)
{
    CmdRequestT q;
    q.reserved = f.u8();
    if (q.reserved == 0) {
        q.splitOn = f.u8();
        q.deletionOn = f.u8();
        if (q.splitOn == 1) {
            q.splitInterval = f.u8();
            q.splitOption = f.u8();
        }
        if (q.deletionOn == 1) {
            q.deletionAge = f.u8();
        }
        q.options[0] = f.u8();
        q.options[1] = f.u8();
    }
    if (!f.ok()) {
        q.reserved = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procCMD, q);
}

void setCNF(HiDecoderC& d, FieldsC& f)
{
    CnfRequestT q;
    f.text(q.name, StopT::STAR);
    if (!f.ok()) {
        q.name[0] = 0;
    }
    hand(d, &HiConsumerC::procCNF, q);
}

void setCTL(HiDecoderC& d, FieldsC& f)
{
    CtlRequestT q;
    q.flags = f.u32();
    if (q.flags & 0x01) {
        q.reserved[0] = f.u8();
        q.reserved[1] = f.u8();
    }
    // A device switched on names its port and device.
    const auto device = [&](uint8_t& on, uint8_t& port, uint8_t& index) {
        on = f.u8();
        if (on != 0) {
            port = f.u8();
            index = f.u8();
        }
    };
    if (q.flags & 0x02) {
        device(q.meteoOn, q.meteoPort, q.meteoDevice);
    }
    if (q.flags & 0x04) {
        device(q.tiltOn, q.tiltPort, q.tiltDevice);
    }
    if (q.flags & 0x20) {
        q.asciiOn = f.u8();
        if (q.asciiOn != 0) {
            q.asciiParameter = f.u8();
        }
    }
    if (q.flags & 0x40) {
        q.rtmeOption = f.u8();
    }
    if (!f.ok()) {
        q.flags = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procCTL, q);
}

void setCUT(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t CUT_OFF_GIVEN = 0x04;
    static constexpr uint16_t MASK_LIMIT = 128; // degrees; from there on "unchanged"
    CutRequestT q;
    const uint16_t degrees = f.u16();
    if (f.ok()) {
        q.flags = CUT_OFF_GIVEN;
        q.cutOff = degrees >= MASK_LIMIT ? INVALID_FIELD : static_cast<uint8_t>(degrees * 2);
    }
    hand(d, &HiConsumerC::procCUT, q);
}

// The five commands of a user-defined phone or modem.
void deviceCommands(FieldsC& f, DcfRequestT& q)
{
    f.text(q.init1);
    f.text(q.init2);
    f.text(q.dial);
    f.text(q.hangUp);
    f.text(q.escape);
}

void setDCF(HiDecoderC& d, FieldsC& f)
{
    DcfRequestT q;
    q.action = f.u8();
    if (q.action == 0 || q.action == 1) {
        deviceName(f, q.deviceName);
        q.deviceClass = f.u8();
        q.baudCode = f.u8();
        q.parity = f.u8();
        q.dataBits = f.u8();
        q.stopBits = f.u8();
        q.handshake = f.u8();
        if (q.handshake == 5) {
            q.linkValues[0] = f.u16();
            q.linkValues[1] = f.u16();
        }
        switch (q.deviceClass) {
        case 1:
        case 8:
        case 9:
        case 10: q.model = f.u8(); break;
        case 2:
        case 15:
            q.model = f.u8();
            f.text(q.pin);
            f.text(q.puk);
            if (q.model == 0) {
                deviceCommands(f, q);
            }
            break;
        case 3:
            q.model = f.u8();
            if (q.model == 0) {
                deviceCommands(f, q);
            }
            break;
        case 7:
            q.model = f.u8();
            q.modelValue = f.f64();
            break;
        case 11:
            q.model = f.u8();
            q.gatewayKind = f.u8();
            switch (q.gatewayKind) {
            case 0: q.gatewayProfile = f.u8(); break;
            case 1: q.gatewayFrequency = f.f32(); break;
            case 2: f.text(q.gatewayPhone); break;
            case 3: q.gatewayStation = f.u16(); break;
            default: break;
            }
            break;
        default: break;
        }
    } else if (q.action == 2) {
        deviceName(f, q.deviceName);
        q.removeOption = f.u8();
    }
    if (!f.ok()) {
        q.action = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procDCF, q);
}

void setDCT(HiDecoderC& d, FieldsC& f)
{
    DctRequestT q;
    q.stationIndex = f.u8();
    deviceName(f, q.deviceName);
    q.deviceClass = f.u8();
    switch (q.deviceClass) {
    case 1: q.channel = f.u16(); break;
    case 2:
    case 15:
        f.text(q.stationPhone);
        q.dialMode = f.u8();
        q.positionGiven = f.u8();
        if (q.positionGiven == 1) {
            q.coordinateKind = f.u8();
            q.coordinateFlags = f.u8();
            if (q.coordinateFlags & 0x01) {
                q.coordinates[0] = f.f64();
                q.coordinates[1] = f.f64();
            }
            if (q.coordinateFlags & 0x06) {
                q.coordinates[2] = f.f64();
                q.coordinates[3] = f.f64();
            }
            q.coordinates[4] = f.f64();
        }
        q.speedCode = f.u8();
        q.connectionElement = f.u8();
        q.connect = f.u8();
        break;
    case 3:
        f.text(q.stationPhone);
        q.connect = f.u8();
        break;
    case 11: q.connect = f.u8(); break;
    default: break;
    }
    if (!f.ok()) {
        q.stationIndex = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procDCT, q);
}

void setDEL(HiDecoderC& d, FieldsC& f)
{
    DelRequestT q;
    q.memDevice = f.u8();
    q.fileKind = f.u8();
    // A number written as three two-digit parts.
    const uint32_t v = f.u32();
    if (v / 10000 > std::numeric_limits<uint8_t>::max()) {
        f.fail();
    } else {
        q.nameField[0] = static_cast<uint8_t>(v / 10000);
        q.nameField[1] = static_cast<uint8_t>(v % 10000 / 100);
        q.nameField[2] = static_cast<uint8_t>(v % 100);
    }
    f.text(q.fileName, StopT::STAR);
    if (!f.ok()) {
        q.memDevice = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procDEL, q);
}

void setDPM(HiDecoderC& d, FieldsC& f)
{
    DpmRequestT q;
    q.deviceClass = f.u8();
    deviceName(f, q.deviceName);
    q.port = f.u8();
    if (!f.ok()) {
        q.port = 0;
    }
    hand(d, &HiConsumerC::procDPM, q);
}

void setDSO(HiDecoderC& d, FieldsC& f)
{
    DsoRequestT q;
    q.kind = f.u8();
    if (q.kind != 4) {
        f.text(q.name, StopT::STAR);
    }
    if (!f.ok()) {
        q.kind = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procDSO, q);
}

void setFMT(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t NO_DEVICE = 5;
    FmtRequestT q;
    q.memDevice = f.u8();
    f.text(q.label);
    if (!f.ok()) {
        q.memDevice = NO_DEVICE;
    }
    hand(d, &HiConsumerC::procFMT, q);
}

void setGDB(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t DATABASE_GROUP = 100;
    GdbRequestT q;
    q.kind = f.u8();
    q.action = f.u8();
    if (q.kind != DATABASE_GROUP) {
        f.fail();
    }
    q.memDevice = f.u8();
    f.text(q.name);
    if (q.action != 2 && q.action != 3) {
        f.text(q.text1);
        f.text(q.text2, StopT::STAR);
    }
    if (!f.ok()) {
        q.kind = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procGDB, q);
}

void setINI(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t TIME = 1;
    static constexpr uint8_t POSITION = 2;
    static constexpr uint8_t TIME_ZONE = 4;
    IniRequestT q;
    q.flags = f.u8(); // the text kinds; the processor reads them as such
    if (q.flags & TIME) {
        // hhmmss.hh, then the date as ddmmyy.
        const char* field = std::find(f.here(), f.end(), ',');
        const char* dot = std::find(f.here(), field, '.');
        if (dot == field) {
            f.fail();
        }
        FieldsC clock(f.here(), dot, true);
        const uint32_t hhmmss = clock.u32();
        FieldsC rest(dot < field ? dot + 1 : dot, f.end(), dot < field);
        q.subSecond = rest.u8();
        const uint32_t ddmmyy = rest.u32();
        if (!f.ok() || !clock.ok() || !rest.ok() || hhmmss > 235959 || ddmmyy > 311299) {
            f.fail();
        } else {
            q.hour = static_cast<uint8_t>(hhmmss / 10000);
            q.minute = static_cast<uint8_t>(hhmmss % 10000 / 100);
            q.second = static_cast<uint8_t>(hhmmss % 100);
            q.day = static_cast<uint8_t>(ddmmyy / 10000);
            q.month = static_cast<uint8_t>(ddmmyy % 10000 / 100);
            q.year = static_cast<uint8_t>(ddmmyy % 100);
            f = rest;
        }
    }
    if (q.flags & POSITION) {
        q.initialPosition[0] = f.degreesMinutes();
        q.initialPosition[1] = f.degreesMinutes();
        q.initialPosition[2] = f.f64();
    }
    if (q.flags & TIME_ZONE) {
        q.timeSetting = f.u8();
    }
    if (!f.ok()) {
        q.flags = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procINI, q);
}

// The data of a block upload: exactly `length` bytes between the length
// field's comma and the checksum mark.
const unsigned char* blockData(FieldsC& f, uint16_t length)
{
    if (!f.ok() || static_cast<size_t>(f.end() - f.here()) != length) {
        f.fail();
        return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(f.take(length));
}

void setJOB(HiDecoderC& d, FieldsC& f)
{
    JobRequestT q;
    f.text(q.jobName);
    q.memDevice = f.u8();
    q.fileCount = f.u16();
    q.fileNumber = f.u16();
    q.blockCount = f.u16();
    q.blockNumber = f.u16();
    q.fileKind = f.u8();
    f.text(q.fileName);
    q.dataLength = f.u16();
    const unsigned char* data = blockData(f, q.dataLength);
    if (data == nullptr) {
        q.fileCount = 0;
        q.dataLength = 0; // never hand on a length beyond the sentence
        data = reinterpret_cast<const unsigned char*>(f.end());
    }
    hand(d, &HiConsumerC::procJOB, q, data);
}

void setLOD(HiDecoderC& d, FieldsC& f)
{
    LodRequestT q;
    q.memDevice = f.u8();
    q.loadKind = f.u8();
    f.text(q.fileName, StopT::STAR);
    if (!f.ok()) {
        q.memDevice = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procLOD, q);
}

void setLOG(HiDecoderC& d, FieldsC& f)
{
    LogRequestT q;
    q.rate1 = f.u8();
    q.rate2 = f.u8();
    q.autoRate = f.u8();
    q.memDevice = f.u8();
    q.sessionLength = f.u32();
    f.text(q.jobName);
    f.text(q.instrumentId);
    q.antennaHeight = f.f32();
    q.heightKind = f.u8();
    if (!f.ok()) {
        q.rate1 = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procLOG, q);
}

void setMSG(HiDecoderC& d, FieldsC& f)
{
    MsgLogRequestT q;
    const uint32_t keep = f.u32();
    if (f.ok()) { // nothing to refuse by: an unreadable request is dropped
        q.keep = static_cast<uint8_t>(keep);
        hand(d, &HiConsumerC::procMSG, q);
    }
}

void setOPC(HiDecoderC& d, FieldsC& f)
{
    OpcRequestT q;
    q.flags = f.u8();
    if (q.flags & 0x01) {
        q.mode = f.u8();
    }
    if (q.flags & 0x02) {
        q.outputOption = f.u8();
    }
    if (!f.ok()) {
        q.mode = q.outputOption = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procOPC, q);
}

void setPOB(HiDecoderC& d, FieldsC&)
{
    hand(d, &HiConsumerC::procPOB, PobRequestT{});
}

void setPOE(HiDecoderC& d, FieldsC& f)
{
    PoeRequestT q;
    f.text(q.pointId);
    q.value = f.f32();
    q.flag = f.u8();
    if (!f.ok()) {
        q.flag = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPOE, q);
}

void setPOQ(HiDecoderC& d, FieldsC& f)
{
    PoqRequestT q;
    q.flags = f.u32();
    if (q.flags & 0x01) {
        f.text(q.pointId);
        q.value = f.f32();
        q.flag = f.u8();
    }
    if (!f.ok()) {
        q.flags = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPOQ, q);
}

void setPPR(HiDecoderC& d, FieldsC& f)
{
    PprRequestT q;
    q.set = f.u8();
    f.text(q.pointId);
    q.coordinateKind = f.u8();
    q.accuracyClass = f.u8();
    if (q.coordinateKind != 0) {
        for (double& c : q.cartesian) {
            c = f.f64();
        }
    } else {
        q.geodetic[0] = f.degreesMinutes();
        q.geodetic[1] = f.degreesMinutes();
        q.geodetic[2] = f.f64();
    }
    if (!f.ok()) {
        q.set = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPPR, q);
}

void setPRT(HiDecoderC& d, FieldsC& f)
{
    PrtRequestT q;
    q.port = f.u8();
    q.baudCode = f.u8();
    q.parity = f.u8();
    q.dataBits = f.u8();
    q.stopBits = f.u8();
    q.handshake = f.u8();
    if (!f.ok()) {
        q.port = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPRT, q);
}

void setPUR(HiDecoderC& d, FieldsC& f)
{
    PurRequestT q;
    q.rate = f.u8();
    if (!f.ok()) {
        q.rate = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPUR, q);
}

void setPWR(HiDecoderC& d, FieldsC& f)
{
    PwrRequestT q;
    q.mode = f.u8();
    if (q.mode == 3) {
        q.delay = f.u8();
    }
    if (!f.ok()) {
        q.mode = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procPWR, q);
}

void setRBC(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t NO_RING_BUFFER = 100;
    RbcRequestT q;
    q.id = f.u8();
    q.action = f.u8();
    if (!f.ok()) {
        q.id = NO_RING_BUFFER;
    }
    hand(d, &HiConsumerC::procRBC, q);
}

void setRBF(HiDecoderC& d, FieldsC& f)
{
    static constexpr uint8_t NO_RING_BUFFER = 100;
    RbfRequestT q;
    q.id = f.u8();
    q.kind = f.u8();
    if (q.kind == 1) {
        q.state = f.u8();
        q.rate = f.u8();
        q.span = f.u32();
        q.format = f.u8();
    } else if (q.kind == 2) {
        q.state = f.u8();
        q.rate = f.u8();
        q.sizeCode = f.u8();
        q.count = f.u8();
        q.format = f.u8();
    }
    if (!f.ok()) {
        q.id = NO_RING_BUFFER;
    }
    hand(d, &HiConsumerC::procRBF, q);
}

void setRCM(HiDecoderC& d, FieldsC& f)
{
    RcmRequestT q;
    q.mode = f.u8();
    if (!f.ok()) {
        q.mode = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procRCM, q);
}

// How the numbers behind a real-time link's fixed part land in the record:
// the numbers the text carries per format, and for each the record byte it
// goes to (RTK_ZERO: read and not kept). The same bytes the binary form
// carries, plus the text's placeholders.
struct RtkTextLayoutT {
    uint8_t count;
    RtkByteT bytes[8];
};
constexpr RtkTextLayoutT RTK_TEXT_LAYOUTS[16] = {
    {7, {RTK_ZERO, RTK_ZERO, RTK_ZERO, RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_ZERO}},              // 0
    {0, {}},                                                                                      // 1
    {0, {}},                                                                                      // 2
    {4, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_OPTION1}},                                          // 3
    {5, {RTK_RATE1, RTK_RATE2, RTK_RATE3, RTK_OPTION1, RTK_RATE4}},                               // 4
    {5, {RTK_RATE1, RTK_RATE2, RTK_OPTION2, RTK_RATE3, RTK_OPTION1}},                             // 5
    {6, {RTK_RATE1, RTK_RATE2, RTK_OPTION2, RTK_RATE3, RTK_OPTION1, RTK_RATE4}},                  // 6
    {5, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO}},                                    // 7
    {5, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO}},                                    // 8
    {4, {RTK_ZERO, RTK_RATE1, RTK_RATE2, RTK_RATE3}},                                             // 9
    {8, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO, RTK_RATE3, RTK_RATE4, RTK_OPTION1}}, // 10
    {8, {RTK_ZERO, RTK_RATE1, RTK_ZERO, RTK_RATE2, RTK_ZERO, RTK_RATE3, RTK_RATE4, RTK_OPTION1}}, // 11
    {2, {RTK_ZERO, RTK_RATE1}},                                                                   // 12
    {3, {RTK_RATE1, RTK_RATE2, RTK_RATE3}},                                                       // 13
    {0, {}},                                                                                      // 14
    {3, {RTK_RATE1, RTK_RATE2, RTK_RATE3}},                                                       // 15
};

void setRTK(HiDecoderC& d, FieldsC& f)
{
    RtkRequestT q;
    q.linkKind = f.u8();
    const uint8_t k = q.linkKind;
    const bool shortGroup = k == 0 || k == 1 || k == 10;
    const bool fullGroup = k == 3 || k == 13;
    if (shortGroup || fullGroup) {
        q.format = f.u8();
        q.port = f.u8();
        q.stationId = static_cast<int16_t>(f.u16());
        f.text(q.pointId);
        if (fullGroup) {
            q.referenceId1 = f.u8();
            q.referenceId2 = f.u8();
        } else {
            q.referenceId1 = 1;
            q.referenceId2 = 0;
        }
        q.optionFlag = f.u8();
        q.rtcmInput = f.u8();
        q.rtcmVariant = f.u8();
    }
    if (k == 0 || k == 3) {
        q.referencePosition[0] = f.degreesMinutes();
        q.referencePosition[1] = f.degreesMinutes();
        q.referencePosition[2] = f.f64();
        q.accuracyClass = f.u8();
    }
    if (k == 1) {
        q.inputByte = f.u8();
    }
    if (k == 0 || k == 3 || k == 10 || k == 13) {
        if (q.format >= std::size(RTK_TEXT_LAYOUTS) || RTK_TEXT_LAYOUTS[q.format].count == 0) {
            f.fail();
        } else {
            const RtkTextLayoutT& layout = RTK_TEXT_LAYOUTS[q.format];
            for (uint8_t i = 0; i < layout.count; ++i) {
                const uint8_t value = f.u8();
                if (uint8_t* field = rtkField(q, layout.bytes[i])) {
                    *field = value;
                }
            }
            if (q.format == 13 || q.format == 15) {
                q.rtcm3Option = 0;
            }
        }
    }
    if (!f.ok()) {
        q.linkKind = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procRTK, q);
}

void setSCC(HiDecoderC& d, FieldsC& f)
{
    SccRequestT q;
    q.action = f.u8();
    if (q.action == 1) {
        f.text(q.newName);
        f.text(q.creator);
        f.text(q.description);
    }
    if (!f.ok()) {
        q.newName[0] = 0;
    }
    hand(d, &HiConsumerC::procSCC, q);
}

void setSTP(HiDecoderC& d, FieldsC& f)
{
    StpRequestT q;
    q.port = f.u8();
    q.action = f.u8();
    if (!f.ok()) {
        q.port = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procSTP, q);
}

void setTRF(HiDecoderC& d, FieldsC& f)
{
    TrfRequestT q;
    q.sourceDevice = f.u8();
    q.targetDevice = f.u8();
    f.text(q.fileName);
    q.fileKind = f.u8();
    f.text(q.targetName, StopT::STAR);
    if (!f.ok()) {
        q.targetDevice = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procTRF, q);
}

void setULF(HiDecoderC& d, FieldsC& f)
{
    UlfRequestT q;
    q.memDevice = f.u8();
    q.totalBlocks = f.u16();
    q.blockNumber = f.u16();
    q.fileKind = f.u8();
    f.text(q.fileName);
    q.dataLength = f.u16();
    const unsigned char* data = blockData(f, q.dataLength);
    if (data == nullptr) {
        q.error = 1;
        q.dataLength = 0; // never hand on a length beyond the sentence
        data = reinterpret_cast<const unsigned char*>(f.end());
    }
    hand(d, &HiConsumerC::procULF, q, data);
}

void setUSR(HiDecoderC& d, FieldsC& f)
{
    UsrRequestT q;
    q.number = f.u8();
    q.rate = f.u8();
    q.port = f.u8();
    const uint16_t length = f.u16();
    if (length >= sizeof q.definition) {
        f.fail();
    }
    // The definition goes by its length: it may hold commas.
    if (const char* text = f.take(length)) {
        std::memcpy(q.definition, text, length);
        q.definition[length] = 0;
        if (f.more() && *f.here() == ',') {
            f.take(1);
        } else {
            f.fail();
        }
    }
    for (float& factor : q.factors) {
        factor = f.f32();
    }
    q.framing = f.u8();
    if (!f.ok()) {
        q.number = INVALID_FIELD;
    }
    hand(d, &HiConsumerC::procUSR, q);
}

struct SetRouteT {
    char code[4];
    SetDecodeT decode;
};

constexpr SetRouteT SETS[] = {
    {"AHT", setAHT}, {"ANT", setANT}, {"CFG", setCFG}, {"CMD", setCMD}, {"CNF", setCNF}, {"CTL", setCTL},
    {"CUT", setCUT}, {"DCF", setDCF}, {"DCT", setDCT}, {"DEL", setDEL}, {"DPM", setDPM}, {"DSO", setDSO},
    {"FMT", setFMT}, {"GDB", setGDB}, {"INI", setINI}, {"JOB", setJOB}, {"LOD", setLOD}, {"LOG", setLOG},
    {"MSG", setMSG}, {"OPC", setOPC}, {"POB", setPOB}, {"POE", setPOE}, {"POQ", setPOQ}, {"PPR", setPPR},
    {"PRT", setPRT}, {"PUR", setPUR}, {"PWR", setPWR}, {"RBC", setRBC}, {"RBF", setRBF}, {"RCM", setRCM},
    {"RTK", setRTK}, {"SCC", setSCC}, {"STP", setSTP}, {"TRF", setTRF}, {"ULF", setULF}, {"USR", setUSR},
};

// --- query sentences ----------------------------------------------------------

// Standard sentences and their numbers.
struct SentenceT {
    char code[4];
    uint8_t number;
};
constexpr SentenceT STANDARD_SENTENCES[] = {
    {"GGA", 5},  {"GLL", 6},  {"VTG", 8},  {"ZDA", 9},  {"GNS", 10}, {"LLK", 11},
    {"LLQ", 12}, {"GSA", 13}, {"GSV", 14}, {"GGK", 16}, {"GGQ", 18},
};

// The parameters a query may carry, by how they read.
enum class QueryParamsT : unsigned char {
    NONE,
    OPTIONAL_U8,  // p0
    OPTIONAL_U32, // p0
    OPTIONAL_INT, // p0, signed text, kept as a byte
    DCF,
    DIR,
    DLF,
    DPM,
    GDB,
    INF,
    JOB,
    RBD,
    RTK,
};

struct QueryRouteT {
    char code[4];
    uint8_t msgClass;
    uint8_t subClass;
    QueryParamsT params;
};

constexpr QueryRouteT QUERIES[] = {
    {"AHT", 250, 128, QueryParamsT::OPTIONAL_U8},  {"ANT", 250, 129, QueryParamsT::OPTIONAL_U8},
    {"BAT", 250, 5, QueryParamsT::NONE},           {"CFG", 250, 167, QueryParamsT::OPTIONAL_U32},
    {"CMD", 250, 176, QueryParamsT::OPTIONAL_U8},  {"CNF", 250, 153, QueryParamsT::NONE},
    {"CTL", 250, 165, QueryParamsT::OPTIONAL_U32}, {"CUT", 134, 0, QueryParamsT::NONE},
    {"DCF", 250, 172, QueryParamsT::DCF},          {"DCT", 250, 173, QueryParamsT::OPTIONAL_U8},
    {"DIR", 250, 3, QueryParamsT::DIR},            {"DLF", 250, 142, QueryParamsT::DLF},
    {"DPM", 250, 171, QueryParamsT::DPM},          {"DYN", 250, 151, QueryParamsT::NONE},
    {"EI1", 5, 0, QueryParamsT::NONE},             {"EI2", 6, 0, QueryParamsT::NONE},
    {"GDB", 250, 174, QueryParamsT::GDB},          {"HPT", 250, 160, QueryParamsT::NONE},
    {"INF", 250, 9, QueryParamsT::INF},            {"INI", 133, 0, QueryParamsT::NONE},
    {"JOB", 250, 150, QueryParamsT::JOB},          {"LOG", 250, 134, QueryParamsT::NONE},
    {"MSG", 0, 0, QueryParamsT::OPTIONAL_INT},     {"MST", 250, 16, QueryParamsT::NONE},
    {"OPC", 250, 155, QueryParamsT::NONE},         {"POS", 250, 2, QueryParamsT::OPTIONAL_U8},
    {"PPR", 250, 175, QueryParamsT::OPTIONAL_U8},  {"PRT", 250, 130, QueryParamsT::OPTIONAL_U8},
    {"PUR", 250, 152, QueryParamsT::NONE},         {"PWR", 250, 131, QueryParamsT::NONE},
    {"RBC", 250, 163, QueryParamsT::OPTIONAL_U8},  {"RBD", 250, 164, QueryParamsT::RBD},
    {"RBF", 250, 162, QueryParamsT::OPTIONAL_U8},  {"RTD", 0, 0, QueryParamsT::NONE},
    {"RTK", 250, 147, QueryParamsT::RTK},          {"RTP", 0, 0, QueryParamsT::OPTIONAL_INT},
    {"SOB", 13, 0, QueryParamsT::NONE},            {"SVP", 4, 0, QueryParamsT::NONE},
    {"TPV", 250, 7, QueryParamsT::OPTIONAL_U8},    {"USR", 250, 149, QueryParamsT::OPTIONAL_U8},
    {"VEL", 250, 8, QueryParamsT::OPTIONAL_U8},
};

template <class Route, std::size_t N>
const Route* findCode(const Route (&routes)[N], const char* code)
{
    for (const Route& route : routes) {
        if (std::strcmp(route.code, code) == 0) {
            return &route;
        }
    }
    return nullptr;
}

// The parameter store of a query: numbers by their type, texts.
class ParamsC {
public:
    explicit ParamsC(MsgRequestT& q) : m_q(q) {}

    void u8(unsigned i, uint8_t v) { set(i, PARAM_U8).value.u8 = v; }
    void u16(unsigned i, uint16_t v) { set(i, PARAM_U16).value.u16 = v; }
    void u32(unsigned i, uint32_t v) { set(i, PARAM_U32).value.u32 = v; }
    // False (and p_i an empty text) when the text does not read.
    bool text(unsigned i, FieldsC& f, size_t maxLength, StopT stop, SlashT slash)
    {
        RequestParamT& p = set(i, PARAM_TEXT);
        return f.text(p.value.text, std::min<size_t>(maxLength + 1, sizeof p.value.text), stop, slash);
    }
    void count(unsigned n) { m_q.paramCount = static_cast<unsigned char>(n); }

private:
    RequestParamT& set(unsigned i, unsigned char type)
    {
        RequestParamT& p = m_q.params[i];
        p.type = type;
        p.value = {};
        return p;
    }
    MsgRequestT& m_q;
};

// Reads the parameters of a query into `q` (count 0 unless they read as
// the query's table says).
void readQueryParams(QueryParamsT kind, FieldsC& f, MsgRequestT& q)
{
    ParamsC p(q);
    p.count(0);
    switch (kind) {
    case QueryParamsT::NONE: break;
    case QueryParamsT::OPTIONAL_U8:
        if (f.more()) {
            const uint8_t v = f.u8();
            if (f.ok()) {
                p.u8(0, v);
                p.count(1);
            }
        }
        break;
    case QueryParamsT::OPTIONAL_U32:
        if (f.more()) {
            const uint32_t v = f.u32();
            if (f.ok()) {
                p.u32(0, v);
                p.count(1);
            }
        }
        break;
    case QueryParamsT::OPTIONAL_INT:
        if (f.more()) {
            const long v = f.i32();
            if (f.ok() && v >= 0 && v <= std::numeric_limits<uint8_t>::max()) {
                p.u8(0, static_cast<uint8_t>(v));
                p.count(1);
            }
        }
        break;
    case QueryParamsT::DCF: {
        const bool read = p.text(0, f, NAME_SIZE - 1, StopT::STAR, SlashT::KEEP);
        dropBuiltInMark(q.params[0].value.text);
        p.count(read ? 1 : 0);
        break;
    }
    case QueryParamsT::DIR: {
        static constexpr uint8_t BY_NAME = 200;
        const uint8_t p0 = f.u8();
        const uint8_t p1 = f.u8();
        const uint8_t p2 = f.u8();
        if (!f.ok()) {
            break;
        }
        p.u8(0, p0);
        p.u8(1, p1);
        p.u8(2, p2);
        p.u8(4, 0);
        p.count(3);
        if (p1 == BY_NAME) {
            p.count(p.text(3, f, PARAM_TEXT_SIZE - 1, StopT::STAR, SlashT::CONVERT) ? 4 : 0);
        } else if (isLoggingFileKind(p1) && f.more()) {
            const uint8_t p4 = f.u8();
            if (f.ok()) {
                p.u8(4, p4); // behind the count, where the directory reads it
                p.count(4);
            }
        }
        break;
    }
    case QueryParamsT::DLF: {
        const uint8_t p0 = f.u8();
        const uint8_t p1 = f.u8();
        if (!f.ok()) {
            break;
        }
        p.u8(0, p0);
        p.u8(1, p1);
        if (!p.text(2, f, PARAM_TEXT_SIZE - 1, StopT::COMMA, SlashT::CONVERT)) {
            break;
        }
        p.count(3);
        if (f.more()) {
            const uint16_t p3 = f.u16();
            const uint16_t p4 = f.u16();
            if (!f.ok()) {
                p.count(0); // both or neither
                break;
            }
            p.u16(3, p3);
            p.u16(4, p4);
            p.count(5);
        }
        break;
    }
    case QueryParamsT::DPM: {
        const uint8_t v[3] = {f.u8(), f.u8(), f.u8()};
        if (f.ok()) {
            for (unsigned i = 0; i < 3; ++i) {
                p.u8(i, v[i]);
            }
            p.count(3);
        }
        break;
    }
    case QueryParamsT::GDB: {
        static constexpr uint8_t DATABASE_GROUP = 100;
        const uint8_t p0 = f.u8();
        const uint8_t p1 = f.u8();
        if (!f.ok()) {
            break;
        }
        p.u8(0, p0);
        p.u8(1, p1);
        p.count(2);
        if (p0 == DATABASE_GROUP && f.more()) {
            const uint8_t p2 = f.u8();
            if (!f.ok()) {
                p.count(0);
                break;
            }
            p.u8(2, p2);
            p.count(3);
            if (p1 == 1) {
                p.count(p.text(3, f, NAME_SIZE - 1, StopT::COMMA, SlashT::CONVERT) ? 4 : 0);
            }
        }
        break;
    }
    case QueryParamsT::INF: {
        const uint8_t p0 = f.u8();
        const uint8_t p1 = f.u8();
        if (!f.ok()) {
            break;
        }
        p.u8(0, p0);
        p.u8(1, p1);
        p.u8(2, 0);
        p.count(2);
        if (f.more()) {
            const uint8_t p2 = f.u8();
            p.u8(2, p2);
            p.count(f.ok() ? 3 : 0);
        }
        break;
    }
    case QueryParamsT::JOB: {
        const uint8_t p0 = f.u8();
        if (!f.ok()) {
            break;
        }
        p.u8(0, p0);
        if (!p.text(1, f, NAME_SIZE - 1, StopT::COMMA, SlashT::CONVERT)) {
            break;
        }
        p.count(2);
        if (f.more()) {
            const uint8_t p2 = f.u8();
            const uint16_t p3 = f.u16();
            const uint8_t p4 = f.u8();
            if (!f.ok()) {
                p.count(0); // all three or none
                break;
            }
            p.u8(2, p2);
            p.u16(3, p3);
            p.u8(4, p4);
            p.count(5);
        }
        break;
    }
    case QueryParamsT::RBD:
        if (f.more()) {
            const uint8_t p0 = f.u8();
            const uint8_t p1 = f.u8();
            const uint16_t p2 = f.u16();
            const uint8_t p3 = f.u8();
            if (f.ok()) { // all four or none
                p.u8(0, p0);
                p.u8(1, p1);
                p.u16(2, p2);
                p.u8(3, p3);
                p.count(4);
            }
        }
        break;
    case QueryParamsT::RTK:
        // The mode rides in p0's value; the count stays 0.
        if (f.more()) {
            const uint8_t v = f.u8();
            p.u8(0, f.ok() ? v : 0);
        } else {
            p.u8(0, 0);
        }
        p.count(0);
        break;
    }
}

// The three characters of a code at `from`, up to the first that cannot be
// part of one, upper-cased.
void readCode(const char* from, const char* end, char (&code)[4])
{
    unsigned n = 0;
    for (const char* c = from; c < end && n < 3 && std::isalnum(static_cast<unsigned char>(*c)); ++c) {
        code[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    code[n] = 0;
}

void decodeQuery(HiDecoderC& d, const char* sentence, const char* end)
{
    char code[4];
    readCode(sentence + CODE_OFFSET, end, code);
    if (std::strlen(code) != 3 || sentence + CODE_OFFSET + 3 >= end || sentence[CODE_OFFSET + 3] != ',') {
        return;
    }
    FieldsC f(sentence + CODE_OFFSET + 4, end, true);
    const uint32_t port = f.u32();
    const uint32_t rate = f.u32();
    if (!f.ok()) {
        return; // not a query
    }
    // A port or rate out of range is refused with the request's check.
    const bool inRange = port < PORT_COUNT && rate <= std::numeric_limits<uint8_t>::max();
    const auto portMask = static_cast<unsigned char>(inRange && port != 0 ? 1u << port : 0u);
    const auto rateCode = static_cast<unsigned char>(inRange ? rate : RATE_NOT_DECODED);

    if (const SentenceT* s = findCode(STANDARD_SENTENCES, code)) {
        NmeaRequestT q;
        std::memcpy(q.code, code, sizeof q.code);
        q.portMask = portMask;
        q.rate = rateCode;
        q.sentence = s->number;
        d.provide(&HiConsumerC::procNmeaOutputRequest, q);
        return;
    }
    MsgRequestT q;
    std::memcpy(q.code, code, sizeof q.code);
    q.portMask = portMask;
    q.rate = rateCode;
    if (const QueryRouteT* route = findCode(QUERIES, code)) {
        q.msgClass = route->msgClass;
        q.subClass = route->subClass;
        readQueryParams(route->params, f, q);
    }
    d.provide(&HiConsumerC::procMessageRequest, q);
}

void decodeSet(HiDecoderC& d, const char* sentence, const char* end)
{
    char code[4];
    readCode(sentence + CODE_OFFSET, end, code);
    const SetRouteT* route = std::strlen(code) == 3 ? findCode(SETS, code) : nullptr;
    if (route == nullptr) {
        d.provide(&HiConsumerC::procUnknownRequest, static_cast<const char*>(code));
        return;
    }
    // The fields start behind the code's comma; without one there are none.
    const char* fields = sentence + CODE_OFFSET + 3;
    const bool withFields = fields < end && *fields == ',';
    FieldsC f(withFields ? fields + 1 : end, end, withFields);
    route->decode(d, f);
}

} // namespace

void HiDecoderC::procSentence(const char* sentence, unsigned short length)
{
    if (length > DecoderC::BUFFER_SIZE || length < CODE_OFFSET || std::strncmp(sentence, "$PKVA", KIND_OFFSET) != 0) {
        return;
    }
    // A terminated copy: the fields end at the checksum mark.
    char copy[DecoderC::BUFFER_SIZE + 1];
    std::memcpy(copy, sentence, length);
    copy[length] = 0;
    const char* mark = nullptr;
    for (const char* c = copy + length; c > copy;) {
        if (*--c == static_cast<char>(CHECKSUM_MARK)) {
            mark = c;
            break;
        }
    }
    if (mark == nullptr || mark < copy + CODE_OFFSET) {
        return;
    }
    switch (copy[KIND_OFFSET]) {
    case 'Q': decodeQuery(*this, copy, mark); break;
    case 'S': decodeSet(*this, copy, mark); break;
    default: break;
    }
}

void HiDecoderC::procBadSentence(const char* sentence)
{
    // The sentence ends at its '*': the code is what stands at the code's
    // place before it.
    const char* mark = std::strchr(sentence, static_cast<char>(CHECKSUM_MARK));
    char code[4] = {};
    unsigned n = 0;
    for (unsigned i = 0; mark != nullptr && sentence + i < mark && n < 3; ++i) {
        if (i >= CODE_OFFSET) {
            const char c = sentence[i];
            if (c == ',' || c == '\r' || c == '\n') {
                break;
            }
            code[n++] = c;
        }
    }
    provide(&HiConsumerC::procRejectedRequest, static_cast<const char*>(code));
}

} // namespace OWI::NMEA
