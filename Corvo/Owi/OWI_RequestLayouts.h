#pragma once
// How the body of each request reads, written once for both forms. The
// binary form (a QX2 frame) and the text form ("$PKVAS,<code>,...") carry
// a request's fields in the same order; a layout reads them from a reader
// of either form:
//
//   u8() u16() u32() f32() f64()   numbers
//   angle()                        a latitude or longitude in radians: a
//                                  double in binary, ddmm.mmmm in text
//   text(out, end, slash)          a text; REST: it runs to the end of the
//                                  body (in text up to the checksum mark,
//                                  commas included); KEEP: '/' stays
//   more()                         a further field follows
//   FORM                           which form the reader reads
//
// Where the forms differ, the layout says so with the reader's FORM, so
// that the difference stands in one place. A layout returns false when a
// text did not read that the binary form refuses the request for; the
// decoder then marks the record with markInvalid() (the text form marks it
// when any field did not read). Layouts whose forms differ throughout (CUT,
// INI, USR) and the data of the block uploads stay with their decoders.
#include "Owi/OWI_Requests.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace OWI {

enum class FormT : unsigned char { BINARY, TEXT };
enum class TextEndT : unsigned char { FIELD, REST };
enum class SlashT : unsigned char { CONVERT, KEEP };

template <class Reader>
constexpr bool TEXT_FORM = Reader::FORM == FormT::TEXT;

// --- marks of a record that did not read ------------------------------------

inline void markInvalid(AhtRequestT& q) { q.source = INVALID_FIELD; }
inline void markInvalid(AntRequestT& q) { q.target = INVALID_FIELD; }
inline void markInvalid(CfgRequestT& q)
{
    q.meteoFlag = q.tiltFlag = q.reserved = q.satelliteOption = q.asciiMode = INVALID_FIELD;
}
inline void markInvalid(CmdRequestT& q) { q.reserved = INVALID_FIELD; }
inline void markInvalid(CnfRequestT& q) { q.name[0] = 0; }
inline void markInvalid(CtlRequestT& q) { q.flags = INVALID_FIELD; }
inline void markInvalid(DcfRequestT& q) { q.action = INVALID_FIELD; }
inline void markInvalid(DctRequestT& q) { q.stationIndex = INVALID_FIELD; }
inline void markInvalid(DelRequestT& q) { q.memDevice = INVALID_FIELD; }
inline void markInvalid(DpmRequestT& q) { q.port = 0; }
inline void markInvalid(DsoRequestT& q) { q.kind = INVALID_FIELD; }
inline void markInvalid(FmtRequestT& q) { q.memDevice = 5; } // no such device
inline void markInvalid(GdbRequestT& q) { q.kind = INVALID_FIELD; }
inline void markInvalid(LodRequestT& q) { q.memDevice = INVALID_FIELD; }
inline void markInvalid(LogRequestT& q) { q.rate1 = INVALID_FIELD; }
inline void markInvalid(OpcRequestT& q) { q.mode = q.outputOption = INVALID_FIELD; }
inline void markInvalid(PobRequestT&) {} // nothing to read
inline void markInvalid(PoeRequestT& q) { q.flag = INVALID_FIELD; }
inline void markInvalid(PoqRequestT& q) { q.flags = INVALID_FIELD; }
inline void markInvalid(PprRequestT& q) { q.set = INVALID_FIELD; }
inline void markInvalid(PrtRequestT& q) { q.port = INVALID_FIELD; }
inline void markInvalid(PurRequestT& q) { q.rate = INVALID_FIELD; }
inline void markInvalid(PwrRequestT& q) { q.mode = INVALID_FIELD; }
inline void markInvalid(RbcRequestT& q) { q.id = 100; } // no such ring buffer
inline void markInvalid(RbfRequestT& q) { q.id = 100; }
inline void markInvalid(RcmRequestT& q) { q.mode = INVALID_FIELD; }
inline void markInvalid(RtkRequestT& q) { q.linkKind = INVALID_FIELD; }
inline void markInvalid(SccRequestT& q) { q.newName[0] = 0; }
inline void markInvalid(StpRequestT& q) { q.port = INVALID_FIELD; }
inline void markInvalid(TrfRequestT& q) { q.targetDevice = INVALID_FIELD; }
inline void markInvalid(UlfRequestT& q)
{
    q.error = 1;
    q.dataLength = 0; // never hand on a length beyond the body
}
inline void markInvalid(UsrRequestT& q) { q.number = INVALID_FIELD; }

// --- helpers -----------------------------------------------------------------

// A device name keeps its '/' and loses the leading '*' that marks a
// built-in device (in text written as '|').
inline void dropBuiltInMark(char* name)
{
    if (name[0] == '*') {
        std::memmove(name, name + 1, std::strlen(name)); // moves the terminator too
    }
}

template <class Reader>
bool readDeviceName(Reader& r, char (&name)[NAME_SIZE])
{
    const bool ok = r.text(name, TextEndT::FIELD, SlashT::KEEP);
    dropBuiltInMark(name);
    return ok;
}

// The five command strings of a phone or modem: two initialisations, dial,
// hang-up and escape.
template <class Reader>
bool readCommandStrings(Reader& r, DcfRequestT& q)
{
    bool ok = r.text(q.init1);
    ok = r.text(q.init2) && ok;
    ok = r.text(q.dial) && ok;
    ok = r.text(q.hangUp) && ok;
    return r.text(q.escape) && ok;
}

// --- layouts -------------------------------------------------------------------

template <class Reader>
bool readRequest(Reader& r, AhtRequestT& q)
{
    q.source = r.u8();
    q.height = r.f32();
    q.heightKind = r.u8();
    return true;
}

// Unterminated names are left empty, not refused, in the binary form.
template <class Reader>
bool readRequest(Reader& r, AntRequestT& q)
{
    q.target = r.u8();
    r.text(q.name);
    r.text(q.secondName, POINT_ID_SIZE, TextEndT::FIELD, SlashT::CONVERT);
    for (float& v : q.values) {
        v = r.f32();
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, PrtRequestT& q)
{
    q.port = r.u8();
    q.baudCode = r.u8();
    q.parity = r.u8();
    q.dataBits = r.u8();
    q.stopBits = r.u8();
    q.handshake = r.u8();
    return true;
}

template <class Reader>
bool readRequest(Reader& r, PwrRequestT& q)
{
    q.mode = r.u8();
    if (q.mode == 3) {
        q.delay = r.u8();
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, LogRequestT& q)
{
    q.rate1 = r.u8();
    q.rate2 = r.u8();
    q.autoRate = r.u8();
    q.memDevice = r.u8();
    q.sessionLength = r.u32();
    const bool job = r.text(q.jobName);
    const bool id = r.text(q.instrumentId);
    q.antennaHeight = r.f32();
    q.heightKind = r.u8();
    return job && id;
}

template <class Reader>
bool readRequest(Reader&, PobRequestT&)
{
    return true;
}

template <class Reader>
bool readRequest(Reader& r, PoeRequestT& q)
{
    const bool id = r.text(q.pointId);
    q.value = r.f32();
    q.flag = r.u8();
    return id;
}

// The name field: three bytes in binary, one number of three two-digit
// parts in text.
template <class Reader>
bool readRequest(Reader& r, DelRequestT& q)
{
    q.memDevice = r.u8();
    q.fileKind = r.u8();
    if constexpr (TEXT_FORM<Reader>) {
        const uint32_t v = r.u32();
        if (v / 10000 > 255) {
            r.fail();
        } else {
            q.nameField[0] = static_cast<uint8_t>(v / 10000);
            q.nameField[1] = static_cast<uint8_t>(v % 10000 / 100);
            q.nameField[2] = static_cast<uint8_t>(v % 100);
        }
    } else {
        for (uint8_t& b : q.nameField) {
            b = r.u8();
        }
    }
    r.text(q.fileName, TextEndT::REST);
    return true;
}

template <class Reader>
bool readRequest(Reader& r, FmtRequestT& q)
{
    q.memDevice = r.u8();
    return r.text(q.label);
}

template <class Reader>
bool readRequest(Reader& r, TrfRequestT& q)
{
    q.sourceDevice = r.u8();
    q.targetDevice = r.u8();
    r.text(q.fileName);
    q.fileKind = r.u8();
    r.text(q.targetName, TextEndT::REST);
    return true;
}

// Up to the data length; the data follows (the decoders take it).
template <class Reader>
bool readRequest(Reader& r, UlfRequestT& q)
{
    q.memDevice = r.u8();
    q.totalBlocks = r.u16();
    q.blockNumber = r.u16();
    q.fileKind = r.u8();
    const bool name = r.text(q.fileName);
    q.dataLength = r.u16();
    return name;
}

template <class Reader>
bool readRequest(Reader& r, JobRequestT& q)
{
    r.text(q.jobName);
    q.memDevice = r.u8();
    q.fileCount = r.u16();
    q.fileNumber = r.u16();
    q.blockCount = r.u16();
    q.blockNumber = r.u16();
    q.fileKind = r.u8();
    r.text(q.fileName);
    q.dataLength = r.u16();
    return true;
}

// The link's fixed part by link kind, then its rate and option bytes as
// RTK_FORMATS gives them per format. The binary form may leave off link
// kind 1's input byte and reads no rate bytes for an unknown format; the
// text form refuses an unknown format and does not carry the RTCM 3 option
// (it stays 0).
template <class Reader>
bool readRequest(Reader& r, RtkRequestT& q)
{
    q.linkKind = r.u8();
    const uint8_t k = q.linkKind;
    const bool withReferenceIds = k == 3 || k == 13;
    if (k == 0 || k == 1 || k == 10 || withReferenceIds) {
        q.format = r.u8();
        q.port = r.u8();
        q.stationId = static_cast<int16_t>(r.u16());
        r.text(q.pointId);
        if (withReferenceIds) {
            q.referenceId1 = r.u8();
            q.referenceId2 = r.u8();
        } else {
            q.referenceId1 = 1;
            q.referenceId2 = 0;
        }
        q.optionFlag = r.u8();
        q.rtcmInput = r.u8();
        q.rtcmVariant = r.u8();
    }
    if (k == 0 || k == 3) {
        q.referencePosition[0] = r.angle();
        q.referencePosition[1] = r.angle();
        q.referencePosition[2] = r.f64();
        q.accuracyClass = r.u8();
    }
    if (k == 1 && (TEXT_FORM<Reader> || r.more())) {
        q.inputByte = r.u8();
    }
    if (k == 0 || k == 3 || k == 10 || k == 13) {
        const bool known = q.format < std::size(RTK_FORMATS) && RTK_FORMATS[q.format].count != 0;
        if (!known) {
            if constexpr (TEXT_FORM<Reader>) {
                r.fail();
            }
            return true;
        }
        const RtkFormatT& format = RTK_FORMATS[q.format];
        for (uint8_t i = 0; i < format.count; ++i) {
            if (TEXT_FORM<Reader> && format.bytes[i] == RTK_RTCM3) {
                continue;
            }
            const uint8_t value = r.u8();
            if (uint8_t* field = rtkField(q, format.bytes[i])) {
                *field = value;
            }
        }
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, StpRequestT& q)
{
    q.port = r.u8();
    q.action = r.u8();
    return true;
}

template <class Reader>
bool readRequest(Reader& r, PurRequestT& q)
{
    q.rate = r.u8();
    return true;
}

template <class Reader>
bool readRequest(Reader& r, CnfRequestT& q)
{
    r.text(q.name, TextEndT::REST);
    return true;
}

template <class Reader>
bool readRequest(Reader& r, DsoRequestT& q)
{
    q.kind = r.u8();
    if (q.kind != 4) {
        r.text(q.name, TextEndT::REST);
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, OpcRequestT& q)
{
    q.flags = r.u8();
    if (q.flags & 0x01) {
        q.mode = r.u8();
    }
    if (q.flags & 0x02) {
        q.outputOption = r.u8();
    }
    return true;
}

// The binary form carries no body.
template <class Reader>
bool readRequest(Reader& r, RcmRequestT& q)
{
    if constexpr (TEXT_FORM<Reader>) {
        q.mode = r.u8();
    }
    return true;
}

// The binary form reads the kind as flags, the text form as a number.
template <class Reader>
bool readRequest(Reader& r, RbfRequestT& q)
{
    q.id = r.u8();
    q.kind = r.u8();
    const bool timed = TEXT_FORM<Reader> ? q.kind == 1 : (q.kind & 1) != 0;
    const bool sized = TEXT_FORM<Reader> ? q.kind == 2 : (q.kind & 2) != 0;
    if (timed) {
        q.state = r.u8();
        q.rate = r.u8();
        q.span = r.u32();
        q.format = r.u8();
    } else if (sized) {
        q.state = r.u8();
        q.rate = r.u8();
        q.sizeCode = r.u8();
        q.count = r.u8();
        q.format = r.u8();
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, RbcRequestT& q)
{
    q.id = r.u8();
    q.action = r.u8();
    return true;
}

// The text form leaves out the port and device of a sensor switched off
// and the ASCII parameter of ASCII output switched off.
template <class Reader>
bool readRequest(Reader& r, CtlRequestT& q)
{
    q.flags = r.u32();
    if (q.flags & 0x01) {
        q.reserved[0] = r.u8();
        q.reserved[1] = r.u8();
    }
    const auto sensor = [&r](uint8_t& on, uint8_t& port, uint8_t& device) {
        on = r.u8();
        if (on != 0 || !TEXT_FORM<Reader>) {
            port = r.u8();
            device = r.u8();
        }
    };
    if (q.flags & 0x02) {
        sensor(q.meteoOn, q.meteoPort, q.meteoDevice);
    }
    if (q.flags & 0x04) {
        sensor(q.tiltOn, q.tiltPort, q.tiltDevice);
    }
    if (q.flags & 0x20) {
        q.asciiOn = r.u8();
        if (q.asciiOn != 0 || !TEXT_FORM<Reader>) {
            q.asciiParameter = r.u8();
        }
    }
    if (q.flags & 0x40) {
        q.rtmeOption = r.u8();
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, CfgRequestT& q)
{
    q.flags = r.u32();
    if (q.flags & 0x02) {
        q.meteoRate = r.u8();
        q.meteoFlag = r.u8();
    }
    if (q.flags & 0x04) {
        q.tiltRate = r.u8();
        q.tiltFlag = r.u8();
    }
    if (q.flags & 0x08) {
        q.reserved = r.u8();
    }
    if (q.flags & 0x10) {
        q.satelliteOption = r.u8();
    }
    if (q.flags & 0x20) {
        q.asciiMode = r.u8();
        if (q.asciiMode == 3) {
            q.asciiValue = r.u8();
        }
    }
    return true;
}

// The binary form carries no body.
template <class Reader>
bool readRequest(Reader& r, PoqRequestT& q)
{
    if constexpr (TEXT_FORM<Reader>) {
        q.flags = r.u32();
        if (q.flags & 0x01) {
            r.text(q.pointId);
            q.value = r.f32();
            q.flag = r.u8();
        }
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, DpmRequestT& q)
{
    q.deviceClass = r.u8();
    readDeviceName(r, q.deviceName);
    q.port = r.u8();
    return true;
}

// The device's settings by action, then its model and what the model needs
// by device class.
template <class Reader>
bool readRequest(Reader& r, DcfRequestT& q)
{
    q.action = r.u8();
    if (q.action == 2) {
        const bool ok = readDeviceName(r, q.deviceName);
        q.removeOption = r.u8();
        return ok;
    }
    if (q.action != 0 && q.action != 1) {
        return true;
    }
    bool ok = readDeviceName(r, q.deviceName);
    q.deviceClass = r.u8();
    q.baudCode = r.u8();
    q.parity = r.u8();
    q.dataBits = r.u8();
    q.stopBits = r.u8();
    q.handshake = r.u8();
    if (q.handshake == 5) {
        q.linkValues[0] = r.u16();
        q.linkValues[1] = r.u16();
    }
    switch (q.deviceClass) {
    case 1:
    case 8:
    case 9:
    case 10: q.model = r.u8(); break;
    case 2:
    case 15:
        q.model = r.u8();
        ok = r.text(q.pin) && ok;
        ok = r.text(q.puk) && ok;
        if (q.model == 0) {
            ok = readCommandStrings(r, q) && ok;
        }
        break;
    case 3:
        q.model = r.u8();
        if (q.model == 0) {
            ok = readCommandStrings(r, q) && ok;
        }
        break;
    case 7:
        q.model = r.u8();
        q.modelValue = r.f64();
        break;
    case 11:
        q.model = r.u8();
        q.gatewayKind = r.u8();
        switch (q.gatewayKind) {
        case 0: q.gatewayProfile = r.u8(); break;
        case 1: q.gatewayFrequency = r.f32(); break;
        case 2: ok = r.text(q.gatewayPhone) && ok; break;
        case 3: q.gatewayStation = r.u16(); break;
        default: break;
        }
        break;
    default: break;
    }
    return ok;
}

// What follows the device depends on its class: a radio's channel, a
// phone's station and position, a modem's station.
template <class Reader>
bool readRequest(Reader& r, DctRequestT& q)
{
    q.stationIndex = r.u8();
    bool ok = readDeviceName(r, q.deviceName);
    q.deviceClass = r.u8();
    switch (q.deviceClass) {
    case 1: q.channel = r.u16(); break;
    case 2:
    case 15:
        ok = r.text(q.stationPhone) && ok;
        q.dialMode = r.u8();
        q.positionGiven = r.u8();
        if (q.positionGiven == 1) {
            q.coordinateKind = r.u8();
            q.coordinateFlags = r.u8();
            if (q.coordinateFlags & 0x01) {
                q.coordinates[0] = r.f64();
                q.coordinates[1] = r.f64();
            }
            if (q.coordinateFlags & 0x06) {
                q.coordinates[2] = r.f64();
                q.coordinates[3] = r.f64();
            }
            q.coordinates[4] = r.f64();
        }
        q.speedCode = r.u8();
        q.connectionElement = r.u8();
        q.connect = r.u8();
        break;
    case 3:
        ok = r.text(q.stationPhone) && ok;
        q.connect = r.u8();
        break;
    case 11: q.connect = r.u8(); break;
    default: break;
    }
    return ok;
}

// Only the database group (100) has a body; the text form refuses any
// other group.
template <class Reader>
bool readRequest(Reader& r, GdbRequestT& q)
{
    static constexpr uint8_t DATABASE_GROUP = 100;
    q.kind = r.u8();
    q.action = r.u8();
    if (q.kind != DATABASE_GROUP) {
        if constexpr (TEXT_FORM<Reader>) {
            r.fail();
        }
        return true;
    }
    q.memDevice = r.u8();
    bool ok = r.text(q.name);
    if (q.action != 2 && q.action != 3) {
        ok = r.text(q.text1) && ok;
        ok = r.text(q.text2, TextEndT::REST) && ok;
    }
    return ok;
}

// The binary form carries the point only when it is set; the text form
// always.
template <class Reader>
bool readRequest(Reader& r, PprRequestT& q)
{
    q.set = r.u8();
    if (q.set != 1 && !TEXT_FORM<Reader>) {
        return true;
    }
    r.text(q.pointId);
    q.coordinateKind = r.u8();
    q.accuracyClass = r.u8();
    if (q.coordinateKind == 0) {
        q.geodetic[0] = r.angle();
        q.geodetic[1] = r.angle();
        q.geodetic[2] = r.f64();
    } else {
        for (double& c : q.cartesian) {
            c = r.f64();
        }
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, CmdRequestT& q)
{
    q.reserved = r.u8();
    if (q.reserved == 0) {
        q.splitOn = r.u8();
        q.deletionOn = r.u8();
        if (q.splitOn == 1) {
            q.splitInterval = r.u8();
            q.splitOption = r.u8();
        }
        if (q.deletionOn == 1) {
            q.deletionAge = r.u8();
        }
        q.options[0] = r.u8();
        q.options[1] = r.u8();
    }
    return true;
}

template <class Reader>
bool readRequest(Reader& r, SccRequestT& q)
{
    q.action = r.u8();
    if (q.action != 1) {
        return true;
    }
    bool ok = r.text(q.newName);
    ok = r.text(q.creator) && ok;
    return r.text(q.description) && ok;
}

template <class Reader>
bool readRequest(Reader& r, LodRequestT& q)
{
    q.memDevice = r.u8();
    q.loadKind = r.u8();
    r.text(q.fileName, TextEndT::REST);
    return true;
}

} // namespace OWI
