// Compaction of a project's code list: every record kept under its number,
// every other file of the project copied along; compacted in place, the
// files stay where they are.
#include "ST4_TestSupport.h"

#include "KillSweep.h"

#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using St4Test::St4Fixture;
namespace fs = std::filesystem;

// A record as read back: its kind code and the image of its type.
struct StoredRecord {
    int kind = 0;
    std::vector<std::uint8_t> image;
    bool operator==(const StoredRecord&) const = default;
};

std::vector<std::uint8_t> imageBytes(const void* p, std::size_t n)
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    return std::vector<std::uint8_t>(b, b + n);
}

class CompactTest : public St4Fixture {
protected:
    static std::set<std::string> namesIn(const std::string& directory)
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    ST4I_IMAGES& images() { return ST4I_Lib().current->images; }
    KRF_Context* slot(int n) { return ST4I_Lib().current->slotContext[std::size_t(n)].get(); }

    void add(int slotNumber, int type, int kind)
    {
        KRF_Context* ctx = slot(slotNumber);
        ctx->statusByte = std::uint8_t(kind);
        ctx->presetRecordNumber = -1;
        ASSERT_EQ(0, KRF_AddRecord(ctx, ST4I_FieldList(type)));
    }

    // Every record of a code-list file, by record number.
    std::map<int, StoredRecord> codeList(const std::string& path)
    {
        std::map<int, StoredRecord> records;
        ST4I_BindSession(*ST4I_Lib().current);
        std::vector<std::uint8_t> buffer(31124);
        KRF_Context ctx;
        EXPECT_EQ(0, KRF_OpenFileEx(&ctx, path.c_str(), buffer.data(), int(buffer.size()), 'E', 1,
                                    ST4I_IndexDefs(ST4I_SLOT_CODELIST)));
        for (int rc = KRF_ReadSequential(&ctx, 19, 3); rc == 0; rc = KRF_ReadSequential(&ctx, 19, 1)) {
            const int number = ctx.currentRecord;
            EXPECT_EQ(0, KRF_GetCurrentStatus(&ctx));
            StoredRecord r;
            r.kind = ctx.statusByte;
            const int type = r.kind == 3 ? 14 : r.kind == 4 ? 15 : 17;
            images() = ST4I_IMAGES();
            EXPECT_EQ(0, KRF_ReadCurrent(&ctx, ST4I_FieldList(type)));
            r.image = type == 14   ? imageBytes(images().codeGroup.szKey, sizeof images().codeGroup.szKey)
                      : type == 15 ? imageBytes(&images().codeDescriptor.rec.ulShortcut, 4)
                                   : imageBytes(images().attribDescriptor.szKey, sizeof images().attribDescriptor.szKey);
            records[number] = r;
        }
        EXPECT_EQ(0, KRF_CloseFile(&ctx));
        return records;
    }
};

// Compacted into another directory, or in place (into the work directory).
class CodeListCompactTest : public CompactTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CodeListCompactTest, CodeListKeepsEveryRecordAndTheProjectComesAlong)
{
    const bool inPlace = GetParam();
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(ST4I_SLOT_CODELIST));
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(0));
    // Groups, descriptors and attributes with the same names side by side:
    // their keys differ in the first character.
    for (int i = 0; i < 60; ++i) {
        images() = ST4I_IMAGES();
        std::snprintf(images().codeGroup.szKey, sizeof images().codeGroup.szKey, "3name%03d", i);
        add(ST4I_SLOT_CODELIST, 14, 3);
        images() = ST4I_IMAGES();
        std::snprintf(images().codeDescriptor.szKey, sizeof images().codeDescriptor.szKey, "4name%03d\n1%d", i,
                      i % 10);
        images().codeDescriptor.rec.ulShortcut = std::uint32_t(1000 + i);
        add(ST4I_SLOT_CODELIST, 15, 4);
        images() = ST4I_IMAGES();
        std::snprintf(images().attribDescriptor.szKey, sizeof images().attribDescriptor.szKey, "5name%03d", i);
        images().attribDescriptor.rec.ulCodeDescrNum = std::uint32_t(i);
        add(ST4I_SLOT_CODELIST, 17, 5);
    }
    // Holes: every fourth record goes.
    KRF_Context* codes = slot(ST4I_SLOT_CODELIST);
    for (int number = 4; number <= 180; number += 4) {
        codes->currentRecord = number;
        ASSERT_EQ(0, KRF_GetCurrentStatus(codes));
        const int type = codes->statusByte == 3 ? 14 : codes->statusByte == 4 ? 15 : 17;
        ASSERT_EQ(0, KRF_DeleteCurrent(codes, ST4I_FieldList(type))) << number;
    }
    ST4I_Lib().current->project.dLastUpdate += 0.5;
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    // The feature geometry and quad-tree data files of the project.
    TestSupport::writeBytes(fs::path(m_work) / "PRJ0001.X24", std::vector<std::uint8_t>(3000, 0x24));
    TestSupport::writeBytes(fs::path(m_work) / "PRJ0001.X22", std::vector<std::uint8_t>(100, 0x22));

    const std::map<int, StoredRecord> before = codeList(m_work + "PRJ0001.X06");
    ASSERT_EQ(180u - 45u, before.size());
    const auto sizeBefore = fs::file_size(fs::path(m_work) / "PRJ0001.X06");
    const std::vector<const char*> others = {"PRJ0001.XCF", "PRJ0001.X00", "PRJ0001.X22", "PRJ0001.X24"};
    std::map<std::string, std::vector<std::uint8_t>> otherBytes;
    for (const char* name : others) {
        otherBytes[name] = TestSupport::readBytes(fs::path(m_work) / name);
    }
    const std::set<std::string> namesBefore = namesIn(m_work);
    const std::string target = inPlace ? m_work : (m_dir / "compacted").string();
    fs::create_directories(target);
    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_CODELISTFILE, "PRJ0001", target.c_str()));
    EXPECT_EQ(before, codeList(target + "/PRJ0001.X06"));
    EXPECT_LT(fs::file_size(fs::path(target) / "PRJ0001.X06"), sizeBefore);
    for (const char* name : others) {
        ASSERT_TRUE(fs::exists(fs::path(target) / name)) << name;
        EXPECT_EQ(otherBytes[name], TestSupport::readBytes(fs::path(target) / name)) << name;
    }
    // Nothing else is left behind: in place the directory holds the names it
    // held, elsewhere only the project's files.
    if (inPlace) {
        EXPECT_EQ(namesBefore, namesIn(target));
    } else {
        for (const std::string& name : namesIn(target)) {
            EXPECT_EQ(0u, name.rfind("PRJ0001.", 0)) << name;
        }
    }
    // The compacted project opens where it went.
    ASSERT_EQ(ST4_OK, ST4_SetWorkDB(target.c_str()));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(ST4_OK, ST4I_OpenFileSlot(ST4I_SLOT_CODELIST));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

INSTANTIATE_TEST_SUITE_P(IntoEitherDirectory, CodeListCompactTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InPlace" : "Elsewhere";
                         });

TEST_F(CompactTest, KindsAndMissingFiles)
{
    const std::string target = (m_dir / "out").string();
    // Refused before anything is copied, each with its reason.
    const struct {
        ST4_DBTYPE kind;
        const char* name;
        std::string directory;
        short code;
        std::string reason;
    } refusals[] = {
        {ST4_DBTYPE_GLOBALTRFSET, "", "", ST4_ERR_CREATE, "No directory is given for the compacted copy."},
        {ST4_DBTYPE_CODELISTFILE, "", target, ST4_ERR_PARAMETER, "No project is named for its code list."},
        {ST4_DBTYPE_PROJECT, "PRJ0001", target, ST4_ERR_NOT_IMPLEMENTED,
         "Only a code list or the global coordinate systems are compacted."},
        {ST4_DBTYPE_GLOBALTRFSET, "", target, ST4_ERR_NOT_INITIALISED,
         "The file cannot be opened on its own (missing, damaged or in use): " + m_work + "TRFSET.DAT"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.reason);
        std::string reason;
        EXPECT_EQ(r.code, ST4CompactWithReason(r.kind, r.name, r.directory.c_str(), reason));
        EXPECT_EQ(r.reason, reason);
    }

    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    fs::create_directory(target);
    // Compacted elsewhere, the file stays as it was, byte for byte.
    const std::vector<std::uint8_t> source = TestSupport::readBytes(fs::path(m_work) / "TRFSET.DAT");
    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_GLOBALTRFSET, "", target.c_str()));
    EXPECT_TRUE(fs::exists(fs::path(target) / "TRFSET.DAT"));
    // A target that exists already is not overwritten.
    EXPECT_EQ(ST4_ERR_CREATE, ST4Compact(ST4_DBTYPE_GLOBALTRFSET, "", target.c_str()));
    EXPECT_EQ(source, TestSupport::readBytes(fs::path(m_work) / "TRFSET.DAT"));
    // Except the file itself, compacted in place; a copy a compaction that
    // died left aside stands in nobody's way.
    TestSupport::writeBytes(fs::path(m_work) / ".TRFSET.DAT.compact", std::vector<std::uint8_t>(100, 0x55));
    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_GLOBALTRFSET, "", m_work.c_str()));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "TRFSET.DAT"));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / ".TRFSET.DAT.compact"));
}

// A compaction that fails says why, beside its code: the copy that cannot
// be created (a target that exists), the copy an earlier compaction left
// that cannot be removed (a directory in its place). The file stays as it
// was.
TEST_F(CompactTest, AFailedCompactionSaysWhy)
{
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    const std::string target = (m_dir / "out").string() + "/";
    fs::create_directory(target);
    TestSupport::writeBytes(fs::path(target) / "TRFSET.DAT", std::vector<std::uint8_t>{1, 2, 3});
    fs::create_directory(fs::path(m_work) / ".TRFSET.DAT.compact");
    const std::vector<std::uint8_t> before = TestSupport::readBytes(fs::path(m_work) / "TRFSET.DAT");
    const struct {
        std::string directory;
        std::string reason;
    } cases[] = {
        {target, "The compacted copy cannot be created: " + target + "TRFSET.DAT"},
        {m_work, "The copy an earlier compaction left cannot be removed: " + m_work + ".TRFSET.DAT.compact"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        std::string reason;
        EXPECT_EQ(ST4_ERR_CREATE, ST4CompactWithReason(ST4_DBTYPE_GLOBALTRFSET, "", c.directory.c_str(), reason));
        EXPECT_EQ(c.reason, reason);
    }
    EXPECT_EQ(before, TestSupport::readBytes(fs::path(m_work) / "TRFSET.DAT"));
}

// The records of a record file, counted by the engine, or -1.
int recordsIn(const fs::path& path)
{
    std::vector<std::uint8_t> buffer(31124);
    KRF_Context ctx;
    if (KRF_OpenFileEx(&ctx, path.c_str(), buffer.data(), int(buffer.size()), 'E', 1,
                       ST4I_IndexDefs(ST4I_SLOT_TRFSET)) != 0) {
        return -1;
    }
    const int count = KRF_GetRecordCount(&ctx) == 0 ? ctx.recordNumber : -1;
    return KRF_CloseFile(&ctx) == 0 ? count : -1;
}

ST4_REFELLIPS ellipsoidNamed(const std::string& name)
{
    ST4_REFELLIPS e{};
    std::snprintf(e.szName, sizeof e.szName, "%s", name.c_str());
    e.dValue1 = 6378137.0;
    e.dValue2 = 298.257223563;
    e.dTime = 1.0;
    return e;
}

// A writer killed part-way through adding a record leaves the global set
// for its journal to take back. Compacted in place, the file holds the
// records from before the add; the journal the writer left takes nothing
// back from the compacted file, which takes new records.
TEST_F(CompactTest, AFileAKilledWriterLeftIsCompactedAsItsJournalTakesItBack)
{
    constexpr int kRecords = 40;
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    for (int i = 0; i < kRecords; ++i) {
        ST4_REFELLIPS e = ellipsoidNamed("E" + std::to_string(i));
        ASSERT_EQ(ST4_OK, ST4_Add(0, e));
    }
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    const fs::path file = fs::path(m_work) / "TRFSET.DAT";
    const fs::path journal = fs::path(m_work) / ".TRFSET.DAT.jnl";
    const std::vector<std::uint8_t> before = TestSupport::readBytes(file);
    ASSERT_EQ(kRecords, recordsIn(file));

    TestSupport::KillSweep sweep(m_work);
    sweep.before([&] {
        fs::remove(journal);
        TestSupport::writeBytes(file, before);
    });
    const auto writer = [] {
        ST4_REFELLIPS e = ellipsoidNamed("New");
        if (ST4_Add(0, e) != ST4_OK || ST4_Close(0) != ST4_OK) {
            ::_exit(4);
        }
    };
    // Killed before the last write to the file ahead of the journal's first
    // commit: what the add wrote is there in part.
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer);
    const auto commit = std::find(whole.calls.begin(), whole.calls.end(), "ftruncate " + journal.string());
    ASSERT_NE(commit, whole.calls.end());
    const auto killAt = long(commit - whole.calls.begin());
    ASSERT_EQ("pwrite64 " + file.string(), whole.calls.at(std::size_t(killAt - 1)));
    ASSERT_TRUE(sweep.run(killAt, writer).killed());
    ASSERT_TRUE(fs::exists(journal));
    ASSERT_NE(before, TestSupport::readBytes(file)) << "the writer changed nothing";

    ASSERT_EQ(ST4_OK, ST4Compact(ST4_DBTYPE_GLOBALTRFSET, "", m_work.c_str()));
    EXPECT_EQ(kRecords, recordsIn(file));
    ST4_REFELLIPS again = ellipsoidNamed("New");
    EXPECT_EQ(ST4_OK, ST4_Add(0, again)) << "the add cut short is not there";
    ST4_REFELLIPS first = ellipsoidNamed("E0");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(0, first));
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    EXPECT_EQ(kRecords + 1, recordsIn(file));
}

}  // namespace
