/*
 * Lays out command bodies field by field and sends them as QX2 frames. An operation takes a zeroed
 * stack buffer sized for its largest body, moves a cursor through it with the out helpers, and
 * passes buffer and cursor to send, which derives the length, has wrapQX2Msg complete the frame
 * and writes it out. Where parts of a body are optional, a leading mask, kind or count byte is
 * computed from the same conditions that later guard the blocks, so the two must change together.
 * The only state kept between calls is the pair of writer pointers.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiEncoder.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

using namespace BSS::BIO;

namespace CIO::QX2 {

namespace {

// The body starts 5 bytes into the buffer; of the 7 overhead bytes that leaves 2 behind it, which
// wrapQX2Msg needs as well.
constexpr unsigned QX2_HI_ENCODER_BODY_OFFSET = 5;
constexpr unsigned FRAME_OVERHEAD = 7;
constexpr uint8_t ID_SERIAL_PORT = 0x80;
constexpr uint8_t ID_REQUEST = 0x82;
constexpr uint8_t ID_TIME_POS = 0x85;
constexpr uint8_t ID_TRACKING = 0x86;
constexpr uint8_t ID_NAV_DATA = 0x88;
constexpr uint8_t ID_EVENT_INPUT = 0x8B;
constexpr uint8_t ID_COMPONENT = 0x8C;
constexpr uint8_t ID_TRACK_MODE = 0x8D;
constexpr uint8_t ID_RESET = 0x91;
constexpr uint8_t ID_TIME_MARK = 0x95;
constexpr uint8_t ID_CHANNEL = 0x96;
constexpr uint8_t ID_USB_PORT = 0x9E;

// A frame buffer for a body of at most N bytes, with the cursor on the body.
template <unsigned N>
struct FrameBufferT {
    // Every operation's N must cover its longest body: the cursor writes are not checked against
    // this array, and capacity is only looked at afterwards, in send.
    unsigned char bytes[N + FRAME_OVERHEAD] = {};
    unsigned char* body() { return bytes + QX2_HI_ENCODER_BODY_OFFSET; }
    static constexpr unsigned short capacity = N + FRAME_OVERHEAD;
};

// Copies raw memory, so the bytes go out in the order the source holds them, and leaves the cursor
// behind them. The caller guarantees n readable bytes and enough room.
void outBytes(unsigned char*& cursor, const uint8_t* bytes, unsigned n)
{
    std::memcpy(cursor, bytes, n);
    cursor += n;
}

// Writes exactly 16 bytes, 1 + 1 + 4 + 4 + 1 + 1 + 4, which is the 16 that both event input
// operations reserve per input. A field added here has to be added to their buffer sizes too.
void outEventBlock(unsigned char*& at, uint8_t input, uint8_t a, int32_t s, uint32_t u, uint8_t b, bool f)
{
    outUint8_t(at, input);
    outUint8_t(at, a);
    outInt32_t(at, s);
    outUint32_t(at, u);
    outUint8_t(at, b);
    outUint8_t(at, f ? 1 : 0);
    outUint32_t(at, 0);
}

} // namespace

// Expects `end` to be the cursor just past the last body byte. The buffer belongs to the calling
// operation's stack frame, so a writer must be finished with the bytes when its write returns.
long QX2HiEncoderC::send(uint8_t id, unsigned char* buffer, const unsigned char* end, unsigned short capacity)
{
    // For requestMessage the cursor ends at buffer + 12, giving 12 - 5 = 7 body bytes in a
    // capacity of 14. A cursor before buffer + 5 would wrap to a huge length in the unsigned cast.
    const auto bodyLength = static_cast<unsigned short>(end - buffer - QX2_HI_ENCODER_BODY_OFFSET);
    const uint16_t length = wrapQX2Msg(id, -1, bodyLength, capacity, buffer);
    if (length == 0) {
        return CPI::RC_NOTOK; // every buffer here is sized for its message
    }
    if (m_log) {
        (void)m_log->write(buffer, length); // the copy to a log is best effort: the port's result answers
    }
    return m_port ? m_port->write(buffer, length) : 0;
}

// The body order differs from the parameter order: a6 and a7 lead, and rate comes before msgId.
// Reordering the calls to match the signature would change the message.
long QX2HiEncoderC::requestMessage(uint8_t msgId, uint8_t rate, uint8_t subId, uint8_t a4, uint8_t a5, uint8_t a6,
                                   uint8_t a7)
{
    FrameBufferT<7> f;
    unsigned char* at = f.body();
    outUint8_t(at, a6);
    outUint8_t(at, a7);
    outUint8_t(at, rate);
    outUint8_t(at, msgId);
    outUint8_t(at, subId);
    outUint8_t(at, a4);
    outUint8_t(at, a5);
    return send(ID_REQUEST, f.bytes, at, f.capacity);
}

// The port goes first although it is the last parameter; the body is 1 + 2 + 1 + 1 = 5 bytes.
long QX2HiEncoderC::setSerialPortConfig(uint16_t word, uint8_t a2, uint8_t a3, uint8_t port)
{
    FrameBufferT<5> f;
    unsigned char* at = f.body();
    outUint8_t(at, port);
    outUint16_t(at, word);
    outUint8_t(at, a2);
    outUint8_t(at, a3);
    return send(ID_SERIAL_PORT, f.bytes, at, f.capacity);
}

long QX2HiEncoderC::setUSBPortConfig(uint8_t a1, uint8_t a2, uint8_t mode)
{
    // Indexed by mode, so mode 3 is sent as 4 while 0 to 2 are sent unchanged.
    static const uint8_t modeCodes[] = {0, 1, 2, 4};
    // The elements are single bytes, so sizeof equals their number, 4. The test has to come before
    // the lookup, as mode 4 would read past the table.
    if (mode >= sizeof modeCodes) {
        return CPI::RC_NA;
    }
    FrameBufferT<4> f;
    unsigned char* at = f.body();
    outUint8_t(at, modeCodes[mode]);
    outUint8_t(at, 3);
    outUint8_t(at, a1);
    outUint8_t(at, a2);
    return send(ID_USB_PORT, f.bytes, at, f.capacity);
}

// After the fixed first byte the parameters go out in reverse, a6 down to a1, making 4 + 4 + 4 + 1
// = 13 bytes.
long QX2HiEncoderC::setTimeMarkControl(uint8_t a1, int32_t a2, int32_t a3, uint8_t a4, uint8_t a5, uint8_t a6)
{
    FrameBufferT<13> f;
    unsigned char* at = f.body();
    outUint8_t(at, 1);
    outUint8_t(at, a6);
    outUint8_t(at, a5);
    outUint8_t(at, a4);
    outInt32_t(at, a3);
    outInt32_t(at, a2);
    outUint8_t(at, a1);
    return send(ID_TIME_MARK, f.bytes, at, f.capacity);
}

// The flags byte announces the optional blocks: 8 bytes of date and time, then 25 of position.
// With neither, a body of one zero byte is still sent.
long QX2HiEncoderC::setGPSSubsystemTimeDateAndInitialPos(const BSS::TIM::GpsC* time, const double* x,
                                                         const double* y, const double* z)
{
    FrameBufferT<1 + 8 + 25> f;
    // A position with one coordinate missing is left out whole, so the flag never announces a
    // partial block.
    const bool withPos = x && y && z;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((time ? MSG85_FLAG_DATE_TIME : 0) | (withPos ? MSG85_FLAG_INIT_POS : 0)));
    if (time) {
        const BSS::TIM::YmdhmsC calendar(*time);
        outUint8_t(at, calendar.day);
        outUint8_t(at, calendar.month);
        // Only the last two digits of the year fit the field: 2024 goes out as 24.
        outUint8_t(at, static_cast<uint8_t>(calendar.year % 100));
        outUint8_t(at, calendar.hour);
        outUint8_t(at, calendar.minute);
        outUint8_t(at, calendar.second);
        outUint16_t(at, 0);
    }
    if (withPos) {
        outUint8_t(at, 0);
        outDouble(at, *x);
        outDouble(at, *y);
        outDouble(at, *z);
    }
    return send(ID_TIME_POS, f.bytes, at, f.capacity);
}

// p1 must point to 64 bytes and p2 to 32, while p3 and p6 point to one each. With only p1 and p6
// the mask is 0x21 and the body 1 + 64 + 1 = 66 bytes; absent blocks leave no gap.
long QX2HiEncoderC::setSatelliteTrackingControl(const uint8_t* p1, const uint8_t* p2, const uint8_t* p3,
                                                const uint8_t*, const uint8_t*, const uint8_t* p6)
{
    FrameBufferT<1 + 64 + 32 + 1 + 1> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((p1 ? 0x01 : 0) | (p2 ? 0x02 : 0) | (p3 ? 0x04 : 0) | (p6 ? 0x20 : 0)));
    if (p1) {
        outBytes(at, p1, 64);
    }
    if (p2) {
        outBytes(at, p2, 32);
    }
    if (p3) {
        outUint8_t(at, *p3);
    }
    if (p6) {
        outUint8_t(at, *p6);
    }
    return send(ID_TRACKING, f.bytes, at, f.capacity);
}

// Each selected input adds a block that starts with its own number. With input2 alone the mask is
// 0x02 and the body 17 bytes, so block 2 directly follows the mask.
long QX2HiEncoderC::setEventInputConfig(bool input1, bool input2, uint8_t a1, int32_t s1, uint32_t u1, uint8_t b1,
                                        bool f1, uint8_t a2, int32_t s2, uint32_t u2, uint8_t b2, bool f2)
{
    FrameBufferT<1 + 2 * 16> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((input1 ? 0x01 : 0) | (input2 ? 0x02 : 0)));
    if (input1) {
        outEventBlock(at, 1, a1, s1, u1, b1, f1);
    }
    if (input2) {
        outEventBlock(at, 2, a2, s2, u2, b2, f2);
    }
    return send(ID_EVENT_INPUT, f.bytes, at, f.capacity);
}

// Sends the same message as setEventInputConfig, with fixed values in place of settings for each
// selected input. The loop keeps the blocks in the order input 1, input 2.
long QX2HiEncoderC::setEventInputReset(bool input1, bool input2)
{
    FrameBufferT<1 + 2 * 16> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((input1 ? 0x01 : 0) | (input2 ? 0x02 : 0)));
    for (uint8_t input = 1; input <= 2; ++input) {
        if (input == 1 ? input1 : input2) {
            outEventBlock(at, input, 0xFF, static_cast<int32_t>(0x80000001u), 0xFFFFFFFFu, 0xFF, true);
        }
    }
    return send(ID_EVENT_INPUT, f.bytes, at, f.capacity);
}

long QX2HiEncoderC::setComponentConfig(const uint8_t* p, const uint8_t* q, const uint8_t* r, const double* x,
                                       const double* y, const double* z, const uint8_t* s)
{
    FrameBufferT<1 + 1 + 2 + 24 + 1> f;
    // The second block has a fixed layout, so one of q, r or s is enough to send all of it, and
    // the fields not given take the defaults below. Coordinates trigger it only when all three are
    // present.
    const bool withSecond = q || r || s || (x && y && z);
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((p ? 0x01 : 0) | (withSecond ? 0x02 : 0)));
    if (p) {
        outUint8_t(at, *p);
    }
    if (withSecond) {
        outUint8_t(at, q ? *q : 0);
        outUint8_t(at, r ? *r : 0);
        outDouble(at, x ? *x : 0.0);
        outDouble(at, y ? *y : 0.0);
        outDouble(at, z ? *z : 0.0);
        outUint8_t(at, s ? *s : 1);
    }
    return send(ID_COMPONENT, f.bytes, at, f.capacity);
}

// Each group is sent whole as soon as one of its members is given, and a null member is replaced
// by its default rather than left out. Passing only i1 = 50 sends the intervals 50 and 100, so a
// caller wanting to keep another value must pass it too.
long QX2HiEncoderC::setTrackingModeSmoothInterval(const uint8_t* m1, const uint8_t* m2, const uint8_t* m3,
                                                  const uint32_t* i1, const uint32_t* i2, const uint8_t* k1,
                                                  const uint8_t* k2)
{
    FrameBufferT<1 + 3 + 8 + 2> f;
    const bool withMode = m1 || m2 || m3;
    const bool withInterval = i1 || i2;
    const bool withPll = k1 || k2;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>((withMode ? MSG8D_FLAG_TRACK_MODE : 0) |
                                        (withInterval ? MSG8D_FLAG_SMOOTH_INTERVAL : 0) |
                                        (withPll ? MSG8D_FLAG_PLL_CONFIG : 0)));
    if (withMode) {
        outUint8_t(at, m1 ? *m1 : 0);
        outUint8_t(at, m2 ? *m2 : 0);
        outUint8_t(at, m3 ? *m3 : 0);
    }
    if (withInterval) {
        outUint32_t(at, i1 ? *i1 : 100);
        outUint32_t(at, i2 ? *i2 : 100);
    }
    if (withPll) {
        outUint8_t(at, k1 ? *k1 : 15);
        outUint8_t(at, k2 ? *k2 : 20);
    }
    return send(ID_TRACK_MODE, f.bytes, at, f.capacity);
}

long QX2HiEncoderC::setGPSSubsystemReset(uint8_t kind)
{
    FrameBufferT<1> f;
    unsigned char* at = f.body();
    outUint8_t(at, kind);
    return send(ID_RESET, f.bytes, at, f.capacity);
}

// The first byte separates the operations sharing ID_CHANNEL: 1 and 2 come through here with 12
// bytes, while the unset operations send 4 and 8 with shorter bodies.
long QX2HiEncoderC::assignChannels(uint8_t kind, uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5)
{
    FrameBufferT<12> f;
    unsigned char* at = f.body();
    outUint8_t(at, kind);
    outUint8_t(at, a1);
    outUint8_t(at, a2);
    outUint8_t(at, a3);
    outInt32_t(at, a4);
    outUint32_t(at, a5);
    return send(ID_CHANNEL, f.bytes, at, f.capacity);
}

long QX2HiEncoderC::setChannelAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5)
{
    return assignChannels(1, a1, a2, a3, a4, a5);
}

long QX2HiEncoderC::setChannelsAssign(uint8_t a1, uint8_t a2, uint8_t a3, int32_t a4, uint32_t a5)
{
    return assignChannels(2, a1, a2, a3, a4, a5);
}

long QX2HiEncoderC::unsetChannelAssign(uint8_t a1, uint8_t a2)
{
    FrameBufferT<3> f;
    unsigned char* at = f.body();
    outUint8_t(at, 4);
    outUint8_t(at, a1);
    outUint8_t(at, a2);
    return send(ID_CHANNEL, f.bytes, at, f.capacity);
}

long QX2HiEncoderC::unsetChannelsAssign(uint8_t a1)
{
    FrameBufferT<2> f;
    unsigned char* at = f.body();
    outUint8_t(at, 8);
    outUint8_t(at, a1);
    return send(ID_CHANNEL, f.bytes, at, f.capacity);
}

// The third byte is 2 with a body and 0 without. The largest body is 3 + 24 + 3 = 30 bytes; should
// the record arrays grow, the buffer size must follow, because outBytes copies by sizeof.
long QX2HiEncoderC::set88Alm(uint8_t sat, const Msg88AlmDataBodyT* body, const Msg88AlmDataExtT* ext)
{
    FrameBufferT<3 + 24 + 3> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>(MSG88_ALMANAC | (ext ? MSG88_EXTENSION : 0)));
    outUint8_t(at, sat);
    outUint8_t(at, body ? 2 : 0);
    if (body) {
        outBytes(at, body->auiWords, sizeof body->auiWords);
        if (ext) {
            outBytes(at, ext->auiData, sizeof ext->auiData);
        }
    }
    return send(ID_NAV_DATA, f.bytes, at, f.capacity);
}

// Has no satellite byte, unlike set88Alm, so the body starts after 2 bytes and reaches at most 2 +
// 24 + 1 = 27.
long QX2HiEncoderC::set88Sf5(const Msg88Sf5P25BodyT* body, const Msg88Sf5P25ExtT* ext)
{
    FrameBufferT<2 + 24 + 1> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>(MSG88_SF5_P25 | (ext ? MSG88_EXTENSION : 0)));
    outUint8_t(at, body ? 2 : 0);
    if (body) {
        outBytes(at, body->auiWords, sizeof body->auiWords);
        if (ext) {
            outUint8_t(at, ext->uiTxPrn);
        }
    }
    return send(ID_NAV_DATA, f.bytes, at, f.capacity);
}

// The extension is written member by member, so the byte order on the wire does not depend on how
// the record is laid out.
long QX2HiEncoderC::set88Sf4(const Msg88Sf4P25BodyT* body, const Msg88Sf4P25ExtT* ext)
{
    FrameBufferT<2 + 24 + 3> f;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>(MSG88_SF4_P25 | (ext ? MSG88_EXTENSION : 0)));
    outUint8_t(at, body ? 2 : 0);
    if (body) {
        outBytes(at, body->auiWords, sizeof body->auiWords);
        if (ext) {
            outUint8_t(at, ext->uiAlmWeek);
            outUint8_t(at, ext->uiAlmTime);
            outUint8_t(at, ext->uiTxPrn);
        }
    }
    return send(ID_NAV_DATA, f.bytes, at, f.capacity);
}

// The two records share one frame and one count byte, so both are needed: with only iono or only
// utc, neither is sent and the byte is 0. The full body is 2 + 9 + 15 + 3 = 29 bytes.
long QX2HiEncoderC::set88Iono(const Msg88IonoBodyT* iono, const Msg88UTCBodyT* utc, const Msg88IonoUTCExtT* ext)
{
    FrameBufferT<2 + 9 + 15 + 3> f;
    const bool withBody = iono && utc;
    unsigned char* at = f.body();
    outUint8_t(at, static_cast<uint8_t>(MSG88_IONO_UTC | (ext ? MSG88_EXTENSION : 0)));
    outUint8_t(at, withBody ? 2 : 0);
    if (withBody) {
        outBytes(at, iono->auiData, sizeof iono->auiData);
        outBytes(at, utc->auiData, sizeof utc->auiData);
        if (ext) {
            outUint8_t(at, ext->uiAlmWeek);
            outUint8_t(at, ext->uiAlmTime);
            outUint8_t(at, ext->uiTxPrn);
        }
    }
    return send(ID_NAV_DATA, f.bytes, at, f.capacity);
}

} // namespace CIO::QX2
