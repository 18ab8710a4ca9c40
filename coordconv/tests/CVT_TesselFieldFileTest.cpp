/*
 * Writes small field files byte by byte and checks what the reader makes of them: header fields,
 * decoded node values, refused headers and sub-grid records. A FieldSpecT describes a valid file;
 * a test changes a field or two, fieldFile turns it into bytes, and the reader takes them through
 * SetPathFileName, Open and ReadFileBody. Sub-grids are appended behind the main raster and
 * reached with SetPos and ReadFileArea. Value decoding is also tried on headers filled in memory,
 * without a file.
 */
#include "CVT_Error.h"
#include "CVT_GridFileWriter.h"
#include "CVT_TesselFieldFile.h"
#include "CVT_TesselFieldFileImpl.h"
#include "CVT_TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace CVT;
using test::BytesC;
using test::expectError;
using test::TempDirC;

// One base value entry takes 25 bytes in the file: three doubles and the type byte. The types used
// here are 1 for int16, 2 for int32, 4 for float and 8 for double.
struct FieldFileBaseValueT {
    double base, lower, upper;
    uint8_t type;
};

// The defaults form a file the reader accepts. Flag 4 goes with the fourth value, an int32
// sub-grid position that counts towards the record length but not the value length.
struct FieldSpecT {
    uint16_t sync = 0xAE9C;
    uint8_t recordId = 113;
    uint8_t version = 1;
    uint8_t method = 7;
    uint32_t interpolMethod = 15;
    uint8_t coordType = 7;
    uint16_t flag = 4;
    double spacing = 0.5;
    uint32_t rows = 3, columns = 2;
    std::vector<FieldFileBaseValueT> values = {{1.5, -10, 10, 1}, {0, -1e6, 1e6, 4}, {0, -1e9, 1e9, 8}, {0, 0, 0, 2}};
    // Kept apart from rows * columns so that a test can write a raster shorter than its header
    // promises.
    uint32_t nodesWritten = 6;
};

// Writes the 57 bytes of the area and then the base values, a layout shared by the main header and
// the sub-grids.
void putArea(BytesC& b, const FieldSpecT& s)
{
    // The upper limits follow from the node count: 3 rows at 0.5 end at 47.0. With rows = 0 the
    // unsigned subtraction wraps to 4294967295, so the limit becomes huge; cases with no rows are
    // after another error.
    b.put<double>(46.0).put<double>(7.0).put<double>(46.0 + (s.rows - 1) * s.spacing);
    b.put<double>(7.0 + (s.columns - 1) * s.spacing).put<double>(s.spacing).put<double>(s.spacing);
    b.put<uint32_t>(s.rows).put<uint32_t>(s.columns).put<uint8_t>(static_cast<uint8_t>(s.values.size()));
    for (const FieldFileBaseValueT& v : s.values) {
        b.put<double>(v.base).put<double>(v.lower).put<double>(v.upper).put<uint8_t>(v.type);
    }
}

BytesC fieldFile(const FieldSpecT& s)
{
    BytesC b;
    b.put<uint8_t>(0xAE); // one stray byte: the header starts at an odd offset
    b.put<uint16_t>(s.sync).put<uint32_t>(0).put<uint8_t>(s.recordId).put<uint8_t>(s.version);
    b.text("CHGRID", 31).put<double>(1.0).put<uint32_t>(3).put<uint8_t>(s.method).put<uint32_t>(s.interpolMethod);
    b.put<uint8_t>(s.coordType).put<uint16_t>(s.flag).text("source.txt", 63).text("", 32);
    putArea(b, s);
    for (uint32_t n = 0; n < s.nodesWritten; ++n) {
        // Node n stores n, n/4 and -2n, so a wrong record offset shows in the decoded values.
        // 0x7FFFFFFF in the last field means that the cell has no sub-grid.
        b.put<int16_t>(static_cast<int16_t>(n)).put<float>(0.25f * n).put<double>(-2.0 * n).put<int32_t>(0x7FFFFFFF);
    }
    return b;
}

TEST(TesselFieldFile, ReadsTheHeaderAndDecodesEachValueType)
{
    TempDirC dir;
    TesselFieldFileC field;
    EXPECT_STREQ(field.GetMode(), "rb");
    // Reading needs an open file; this must fail before a path is even set.
    expectError([&] { field.ReadFileBody(); }, 70, "The file is not open");
    field.SetPathFileName(dir.write("f.bin", fieldFile(FieldSpecT())).c_str());
    field.Open();
    TesselFileBodyC& body = field.ReadFileBody();
    EXPECT_STREQ(body.GetName(), "CHGRID");
    EXPECT_STREQ(body.GetOrigFileName(), "source.txt");
    EXPECT_EQ(body.GetMethod(), 7);
    EXPECT_EQ(body.GetInterpolMethod(), 15u);
    EXPECT_EQ(body.GetTesselFileArea().GetNumNodesEW(), 2u);
    ASSERT_NE(body.GetTesselBaseValue(), nullptr);
    EXPECT_EQ(body.GetTesselBaseValue()->GetBaseValue(), 1.5);
    // The stray byte, 211 bytes of fixed header and four base values of 25 bytes put the first
    // node at offset 312.
    EXPECT_EQ(field.GetFirstPointPos(), 1u + 211u + 4u * 25u);

    const TesselFileBodyImplC& header = *body.GetImpl();
    // 2 + 4 + 8 bytes of values make 14; the 4-byte sub-grid position brings the record to 18.
    EXPECT_EQ(header.recordLength(), 18u);
    EXPECT_EQ(header.valueLength(), 14u);

    // Node 3 of the file: 3, 0.75 and -6 stored, 1.5 added to the first.
    uint8_t record[18];
    // Node 3 starts at 312 + 54 = 366, counted from the start of the file.
    field.FilSeek(static_cast<int32_t>(field.GetFirstPointPos() + 3 * 18), 0);
    uint16_t got = 0;
    field.FilRead(1, 18, record, got);
    EXPECT_EQ(header.decodeValue(0, record), 4.5);
    EXPECT_EQ(header.decodeValue(1, record), 0.75);
    EXPECT_EQ(header.decodeValue(2, record), -6.0);

    // Offsets and factors against their limits.
    struct Case {
        int16_t stored;
        uint16_t flag;
        double base;
        bool valid;
        double expected;
    };
    // With flag 0 the base is an offset: 8 + 1.5 = 9.5 is within 10, but 9 + 1.5 = 10.5 is not.
    // With flag 8 it is a factor: 500 * 0.001 = 0.5. A stored 32767 is refused even though its
    // product, 32.767, lies well inside the limits, because it marks a missing value.
    const Case cases[] = {
        {8, 0, 1.5, true, 9.5}, {9, 0, 1.5, false, 0}, {32767, 8, 0.001, false, 0}, {500, 8, 0.001, true, 0.5},
    };
    for (const Case& c : cases) {
        TesselFileBodyImplC h;
        h.tesselFlag = c.flag;
        h.area.numBaseValue = 1;
        TesselFileBaseValueImplC v;
        v.baseValue = c.base;
        v.lowerLimit = c.flag != 0 ? -32767 : -10;
        v.upperLimit = c.flag != 0 ? 32767 : 10;
        v.valueType = 1;
        h.baseValues.push_back(v);
        uint8_t raw[2];
        std::memcpy(raw, &c.stored, sizeof raw);
        if (c.valid) {
            EXPECT_NEAR(h.decodeValue(0, raw), c.expected, 1e-12);
        } else {
            expectError([&] { h.decodeValue(0, raw); }, 70, "Tessel conv factor is invalid");
        }
    }
    TesselFileBodyImplC three;
    three.area.numBaseValue = 1;
    three.baseValues.resize(1);
    // Type 3 still counts two bytes in the record length, but decoding refuses it whatever the
    // bytes hold.
    three.baseValues[0].valueType = 3;
    EXPECT_EQ(three.recordLength(), 2u);
    expectError([&] { three.decodeValue(0, record); }, 70, "Tessel conv factor is invalid");
}

TEST(TesselFieldFile, CorruptHeadersAreRefused)
{
    TempDirC dir;
    struct Case {
        std::function<void(FieldSpecT&)> change;
        const char* text;
    };
    // Each change breaks one rule of a valid layout. Five nodes give 90 bytes where six need 108.
    // With 0x40000000 rows the raster needs 2^31 * 18 bytes, which wraps to 0 in 32 bits and would
    // seem to fit. Thirty-two doubles make a 256-byte record, one more than a byte can count; that
    // case has no rows, so a missing raster is not what fails.
    const Case cases[] = {
        {[](FieldSpecT& s) { s.sync = 0x9CAE; }, "Wrong QX2 Header"},
        {[](FieldSpecT& s) { s.recordId = 100; }, "Wrong record identifier"},
        {[](FieldSpecT& s) { s.version = 0; }, "Wrong version number"},
        {[](FieldSpecT& s) { s.method = 8; }, "Wrong Tessel Method"},
        {[](FieldSpecT& s) { s.interpolMethod = 16; }, "Wrong Tessel Interpolation Method"},
        {[](FieldSpecT& s) { s.coordType = 8; }, "Wrong Tessel Coord Type"},
        {[](FieldSpecT& s) { s.nodesWritten = 5; }, "Raster does not fit the field file"},
        {[](FieldSpecT& s) { s.rows = 0x40000000; }, "Raster does not fit the field file"},
        {[](FieldSpecT& s) { s.spacing = -0.5; }, "Wrong Tessel grid spacing"},
        {[](FieldSpecT& s) { s.values.assign(32, FieldFileBaseValueT{0, 0, 0, 8}); s.nodesWritten = 0; s.rows = 0; },
         "Wrong Tessel record length"},
    };
    for (const Case& c : cases) {
        FieldSpecT layout;
        c.change(layout);
        TesselFieldFileC field;
        field.SetPathFileName(dir.write("f.bin", fieldFile(layout)).c_str());
        field.Open();
        expectError([&] { field.ReadFileBody(); }, 70, c.text);
        // A refused header must not leave its fields behind in the body.
        EXPECT_EQ(field.GetTesselFileBody().GetRecordID(), 0) << c.text;
    }
    TesselFieldFileC field;
    expectError([&] { field.SetPathFileName(std::string(256, 'p').c_str()); }, 70, "The file name is too long");
    expectError([&] { field.SetMode("rb+xy"); }, 70, "The access mode is too long");
    field.SetPathFileName((dir.path / "none.bin").c_str());
    expectError([&] { field.Open(); }, 70, "The Field File can not be opened");
    // The failed Open leaves no file to move in, so seeking is an error too.
    expectError([&] { field.FilSeek(0, 2); }, 70, "The Field File pointer can not moved");
}

TEST(TesselFieldFile, SubGridRecords)
{
    TempDirC dir;
    FieldSpecT layout;
    BytesC file = fieldFile(layout);
    // The sub-grid starts where the main file ends, at 312 + 6 * 18 = 420.
    const auto subGridAt = static_cast<int32_t>(file.size());
    FieldSpecT sub;
    sub.spacing = 0.125;
    sub.rows = 5;
    sub.columns = 5;
    sub.values = {{0, -5, 5, 1}, {0, -5, 5, 4}};
    file.text("", 32);
    putArea(file, sub);
    for (int n = 0; n < 25; ++n) {
        file.put<int16_t>(1).put<float>(2.0f);
    }
    const auto tooManyAt = static_cast<int32_t>(file.size());
    // Five base values are more than a sub-grid may have. With no rows the record needs no nodes,
    // so the count is what gets refused.
    sub.values.assign(5, FieldFileBaseValueT{0, -5, 5, 1});
    sub.rows = 0;
    file.text("", 32);
    putArea(file, sub);

    TesselFieldFileC field;
    field.SetPathFileName(dir.write("f.bin", file).c_str());
    field.Open();
    field.ReadFileBody();
    // Copied after ReadFileBody, so the copy brings the main header along; ReadFileArea then
    // replaces the area in the copy alone.
    TesselFieldFileC copy(field);
    copy.SetPos(subGridAt);
    TesselFileAreaC& area = copy.ReadFileArea();
    EXPECT_EQ(area.GetNumNodesNS(), 5u);
    EXPECT_EQ(area.GetGridSpaceNS(), 0.125);
    EXPECT_EQ(copy.GetTesselFileBody().GetImpl()->recordLength(), 6u);
    // A sub-grid header has 32 bytes of text and 57 of area, 89 in all; two base values follow,
    // which puts its first node at 559.
    EXPECT_EQ(copy.GetFirstPointPos(), static_cast<uint32_t>(subGridAt + 89 + 2 * 25));
    // The main header of the original is untouched.
    EXPECT_EQ(field.GetTesselFileBody().GetTesselFileArea().GetNumNodesNS(), 3u);

    copy.SetPos(tooManyAt);
    expectError([&] { copy.ReadFileArea(); }, 70, "Wrong number of sub-grid base values");

    // The copy and the original share one open file, closed once.
    field.Close();
    EXPECT_NO_THROW(copy.Close());
}

} // namespace
