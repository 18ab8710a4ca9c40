// The schema's tables, parameter blocks and table headers.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using St4Test::St4Fixture;
namespace fs = std::filesystem;

// Checks two things: how a type number is classified, and that the field list of each implemented
// type agrees with the index table of the file slot it is stored in.
TEST(St4Schema, TypeNumbers)
{
    struct Case {
        int type;
        short expected;
    };
    // The accepted numbers run from 1 to 80. 0, 81 and -3 fall outside and are a parameter error,
    // while 1 and 10 lie inside the range but answer "not implemented".
    for (const Case& c : {Case{0, ST4_ERR_PARAMETER}, Case{81, ST4_ERR_PARAMETER}, Case{-3, ST4_ERR_PARAMETER},
                          Case{10, ST4_ERR_NOT_IMPLEMENTED}, Case{1, ST4_ERR_NOT_IMPLEMENTED}, Case{28, ST4_OK},
                          Case{80, ST4_OK}, Case{55, ST4_OK}}) {
        EXPECT_EQ(c.expected, ST4I_CheckType(c.type)) << c.type;
    }
    // Types of one file share its index table; each list ends with 'E' and
    // feeds only indices its file defines.
    for (int type = 1; type <= 80; ++type) {
        const ST4I_TYPEINFO* info = ST4I_TypeInfo(type);
        // Numbers without type info or without a field list have nothing to check against an index
        // table, so they are passed over rather than failed.
        if (info == nullptr || info->fields == nullptr) {
            continue;
        }
        const KRF_IndexDef* defs = ST4I_IndexDefs(info->slot);
        ASSERT_NE(nullptr, defs) << type;
        const KRF_FieldDesc* f = ST4I_FieldList(type);
        // The list has no length of its own; the 'E' entry ends the walk and is not examined as a
        // field.
        for (; f->type != 'E'; ++f) {
            // Index number 0 marks a field that feeds no index. In the index table the same value
            // is the terminator, so such a field could not be matched there anyway.
            if (f->indexNumber == 0) {
                continue;
            }
            bool defined = false;
            for (const KRF_IndexDef* d = defs; d->indexNumber != 0; ++d) {
                // The number alone is not enough, the key type must agree too. An 'X' field needs
                // an index of key type 8 whatever its own key code says; for other fields the key
                // code must equal the index's key type.
                defined = defined || (d->indexNumber == f->indexNumber &&
                                      (f->type == 'X' ? d->keyType == 8 : d->keyType == f->keyCode));
            }
            EXPECT_TRUE(defined) << "type " << type << " index " << int(f->indexNumber);
        }
    }
    // Slot 11 still returns tables, but their first entry is already the terminator, so a loop
    // over them ends at once.
    EXPECT_EQ(0, ST4I_IndexDefs(11)[0].indexNumber);  // only the record-number index
    EXPECT_EQ(0, ST4I_IndexPositions(11)[0].position);
}

TEST(St4Codecs, TransformationBlocksPackWithoutGaps)
{
    // Member widths of each kind and the offsets a natural layout gives them.
    struct Case {
        int kind;
        std::vector<int> widths;
        std::vector<int> offsets;
        int packed;
    };
    // Each packed size is the sum of the widths. Kind 2 gives 2 + 6 * 8 + 1 = 51 bytes, although
    // its last member sits at offset 56 because six bytes of padding follow the first.
    const Case cases[] = {
        {1, {2, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1}, {0, 2, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88}, 84},
        {2, {2, 8, 8, 8, 8, 8, 8, 1}, {0, 8, 16, 24, 32, 40, 48, 56}, 51},
        {3, {8, 8, 8, 8, 8, 8, 8, 8}, {0, 8, 16, 24, 32, 40, 48, 56}, 64},
        {4, {2, 1, 8, 8, 8, 8, 8}, {0, 2, 8, 16, 24, 32, 40}, 43},
        {5, {4, 4, 1}, {0, 4, 8}, 9},
        {6, {1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 124}, 121},
    };
    for (const Case& c : cases) {
        std::uint8_t block[128];
        // No member byte can be mistaken for this filler: the low half of m * 16 + b is at most 7,
        // while that of 0xEE is 14. The comparison further down relies on it to tell members from
        // gaps.
        std::memset(block, 0xEE, sizeof block);  // gaps hold 0xEE
        std::vector<std::uint8_t> expected;
        for (std::size_t m = 0; m < c.widths.size(); ++m) {
            for (int b = 0; b < c.widths[m]; ++b) {
                block[c.offsets[m] + b] = std::uint8_t(m * 16 + b);
                expected.push_back(std::uint8_t(m * 16 + b));
            }
        }
        std::uint8_t* packed = nullptr;
        std::uint16_t length = 0;
        // The added 0x100 shows that a bit above the low byte of the kind does not change the
        // layout chosen. The unpacking below gets the bare kind.
        ASSERT_EQ(ST4_OK, ST4I_PackTransformParams(block, packed, length, c.kind + 0x100)) << c.kind;
        // This has to stop the test on a mismatch, since the next line reads as many bytes from
        // the buffer as length says.
        ASSERT_EQ(c.packed, length);
        EXPECT_EQ(expected, std::vector<std::uint8_t>(packed, packed + length)) << c.kind;

        std::uint8_t back[128];
        std::memset(back, 0x77, sizeof back);
        ASSERT_EQ(ST4_OK, ST4I_UnpackTransformParams(back, packed, c.kind));
        // The packer allocates the buffer and the caller owns it, to be released with delete[].
        delete[] packed;
        // The natural size is the end of the last member rounded up to the block's alignment: kind
        // 5 ends at 9 and takes 12, kind 2 ends at 57 and takes 64.
        const int blockSize = c.kind == 1 ? 96 : c.kind == 5 ? 12 : c.kind == 6 ? 128 : c.kind == 4 ? 48 : 64;
        for (int i = 0; i < 128; ++i) {
            const bool member = block[i] != 0xEE;
            // Three zones are expected after unpacking. For kind 5, bytes 0 to 8 are members and
            // come back, 9 to 11 are padding and must be zeroed, and from 12 on the 0x77 filler
            // must be untouched.
            const std::uint8_t want = i >= blockSize ? 0x77 : member ? block[i] : 0;
            ASSERT_EQ(want, back[i]) << "kind " << c.kind << " byte " << i;
        }
    }
    std::uint8_t* packed = nullptr;
    std::uint16_t length = 0;
    std::uint8_t block[128] = {};
    // 0 and 7 are the nearest values on either side of the valid kinds 1 to 6.
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_PackTransformParams(block, packed, length, 0));
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_PackTransformParams(block, packed, length, 7));
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_UnpackTransformParams(block, block, 7));
}

TEST(St4Codecs, MapProjectionBlocksKeepTheirFirstBytes)
{
    // Both tables are indexed by kind, so entry 0 is only a placeholder. Where the two sizes
    // differ, as with 49 and 56 for kind 5, the rest of the block is trailing padding.
    const int packedSizes[] = {0, 48, 3, 48, 2, 49, 32, 24, 48, 40, 50, 40};
    const int blockSizes[] = {0, 48, 4, 48, 2, 56, 32, 24, 48, 40, 56, 40};
    for (int kind = 1; kind <= 11; ++kind) {
        std::uint8_t block[56];
        for (int i = 0; i < 56; ++i) {
            // The values 1 to 56 include neither 0 nor 0x99, so a copied byte differs from a
            // zeroed one and from one left alone.
            block[i] = std::uint8_t(i + 1);
        }
        std::uint8_t* packed = nullptr;
        std::uint16_t length = 0;
        ASSERT_EQ(ST4_OK, ST4I_PackMapProjectionParams(block, packed, length, kind));
        EXPECT_EQ(packedSizes[kind], length);
        std::uint8_t back[56];
        std::memset(back, 0x99, sizeof back);
        ASSERT_EQ(ST4_OK, ST4I_UnpackMapProjectionParams(back, packed, kind));
        delete[] packed;
        for (int i = 0; i < 56; ++i) {
            // For kind 2, bytes 0 to 2 are copied, byte 3 is zeroed and byte 4 onwards keeps 0x99.
            const std::uint8_t want = i < packedSizes[kind] ? block[i] : i < blockSizes[kind] ? 0 : 0x99;
            ASSERT_EQ(want, back[i]) << "kind " << kind << " byte " << i;
        }
    }
    std::uint8_t* packed = nullptr;
    std::uint16_t length = 0;
    std::uint8_t block[56] = {};
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_PackMapProjectionParams(block, packed, length, 0));
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_PackMapProjectionParams(block, packed, length, 12));
}

class TableHeaderTest : public St4Fixture {};

// The custom header block of a record file starts at byte 92.
std::vector<std::uint8_t> storedHeader(const fs::path& file, std::size_t length)
{
    // The file must hold at least 92 + length bytes, as the range is taken without a check.
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(file);
    return std::vector<std::uint8_t>(bytes.begin() + 92, bytes.begin() + 92 + std::ptrdiff_t(length));
}

TEST_F(TableHeaderTest, NewFilesCarryTheirReleaseHeaders)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    // The two clock readings enclose the creation, so the stored time can be checked without
    // knowing its exact value.
    const double before = ST4I_CurrentMjd();
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(0));
    const double after = ST4I_CurrentMjd();
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(ST4I_SLOT_CODELIST));
    EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(0));  // open already
    ST4I_TABLEHEADER h1 {};
    // The last argument picks the header layout: 1 for slot 0, 0 for the code list in slot 6.
    ASSERT_EQ(ST4_OK, ST4I_ReadTableHeader(ST4I_Lib().current->slotContext[0].get(), &h1, 1));
    ST4I_CODELISTHEADER h0 {};
    ASSERT_EQ(ST4_OK, ST4I_ReadTableHeader(ST4I_Lib().current->slotContext[6].get(), &h0, 0));
    // This closes the project's files but leaves the job open, so the slot calls below still have
    // a current project. Creating slot 0 succeeded while it was open; now it meets the file on
    // disk and fails.
    ASSERT_EQ(ST4_OK, ST4_CloseAllPrjFiles(handle));
    EXPECT_EQ(ST4_ERR_CREATE, ST4I_CreateFileSlot(0));  // the file exists
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4I_OpenFileSlot(2));  // absent until created
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    // Layout 1: release bytes, 8 reserved, the date text, time, project
    // number, seven counters: 51 bytes and the text.
    std::vector<std::uint8_t> golden = {4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const char date[] = "Oct 25 2004";
    // sizeof counts the terminating zero, so 12 bytes go in: the 11 characters added in the size
    // check below, and the terminator counted among the 51.
    golden.insert(golden.end(), date, date + sizeof date);
    std::uint8_t raw[8];
    std::memcpy(raw, &h1.dTime, 8);
    golden.insert(golden.end(), raw, raw + 8);
    golden.push_back(0x10);  // 10000 little-endian
    golden.push_back(0x27);
    // Seven counters of four bytes each, all zero in a new file.
    golden.insert(golden.end(), 28, 0);
    EXPECT_EQ(51u + 11u, golden.size());
    EXPECT_EQ(golden, storedHeader(fs::path(m_work) / "PRJ0001.X00", golden.size()));
    EXPECT_LE(before, h1.dTime) << "stamped when it was made";
    EXPECT_LE(h1.dTime, after);
    EXPECT_EQ(10000, h1.usProjectNum);

    // Layout 0 with two empty texts: release bytes, magic and reserved and
    // the four counters as six words, time, two empty texts, two words and a
    // zero byte.
    std::vector<std::uint8_t> codeList = {4, 0, 1, 0, 0x0E, 0x0C, 0x0B, 0x0A};
    // Five words of zero follow the magic: the reserved one and the four counters.
    codeList.insert(codeList.end(), 20, 0);
    std::memcpy(raw, &h0.dTime, 8);
    codeList.insert(codeList.end(), raw, raw + 8);
    // One terminator for each empty text, two four-byte words and the closing zero byte, which
    // brings the total to 4 + 24 + 8 + 11 = 47.
    codeList.insert(codeList.end(), 2 + 8 + 1, 0);
    EXPECT_EQ(47u, codeList.size());
    EXPECT_EQ(codeList, storedHeader(fs::path(m_work) / "PRJ0001.X06", codeList.size()));
    EXPECT_EQ(ST4I_CODELIST_MAGIC, h0.ulMagic);
}

TEST_F(TableHeaderTest, ReleasesOfTheLayer)
{
    _ST4_RELEASE r {};
    ASSERT_EQ(ST4_OK, ST4_GetDBMVersion(ST4_DBTYPE_PROJECT, r));
    EXPECT_EQ(4, r.ucFormatVersion);
    EXPECT_STREQ("Oct 25 2004", r.szReleaseDate);
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_GetDBMVersion(ST4_DBTYPE(2), r));

    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    // One release entry per record type: added once, found afterwards.
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    // The call that adds the entry leaves the flag clear. It is set by the next call, which finds
    // the entry, so the flag tells a found entry from one just added.
    EXPECT_EQ(0, ST4I_Lib().current->releaseEnsured[28]);
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    EXPECT_EQ(1, ST4I_Lib().current->releaseEnsured[28]);
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_CODE_DESCRIPTOR::c_recordType));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    // The release is read by project name after the job has been closed.
    ASSERT_EQ(ST4_OK, ST4I_ReadRelease(ST4_DBTYPE_PROJECT, "PRJ0001", r));
    EXPECT_EQ(4, r.ucFormatVersion);
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4I_ReadRelease(ST4_DBTYPE_TRFSET, "PRJ0001", r));
}

// A release file whose index cannot be searched answers the failed read
// (3334) and is left as it is: the failed search is not taken for a type
// without its entry, to be added to the damaged file.
TEST_F(TableHeaderTest, AReleaseFileThatCannotBeSearchedIsReportedAndNotWritten)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_CODE_DESCRIPTOR::c_recordType));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    const fs::path file = fs::path(m_work) / "PRJ0001.X23";
    const std::vector<std::uint8_t> stored = TestSupport::readBytes(file);
    // Makes sure that there are whole pages after the first 1024 bytes for the damage below to
    // reach.
    ASSERT_GT(stored.size(), 2048u);
    struct Damage {
        const char* what;
        std::function<void(std::uint8_t* page)> apply;
    };
    const Damage damages[] = {
        {"every page overwritten", [](std::uint8_t* page) { std::memset(page, 0xFF, 1024); }},
        {"every page on level 5", [](std::uint8_t* page) { page[12] = 5; page[13] = 0; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each case starts again from the intact bytes, so the damages do not add up.
        std::vector<std::uint8_t> damaged = stored;
        // The first 1024 bytes are spared so that the project still opens and the damage shows
        // only when the index is searched.
        for (std::size_t at = 1024; at + 1024 <= damaged.size(); at += 1024) {
            d.apply(damaged.data() + at);
        }
        TestSupport::writeBytes(file, damaged);
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
        EXPECT_EQ(0, ST4I_Lib().current->releaseEnsured[28]);
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        // The close counts a change in the header block; the pages stay.
        const std::vector<std::uint8_t> after = TestSupport::readBytes(file);
        // The sizes must agree before the comparison below, which is given no end for the second
        // range. It also shows that no page was appended.
        ASSERT_EQ(damaged.size(), after.size());
        EXPECT_TRUE(std::equal(damaged.begin() + 1024, damaged.end(), after.begin() + 1024))
            << "the damaged file's pages were written";
    }
}

// A release file whose read the system refuses during the search answers the
// failed read (3334) too, and gets no entry: its descriptor is made to lead
// to a directory for the search. With the file's own descriptor back, the
// entry there is found and none is added.
TEST_F(TableHeaderTest, AReleaseSearchWhoseReadIsRefusedIsReportedAndNotWritten)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ASSERT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    const fs::path file = fs::path(m_work) / "PRJ0001.X23";
    const std::vector<std::uint8_t> stored = TestSupport::readBytes(file);
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    // The slot is opened ahead of the search so that its descriptor exists and can be redirected.
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(23));
    KRF_Context* ctx = ST4I_Lib().current->slotContext[23].get();
    ASSERT_EQ(0, KRF_GetRecordCount(ctx));
    // Copied now because the later count is written to the same member.
    const std::int32_t entries = ctx->recordNumber;
    const int fd = ctx->priv->file.handle();
    // The duplicate keeps the file open, since dup2 closes what the descriptor number referred to
    // before.
    const int saved = ::dup(fd);
    const int directory = ::open(m_work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(saved, 0);
    ASSERT_GE(directory, 0);
    // The context keeps using the same number, which now leads to the directory, and read on a
    // directory fails. The open file itself is not altered.
    ASSERT_EQ(::dup2(directory, fd), fd);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    EXPECT_EQ(0, ST4I_Lib().current->releaseEnsured[28]);
    // The file must be back behind its number before the next search and before the close, which
    // both go through this context.
    ASSERT_EQ(::dup2(saved, fd), fd);
    ::close(saved);
    ::close(directory);
    EXPECT_EQ(ST4_OK, ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType));
    // Set after a single call, which means the entry was found: an added one would have left the
    // flag at 0.
    EXPECT_EQ(1, ST4I_Lib().current->releaseEnsured[28]);
    ASSERT_EQ(0, KRF_GetRecordCount(ctx));
    EXPECT_EQ(entries, ctx->recordNumber);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    const std::vector<std::uint8_t> after = TestSupport::readBytes(file);
    // The pages are compared with those from before this session, leaving out the first 1024 bytes
    // because closing updates the header block.
    ASSERT_EQ(stored.size(), after.size());
    EXPECT_TRUE(std::equal(stored.begin() + 1024, stored.end(), after.begin() + 1024))
        << "the release file's pages were written";
}

}  // namespace
