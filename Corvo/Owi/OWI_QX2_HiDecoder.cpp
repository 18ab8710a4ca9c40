#include "Owi/OWI_QX2_HiDecoder.h"

#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_RequestLayouts.h"
#include "os/ByteCursor.h"

#include <cstring>
#include <iterator>

namespace OWI::QX2 {

namespace {

constexpr unsigned char ID_SUBCLASSED = 250;
constexpr unsigned ID_OFFSET = 4;
constexpr unsigned SUB_ID_OFFSET = 5;

// Reads a request body up to the checksum. A read past it yields zeros and
// marks the body short: such a request is dropped (the frame's length must
// cover every byte its decoding needs).
class BodyReaderC : public OS::ByteCursorC {
public:
    BodyReaderC(const unsigned char* frame, unsigned start, unsigned end)
        : ByteCursorC(frame, end, OS::ByteOrderT::LITTLE)
    {
        moveTo(start);
    }

    bool complete() const { return ok(); }
    unsigned end() const { return static_cast<unsigned>(size()); }
    using ByteCursorC::bytes;
    template <std::size_t N>
    void bytes(uint8_t (&out)[N])
    {
        bytes(out, N);
    }
    // A zero-terminated text of at most `size` bytes, terminator included.
    // Without a terminator within them the text is left empty and false
    // returned; the bytes looked at are consumed either way.
    bool text(char* out, unsigned size, SlashT slash)
    {
        for (unsigned i = 0; i < size; ++i) {
            const unsigned char* at = take(1);
            if (at == nullptr) {
                out[0] = 0;
                return false;
            }
            const char c = static_cast<char>(*at);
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
};

template <class Record, class... Extra>
void hand(HiDecoderC& decoder, const BodyReaderC& r, void (HiConsumerC::*operation)(const Record&, Extra...),
          const Record& record, Extra... extra)
{
    if (r.complete()) {
        decoder.provide(operation, record, extra...);
    }
}

// The body reader as the request layouts read it.
class BinaryFieldsC {
public:
    static constexpr FormT FORM = FormT::BINARY;

    explicit BinaryFieldsC(BodyReaderC& body) : m_body(body) {}

    uint8_t u8() { return m_body.u8(); }
    uint16_t u16() { return m_body.u16(); }
    uint32_t u32() { return m_body.u32(); }
    float f32() { return m_body.f32(); }
    double f64() { return m_body.f64(); }
    double angle() { return m_body.f64(); }
    bool more() const { return m_body.position() < m_body.end(); }
    // A text ends at its terminator however it is placed.
    bool text(char* out, unsigned size, TextEndT, SlashT slash) { return m_body.text(out, size, slash); }
    template <std::size_t N>
    bool text(char (&out)[N], TextEndT end = TextEndT::FIELD, SlashT slash = SlashT::CONVERT)
    {
        return text(out, N, end, slash);
    }

private:
    BodyReaderC& m_body;
};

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

void decodeOutputSetting(HiDecoderC& d, BodyReaderC& r)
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
    // The device configuration's query names a device: its '/' stays.
    constexpr RequestEntryT DCF = catalogueEntry(RequestE::DCF);
    const SlashT slash = (q.msgClass == DCF.id && q.subClass == DCF.subId) ? SlashT::KEEP : SlashT::CONVERT;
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

void decodeNmeaOutput(HiDecoderC& d, BodyReaderC& r)
{
    NmeaRequestT q;
    q.binary = 1;
    q.portMask = r.u8();
    q.rate = r.u8();
    q.sentence = r.u8();
    hand(d, r, &HiConsumerC::procNmeaOutputRequest, q);
}

// --- requests ---------------------------------------------------------------

void decodeClass136(HiDecoderC& d, BodyReaderC& r)
{
    Class136RequestT q;
    q.binary = 1; // no body: the selector stays 0
    hand(d, r, &HiConsumerC::procClass136, q);
}

// A request in the layout both forms share: handed on when the frame held
// every byte it read, marked for refusal when a text did not read that the
// layout depends on.
template <auto Operation>
void decode(HiDecoderC& d, BodyReaderC& body)
{
    OperationRecordT<Operation> q;
    q.binary = 1;
    BinaryFieldsC fields(body);
    if (!readRequest(fields, q)) {
        markInvalid(q);
    }
    hand(d, body, Operation, q);
}

// The requests whose bodies are the binary form's own, and the block
// uploads, whose data follows their layout.

template <>
void decode<&HiConsumerC::procINI>(HiDecoderC& d, BodyReaderC& r)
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

template <>
void decode<&HiConsumerC::procCUT>(HiDecoderC& d, BodyReaderC& r)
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

template <>
void decode<&HiConsumerC::procUSR>(HiDecoderC& d, BodyReaderC& r)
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

// The data block of an upload must end exactly where the frame's body ends.
bool dataFillsBody(const BodyReaderC& r, uint16_t length)
{
    return r.complete() && r.position() + length == r.end();
}

template <>
void decode<&HiConsumerC::procULF>(HiDecoderC& d, BodyReaderC& r)
{
    UlfRequestT q;
    q.binary = 1;
    BinaryFieldsC fields(r);
    const bool name = readRequest(fields, q);
    if (!name || !dataFillsBody(r, q.dataLength)) {
        markInvalid(q);
    }
    hand(d, r, &HiConsumerC::procULF, q, r.here());
}

template <>
void decode<&HiConsumerC::procJOB>(HiDecoderC& d, BodyReaderC& r)
{
    JobRequestT q;
    q.binary = 1;
    BinaryFieldsC fields(r);
    readRequest(fields, q);
    if (!dataFillsBody(r, q.dataLength)) {
        q.fileName[0] = 0;
        q.dataLength = 0;
    }
    hand(d, r, &HiConsumerC::procJOB, q, r.here());
}

using DecodeT = void (*)(HiDecoderC&, BodyReaderC&);

struct RouteT {
    uint8_t id;
    uint8_t subId; // 0 for an id without sub-ids
    DecodeT decode;
};

constexpr RouteT ROUTES[] = {
#define OWI_REQUEST(NAME, ID, SUB_ID, RESTRICTED) {ID, SUB_ID, decode<&HiConsumerC::proc##NAME>},
#define OWI_BINARY_REQUEST(NAME, ID, SUB_ID, RESTRICTED) {ID, SUB_ID, decode##NAME},
#define OWI_TEXT_REQUEST(NAME, RESTRICTED)
#include "Owi/OWI_RequestCatalogue.def"
};

DecodeT find(uint8_t id, uint8_t subId)
{
    for (const RouteT& route : ROUTES) {
        if (route.id == id && route.subId == subId) {
            return route.decode;
        }
    }
    return nullptr;
}

} // namespace

void HiDecoderC::procQX2(const unsigned char* frame)
{
    const unsigned length = CIO::QX2::storedQX2Length(frame);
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
    const DecodeT decode = find(id, id == ID_SUBCLASSED ? subId : 0);
    if (decode != nullptr) {
        BodyReaderC body(frame, id == ID_SUBCLASSED ? 6 : 5, length);
        decode(*this, body);
    }
}

} // namespace OWI::QX2
