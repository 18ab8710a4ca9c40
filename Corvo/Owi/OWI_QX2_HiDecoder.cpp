#include "Owi/OWI_QX2_HiDecoder.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

#include <cstring>
#include <iterator>

namespace OWI::QX2 {

namespace {

constexpr unsigned char ID_SUBCLASSED = 250;
constexpr unsigned ID_OFFSET = 4;
constexpr unsigned SUB_ID_OFFSET = 5;

enum class SlashT : unsigned char { CONVERT, KEEP };

// Reads a request body up to the checksum. A read past it yields zeros and
// marks the body short: such a request is dropped (the frame's length must
// cover every byte its decoding needs).
class BodyReaderC {
public:
    BodyReaderC(const unsigned char* frame, unsigned start, unsigned end) : m_frame(frame), m_pos(start), m_end(end) {}

    bool complete() const { return !m_short; }
    unsigned position() const { return m_pos; }
    unsigned end() const { return m_end; }
    const unsigned char* here() const { return m_frame + m_pos; }

    uint8_t u8() { return has(1) ? m_frame[m_pos++] : 0; }
    uint16_t u16() { return read<uint16_t, BSS::BIO::inUint16_t>(2); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() { return read<uint32_t, BSS::BIO::inUint32_t>(4); }
    float f32() { return read<float, BSS::BIO::inFloat>(4); }
    double f64() { return read<double, BSS::BIO::inDouble>(8); }
    void skip(unsigned n)
    {
        if (has(n)) {
            m_pos += n;
        }
    }
    template <std::size_t N>
    void bytes(uint8_t (&out)[N])
    {
        if (has(N)) {
            std::memcpy(out, m_frame + m_pos, N);
            m_pos += N;
        }
    }
    // A zero-terminated text of at most `size` bytes, terminator included.
    // Without a terminator within them the text is left empty and false
    // returned; the bytes looked at are consumed either way.
    bool text(char* out, unsigned size, SlashT slash)
    {
        for (unsigned i = 0; i < size; ++i) {
            if (!has(1)) {
                out[0] = 0;
                return false;
            }
            const char c = static_cast<char>(m_frame[m_pos++]);
            out[i] = (c == '/' && slash == SlashT::CONVERT) ? '\\' : c;
            if (c == 0) {
                return true;
            }
        }
        out[0] = 0;
        return false;
    }
    template <std::size_t N>
    bool text(char (&out)[N], SlashT slash = SlashT::CONVERT)
    {
        return text(out, N, slash);
    }

private:
    bool has(unsigned n)
    {
        if (m_short || m_pos + n > m_end) {
            m_short = true;
            return false;
        }
        return true;
    }
    template <class T, T (*In)(const unsigned char*&)>
    T read(unsigned n)
    {
        if (!has(n)) {
            return T{};
        }
        const unsigned char* cursor = m_frame + m_pos;
        m_pos += n;
        return In(cursor);
    }

    const unsigned char* m_frame;
    unsigned m_pos;
    unsigned m_end;
    bool m_short = false;
};

// Device names of the device requests keep their '/' and lose a leading '*'.
bool deviceName(BodyReaderC& r, char (&name)[NAME_SIZE])
{
    const bool ok = r.text(name, SlashT::KEEP);
    if (name[0] == '*') {
        std::memmove(name, name + 1, std::strlen(name)); // moves the terminator too
    }
    return ok;
}

template <class Record, class... Extra>
void hand(HiDecoderC& decoder, const BodyReaderC& r, void (HiConsumerC::*operation)(const Record&, Extra...),
          const Record& record, Extra... extra)
{
    if (r.complete()) {
        decoder.provide(operation, record, extra...);
    }
}

// --- output settings ------------------------------------------------------

// One typed item of a 251 request; false for a type above 8 or a text
// without terminator.
bool readItem(BodyReaderC& r, RequestParamT& item, SlashT slash)
{
    item.type = r.u8();
    auto& v = item.value;
    switch (item.type) {
    case PARAM_U8: v.u8 = r.u8(); return true;
    case PARAM_I8: v.i8 = static_cast<int8_t>(r.u8()); return true;
    case PARAM_U16: v.u16 = r.u16(); return true;
    case PARAM_I16: v.i16 = r.i16(); return true;
    case PARAM_U32: v.u32 = r.u32(); return true;
    case PARAM_I32: v.i32 = static_cast<int32_t>(r.u32()); return true;
    case PARAM_FLOAT: v.f = r.f32(); return true;
    case PARAM_DOUBLE: v.d = r.f64(); return true;
    case PARAM_TEXT: return r.text(v.text, slash);
    default: return false;
    }
}

void decodeShortOutputSetting(HiDecoderC& d, BodyReaderC& r)
{
    MsgRequestT q;
    q.binary = 1;
    r.skip(1);
    q.portMask = r.u8();
    q.rate = r.u8();
    q.msgClass = r.u8();
    q.subClass = r.u8();
    q.paramCount = 2;
    for (unsigned i = 0; i < 2; ++i) {
        q.params[i].type = PARAM_U8;
        q.params[i].value.u8 = r.u8();
    }
    hand(d, r, &HiConsumerC::procMessageRequest, q);
}

void decodeTypedOutputSetting(HiDecoderC& d, BodyReaderC& r)
{
    MsgRequestT q;
    q.binary = 1;
    q.msgClass = r.u8();
    q.subClass = r.u8();
    const uint8_t port = r.u8();
    q.portMask = (port >= 1 && port < PORT_COUNT) ? static_cast<unsigned char>(1u << port) : 0;
    q.rate = r.u8();
    const uint8_t count = r.u8();
    const SlashT slash = (q.msgClass == 250 && q.subClass == 172) ? SlashT::KEEP : SlashT::CONVERT;
    unsigned held = 0;
    for (; held < count && held < MAX_REQUEST_PARAMS; ++held) {
        if (!readItem(r, q.params[held], slash)) {
            held = 0;
            break;
        }
    }
    q.paramCount = static_cast<unsigned char>(held);
    if (count > MAX_REQUEST_PARAMS && held == MAX_REQUEST_PARAMS) {
        q.rate = RATE_NOT_DECODED; // refused with 2 instead of losing items
    }
    hand(d, r, &HiConsumerC::procMessageRequest, q);
}

// --- requests without sub-id --------------------------------------------

void decodeINI(HiDecoderC& d, BodyReaderC& r)
{
    IniRequestT q;
    q.binary = 1;
    q.flags = r.u8();
    if (q.flags & 1) {
        q.day = r.u8();
        q.month = r.u8();
        q.year = r.u8();
        q.hour = r.u8();
        q.minute = r.u8();
        q.second = r.u8();
        q.timeSetting = r.i16();
    }
    if (q.flags & 2) {
        r.skip(1);
        for (double& c : q.initialPosition) {
            c = r.f64();
        }
    }
    if (q.flags & 4) {
        r.text(q.instrumentId);
    }
    hand(d, r, &HiConsumerC::procINI, q);
}

void decodeCUT(HiDecoderC& d, BodyReaderC& r)
{
    CutRequestT q;
    q.binary = 1;
    q.flags = r.u8();
    if (q.flags & 0x01) {
        r.bytes(q.satellites);
    }
    if (q.flags & 0x02) {
        r.bytes(q.trackingBlock);
    }
    if (q.flags & 0x04) {
        q.cutOff = r.u8();
    }
    if (q.flags & 0x08) {
        q.trackingByte = r.u8();
    }
    if (q.flags & 0x10) {
        r.bytes(q.trackingBlock2);
    }
    if (q.flags & 0x20) {
        q.mode = r.u8();
    }
    if (q.flags & 0x40) {
        q.option = r.u8();
    }
    hand(d, r, &HiConsumerC::procCUT, q);
}

void decodeClass136(HiDecoderC& d, BodyReaderC& r)
{
    Class136RequestT q;
    q.binary = 1; // no body: the selector stays 0
    hand(d, r, &HiConsumerC::procClass136, q);
}

void decodeNmeaOutput(HiDecoderC& d, BodyReaderC& r)
{
    NmeaRequestT q;
    q.binary = 1;
    q.portMask = r.u8();
    q.rate = r.u8();
    q.sentence = r.u8();
    hand(d, r, &HiConsumerC::procNmeaOutputRequest, q);
}

// --- requests of id 250 ---------------------------------------------------

void decodeAHT(HiDecoderC& d, BodyReaderC& r)
{
    AhtRequestT q;
    q.binary = 1;
    q.source = r.u8();
    q.height = r.f32();
    q.heightKind = r.u8();
    hand(d, r, &HiConsumerC::procAHT, q);
}

void decodeANT(HiDecoderC& d, BodyReaderC& r)
{
    AntRequestT q;
    q.binary = 1;
    q.target = r.u8();
    r.text(q.name);
    r.text(q.secondName, POINT_ID_SIZE, SlashT::CONVERT);
    for (float& v : q.values) {
        v = r.f32();
    }
    hand(d, r, &HiConsumerC::procANT, q);
}

void decodePRT(HiDecoderC& d, BodyReaderC& r)
{
    PrtRequestT q;
    q.binary = 1;
    q.port = r.u8();
    q.baudCode = r.u8();
    q.parity = r.u8();
    q.dataBits = r.u8();
    q.stopBits = r.u8();
    q.handshake = r.u8();
    hand(d, r, &HiConsumerC::procPRT, q);
}

void decodePWR(HiDecoderC& d, BodyReaderC& r)
{
    PwrRequestT q;
    q.binary = 1;
    q.mode = r.u8();
    if (q.mode == 3) {
        q.delay = r.u8();
    }
    hand(d, r, &HiConsumerC::procPWR, q);
}

void decodeLOG(HiDecoderC& d, BodyReaderC& r)
{
    LogRequestT q;
    q.binary = 1;
    q.rate1 = r.u8();
    q.rate2 = r.u8();
    q.autoRate = r.u8();
    q.memDevice = r.u8();
    q.sessionLength = r.u32();
    const bool job = r.text(q.jobName);
    const bool id = r.text(q.instrumentId);
    q.antennaHeight = r.f32();
    q.heightKind = r.u8();
    if (!job || !id) {
        q.rate1 = INVALID_FIELD;
    }
    hand(d, r, &HiConsumerC::procLOG, q);
}

void decodePOB(HiDecoderC& d, BodyReaderC& r)
{
    PobRequestT q;
    q.binary = 1;
    hand(d, r, &HiConsumerC::procPOB, q);
}

void decodePOE(HiDecoderC& d, BodyReaderC& r)
{
    PoeRequestT q;
    q.binary = 1;
    const bool id = r.text(q.pointId);
    q.value = r.f32();
    q.flag = r.u8();
    if (!id) {
        q.flag = INVALID_FIELD; // after the body's flag, so the mark stays
    }
    hand(d, r, &HiConsumerC::procPOE, q);
}

void decodeDEL(HiDecoderC& d, BodyReaderC& r)
{
    DelRequestT q;
    q.binary = 1;
    q.memDevice = r.u8();
    q.fileKind = r.u8();
    r.bytes(q.nameField);
    r.text(q.fileName);
    hand(d, r, &HiConsumerC::procDEL, q);
}

void decodeFMT(HiDecoderC& d, BodyReaderC& r)
{
    FmtRequestT q;
    q.binary = 1;
    q.memDevice = r.u8();
    if (!r.text(q.label)) {
        q.memDevice = 5;
    }
    hand(d, r, &HiConsumerC::procFMT, q);
}

void decodeTRF(HiDecoderC& d, BodyReaderC& r)
{
    TrfRequestT q;
    q.binary = 1;
    q.sourceDevice = r.u8();
    q.targetDevice = r.u8();
    r.text(q.fileName);
    q.fileKind = r.u8();
    r.text(q.targetName);
    hand(d, r, &HiConsumerC::procTRF, q);
}

// The data block of an upload must end exactly where the frame's body ends.
bool dataFillsBody(const BodyReaderC& r, uint16_t length)
{
    return r.complete() && r.position() + length == r.end();
}

void decodeULF(HiDecoderC& d, BodyReaderC& r)
{
    UlfRequestT q;
    q.binary = 1;
    q.memDevice = r.u8();
    q.totalBlocks = r.u16();
    q.blockNumber = r.u16();
    q.fileKind = r.u8();
    const bool name = r.text(q.fileName);
    q.dataLength = r.u16();
    if (!name || !dataFillsBody(r, q.dataLength)) {
        q.error = 1;
        q.dataLength = 0; // never hand on a length beyond the frame
    }
    hand(d, r, &HiConsumerC::procULF, q, r.here());
}

void decodeRTK(HiDecoderC& d, BodyReaderC& r)
{
    RtkRequestT q;
    q.binary = 1;
    q.linkKind = r.u8();
    const uint8_t k = q.linkKind;
    const bool firstGroup = k == 0 || k == 1 || k == 10;
    const bool secondGroup = k == 3 || k == 13;
    if (firstGroup || secondGroup) {
        q.format = r.u8();
        q.port = r.u8();
        q.stationId = r.i16();
        r.text(q.pointId);
        if (secondGroup) {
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
        for (double& c : q.referencePosition) {
            c = r.f64();
        }
        q.accuracyClass = r.u8();
    }
    if (k == 1) {
        // Stored, but the frame need not carry it.
        if (r.position() < r.end()) {
            q.inputByte = r.u8();
        }
    }
    if (k == 0 || k == 3 || k == 10 || k == 13) {
        // Per format: which record byte each body byte goes to; bytes that
        // are always sent as 0 are skipped here.
        if (q.format < std::size(RTK_FORMATS)) {
            const RtkFormatT& f = RTK_FORMATS[q.format];
            for (unsigned i = 0; i < f.count; ++i) {
                const uint8_t value = r.u8();
                if (uint8_t* field = rtkField(q, f.bytes[i])) {
                    *field = value;
                }
            }
        }
    }
    hand(d, r, &HiConsumerC::procRTK, q);
}

void decodeSTP(HiDecoderC& d, BodyReaderC& r)
{
    StpRequestT q;
    q.binary = 1;
    q.port = r.u8();
    q.action = r.u8();
    hand(d, r, &HiConsumerC::procSTP, q);
}

void decodeUSR(HiDecoderC& d, BodyReaderC& r)
{
    UsrRequestT q;
    q.binary = 1;
    q.number = r.u8();
    q.rate = r.u8();
    q.port = r.u8();
    if (!r.text(q.definition)) {
        q.number = INVALID_FIELD;
    } else {
        for (float& f : q.factors) {
            f = r.f32();
        }
        q.framing = r.u8();
    }
    hand(d, r, &HiConsumerC::procUSR, q);
}

void decodeJOB(HiDecoderC& d, BodyReaderC& r)
{
    JobRequestT q;
    q.binary = 1;
    r.text(q.jobName);
    q.memDevice = r.u8();
    q.fileCount = r.u16();
    q.fileNumber = r.u16();
    q.blockCount = r.u16();
    q.blockNumber = r.u16();
    q.fileKind = r.u8();
    r.text(q.fileName);
    q.dataLength = r.u16();
    if (!dataFillsBody(r, q.dataLength)) {
        q.fileName[0] = 0;
        q.dataLength = 0;
    }
    hand(d, r, &HiConsumerC::procJOB, q, r.here());
}

void decodePUR(HiDecoderC& d, BodyReaderC& r)
{
    PurRequestT q;
    q.binary = 1;
    q.rate = r.u8();
    hand(d, r, &HiConsumerC::procPUR, q);
}

void decodeCNF(HiDecoderC& d, BodyReaderC& r)
{
    CnfRequestT q;
    q.binary = 1;
    r.text(q.name);
    hand(d, r, &HiConsumerC::procCNF, q);
}

void decodeDSO(HiDecoderC& d, BodyReaderC& r)
{
    DsoRequestT q;
    q.binary = 1;
    q.kind = r.u8();
    if (q.kind != 4) {
        r.text(q.name);
    }
    hand(d, r, &HiConsumerC::procDSO, q);
}

void decodeOPC(HiDecoderC& d, BodyReaderC& r)
{
    OpcRequestT q;
    q.binary = 1;
    q.flags = r.u8();
    if (q.flags & 1) {
        q.mode = r.u8();
    }
    if (q.flags & 2) {
        q.outputOption = r.u8();
    }
    hand(d, r, &HiConsumerC::procOPC, q);
}

void decodeRCM(HiDecoderC& d, BodyReaderC& r)
{
    RcmRequestT q;
    q.binary = 1;
    hand(d, r, &HiConsumerC::procRCM, q);
}

void decodeRBF(HiDecoderC& d, BodyReaderC& r)
{
    RbfRequestT q;
    q.binary = 1;
    q.id = r.u8();
    q.kind = r.u8();
    if (q.kind & 1) {
        q.state = r.u8();
        q.rate = r.u8();
        q.span = r.u32();
        q.format = r.u8();
    } else if (q.kind & 2) {
        q.state = r.u8();
        q.rate = r.u8();
        q.sizeCode = r.u8();
        q.count = r.u8();
        q.format = r.u8();
    }
    hand(d, r, &HiConsumerC::procRBF, q);
}

void decodeRBC(HiDecoderC& d, BodyReaderC& r)
{
    RbcRequestT q;
    q.binary = 1;
    q.id = r.u8();
    q.action = r.u8();
    hand(d, r, &HiConsumerC::procRBC, q);
}

void decodeCTL(HiDecoderC& d, BodyReaderC& r)
{
    CtlRequestT q;
    q.binary = 1;
    q.flags = r.u32();
    if (q.flags & 0x01) {
        r.bytes(q.reserved);
    }
    if (q.flags & 0x02) {
        q.meteoOn = r.u8();
        q.meteoPort = r.u8();
        q.meteoDevice = r.u8();
    }
    if (q.flags & 0x04) {
        q.tiltOn = r.u8();
        q.tiltPort = r.u8();
        q.tiltDevice = r.u8();
    }
    if (q.flags & 0x20) {
        q.asciiOn = r.u8();
        q.asciiParameter = r.u8();
    }
    if (q.flags & 0x40) {
        q.rtmeOption = r.u8();
    }
    hand(d, r, &HiConsumerC::procCTL, q);
}

void decodeCFG(HiDecoderC& d, BodyReaderC& r)
{
    CfgRequestT q;
    q.binary = 1;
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
    hand(d, r, &HiConsumerC::procCFG, q);
}

void decodePOQ(HiDecoderC& d, BodyReaderC& r)
{
    PoqRequestT q;
    q.binary = 1;
    hand(d, r, &HiConsumerC::procPOQ, q);
}

void decodeDPM(HiDecoderC& d, BodyReaderC& r)
{
    DpmRequestT q;
    q.binary = 1;
    q.deviceClass = r.u8();
    deviceName(r, q.deviceName);
    q.port = r.u8();
    hand(d, r, &HiConsumerC::procDPM, q);
}

// The five command strings of a phone or modem: two initialisations, dial,
// hang-up and escape.
bool commandStrings(BodyReaderC& r, DcfRequestT& q)
{
    bool ok = r.text(q.init1);
    ok = r.text(q.init2) && ok;
    ok = r.text(q.dial) && ok;
    ok = r.text(q.hangUp) && ok;
    return r.text(q.escape) && ok;
}

void decodeDCF(HiDecoderC& d, BodyReaderC& r)
{
    DcfRequestT q;
    q.binary = 1;
    q.action = r.u8();
    bool ok = true;
    if (q.action == 0 || q.action == 1) {
        ok = deviceName(r, q.deviceName);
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
                ok = commandStrings(r, q) && ok;
            }
            break;
        case 3:
            q.model = r.u8();
            if (q.model == 0) {
                ok = commandStrings(r, q) && ok;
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
    } else if (q.action == 2) {
        ok = deviceName(r, q.deviceName);
        q.removeOption = r.u8();
    }
    if (!ok) {
        q.action = INVALID_FIELD;
    }
    hand(d, r, &HiConsumerC::procDCF, q);
}

void decodeDCT(HiDecoderC& d, BodyReaderC& r)
{
    DctRequestT q;
    q.binary = 1;
    q.stationIndex = r.u8();
    bool ok = deviceName(r, q.deviceName);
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
    if (!ok) {
        q.stationIndex = INVALID_FIELD;
    }
    hand(d, r, &HiConsumerC::procDCT, q);
}

void decodeGDB(HiDecoderC& d, BodyReaderC& r)
{
    GdbRequestT q;
    q.binary = 1;
    q.kind = r.u8();
    q.action = r.u8();
    if (q.kind == 100) {
        q.memDevice = r.u8();
        bool ok = r.text(q.name);
        if (q.action != 2 && q.action != 3) {
            ok = r.text(q.text1) && ok;
            ok = r.text(q.text2) && ok;
        }
        if (!ok) {
            q.kind = INVALID_FIELD;
        }
    }
    hand(d, r, &HiConsumerC::procGDB, q);
}

void decodePPR(HiDecoderC& d, BodyReaderC& r)
{
    PprRequestT q;
    q.binary = 1;
    q.set = r.u8();
    if (q.set == 1) {
        r.text(q.pointId);
        q.coordinateKind = r.u8();
        q.accuracyClass = r.u8();
        double* triple = q.coordinateKind == 0 ? q.geodetic : q.cartesian;
        for (int i = 0; i < 3; ++i) {
            triple[i] = r.f64();
        }
    }
    hand(d, r, &HiConsumerC::procPPR, q);
}

void decodeCMD(HiDecoderC& d, BodyReaderC& r)
{
    CmdRequestT q;
    q.binary = 1;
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
        r.bytes(q.options);
    }
    hand(d, r, &HiConsumerC::procCMD, q);
}

void decodeSCC(HiDecoderC& d, BodyReaderC& r)
{
    SccRequestT q;
    q.binary = 1;
    q.action = r.u8();
    if (q.action == 1) {
        bool ok = r.text(q.newName);
        ok = r.text(q.creator) && ok;
        ok = r.text(q.description) && ok;
        if (!ok) {
            q.newName[0] = 0;
        }
    }
    hand(d, r, &HiConsumerC::procSCC, q);
}

void decodeLOD(HiDecoderC& d, BodyReaderC& r)
{
    LodRequestT q;
    q.binary = 1;
    q.memDevice = r.u8();
    q.loadKind = r.u8();
    r.text(q.fileName);
    hand(d, r, &HiConsumerC::procLOD, q);
}

using DecodeT = void (*)(HiDecoderC&, BodyReaderC&);

struct RouteT {
    uint8_t id;
    DecodeT decode;
};

constexpr RouteT REQUESTS[] = {
    {130, decodeShortOutputSetting}, {251, decodeTypedOutputSetting}, {133, decodeINI},
    {134, decodeCUT},                {136, decodeClass136},           {146, decodeNmeaOutput},
};

constexpr RouteT SUBCLASSED_REQUESTS[] = {
    {128, decodeAHT}, {129, decodeANT}, {130, decodePRT}, {131, decodePWR}, {134, decodeLOG}, {138, decodePOB},
    {139, decodePOE}, {141, decodeDEL}, {143, decodeFMT}, {145, decodeTRF}, {146, decodeULF}, {147, decodeRTK},
    {148, decodeSTP}, {149, decodeUSR}, {150, decodeJOB}, {152, decodePUR}, {153, decodeCNF}, {154, decodeDSO},
    {155, decodeOPC}, {157, decodeRCM}, {162, decodeRBF}, {163, decodeRBC}, {165, decodeCTL}, {167, decodeCFG},
    {168, decodePOQ}, {171, decodeDPM}, {172, decodeDCF}, {173, decodeDCT}, {174, decodeGDB}, {175, decodePPR},
    {176, decodeCMD}, {177, decodeSCC}, {180, decodeLOD},
};

template <std::size_t N>
DecodeT find(const RouteT (&routes)[N], uint8_t id)
{
    for (const RouteT& route : routes) {
        if (route.id == id) {
            return route.decode;
        }
    }
    return nullptr;
}

} // namespace

void HiDecoderC::procQX2(const unsigned char* frame)
{
    const unsigned length = frame[2] | (frame[3] << 8); // offset of the checksum
    if (length <= ID_OFFSET) {
        return;
    }
    const uint8_t id = frame[ID_OFFSET];
    const bool subclassed = id == ID_SUBCLASSED || id == 159;
    if (subclassed && length <= SUB_ID_OFFSET) {
        return;
    }
    const uint8_t subId = subclassed ? frame[SUB_ID_OFFSET] : 0;
    // The body runs from behind the id (and sub-id) to the checksum.
    const auto rawLength = static_cast<unsigned short>(length - 5);
    switch (id) {
    case 19: provide13(frame + 5, rawLength); return;
    case 159:
        if (subId == 128) {
            provide9F80(frame + 6, static_cast<unsigned short>(rawLength - 1));
        }
        return;
    case 249: provideF9(frame + 5, rawLength); return;
    case 161:
    case 255:
        if (length > 6) {
            if (id == 161) {
                provideA1(CIO::QX2::MsgA1T{frame[5], frame[6]});
            } else {
                provideFF(CIO::QX2::MsgFFT{frame[5], frame[6]});
            }
        }
        return;
    case 204: {
        const unsigned header = frame[5];
        if (header >= 3 && length >= header + 5) {
            const CIO::QX2::MsgCCHdrT applHeader{static_cast<uint16_t>(frame[6] | (frame[7] << 8))};
            provideCC(applHeader, frame + 5 + header, static_cast<unsigned short>(length - header - 5));
        }
        return;
    }
    default: break;
    }
    const DecodeT decode = id == ID_SUBCLASSED ? find(SUBCLASSED_REQUESTS, subId) : find(REQUESTS, id);
    if (decode != nullptr) {
        BodyReaderC body(frame, id == ID_SUBCLASSED ? 6 : 5, length);
        decode(*this, body);
    }
}

} // namespace OWI::QX2
