#include "Owi/Nmea/OWI_NMEA_HiDecoder.h"

#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_RequestLayouts.h"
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

// Reads the comma-separated fields of a sentence up to its checksum mark.
// A field that does not read (missing, not a number of its kind, beyond its
// field's range, a text longer than its array) marks the reader failed; the
// reads after a failure give zeros and empty texts.
class FieldsC {
public:
    static constexpr FormT FORM = FormT::TEXT;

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
    // A latitude or longitude written as degrees and minutes (ddmm.mmmm),
    // in radians.
    double angle()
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
    // A text of at most size - 1 characters up to the next comma (FIELD) or
    // up to the checksum mark (REST); '|' stands for '*', and with CONVERT a
    // '/' is kept as '\'. Without room for the text `out` is left empty.
    bool text(char* out, size_t size, TextEndT stop, SlashT slash)
    {
        out[0] = 0;
        if (!more()) {
            fail();
            return false;
        }
        const char* fieldEnd = stop == TextEndT::FIELD ? std::find(m_at, m_end, ',') : m_end;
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
    bool text(char (&out)[N], TextEndT stop = TextEndT::FIELD, SlashT slash = SlashT::CONVERT)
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

// --- set sentences ------------------------------------------------------------

using SetDecodeT = void (*)(HiDecoderC&, FieldsC&);

template <class Record, class... Extra>
void hand(HiDecoderC& d, void (HiConsumerC::*operation)(const Record&, Extra...), const Record& record,
          Extra... extra)
{
    d.provide(operation, record, extra...);
}

// A set sentence in the layout both forms share: a record whose fields do
// not all read is handed on marked, for its check to refuse.
template <auto Operation>
void decode(HiDecoderC& d, FieldsC& f)
{
    OperationRecordT<Operation> q;
    if (!readRequest(f, q) || !f.ok()) {
        markInvalid(q);
    }
    hand(d, Operation, q);
}

// The sentences whose fields are the text form's own, and the block
// uploads, whose data follows their layout.

template <>
void decode<&HiConsumerC::procCUT>(HiDecoderC& d, FieldsC& f)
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

template <>
void decode<&HiConsumerC::procINI>(HiDecoderC& d, FieldsC& f)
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
        q.initialPosition[0] = f.angle();
        q.initialPosition[1] = f.angle();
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

template <>
void decode<&HiConsumerC::procJOB>(HiDecoderC& d, FieldsC& f)
{
    JobRequestT q;
    readRequest(f, q);
    const unsigned char* data = blockData(f, q.dataLength);
    if (data == nullptr) {
        q.fileCount = 0;
        q.dataLength = 0; // never hand on a length beyond the sentence
        data = reinterpret_cast<const unsigned char*>(f.end());
    }
    hand(d, &HiConsumerC::procJOB, q, data);
}

template <>
void decode<&HiConsumerC::procULF>(HiDecoderC& d, FieldsC& f)
{
    UlfRequestT q;
    readRequest(f, q);
    const unsigned char* data = blockData(f, q.dataLength);
    if (data == nullptr) {
        markInvalid(q);
        data = reinterpret_cast<const unsigned char*>(f.end());
    }
    hand(d, &HiConsumerC::procULF, q, data);
}

template <>
void decode<&HiConsumerC::procUSR>(HiDecoderC& d, FieldsC& f)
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

void setMSG(HiDecoderC& d, FieldsC& f)
{
    MsgLogRequestT q;
    const uint32_t keep = f.u32();
    if (f.ok()) { // nothing to refuse by: an unreadable request is dropped
        q.keep = static_cast<uint8_t>(keep);
        hand(d, &HiConsumerC::procMSG, q);
    }
}

struct SetRouteT {
    char code[4];
    SetDecodeT decode;
};

constexpr SetRouteT SETS[] = {
#define OWI_REQUEST(NAME, ID, SUB_ID, RESTRICTED) {#NAME, decode<&HiConsumerC::proc##NAME>},
#define OWI_BINARY_REQUEST(NAME, ID, SUB_ID, RESTRICTED)
#define OWI_TEXT_REQUEST(NAME, RESTRICTED) {#NAME, set##NAME},
#include "Owi/OWI_RequestCatalogue.def"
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
    const char* code;
    uint8_t msgClass;
    uint8_t subClass;
    QueryParamsT params;
};

// A query of a request's settings asks for the message of the request's
// own id and sub-id.
constexpr QueryRouteT queryOf(RequestE request, QueryParamsT params)
{
    const RequestEntryT& entry = catalogueEntry(request);
    return {entry.code, entry.id, entry.subId, params};
}

constexpr QueryRouteT QUERIES[] = {
    queryOf(RequestE::AHT, QueryParamsT::OPTIONAL_U8),
    queryOf(RequestE::ANT, QueryParamsT::OPTIONAL_U8),
    {"BAT", 250, 5, QueryParamsT::NONE},
    queryOf(RequestE::CFG, QueryParamsT::OPTIONAL_U32),
    queryOf(RequestE::CMD, QueryParamsT::OPTIONAL_U8),
    queryOf(RequestE::CNF, QueryParamsT::NONE),
    queryOf(RequestE::CTL, QueryParamsT::OPTIONAL_U32),
    queryOf(RequestE::CUT, QueryParamsT::NONE),
    queryOf(RequestE::DCF, QueryParamsT::DCF),
    queryOf(RequestE::DCT, QueryParamsT::OPTIONAL_U8),
    {"DIR", 250, 3, QueryParamsT::DIR},
    {"DLF", 250, 142, QueryParamsT::DLF},
    queryOf(RequestE::DPM, QueryParamsT::DPM),
    {"DYN", 250, 151, QueryParamsT::NONE},
    {"EI1", 5, 0, QueryParamsT::NONE},
    {"EI2", 6, 0, QueryParamsT::NONE},
    queryOf(RequestE::GDB, QueryParamsT::GDB),
    {"HPT", 250, 160, QueryParamsT::NONE},
    {"INF", 250, 9, QueryParamsT::INF},
    queryOf(RequestE::INI, QueryParamsT::NONE),
    queryOf(RequestE::JOB, QueryParamsT::JOB),
    queryOf(RequestE::LOG, QueryParamsT::NONE),
    queryOf(RequestE::MSG, QueryParamsT::OPTIONAL_INT),
    {"MST", 250, 16, QueryParamsT::NONE},
    queryOf(RequestE::OPC, QueryParamsT::NONE),
    {"POS", 250, 2, QueryParamsT::OPTIONAL_U8},
    queryOf(RequestE::PPR, QueryParamsT::OPTIONAL_U8),
    queryOf(RequestE::PRT, QueryParamsT::OPTIONAL_U8),
    queryOf(RequestE::PUR, QueryParamsT::NONE),
    queryOf(RequestE::PWR, QueryParamsT::NONE),
    queryOf(RequestE::RBC, QueryParamsT::OPTIONAL_U8),
    {"RBD", 250, 164, QueryParamsT::RBD},
    queryOf(RequestE::RBF, QueryParamsT::OPTIONAL_U8),
    {"RTD", 0, 0, QueryParamsT::NONE},
    queryOf(RequestE::RTK, QueryParamsT::RTK),
    {"RTP", 0, 0, QueryParamsT::OPTIONAL_INT},
    {"SOB", 13, 0, QueryParamsT::NONE},
    {"SVP", 4, 0, QueryParamsT::NONE},
    {"TPV", 250, 7, QueryParamsT::OPTIONAL_U8},
    queryOf(RequestE::USR, QueryParamsT::OPTIONAL_U8),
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
    bool text(unsigned i, FieldsC& f, size_t maxLength, TextEndT stop, SlashT slash)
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
        const bool read = p.text(0, f, NAME_SIZE - 1, TextEndT::REST, SlashT::KEEP);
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
            p.count(p.text(3, f, PARAM_TEXT_SIZE - 1, TextEndT::REST, SlashT::CONVERT) ? 4 : 0);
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
        if (!p.text(2, f, PARAM_TEXT_SIZE - 1, TextEndT::FIELD, SlashT::CONVERT)) {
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
                p.count(p.text(3, f, NAME_SIZE - 1, TextEndT::FIELD, SlashT::CONVERT) ? 4 : 0);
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
        if (!p.text(1, f, NAME_SIZE - 1, TextEndT::FIELD, SlashT::CONVERT)) {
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
