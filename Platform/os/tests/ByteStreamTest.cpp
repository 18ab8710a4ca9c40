/*
 * Checks that ByteCursorC and ByteSinkC agree on one byte layout and that both fail at their
 * bounds. One table of values and bytes drives the round trips, first in buffers of exact size and
 * then one byte short, through two helpers that pick the method for a width. The other tests pin
 * what happens around a failure: it sticks, later reads yield zero and later writes are dropped,
 * and a sink leaves that state through rewind().
 */
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace OS;

namespace {

constexpr ByteOrderT LITTLE_ORDER = ByteOrderT::LITTLE;
constexpr ByteOrderT BIG_ORDER = ByteOrderT::BIG;

enum class ByteWidthT { U8, I8, U16, I16, U24, U32, I32, F32, F64 };

// One value of each width in each order, with its bytes as Python's
// struct.pack gives them (three-byte values: the low three bytes of "<I"/">I").
struct ByteLayoutRowT {
    ByteWidthT width;
    ByteOrderT order;
    // A double holds each integer of up to 32 bits and each float exactly, so one column serves
    // every width and is compared without a tolerance.
    double value;
    std::vector<unsigned char> bytes;
};

// U16, U24, U32, F32 and F64 stand in both orders, the other widths in one. The values tell
// similar types apart: 0xFE read unsigned would be 254 instead of -2, 0xDEADBEEF read signed would
// be negative, and 6378137.125 needs 26 significant bits, more than a float's 24.
const ByteLayoutRowT BYTE_LAYOUT_ROWS[] = {
    {ByteWidthT::U8, LITTLE_ORDER, 0xAB, {0xAB}},
    {ByteWidthT::I8, BIG_ORDER, -2, {0xFE}},
    {ByteWidthT::U16, LITTLE_ORDER, 0x1234, {0x34, 0x12}},
    {ByteWidthT::U16, BIG_ORDER, 0x1234, {0x12, 0x34}},
    {ByteWidthT::I16, LITTLE_ORDER, -2, {0xFE, 0xFF}},
    {ByteWidthT::U24, LITTLE_ORDER, 0x123456, {0x56, 0x34, 0x12}},
    {ByteWidthT::U24, BIG_ORDER, 0x123456, {0x12, 0x34, 0x56}},
    {ByteWidthT::U32, LITTLE_ORDER, 0xDEADBEEF, {0xEF, 0xBE, 0xAD, 0xDE}},
    {ByteWidthT::U32, BIG_ORDER, 0xDEADBEEF, {0xDE, 0xAD, 0xBE, 0xEF}},
    {ByteWidthT::I32, BIG_ORDER, -2, {0xFF, 0xFF, 0xFF, 0xFE}},
    {ByteWidthT::F32, LITTLE_ORDER, -1.5, {0x00, 0x00, 0xC0, 0xBF}},
    {ByteWidthT::F32, BIG_ORDER, -1.5, {0xBF, 0xC0, 0x00, 0x00}},
    {ByteWidthT::F64, LITTLE_ORDER, 6378137.125, {0x00, 0x00, 0x00, 0x48, 0xA6, 0x54, 0x58, 0x41}},
    {ByteWidthT::F64, BIG_ORDER, 6378137.125, {0x41, 0x58, 0x54, 0xA6, 0x48, 0x00, 0x00, 0x00}},
};

double readCursorWidth(ByteCursorC& c, ByteWidthT width)
{
    switch (width) {
    case ByteWidthT::U8: return c.u8();
    case ByteWidthT::I8: return c.i8();
    case ByteWidthT::U16: return c.u16();
    case ByteWidthT::I16: return c.i16();
    case ByteWidthT::U24: return c.u24();
    case ByteWidthT::U32: return c.u32();
    case ByteWidthT::I32: return c.i32();
    case ByteWidthT::F32: return c.f32();
    case ByteWidthT::F64: return c.f64();
    }
    return 0;
}

// The value must lie within the range of the chosen type, since converting a double that does not
// fit an integer is undefined.
void writeSinkWidth(ByteSinkC& s, ByteWidthT width, double v)
{
    switch (width) {
    case ByteWidthT::U8: s.u8(static_cast<uint8_t>(v)); break;
    case ByteWidthT::I8: s.i8(static_cast<int8_t>(v)); break;
    case ByteWidthT::U16: s.u16(static_cast<uint16_t>(v)); break;
    case ByteWidthT::I16: s.i16(static_cast<int16_t>(v)); break;
    case ByteWidthT::U24: s.u24(static_cast<uint32_t>(v)); break;
    case ByteWidthT::U32: s.u32(static_cast<uint32_t>(v)); break;
    case ByteWidthT::I32: s.i32(static_cast<int32_t>(v)); break;
    case ByteWidthT::F32: s.f32(static_cast<float>(v)); break;
    case ByteWidthT::F64: s.f64(v); break;
    }
}

} // namespace

TEST(ByteCursorC, EachWidthAndOrderReadsAndWritesItsBytesAtExactFit)
{
    for (const ByteLayoutRowT& row : BYTE_LAYOUT_ROWS) {
        SCOPED_TRACE(testing::Message() << "width " << static_cast<int>(row.width) << " value " << row.value);
        ByteCursorC cursor(row.bytes.data(), row.bytes.size(), row.order);
        EXPECT_EQ(readCursorWidth(cursor, row.width), row.value);
        EXPECT_TRUE(cursor.atEnd());

        // No row contains 0x55, so a byte the sink left unwritten differs from the expected one.
        std::vector<unsigned char> out(row.bytes.size(), 0x55);
        ByteSinkC sink(out.data(), out.size(), row.order);
        writeSinkWidth(sink, row.width, row.value);
        EXPECT_TRUE(sink.ok());
        EXPECT_EQ(sink.size(), row.bytes.size());
        EXPECT_EQ(out, row.bytes);
    }
}

TEST(ByteCursorC, EachWidthOneByteShortFailsYieldsZeroAndLeavesTheRestUnwritten)
{
    for (const ByteLayoutRowT& row : BYTE_LAYOUT_ROWS) {
        SCOPED_TRACE(testing::Message() << "width " << static_cast<int>(row.width) << " value " << row.value);
        const std::size_t shortBy1 = row.bytes.size() - 1;
        ByteCursorC cursor(row.bytes.data(), shortBy1, row.order);
        // No row holds zero, so a value built from the bytes that do fit would show here.
        EXPECT_EQ(readCursorWidth(cursor, row.width), 0.0);
        EXPECT_FALSE(cursor.ok());
        EXPECT_EQ(cursor.position(), 0u); // a failed read moves nothing

        std::vector<unsigned char> out(row.bytes.size(), 0x55);
        ByteSinkC sink(out.data(), shortBy1, row.order);
        writeSinkWidth(sink, row.width, row.value);
        EXPECT_FALSE(sink.ok());
        EXPECT_EQ(sink.size(), 0u);
        // The whole array is compared, including the last byte, which lies beyond the sink's
        // capacity.
        EXPECT_EQ(out, std::vector<unsigned char>(row.bytes.size(), 0x55));
    }
}

TEST(ByteCursorC, BoundsCases)
{
    const unsigned char data[] = {1, 2, 3, 4, 5};
    struct {
        const char* what;
        void (*steps)(ByteCursorC&);
        bool ok;
        std::size_t position;
    } const cases[] = {
        {"nothing read", [](ByteCursorC&) {}, true, 0},
        {"every byte", [](ByteCursorC& c) { c.skip(5); }, true, 5},
        {"one past the end", [](ByteCursorC& c) { c.skip(6); }, false, 0},
        {"a fitting read after a failed one",
         [](ByteCursorC& c) {
             // Two bytes remain, so the four-byte read fails and the position stays at 3. The
             // single byte would fit but still yields 0 instead of 4, because a failure sticks.
             c.skip(3);
             c.u32();
             EXPECT_EQ(c.u8(), 0u);
         },
         false, 3},
        {"to the end", [](ByteCursorC& c) { c.moveTo(5); }, true, 5},
        {"moved beyond the end", [](ByteCursorC& c) { c.moveTo(6); }, false, 0},
        {"back to the start", [](ByteCursorC& c) {
             c.skip(4);
             c.moveTo(1);
         }, true, 1},
        {"nothing taken at the end", [](ByteCursorC& c) {
             // Taking nothing succeeds even at the end; the non-null pointer tells it from the
             // null that a failed cursor returns.
             c.skip(5);
             EXPECT_NE(c.take(0), nullptr);
         }, true, 5},
        {"nothing taken after a failure", [](ByteCursorC& c) {
             c.skip(9);
             EXPECT_EQ(c.take(0), nullptr);
         }, false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        ByteCursorC c(data, sizeof data, LITTLE_ORDER);
        row.steps(c);
        EXPECT_EQ(c.ok(), row.ok);
        EXPECT_EQ(c.position(), row.position);
        EXPECT_EQ(c.atEnd(), row.ok && row.position == sizeof data);
        // After a failure nothing counts as remaining, wherever the position stands: the row that
        // stops at 3 reports 0, not 2.
        EXPECT_EQ(c.remaining(), row.ok ? sizeof data - row.position : 0u);
        EXPECT_EQ(c.fits(0), row.ok);
    }
}

TEST(ByteCursorC, ByteCopiesFitOrWriteZeros)
{
    const unsigned char data[] = {'a', 'b', 'c'};
    ByteCursorC c(data, sizeof data, BIG_ORDER);
    char two[2] = {'x', 'x'};
    c.bytes(two, 2);
    EXPECT_EQ(std::memcmp(two, "ab", 2), 0);
    EXPECT_EQ(c.here(), data + 2);
    // Only 'c' is left. The copy delivers no part of it and overwrites the "ab" of the first copy
    // with zeros, so no stale bytes stay in the target.
    c.bytes(two, 2);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 0);
    EXPECT_FALSE(c.ok());
}

TEST(ByteSinkC, RewindDropsWhatFollowedAndTheFailure)
{
    unsigned char out[8] = {};
    ByteSinkC sink(out, sizeof out, LITTLE_ORDER);
    sink.u16(0x0201);
    const std::size_t entry = sink.size();
    sink.u32(0x06050403);
    sink.u32(0x0A090807); // does not fit: not written, and neither is what follows
    sink.u8(0xEE);
    EXPECT_FALSE(sink.ok());
    EXPECT_EQ(sink.size(), 6u);
    // The 0xEE would have fitted here; the zero from the array's initialisation shows that the
    // failed sink dropped it.
    EXPECT_EQ(out[6], 0);
    // Takes the size from 6 back to 2 and clears the failure, so the six zeros below fill the
    // array to its 8 bytes.
    sink.rewind(entry);
    EXPECT_TRUE(sink.ok());
    EXPECT_EQ(sink.size(), 2u);
    sink.zeros(6);
    EXPECT_TRUE(sink.ok());
    EXPECT_FALSE(sink.fits(1));
    EXPECT_EQ(sink.size(), sink.capacity());
}

// For text() the limit counts characters without the terminator, so it writes up to limit + 1
// bytes. For fixedText() it is the whole field, padded with zeros and without a terminator when
// the text fills it. Null is written like an empty text.
TEST(ByteSinkC, TextsTerminatedOrInFixedFields)
{
    struct {
        const char* text;
        std::size_t limit;
        std::vector<unsigned char> terminated;
        std::vector<unsigned char> fixed;
    } const cases[] = {
        {"abc", 8, {'a', 'b', 'c', 0}, {'a', 'b', 'c', 0, 0, 0, 0, 0}},
        {"abcdef", 3, {'a', 'b', 'c', 0}, {'a', 'b', 'c'}},
        {"abc", 3, {'a', 'b', 'c', 0}, {'a', 'b', 'c'}},
        {"", 2, {0}, {0, 0}},
        {nullptr, 2, {0}, {0, 0}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        unsigned char out[16];
        ByteSinkC terminated(out, sizeof out, LITTLE_ORDER);
        terminated.text(row.text, row.limit);
        EXPECT_EQ(std::vector<unsigned char>(out, out + terminated.size()), row.terminated);
        ByteSinkC fixed(out, sizeof out, LITTLE_ORDER);
        fixed.fixedText(row.text, row.limit);
        EXPECT_EQ(std::vector<unsigned char>(out, out + fixed.size()), row.fixed);
    }

    unsigned char small[3] = {0x55, 0x55, 0x55};
    ByteSinkC noRoom(small, sizeof small, LITTLE_ORDER);
    noRoom.text("abc", 8); // the text fits, its terminator does not
    EXPECT_FALSE(noRoom.ok());
    // The three letters count as written although the call failed, so the size alone does not tell
    // that a text is complete.
    EXPECT_EQ(noRoom.size(), 3u);

    unsigned char field[3] = {0x55, 0x55, 0x55};
    ByteSinkC shortField(field, sizeof field, LITTLE_ORDER);
    shortField.fixedText("ab", 4); // a field is written whole or not at all
    EXPECT_FALSE(shortField.ok());
    EXPECT_EQ(shortField.size(), 0u);
    EXPECT_EQ(field[0], 0x55);
}

// text() copies what the array holds beside its terminator but moves past the stored text as a
// whole: of "abcdef" four chars keep "abc", and the position goes to 7, after the stored
// terminator. Without a terminator the letters are still delivered, but the cursor fails and stays
// at 0.
TEST(ByteCursorC, TerminatedTextsAreCutToTheirArrayAndNeedTheirTerminator)
{
    struct {
        const char* what;
        // Rows with an embedded zero pass an explicit length, since the string would otherwise end
        // at that zero.
        std::string stored;
        const char* expected;
        bool ok;
        std::size_t position;
    } const cases[] = {
        {"shorter than the array", std::string("ab\0z", 4), "ab", true, 3},
        {"cut to the array, passed over whole", std::string("abcdef\0z", 8), "abc", true, 7},
        {"empty", std::string("\0z", 2), "", true, 1},
        {"cut off by the end", "abc", "abc", false, 0},
        {"nothing left", "", "", false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto* bytes = reinterpret_cast<const unsigned char*>(row.stored.data());
        ByteCursorC c(bytes, row.stored.size(), LITTLE_ORDER);
        char to[4] = {'x', 'x', 'x', 'x'};
        c.text(to, sizeof to);
        EXPECT_STREQ(to, row.expected);
        EXPECT_EQ(to[3], '\0');
        EXPECT_EQ(c.ok(), row.ok);
        EXPECT_EQ(c.position(), row.position);
    }
}
