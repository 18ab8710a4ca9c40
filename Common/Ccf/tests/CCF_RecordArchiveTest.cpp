// The field lists' archive at the edges of its buffer and of its texts and
// lists: nothing is read or written past the end, a field that does not fit
// is left as it was, and lists read all their counted entries or none.
#include "Ccf/CCF_RecordArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace CCF {
namespace {

using ArchiveBytesT = std::vector<unsigned char>;

struct SampleEntryT {
    uint16_t value = 7;
    uint8_t tag = 1;

    void fields(RecordArchiveC& archive)
    {
        archive.field(value);
        archive.field(tag);
    }
};

TEST(RecordArchiveTest, AReaderStopsAtTheEndAndLeavesTheFieldThatDoesNotFit)
{
    struct CaseT {
        size_t length;
        uint32_t first;  // expected after reading
        uint16_t second; // expected after reading
        bool ok;
        unsigned short used;
    };
    // 0x11223344, then 0x5566: six bytes.
    const ArchiveBytesT stored{0x44, 0x33, 0x22, 0x11, 0x66, 0x55};
    const CaseT cases[] = {
        {6, 0x11223344, 0x5566, true, 6},
        {5, 0x11223344, 0xBEEF, false, 4},
        {4, 0x11223344, 0xBEEF, false, 4},
        {3, 0xDEADBEEF, 0xBEEF, false, 0},
        {0, 0xDEADBEEF, 0xBEEF, false, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.length);
        // Exactly the offered bytes: the address sanitizer stops any read beyond.
        ArchiveBytesT exact(stored.begin(), stored.begin() + static_cast<long>(c.length));
        RecordReaderC reader(exact.data(), static_cast<unsigned short>(exact.size()));
        uint32_t first = 0xDEADBEEF;
        uint16_t second = 0xBEEF;
        reader.field(first);
        reader.field(second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(reader.isOk(), c.ok);
        EXPECT_EQ(reader.used(), c.used);
    }
}

TEST(RecordArchiveTest, AWriterFillsItsRoomAndNoMore)
{
    ArchiveBytesT buffer(8, 0xAA);
    RecordWriterC writer(buffer.data(), 5);
    uint32_t value = 0x01020304;
    writer.field(value);
    EXPECT_TRUE(writer.isOk());
    writer.field(value);
    EXPECT_FALSE(writer.isOk());
    uint8_t small = 9;
    writer.field(small); // once failed, the archive stays failed
    EXPECT_EQ(writer.used(), 4);
    EXPECT_EQ(buffer, (ArchiveBytesT{4, 3, 2, 1, 0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST(RecordArchiveTest, FlagsAndTextsKeepTheirFieldsBothWays)
{
    ArchiveBytesT buffer(16, 0xAA);
    RecordWriterC writer(buffer.data(), static_cast<unsigned short>(buffer.size()));
    bool on = true;
    bool off = false;
    bool other = true;
    writer.flagBits({&on, &off, nullptr, &other});
    char text[6] = {'a', 'b', '\0', 'x', 'y', 'z'}; // stale bytes behind the terminator
    writer.text(text);
    char16_t wide[3] = {u'W', u'\0', u'Q'};
    writer.text(wide);
    ASSERT_TRUE(writer.isOk());
    EXPECT_EQ(ArchiveBytesT(buffer.begin(), buffer.begin() + writer.used()),
              (ArchiveBytesT{0x09, 'a', 'b', 0, 0, 0, 0, 'W', 0, 0, 0, 0, 0}));

    // Any byte but 0 is a set flag, bit 0 a set flag of a packed byte; a
    // text field's last byte ends the text.
    const ArchiveBytesT stored{0xFE, 2, 'l', 'o', 'n', 'g', 'e', 'r', 'A', 0, 'B', 0, 'C', 0};
    RecordReaderC reader(stored.data(), static_cast<unsigned short>(stored.size()));
    bool packed = true;
    bool whole = false;
    reader.flagBits({&packed});
    reader.field(whole);
    reader.text(text);
    reader.text(wide);
    ASSERT_TRUE(reader.isOk());
    EXPECT_FALSE(packed);
    EXPECT_TRUE(whole);
    EXPECT_STREQ(text, "longe");
    EXPECT_EQ(std::u16string(wide), u"AB");
}

TEST(RecordArchiveTest, CountedTextsKeepWhatFitsAndTellTheStoredCount)
{
    struct CaseT {
        ArchiveBytesT stored;
        const char16_t* text;
        unsigned count;
    };
    const CaseT cases[] = {
        {{1, 'X', 0}, u"X", 1},
        {{4, 'A', 0, 'B', 0, 'C', 0, 'D', 0}, u"ABC", 4},
        {{9, 'A', 0, 'B', 0, 'C', 0, 'D', 0}, u"ABC", 9},
    };
    for (const CaseT& c : cases) {
        char16_t text[4] = {u'o', u'l', u'd', u'\0'};
        RecordReaderC reader(c.stored.data(), static_cast<unsigned short>(c.stored.size()));
        EXPECT_EQ(reader.countedText(text, 4), c.count);
        EXPECT_TRUE(reader.isOk());
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

TEST(RecordArchiveTest, ListsReadTheirCountedEntriesAllOrNone)
{
    // Two entries are stored always; the count says how many are real.
    std::vector<SampleEntryT> written{{0x0102, 3}};
    ArchiveBytesT buffer(16);
    RecordWriterC writer(buffer.data(), static_cast<unsigned short>(buffer.size()));
    fixedList<2>(writer, written);
    ASSERT_EQ(writer.used(), 7);
    EXPECT_EQ(ArchiveBytesT(buffer.begin(), buffer.begin() + 7), (ArchiveBytesT{1, 2, 1, 3, 7, 0, 1}));

    struct CaseT {
        ArchiveBytesT stored;
        size_t entries; // after appending to one held entry
        bool ok;
    };
    const CaseT cases[] = {
        {{2, 2, 1, 3, 7, 0, 1}, 3, true},
        {{9, 2, 1, 3, 7, 0, 1}, 3, true}, // a count beyond the list reads two
        {{2, 2, 1, 3, 7, 0}, 1, false},   // the second entry is cut short
        {{0}, 1, true},
    };
    for (const CaseT& c : cases) {
        std::vector<SampleEntryT> fixed{{}};
        std::vector<SampleEntryT> bounded{{}};
        RecordReaderC fixedReader(c.stored.data(), static_cast<unsigned short>(c.stored.size()));
        fixedList<2>(fixedReader, fixed);
        EXPECT_EQ(fixed.size(), c.entries);
        EXPECT_EQ(fixedReader.isOk(), c.ok);
        RecordReaderC boundedReader(c.stored.data(), static_cast<unsigned short>(c.stored.size()));
        boundedList<2>(boundedReader, bounded);
        EXPECT_EQ(bounded.size(), c.entries);
    }
    // A bounded list writes only its entries.
    RecordWriterC boundedWriter(buffer.data(), static_cast<unsigned short>(buffer.size()));
    boundedList<2>(boundedWriter, written);
    EXPECT_EQ(boundedWriter.used(), 4);
}

} // namespace
} // namespace CCF
