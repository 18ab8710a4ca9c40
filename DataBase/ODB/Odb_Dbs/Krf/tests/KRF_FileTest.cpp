// File layout, record images and the header operations, checked against the
// bytes on disk.
#include "KRF_PageChecker.h"
#include "KRF_TestFile.h"
#include "KillSweep.h"
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"
#include "TestSupport.h"
#include "os/FileHold.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

void patchBytes(const std::string& path, long offset, const std::vector<std::uint8_t>& bytes)
{
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(offset);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::int32_t fileLe32(const std::vector<std::uint8_t>& b, std::size_t off)
{
    return std::int32_t(b[off] | b[off + 1] << 8 | b[off + 2] << 16 | std::uint32_t(b[off + 3]) << 24);
}

// A small table: a unique id and an unkeyed byte field.
const KRF_IndexDef kIdIndex[] = {{1, 3, nullptr}, {0, 0, nullptr}};

struct Blob {
    std::int32_t id = 0;
    std::vector<std::uint8_t> bytes;
    KRF_FieldDesc f[3];
    Blob(std::int32_t i, std::size_t n, std::int16_t length)
        : id(i),
          bytes(n),
          f{{'L', 3, 'U', 4, 1, &id}, {'B', 'N', 'N', length, 0, bytes.data()}, {'E', 0, 0, 0, 0, nullptr}}
    {
    }
};

class KrfFileTest : public ::testing::Test {
protected:
    void create(char mode = 'E', const KRF_IndexDef* defs = kIdIndex)
    {
        m_path = (m_dir / "file.x01").string();
        ASSERT_EQ(KRF_CreateFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, mode, 1, defs), 0);
    }
    void addBlob(std::int32_t id, std::size_t n, std::uint8_t fill)
    {
        Blob b(id, n, std::int16_t(n));
        std::fill(b.bytes.begin(), b.bytes.end(), fill);
        ASSERT_EQ(KRF_AddRecord(&m_ctx, b.f), 0);
    }

    TestSupport::TempDir m_dir{"krftest"};
    std::string m_path;
    std::uint8_t m_buffer[4096];
    KRF_Context m_ctx;
};

TEST_F(KrfFileTest, NewFileIsHeaderBlockAndTenPagesWithAnEmptyRootLeaf)
{
    m_path = (m_dir / "kind2.x01").string();
    ASSERT_EQ(KRF_CreateFile(&m_ctx, m_path.c_str(), 'E', 2, kIdIndex), 0);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const std::vector<std::uint8_t> b = TestSupport::readBytes(m_path);
    ASSERT_EQ(b.size(), 11u * 1024);
    EXPECT_EQ(fileLe32(b, 4), 86);
    EXPECT_EQ(b[11], 1);  // byte-order word of kind 2
    EXPECT_EQ(b[335 + 1], 3);
    EXPECT_EQ(b[355], 2);
    EXPECT_EQ(fileLe32(b, 36), 1);
    EXPECT_EQ(fileLe32(b, 52), 10);
    EXPECT_EQ(fileLe32(b, 1024 + 4), -1);
    EXPECT_EQ(fileLe32(b, 1024 + 8), -1);
    EXPECT_EQ(b[1024 + 16] | b[1024 + 17] << 8, 1006);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

TEST_F(KrfFileTest, CreateAndOpenRefusals)
{
    create();
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    KRF_Context other;
    EXPECT_EQ(KRF_CreateFile(&other, m_path.c_str(), 'E', 1, kIdIndex), -29);
    EXPECT_EQ(KRF_CreateFile(&other, (m_dir / "b.x01").string().c_str(), 'E', 4, kIdIndex), -32);
    const KRF_IndexDef badType[] = {{1, 24, nullptr}, {0, 0, nullptr}};
    EXPECT_EQ(KRF_CreateFile(&other, (m_dir / "c.x01").string().c_str(), 'E', 1, badType), -35);

    const KRF_IndexDef otherType[] = {{1, 0, nullptr}, {0, 0, nullptr}};
    EXPECT_EQ(KRF_OpenFile(&other, m_path.c_str(), 'E', 2, otherType), -35);
    const KRF_KeySegment noSegments[] = {{31, 0, 0, 0}};
    const KRF_IndexDef emptyCompound[] = {{1, 3, noSegments}, {0, 0, nullptr}};
    EXPECT_EQ(KRF_OpenFile(&other, m_path.c_str(), 'E', 2, emptyCompound), -37);
    EXPECT_EQ(KRF_FindKey(&other, 1, "x", 'N', 1), -3) << "a context left closed by a failed open";

    patchBytes(m_path, 4, {85, 0, 0, 0});
    EXPECT_EQ(KRF_OpenFile(&other, m_path.c_str(), 'E', 2, kIdIndex), -5);
}

// A file made aside (under a name of its maker's own, which gives it its
// real name once whole) keeps no journal and reaches the disk only at its
// close, in one sync after its last write; refused as a create is; whole.
TEST_F(KrfFileTest, AFileMadeAsideIsSyncedOnceWholeAtItsClose)
{
    const std::string aside = (m_dir / "file.x01.new").string();
    KRF_Context other;
    EXPECT_EQ(KRF_CreateFileAside(&other, (m_dir / "b.x01").string().c_str(), m_buffer, sizeof m_buffer, 4, kIdIndex),
              -32);
    const KRF_IndexDef badType[] = {{1, 24, nullptr}, {0, 0, nullptr}};
    EXPECT_EQ(KRF_CreateFileAside(&other, aside.c_str(), m_buffer, sizeof m_buffer, 1, badType), -35);
    EXPECT_FALSE(std::filesystem::exists(aside));

    TestSupport::KillSweep sweep(m_dir.path());
    sweep.skipSync(false).before([] {});
    const TestSupport::KillSweep::Run made = sweep.run(0, [&] {
        OS::FileHoldC made;   // the maker's name, held
        KRF_Context ctx;
        std::uint8_t buffer[2048];
        if (made.makeNew(AT_FDCWD, aside.c_str(), 0644, false) != 0 ||
            KRF_CreateFileAside(&ctx, aside.c_str(), buffer, sizeof buffer, 1, kIdIndex) != 0) {
            throw std::runtime_error("create");
        }
        for (std::int32_t id = 1; id <= 3; ++id) {
            Blob b(id, 40, 40);
            if (KRF_AddRecord(&ctx, b.f) != 0) {
                throw std::runtime_error("add");
            }
        }
        if (KRF_CloseFile(&ctx) != 0) {
            throw std::runtime_error("close");
        }
    });
    std::vector<std::string> syncs;
    std::size_t lastWrite = 0;
    std::size_t lastSync = 0;
    for (std::size_t i = 0; i < made.calls.size(); ++i) {
        const std::string& call = made.calls[i];
        // A journal left by an earlier file of the name is removed; none is made.
        EXPECT_TRUE(call.find(".jnl") == std::string::npos || call.starts_with("unlink ")) << call;
        if (call.starts_with("fsync ") || call.starts_with("fdatasync ")) {
            syncs.push_back(call);
            lastSync = i;
        } else if (call.starts_with("pwrite64 ") || call.starts_with("write ")) {
            lastWrite = i;
        }
    }
    EXPECT_EQ(syncs, std::vector<std::string>{"fdatasync " + aside});
    EXPECT_GT(lastSync, lastWrite) << "written after its sync";
    const KrfTest::CheckedFile whole = KrfTest::checkRecordFile(aside);
    EXPECT_TRUE(whole.ok()) << whole.report();
    EXPECT_EQ(whole.records.size(), 3u);
    EXPECT_EQ(whole.marker, 0);
}

// An exclusive writer's close only writes back what its operations left in
// memory: it tells no other opener anything (the change counter stays), and
// a close whose file-changing call fails answers that failure, having
// written nothing after it: not the file once more, nor its journal emptied.
// Every record the writer had flushed opens whole; from level 3 on every
// record added.
TEST_F(KrfFileTest, AnExclusiveCloseWritesBackOnceAndAFailedCallIsItsAnswer)
{
    constexpr std::int32_t kClosed = 1;
    constexpr std::int32_t kCounter = 2;
    m_path = (m_dir / "file.x01").string();
    const auto counter = [&] { return fileLe32(TestSupport::readBytes(m_path), 0); };
    for (const int level : {1, 2, 3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TestSupport::KillSweep sweep(m_dir.path());
        sweep.before([&] {
            std::filesystem::remove_all(m_dir.path());
            std::filesystem::create_directories(m_dir.path());
            KRF_Context ctx;
            ASSERT_EQ(KRF_CreateFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 1, kIdIndex), 0);
            ASSERT_EQ(KRF_CloseFile(&ctx), 0);
        });
        // Flushes records 1 to 3, adds 4 to 6; `close` false: the process
        // ends with the file still open, for the count of the calls before
        // the close.
        const auto writer = [&](bool close) {
            return [&, close] {
                KRF_Context ctx;
                std::uint8_t buffer[2048];
                if (KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kIdIndex) != 0 ||
                    KRF_SetSecurityLevel(&ctx, level) != 0) {
                    throw std::runtime_error("open");
                }
                for (std::int32_t id = 1; id <= 6; ++id) {
                    Blob b(id, 300, 300);
                    std::fill(b.bytes.begin(), b.bytes.end(), std::uint8_t(id));
                    if (KRF_AddRecord(&ctx, b.f) != 0 || (id == 3 && KRF_FlushFile(&ctx) != 0)) {
                        throw std::runtime_error("add");
                    }
                }
                TestSupport::KillSweep::note(kCounter, ctx.priv->hdr.changeCounter);
                if (!close) {
                    std::_Exit(0);
                }
                TestSupport::KillSweep::note(kClosed, KRF_CloseFile(&ctx));
            };
        };
        const std::size_t before = sweep.run(0, writer(false)).calls.size();
        const TestSupport::KillSweep::Run whole = sweep.run(0, writer(true));
        ASSERT_EQ(whole.last(kClosed, -1), 0);
        EXPECT_EQ(counter(), whole.last(kCounter)) << "the close changed the change counter";
        ASSERT_GT(whole.calls.size(), before);
        // The journal is emptied once the file is complete on disk (at level
        // 3 by every operation, before the close).
        std::size_t emptied = before;
        for (std::size_t call = before + 1; call <= whole.calls.size(); ++call) {
            if (whole.calls[call - 1].starts_with("ftruncate") && whole.calls[call - 1].ends_with(".jnl")) {
                emptied = call;
            }
        }
        for (std::size_t call = before + 1; call <= whole.calls.size(); ++call) {
            const std::string& failing = whole.calls[call - 1];
            SCOPED_TRACE(failing);
            const TestSupport::KillSweep::Run failed = sweep.failCall(long(call), EIO).run(0, writer(true));
            const std::int64_t closed = failed.last(kClosed, -1);
            // The clear of the marker and the removal of the journal come
            // after the file is complete on disk: their failures fail nothing.
            const bool afterwards = call > emptied;
            EXPECT_EQ(closed == 0, afterwards) << closed;
            for (std::size_t later = call; closed != 0 && later < failed.calls.size(); ++later) {
                const std::string& after = failed.calls[later];
                EXPECT_FALSE(after.starts_with("pwrite") || after.starts_with("write") ||
                             after.starts_with("ftruncate"))
                    << "written after the failed call: " << after;
            }
            KRF_Context ctx;
            ASSERT_EQ(KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
            ASSERT_EQ(KRF_GetRecordCount(&ctx), 0);
            EXPECT_GE(ctx.recordNumber, level >= 3 ? 6 : 3);
            for (std::int32_t id = 1; id <= ctx.recordNumber; ++id) {
                Blob back(0, 300, 300);
                ASSERT_EQ(KRF_FindKey(&ctx, 1, &id, 'N', 1), 0) << id;
                ASSERT_EQ(KRF_ReadCurrent(&ctx, back.f), 0) << id;
                EXPECT_EQ(back.bytes, std::vector<std::uint8_t>(300, std::uint8_t(id))) << id;
            }
            EXPECT_EQ(KRF_CloseFile(&ctx), 0);
            const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
            EXPECT_TRUE(checked.ok()) << checked.report();
        }
        sweep.failCall(0, 0);
    }
}

// A make aside under a name another file already has fails and leaves that
// file, and the journal beside it, as they were.
TEST_F(KrfFileTest, AMakeAsideUnderATakenNameLeavesTheFileThere)
{
    const std::string taken = (m_dir / "file.x01.new").string();
    const std::string journal = (m_dir / ".file.x01.new.jnl").string();
    {
        std::ofstream(taken, std::ios::binary) << "someone else's file";
        std::ofstream(journal, std::ios::binary) << "and its journal";
    }
    const std::vector<std::uint8_t> before = TestSupport::readBytes(taken);
    KRF_Context ctx;
    EXPECT_EQ(KRF_CreateFileAside(&ctx, taken.c_str(), m_buffer, sizeof m_buffer, 1, kIdIndex), -1);
    EXPECT_EQ(ctx.systemError, EEXIST);
    EXPECT_EQ(TestSupport::readBytes(taken), before);
    ASSERT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(std::filesystem::file_size(journal), 15u);

    // Once the name is the maker's own again the make succeeds.
    std::filesystem::remove(taken);
    OS::FileHoldC made;
    ASSERT_EQ(made.makeNew(AT_FDCWD, taken.c_str(), 0644, false), 0);
    ASSERT_EQ(KRF_CreateFileAside(&ctx, taken.c_str(), m_buffer, sizeof m_buffer, 1, kIdIndex), 0);
    EXPECT_FALSE(std::filesystem::exists(journal)) << "the journal of a file of the name that is gone";
    EXPECT_EQ(KRF_CloseFile(&ctx), 0);
    EXPECT_TRUE(KrfTest::checkRecordFile(taken).ok());
}

// A create whose file cannot be made answers with the reason of the call
// that failed: each counted call of the create failing in turn, and the
// flush of the new file.
TEST_F(KrfFileTest, AFailedCreateAnswersTheReasonOfTheCallThatFailed)
{
    constexpr std::int32_t kCreated = 1;
    constexpr std::int32_t kReason = 2;
    constexpr int kInjected = EDQUOT;   // no call of a working create answers it
    m_path = (m_dir / "file.x01").string();
    const auto writer = [&] {
        KRF_Context ctx;
        const int rc = KRF_CreateFile(&ctx, m_path.c_str(), 'E', 2, kIdIndex);
        TestSupport::KillSweep::note(kCreated, rc);
        TestSupport::KillSweep::note(kReason, ctx.systemError);
        std::_Exit(0);   // the close's calls are not the create's
    };
    TestSupport::KillSweep sweep(m_dir.path());
    sweep.before([&] {
        std::filesystem::remove_all(m_dir.path());
        std::filesystem::create_directories(m_dir.path());
    });
    const TestSupport::KillSweep::Run whole = sweep.run(0, writer);
    ASSERT_EQ(whole.last(kCreated, -1), 0);
    ASSERT_FALSE(whole.calls.empty());
    int failures = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& failed) {
        if (failed.last(kCreated, -1) != 0) {
            ++failures;
            EXPECT_EQ(failed.last(kReason, -1), kInjected);
            EXPECT_FALSE(std::filesystem::exists(m_path)) << "a failed create left its file";
        }
    };
    for (std::size_t call = 1; call <= whole.calls.size(); ++call) {
        SCOPED_TRACE(whole.calls[call - 1]);
        check(sweep.failCall(long(call), kInjected).run(0, writer));
    }
    sweep.failCall(0, 0);
    {
        SCOPED_TRACE("the flush");
        const int before = failures;
        check(sweep.failSync(kInjected).run(0, writer));
        EXPECT_EQ(failures, before + 1) << "a create whose flush failed succeeded";
    }
    // The new file's image and its move to the name fail the create.
    EXPECT_GE(failures, 2);
}

// Record images cut into 243-byte chunks in index 19: one below, at and
// above each of the first chunk boundaries.
// An opener remembers the shape of the field list it checked last, so that a
// list of that shape skips the checks of its shape: a list changed in place
// between two calls (the same memory, other contents) is checked again, and
// the record images take the signature of the list as it is now.
TEST_F(KrfFileTest, AFieldListChangedInPlaceIsCheckedAgain)
{
    create();
    Blob b(1, 10, 10);
    ASSERT_EQ(KRF_AddRecord(&m_ctx, b.f), 0);
    struct Case {
        const char* what;
        void (*change)(KRF_FieldDesc* f);
        int addResult;
        int readResult;   // reads keep no length rules
    };
    const Case cases[] = {
        {"an unknown type letter", [](KRF_FieldDesc* f) { f[1].type = 'Q'; }, KRF_BAD_FIELD_TYPE, KRF_BAD_FIELD_TYPE},
        {"a hidden plain field", [](KRF_FieldDesc* f) { f[1].type = 'P' | 0x80; }, KRF_BAD_FIELD_TYPE,
         KRF_BAD_FIELD_TYPE},
        {"a key of another type than its index's", [](KRF_FieldDesc* f) { f[0].keyCode = 4; },
         KRF_KEY_TYPE_MISMATCH, KRF_KEY_TYPE_MISMATCH},
        {"an unknown duplicate code", [](KRF_FieldDesc* f) { f[0].duplicateCode = 'Z'; }, KRF_BAD_DUPLICATE_CODE,
         KRF_BAD_DUPLICATE_CODE},
        {"an index above 15", [](KRF_FieldDesc* f) { f[1].indexNumber = 16; }, KRF_BAD_INDEX_NUMBER,
         KRF_BAD_INDEX_NUMBER},
        {"a field longer than a record allows", [](KRF_FieldDesc* f) { f[1].length = 0x7A01; }, KRF_BAD_FIELD_LENGTH,
         0},
        {"a key field longer than a key", [](KRF_FieldDesc* f) { f[0].length = 243; }, KRF_BAD_FIELD_LENGTH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blob next(2, 10, 10);
        std::int32_t key = 1;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, next.f), 0);   // the sound shape remembered
        // Changed again before each call: a read sets the length of a byte field.
        c.change(next.f);
        EXPECT_EQ(KRF_ReadCurrent(&m_ctx, next.f), c.readResult);
        c.change(next.f);
        EXPECT_EQ(KRF_AddRecord(&m_ctx, next.f), c.addResult);
        EXPECT_EQ(KRF_UpdateCurrent(&m_ctx, next.f), c.addResult);
        EXPECT_EQ(KRF_ReadCurrent(&m_ctx, next.f), c.readResult) << "the second call with the list as it is";
    }
    // Another sound shape in the same memory: its records carry its own
    // signature, which the first shape no longer reads.
    Blob other(2, 10, 10);
    ASSERT_EQ(KRF_AddRecord(&m_ctx, other.f), 0);
    other.f[1].duplicateCode = 'D';
    other.id = 3;
    ASSERT_EQ(KRF_AddRecord(&m_ctx, other.f), 0);
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, other.f), 0);
    other.f[1].duplicateCode = 'N';
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, other.f), KRF_BAD_IMAGE);
    std::int32_t key = 2;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, other.f), 0);
    other.f[1].duplicateCode = 'D';
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, other.f), KRF_BAD_IMAGE);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// A list that ends after or before the remembered one, in the same memory,
// is another list: its signature is its own, which the stored image (made
// with the remembered list) does not carry.
TEST_F(KrfFileTest, AFieldListLongerOrShorterInPlaceIsAnotherList)
{
    create();
    std::int32_t id = 1;
    std::uint8_t bytes[10] = {};
    std::int16_t extra = 0;
    KRF_FieldDesc f[] = {{'L', 3, 'U', 4, 1, &id},
                         {'B', 'N', 'N', 10, 0, bytes},
                         {'E', 0, 0, 0, 0, nullptr},
                         {'E', 0, 0, 0, 0, nullptr}};
    ASSERT_EQ(KRF_AddRecord(&m_ctx, f), 0);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, f), 0);   // the shape remembered
    f[2] = KRF_FieldDesc{'H', 'N', 'N', 2, 0, &extra};
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, f), KRF_BAD_IMAGE) << "a field more";
    f[2] = KRF_FieldDesc{'E', 0, 0, 0, 0, nullptr};
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, f), 0);
    f[1] = KRF_FieldDesc{'E', 0, 0, 0, 0, nullptr};
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, f), KRF_BAD_IMAGE) << "a field less";
    f[1] = KRF_FieldDesc{'B', 'N', 'N', 10, 0, bytes};
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, f), 0);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

TEST_F(KrfFileTest, RecordImagesAcrossChunkBoundaries)
{
    create();
    struct Case {
        int imageLength;
        int chunks;
    };
    const Case cases[] = {{18, 1}, {243, 1}, {244, 2}, {486, 2}, {487, 3}, {729, 3}, {730, 4}};
    std::int32_t id = 1;
    for (const Case& c : cases) {
        addBlob(id++, std::size_t(c.imageLength - 17), std::uint8_t(c.imageLength));
    }
    id = 1;
    for (const Case& c : cases) {
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
        Blob b(0, 1024, 1024);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, b.f), 0) << c.imageLength;
        ASSERT_EQ(b.f[1].length, c.imageLength - 17);
        EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.begin() + b.f[1].length,
                                [&](std::uint8_t v) { return v == std::uint8_t(c.imageLength); }));
        ++id;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    ASSERT_TRUE(checked.ok()) << checked.report();
    std::int32_t rec = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(checked.chunks.at(rec), c.chunks) << c.imageLength;
        EXPECT_EQ(int(checked.records.at(rec).size()), c.imageLength);
        ++rec;
    }
}

// A text key (index types 0 and 1) ends with its zero inside the longest
// key, so that its length read from its bytes is exact: texts of 241
// characters, the longest there is room for, are stored and stay apart when
// only their last characters differ; a text that fills a field of 242 and a
// field longer than a key are refused, at add and at update, and leave the
// file as it was.
TEST_F(KrfFileTest, EveryStoredTextKeyEndsInsideTheLongestKey)
{
    const KRF_IndexDef defs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {3, 1, nullptr}, {0, 0, nullptr}};
    struct Texted {
        std::int32_t id = 0;
        char text[260] = {};
        KRF_FieldDesc f[3];
        // `chars` characters, all 'k' but the last, which tells the id.
        Texted(std::int32_t i, int index, std::int16_t fieldLength, std::size_t chars)
            : id(i), f{{'L', 3, 'U', 4, 1, &id}, {'S', std::uint8_t(index - 2), 'D', fieldLength, std::uint8_t(index), text},
                       {'E', 0, 0, 0, 0, nullptr}}
        {
            std::memset(text, 'k', chars);
            text[chars - 1] = char('A' + i);
        }
    };
    struct Case {
        const char* what;
        int index;
        std::int16_t fieldLength;
        std::size_t chars;
        int expected;
    };
    const Case cases[] = {
        {"241 characters, type 0", 2, 242, 241, 0},
        {"241 characters, type 1", 3, 242, 241, 0},
        {"242 characters fill the field, type 0", 2, 242, 242, KRF_VALUE_TOO_LONG},
        {"242 characters fill the field, type 1", 3, 242, 242, KRF_VALUE_TOO_LONG},
        {"a field longer than a key", 2, 243, 241, KRF_BAD_FIELD_LENGTH},
    };
    create('E', defs);
    std::map<int, std::set<std::string>> stored;   // index -> keys
    std::int32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int twin = 0; twin < 2; ++twin) {
            ++id;
            Texted r(id, c.index, c.fieldLength, c.chars);
            ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), c.expected);
            if (c.expected == 0) {
                stored[c.index].insert(r.text);
                continue;
            }
            // The same text by update of a record that holds a short one.
            Texted shortText(id, c.index, 242, 10);
            ASSERT_EQ(KRF_AddRecord(&m_ctx, shortText.f), 0);
            stored[c.index].insert(shortText.text);
            std::int32_t key = id;
            ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
            EXPECT_EQ(KRF_UpdateCurrent(&m_ctx, r.f), c.expected);
        }
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 1, defs), 0);
    for (const int index : {2, 3}) {
        std::set<std::string> seen;
        int step = KRF_ReadSequential(&m_ctx, index, 3);
        for (int n = 0; step == 0 && n <= 2 * id; ++n, step = KRF_ReadSequential(&m_ctx, index, 1)) {
            char key[260] = {};
            ASSERT_EQ(KRF_GetCurrentKey(&m_ctx, index, key, sizeof key), 0);
            EXPECT_EQ(m_ctx.dataLength, int(std::strlen(key)) + 1) << "a key that runs on past its zero";
            Texted back(0, index, 242, 1);
            ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
            EXPECT_STREQ(back.text, key) << "record " << back.id;
            seen.insert(key);
            // Each text finds its own record.
            Texted found(0, index, 242, 1);
            ASSERT_EQ(KRF_FindKey(&m_ctx, index, key, char(index - 2), 1), 0);
            ASSERT_EQ(KRF_ReadCurrent(&m_ctx, found.f), 0);
            EXPECT_EQ(found.id, back.id);
        }
        ASSERT_EQ(step, -1);
        EXPECT_EQ(seen, stored[index]) << "index " << index;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

// A number keyed into a text index: its key is its bytes up to the first
// zero, and ends there or at the number's width - bytes of memory that
// follow the value do not become part of its key.
TEST_F(KrfFileTest, ANumberKeyedAsTextEndsAtItsWidth)
{
    const KRF_IndexDef defs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {0, 0, nullptr}};
    struct Numbered {
        std::int32_t id = 0;
        std::uint8_t code[4] = {};
        KRF_FieldDesc f[3];
        Numbered(std::int32_t i, const char* bytes)
            : id(i), f{{'L', 3, 'U', 4, 1, &id}, {'L', 0, 'D', 4, 2, code}, {'E', 0, 0, 0, 0, nullptr}}
        {
            std::memcpy(code, bytes, std::min(std::strlen(bytes), sizeof code));
        }
    };
    const char* const texts[] = {"AAAA", "BBB", "CCCC", "D"};
    create('E', defs);
    std::int32_t id = 0;
    for (const char* text : texts) {
        Numbered r(++id, text);
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0) << text;
    }
    id = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ++id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 2, text, 0, 1), 0);
        char key[260] = {};
        ASSERT_EQ(KRF_GetCurrentKey(&m_ctx, 2, key, sizeof key), 0);
        EXPECT_EQ(m_ctx.dataLength, int(std::strlen(text)) + 1);
        EXPECT_STREQ(key, text);
        Numbered back(0, "");
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
        EXPECT_EQ(back.id, id);
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

// Keys of one index that begin with each other's bytes ("", "a", "ab", "abc";
// one, two and three counted bytes), two of them on every record, beside
// records with the same keys and with images of one to four chunks: every
// entry stays with its record and its key through deletes of neighbours,
// updates that move a record's keys to its neighbours' and a reopen, and
// every image reads back whole through every entry.
TEST_F(KrfFileTest, KeysThatBeginWithEachOthersBytesStayWithTheirRecords)
{
    const KRF_IndexDef defs[] = {{1, 3, nullptr}, {2, 0, nullptr}, {3, 2, nullptr}, {0, 0, nullptr}};
    static const char* const kNames[] = {"", "a", "ab", "abc"};
    static const std::size_t kPayloads[] = {20, 200, 230, 460, 700};
    struct Keyed {
        std::int32_t id = 0;
        char first[8] = {};
        char second[8] = {};
        std::uint8_t codeA[4] = {'A', 'B', 'C', 'D'};
        std::uint8_t codeB[4] = {'A', 'B', 'C', 'D'};
        std::vector<std::uint8_t> payload;
        KRF_FieldDesc f[7];
        // Record `i` in `version`; version -1: buffers to read a record into.
        Keyed(std::int32_t i, int version)
            : id(i),
              payload(version < 0 ? 1024 : kPayloads[std::size_t(i) % 5]),
              f{{'L', 3, 'U', 4, 1, &id},
                {'S', 0, 'D', 8, 2, first},
                {'S', 0, 'D', 8, 2, second},
                {'B', 2, 'D', std::int16_t(version < 0 ? 4 : 1 + (i + version) % 3), 3, codeA},
                {'B', 2, 'D', std::int16_t(version < 0 ? 4 : 1 + (i + version + 1) % 3), 3, codeB},
                {'B', 'N', 'N', std::int16_t(payload.size()), 0, payload.data()},
                {'E', 0, 0, 0, 0, nullptr}}
        {
            if (version < 0) {
                return;
            }
            std::strcpy(first, kNames[std::size_t(i + version) % 4]);
            std::strcpy(second, kNames[std::size_t(i + version + 1) % 4]);
            for (std::size_t k = 0; k < payload.size(); ++k) {
                payload[k] = std::uint8_t(std::size_t(i) * 13 + k + std::size_t(version) * 101);
            }
        }
        // The entries the record makes: index, raw key.
        std::multiset<std::pair<int, std::string>> entries() const
        {
            const auto counted = [](const KRF_FieldDesc& c) {
                return std::string(1, char(c.length)) +
                       std::string(reinterpret_cast<const char*>(c.value), std::size_t(c.length));
            };
            return {{2, std::string(first) + '\0'}, {2, std::string(second) + '\0'}, {3, counted(f[3])},
                    {3, counted(f[4])}};
        }
    };
    constexpr std::int32_t kCount = 20;
    std::map<std::int32_t, int> versions;   // of the records there
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::multiset<std::tuple<int, std::string, std::int32_t>> expected;
        std::multiset<std::tuple<int, std::string, std::int32_t>> seen;
        for (const auto& [id, version] : versions) {
            for (const auto& [index, key] : Keyed(id, version).entries()) {
                expected.emplace(index, key, id);
            }
        }
        for (const int index : {2, 3}) {
            int step = KRF_ReadSequential(&m_ctx, index, 3);
            for (int n = 0; step == 0 && n <= 4 * kCount; ++n, step = KRF_ReadSequential(&m_ctx, index, 1)) {
                char key[16] = {};
                ASSERT_EQ(KRF_GetCurrentKey(&m_ctx, index, key, sizeof key), 0);
                const std::string raw(key, std::size_t(m_ctx.dataLength));
                Keyed back(0, -1);
                ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0) << "entry " << n << " of index " << index;
                seen.emplace(index, raw, back.id);
                const auto there = versions.find(back.id);
                ASSERT_NE(there, versions.end()) << "an entry of record " << back.id << ", which is gone";
                const Keyed stored(back.id, there->second);
                back.payload.resize(std::size_t(back.f[5].length));
                EXPECT_EQ(back.payload, stored.payload) << "record " << back.id;
                EXPECT_EQ(back.entries(), stored.entries()) << "record " << back.id;
            }
            ASSERT_EQ(step, -1) << "scan of index " << index;
        }
        EXPECT_EQ(seen, expected);
    };
    create('E', defs);
    for (std::int32_t id = 1; id <= kCount; ++id) {
        Keyed r(id, 0);
        ASSERT_EQ(KRF_AddRecord(&m_ctx, r.f), 0) << id;
        versions[id] = 0;
    }
    ASSERT_NO_FATAL_FAILURE(check("added"));
    for (const std::int32_t id : {3, 4, 9, 10, 11}) {
        std::int32_t key = id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        Keyed gone(0, -1);
        ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, gone.f), 0) << id;
        versions.erase(id);
    }
    ASSERT_NO_FATAL_FAILURE(check("neighbours deleted"));
    for (auto& [id, version] : versions) {
        if (id % 2 == 0) {
            continue;
        }
        // Another version gives both keys of each index those of a neighbour.
        std::int32_t key = id;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &key, 3, 1), 0);
        Keyed r(id, 2);
        ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, r.f), 0) << id;
        version = 2;
    }
    ASSERT_NO_FATAL_FAILURE(check("updated"));
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    ASSERT_TRUE(checked.ok()) << checked.report();
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, defs), 0);
    ASSERT_NO_FATAL_FAILURE(check("reopened"));
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// A group has at most 128 chunks, numbered in seven bits: an image one
// chunk longer is refused (its last chunk's number read as the first's
// made it unreadable), one of 128 chunks reads back whole.
TEST_F(KrfFileTest, RecordImagesOfMoreChunksThanTheirNumbersHoldAreRefused)
{
    m_path = (m_dir / "long.x01").string();
    std::vector<std::uint8_t> buffer(32768);
    ASSERT_EQ(KRF_CreateFileEx(&m_ctx, m_path.c_str(), buffer.data(), std::int32_t(buffer.size()), 'E', 1, kIdIndex),
              0);
    struct Case {
        int imageLength;
        int rc;
    };
    const Case cases[] = {{128 * 243, 0}, {128 * 243 + 1, KRF_NO_SUCH_INDEX}, {17 + 31232, KRF_NO_SUCH_INDEX}};
    std::int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageLength);
        Blob b(id, std::size_t(c.imageLength - 17), std::int16_t(c.imageLength - 17));
        std::iota(b.bytes.begin(), b.bytes.end(), std::uint8_t(id));
        ASSERT_EQ(KRF_AddRecord(&m_ctx, b.f), c.rc);
        if (c.rc == 0) {
            ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
            Blob back(0, 32000, 32000);
            ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
            back.bytes.resize(std::size_t(back.f[1].length));
            EXPECT_EQ(back.bytes, b.bytes);
        } else {
            EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), -1) << "no key of the refused record";
        }
        ++id;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// A same-length update is written over the stored chunks in place. Where a
// later chunk is laid out otherwise than the image's length gives (here ten
// bytes of the second chunk sit in the third), the update is refused before
// anything is written: the record keeps its bytes and its key, in memory
// and in the file.
TEST_F(KrfFileTest, ASameLengthUpdateOfAChunkLaidOutOtherwiseChangesNothing)
{
    create();
    addBlob(1, 600, 0x11);  // an image of 617 bytes: chunks of 243, 243, 131
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    std::vector<std::uint8_t> bytes = TestSupport::readBytes(m_path);
    const std::vector<std::uint8_t> second = {250, 19, 1, 1, 0, 0, 0, 0};
    const std::vector<std::uint8_t> third = {138, 19, 0x82, 1, 0, 0, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), second.begin(), second.end());
    ASSERT_NE(at, bytes.end());
    const std::size_t thirdAt = std::size_t(at - bytes.begin()) + 251;
    ASSERT_TRUE(std::equal(third.begin(), third.end(), bytes.begin() + std::ptrdiff_t(thirdAt)));
    constexpr std::uint8_t kMoved = 10;
    bytes[thirdAt - 251] = std::uint8_t(250 - kMoved);
    std::rotate(bytes.begin() + std::ptrdiff_t(thirdAt - kMoved), bytes.begin() + std::ptrdiff_t(thirdAt),
                bytes.begin() + std::ptrdiff_t(thirdAt + third.size()));
    bytes[thirdAt - kMoved] = std::uint8_t(138 + kMoved);
    patchBytes(m_path, 0, bytes);

    const auto holdsTheOldRecord = [this](const char* when) {
        SCOPED_TRACE(when);
        std::int32_t id = 5;
        EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), -1);
        id = 1;
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
        Blob back(0, 1024, 1024);
        ASSERT_EQ(KRF_ReadCurrent(&m_ctx, back.f), 0);
        EXPECT_EQ(back.id, 1);
        ASSERT_EQ(back.f[1].length, 600);
        EXPECT_TRUE(std::all_of(back.bytes.begin(), back.bytes.begin() + 600, [](std::uint8_t v) { return v == 0x11; }));
    };
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 3), 0);
    holdsTheOldRecord("before");
    // Another key and other bytes in the first and the last chunk.
    Blob changed(5, 600, 600);
    std::fill(changed.bytes.begin(), changed.bytes.end(), std::uint8_t(0x11));
    std::fill(changed.bytes.end() - 10, changed.bytes.end(), std::uint8_t(0x22));
    EXPECT_EQ(KRF_UpdateCurrent(&m_ctx, changed.f), KRF_CORRUPT_PAGE);
    holdsTheOldRecord("after the refused update");
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    holdsTheOldRecord("reopened");
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// A read into a buffer too small for the stored bytes fills the buffer and
// no more, and reports the stored length, so that the caller can size a
// buffer and read the whole value at the second try.
TEST_F(KrfFileTest, ByteFieldReadStopsAtTheCallersBufferAndReportsTheStoredLength)
{
    create();
    addBlob(7, 100, 0xAB);
    std::int32_t id = 7;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
    Blob small(0, 10, 10);  // heap buffer of exactly 10 bytes
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, small.f), -28);
    EXPECT_EQ(small.f[1].length, 100);
    EXPECT_EQ(small.bytes[9], 0xAB);
    EXPECT_EQ(small.id, 7);

    Blob sized(0, std::size_t(small.f[1].length), small.f[1].length);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, sized.f), 0);
    EXPECT_EQ(sized.f[1].length, 100);
    EXPECT_EQ(std::count(sized.bytes.begin(), sized.bytes.end(), 0xAB), 100);
}

TEST_F(KrfFileTest, ByteFieldWithoutBufferReportsItsStoredLength)
{
    create();
    addBlob(7, 100, 0xAB);
    std::int32_t id = 7;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
    Blob probe(0, 0, 0);
    probe.f[1].value = nullptr;
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, probe.f), 0);
    EXPECT_EQ(probe.f[1].length, 100);
    EXPECT_EQ(probe.id, 7);
}

TEST_F(KrfFileTest, StringFieldIsCutToItsBuffer)
{
    const KRF_IndexDef defs[] = {{1, 0, nullptr}, {0, 0, nullptr}};
    create('E', defs);
    char name[16] = "Boundary";
    KRF_FieldDesc f[] = {{'S', 0, 'U', 16, 1, name}, {'E', 0, 0, 0, 0, nullptr}};
    ASSERT_EQ(KRF_AddRecord(&m_ctx, f), 0);
    char shortBuf[5] = {'x', 'x', 'x', 'x', 'x'};
    KRF_FieldDesc r[] = {{'S', 0, 'U', 5, 1, shortBuf}, {'E', 0, 0, 0, 0, nullptr}};
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, "Boundary", 'S', 1), 0);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, r), 0);
    EXPECT_STREQ(shortBuf, "Boun");
}

TEST_F(KrfFileTest, CorruptImageAndBadFieldListsAreRefused)
{
    create();
    Blob b(3, 16, 16);
    std::memcpy(b.bytes.data(), "UNIQUE-PAYLOAD!!", 16);
    ASSERT_EQ(KRF_AddRecord(&m_ctx, b.f), 0);

    KRF_FieldDesc hidden[] = {{'L', 3, 'U', 4, 1, &b.id}, {'C' | 0x80, 'N', 'N', 1, 0, nullptr}, {'E', 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(KRF_AddRecord(&m_ctx, hidden), -22);
    KRF_FieldDesc wrongKey[] = {{'L', 4, 'U', 4, 1, &b.id}, {'E', 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(KRF_AddRecord(&m_ctx, wrongKey), -23);
    KRF_FieldDesc wrongDup[] = {{'L', 3, 'X', 4, 1, &b.id}, {'E', 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(KRF_AddRecord(&m_ctx, wrongDup), -24);
    KRF_FieldDesc wrongIndex[] = {{'L', 'N', 'U', 4, 16, &b.id}, {'E', 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(KRF_AddRecord(&m_ctx, wrongIndex), -27);
    std::int32_t probe = 3;
    EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &probe, 4, 1), -23);
    EXPECT_EQ(m_ctx.currentRecord, -1);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);

    std::vector<std::uint8_t> bytes = TestSupport::readBytes(m_path);
    const auto at = std::search(bytes.begin(), bytes.end(), b.bytes.begin(), b.bytes.end());
    ASSERT_NE(at, bytes.end());
    // The checksum weighs the last bytes of an image: change the last payload byte.
    patchBytes(m_path, long(at - bytes.begin()) + 15, {'?'});
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &probe, 3, 1), 0);
    Blob r(0, 64, 64);
    EXPECT_EQ(KRF_ReadCurrent(&m_ctx, r.f), -21);
}

// A read gives each field of its list the value of its item, and the fields
// whose values were not stored (empty) read as empty: a zero number, an empty
// text; a byte field keeps its buffer. The buffers hold other bytes first.
TEST_F(KrfFileTest, FieldsWithoutAnItemReadEmptyBetweenTheStoredOnes)
{
    create();
    std::int32_t id = 5;
    std::int16_t zeroShort = 0;
    char emptyText[8] = "";
    std::uint8_t noBytes[4] = {};
    double measure = 12.5;
    char note[8] = "kept";
    KRF_FieldDesc add[] = {{'L', 3, 'U', 4, 1, &id},           {'H', 'N', 'N', 2, 0, &zeroShort},
                           {'S', 'N', 'N', 8, 0, emptyText},  {'B', 'N', 'N', 0, 0, noBytes},
                           {'D', 'N', 'N', 8, 0, &measure},   {'S', 'N', 'N', 8, 0, note},
                           {'E', 0, 0, 0, 0, nullptr}};
    ASSERT_EQ(KRF_AddRecord(&m_ctx, add), 0);

    std::int32_t readId = -1;
    std::int16_t readShort = -1;
    char readText[8] = "xxxxxxx";
    std::uint8_t readBytes[4] = {9, 9, 9, 9};
    double readMeasure = -1;
    char readNote[8] = "xxxxxxx";
    KRF_FieldDesc read[] = {{'L', 3, 'U', 4, 1, &readId},       {'H', 'N', 'N', 2, 0, &readShort},
                            {'S', 'N', 'N', 8, 0, readText},   {'B', 'N', 'N', 4, 0, readBytes},
                            {'D', 'N', 'N', 8, 0, &readMeasure}, {'S', 'N', 'N', 8, 0, readNote},
                            {'E', 0, 0, 0, 0, nullptr}};
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, read), 0);
    EXPECT_EQ(readId, 5);
    EXPECT_EQ(readShort, 0);
    EXPECT_STREQ(readText, "");
    EXPECT_EQ(std::vector<std::uint8_t>(readBytes, readBytes + 4), std::vector<std::uint8_t>(4, 9));
    EXPECT_EQ(read[3].length, 4) << "a byte field without an item keeps its length too";
    EXPECT_EQ(readMeasure, 12.5);
    EXPECT_STREQ(readNote, "kept");
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// A record holding a value of every type, each of its kind (every fixed
// width, a text, bytes, a compound key between them), reads back as it was
// written, the fields after the compound key included.
TEST_F(KrfFileTest, AValueOfEveryTypeReadsBackAsWritten)
{
    const KRF_KeySegment nameId[] = {{0, 10, 20, 0}, {3, 0, 0, 0}, {31, 0, 0, 0}};
    const KRF_IndexDef defs[] = {{1, 3, nullptr}, {2, 8, nameId}, {0, 0, nullptr}};
    create('E', defs);
    struct Values {
        std::int32_t id = 0;
        std::uint8_t c = 0, n = 0;
        std::int16_t h = 0;
        std::uint16_t u = 0;
        float f = 0;
        std::int32_t i = 0, p = 0;
        std::uint8_t m[6] = {};
        double d = 0;
        char text[16] = {};
        std::uint8_t bytes[8] = {};
    };
    const auto fields = [](Values& v, std::int16_t byteLength) {
        return std::vector<KRF_FieldDesc>{
            {'L', 3, 'U', 4, 1, &v.id},    {'C', 'N', 'N', 1, 0, &v.c},  {'N', 'N', 'N', 1, 0, &v.n},
            {'H', 'N', 'N', 2, 0, &v.h},   {'U', 'N', 'N', 2, 0, &v.u},  {'F', 'N', 'N', 4, 0, &v.f},
            {'I', 'N', 'N', 4, 0, &v.i},   {'P', 'N', 'N', 4, 0, &v.p},  {'M', 'N', 'N', 6, 0, v.m},
            {'D', 'N', 'N', 8, 0, &v.d},   {'S', 'N', 'N', 16, 0, v.text}, {'X', 8, 'D', 0, 2, nullptr},
            {'B', 'N', 'N', byteLength, 0, v.bytes}, {'E', 0, 0, 0, 0, nullptr}};
    };
    Values written;
    written.id = 0x01020304;
    written.c = 0xC1;
    written.n = 0x7E;
    written.h = -2;
    written.u = 0xFEDC;
    written.f = -1.5f;
    written.i = -123456789;
    written.p = 0x0A0B0C0D;
    std::memcpy(written.m, "\x01\x02\x03\x04\x05\x06", 6);
    written.d = 6378137.125;
    std::strcpy(written.text, "station 12");
    const std::uint8_t stored[5] = {0, 0xFF, 7, 0, 9};
    std::memcpy(written.bytes, stored, sizeof stored);
    std::vector<KRF_FieldDesc> add = fields(written, 5);
    ASSERT_EQ(KRF_AddRecord(&m_ctx, add.data()), 0);

    // Read back into fields that held other bytes.
    Values read;
    std::memset(&read, 0x5A, sizeof read);
    std::vector<KRF_FieldDesc> list = fields(read, sizeof read.bytes);
    const std::int32_t id = written.id;
    ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
    ASSERT_EQ(KRF_ReadCurrent(&m_ctx, list.data()), 0);
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.c, written.c);
    EXPECT_EQ(read.n, written.n);
    EXPECT_EQ(read.h, written.h);
    EXPECT_EQ(read.u, written.u);
    EXPECT_EQ(read.f, written.f);
    EXPECT_EQ(read.i, written.i);
    EXPECT_EQ(read.p, written.p);
    EXPECT_EQ(std::vector<std::uint8_t>(read.m, read.m + 6), std::vector<std::uint8_t>(written.m, written.m + 6));
    EXPECT_EQ(read.d, written.d);
    EXPECT_STREQ(read.text, written.text);
    EXPECT_EQ(list[12].length, 5) << "the stored length of the bytes after the compound key";
    EXPECT_EQ(std::vector<std::uint8_t>(read.bytes, read.bytes + 5), std::vector<std::uint8_t>(stored, stored + 5));
    EXPECT_EQ(read.bytes[5], 0x5A) << "nothing written past the stored bytes";
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// Images whose checksum holds but whose items do not fit the list or the
// image are refused (-20): items out of order, a position past the list, no
// end word, a text without its zero, a byte value past the image's end.
TEST_F(KrfFileTest, ImagesWhoseItemsDoNotFitAreRefused)
{
    create();
    m_ctx.validate = 0;   // the signature is not what these images test
    std::int32_t id = 0;
    char name[8] = {};
    std::uint8_t bytes[8] = {};
    KRF_FieldDesc f[] = {{'L', 'N', 'N', 4, 0, &id},
                         {'S', 'N', 'N', 8, 0, name},
                         {'B', 'N', 'N', 8, 0, bytes},
                         {'E', 0, 0, 0, 0, nullptr}};
    // Signature, checksum, status; then position words and values, -1 at the end.
    auto image = [](std::vector<std::uint8_t> items) {
        std::vector<std::uint8_t> b = {0, 0, 0, 0, 0};
        b.insert(b.end(), items.begin(), items.end());
        KRF::setI16(b.data() + 2, KRF::imageChecksum(b.data(), int(b.size()), true));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        int result;
    };
    const std::vector<Case> cases = {
        {"sound", image({0, 0, 7, 0, 0, 0, 1, 0, 'a', 'b', 0, 2, 0, 2, 0, 5, 6, 0xFF, 0xFF}), 0},
        {"items out of order", image({1, 0, 'a', 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF}), KRF_BAD_IMAGE},
        {"one field twice", image({0, 0, 7, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF}), KRF_BAD_IMAGE},
        {"a position past the list", image({0, 0, 7, 0, 0, 0, 3, 0, 0xFF, 0xFF}), KRF_BAD_IMAGE},
        {"no end word", image({0, 0, 7, 0, 0, 0}), KRF_BAD_IMAGE},
        {"a text without its zero", image({1, 0, 'a', 'b', 'c'}), KRF_BAD_IMAGE},
        {"a byte value past the end", image({2, 0, 9, 0, 1, 2, 0xFF, 0xFF}), KRF_BAD_IMAGE},
        {"a byte length cut off", image({2, 0}), KRF_BAD_IMAGE},
        {"a number cut off", image({0, 0, 7, 0}), KRF_BAD_IMAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f[2].length = 8;
        EXPECT_EQ(KRF::parseRecordImage(c.image.data(), f, &m_ctx, int(c.image.size()), KRF::DivertedValue{}), c.result);
    }
    EXPECT_EQ(KRF::parseRecordImage(cases[0].image.data(), f, &m_ctx, int(cases[0].image.size()), KRF::DivertedValue{}),
              0);
    EXPECT_EQ(id, 7);
    EXPECT_STREQ(name, "ab");
    EXPECT_EQ(f[2].length, 2);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 6);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

// The image checksum as its definition reads, every byte after the first
// four doubled into the sum in turn, against the engine's, for images of
// every length up to a page and both readings of a byte.
TEST(KrfImageChecksum, EqualsTheSumOverTheWholeImage)
{
    std::mt19937 random(1024);
    std::vector<std::uint8_t> image(1024);
    for (int length = 7; length <= int(image.size()); ++length) {
        for (std::uint8_t& b : image) {
            b = std::uint8_t(random());
        }
        for (const bool signedBytes : {true, false}) {
            std::uint16_t whole = 0;
            for (int i = 4; i < length; ++i) {
                whole = std::uint16_t(2 * (whole + (signedBytes ? int(std::int8_t(image[i])) : int(image[i]))));
            }
            ASSERT_EQ(KRF::imageChecksum(image.data(), length, signedBytes), std::int16_t(whole))
                << "length " << length << (signedBytes ? ", signed" : ", unsigned");
        }
    }
}

TEST_F(KrfFileTest, UniqueClashLeavesNoTraceAndItsNumberIsReused)
{
    create();
    addBlob(1, 4, 1);
    Blob clash(1, 4, 4);
    EXPECT_EQ(KRF_AddRecord(&m_ctx, clash.f), -1);
    addBlob(2, 4, 2);
    EXPECT_EQ(m_ctx.currentRecord, 2) << "number 2 from the failed add is taken again";
    m_ctx.presetRecordNumber = 50;
    addBlob(3, 4, 3);
    EXPECT_EQ(m_ctx.currentRecord, 50);
    addBlob(4, 4, 4);
    EXPECT_EQ(m_ctx.currentRecord, 3);
    ASSERT_EQ(KRF_GetRecordCount(&m_ctx), 0);
    EXPECT_EQ(m_ctx.recordNumber, 4);
}

// A key updated to one its index orders the same (text in another case, a
// zero of the other sign) stays in the index as it was stored; deleting the
// record takes that entry away all the same.
TEST_F(KrfFileTest, AKeyUpdatedToAnEqualOneGoesWithItsRecord)
{
    create('E', KrfTest::kRowIndices);
    KrfTest::Row r;
    r.id = 1;
    std::strcpy(r.name, "control172");
    r.value = 0.0;
    r.codeLength = 1;
    r.code[0] = 'A';
    KrfTest::RowFields added(r, false);
    ASSERT_EQ(KRF_AddRecord(&m_ctx, added.f), 0);
    std::strcpy(r.name, "Control172");
    r.value = -0.0;
    KrfTest::RowFields changed(r, false);
    ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, changed.f), 0);
    KrfTest::Row read;
    KrfTest::RowFields deleted(read, true);
    ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, deleted.f), 0);
    for (int index = 1; index <= 6; ++index) {
        EXPECT_EQ(KRF_ReadSequential(&m_ctx, index, 3), -1) << "index " << index;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
}

TEST_F(KrfFileTest, CustomHeaderAndSequentialEdges)
{
    create();
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 2), -1);
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 5), -2);
    std::uint8_t block[244];
    for (int i = 0; i < 244; ++i) {
        block[i] = std::uint8_t(i + 1);
    }
    EXPECT_EQ(KRF_SetCustomHeader(&m_ctx, block, 244), -2);
    ASSERT_EQ(KRF_SetCustomHeader(&m_ctx, block, 20), 0);
    std::uint8_t out[10] = {};
    EXPECT_EQ(KRF_GetCustomHeader(&m_ctx, out, 10), -28);
    EXPECT_EQ(m_ctx.dataLength, 10);
    EXPECT_EQ(out[9], 10);
    addBlob(5, 1, 0);
    addBlob(6, 1, 0);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 2), -1) << "no position yet";
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 1, 1), 0);
    EXPECT_EQ(m_ctx.currentRecord, 1);
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 1, 1), 0);
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 1), -1);
    ASSERT_EQ(KRF_ReadSequential(&m_ctx, 1, 2), 0) << "back from the end to the last entry";
    EXPECT_EQ(m_ctx.currentRecord, 2);
    std::uint8_t full[243] = {};
    ASSERT_EQ(KRF_GetCustomHeader(&m_ctx, full, sizeof full), 0);
    EXPECT_EQ(m_ctx.dataLength, 20);
}

TEST_F(KrfFileTest, ChangeCounterWrapsToOne)
{
    create();
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    patchBytes(m_path, 0, {0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    ASSERT_EQ(KRF_SetNextRecordNumber(&m_ctx, 9), 0);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const std::vector<std::uint8_t> b = TestSupport::readBytes(m_path);
    EXPECT_GE(fileLe32(b, 0), 1);
    EXPECT_EQ(fileLe32(b, 44), 9);
}

// Level 0 keeps changes in the pool until a flush; level 3 writes at once.
TEST_F(KrfFileTest, WriteThroughLevels)
{
    create();
    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 5), -1);
    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 0), 0);
    addBlob(1, 8, 1);
    EXPECT_EQ(KrfTest::checkRecordFile(m_path).records.count(1), 0u);
    ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
    KrfTest::CheckedFile flushed = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(flushed.ok()) << flushed.report();
    EXPECT_EQ(flushed.records.count(1), 1u);

    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 3), 0);
    addBlob(2, 8, 2);
    EXPECT_EQ(KrfTest::checkRecordFile(m_path).records.count(2), 1u);

    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 4), 0);
    addBlob(3, 8, 3);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile closed = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(closed.ok()) << closed.report();
    EXPECT_EQ(closed.marker, 0);
}

// An exclusive writer's close writes what still waits to be written, and
// nothing when nothing does (no other opener is there to tell of a change):
// a file flushed just before is left byte for byte as the flush left it; a
// record added after the flush (at level 0 with its header unwritten) is
// written by the close.
TEST_F(KrfFileTest, AnExclusiveCloseWritesOnlyWhatWaitsToBeWritten)
{
    for (const int level : {0, 1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        create();
        ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, level), 0);
        addBlob(1, 8, 1);
        ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
        const std::vector<std::uint8_t> flushed = TestSupport::readBytes(m_path);
        ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
        EXPECT_EQ(TestSupport::readBytes(m_path), flushed) << "the close changed the file";

        ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
        ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, level), 0);
        ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
        addBlob(2, 8, 2);
        ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
        const KrfTest::CheckedFile closed = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(closed.ok()) << closed.report();
        EXPECT_EQ(closed.recordCount, 2);
        EXPECT_EQ(closed.records.size(), 2u);
        EXPECT_EQ(closed.marker, 0);
        EXPECT_FALSE(std::filesystem::exists(m_dir / ".file.x01.jnl"));
        std::filesystem::remove(m_path);
    }
}

// The marker a writer clears once its change is on disk needs no sync of its
// own (lost, it only makes the next open check a whole file): a flush with
// nothing else written since syncs nothing, nor does the close after it. The
// change itself is synced before the clear.
TEST_F(KrfFileTest, AFlushWithOnlyTheClearedMarkerWrittenSinceSyncsNothing)
{
    for (const int level : {0, 1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        create();
        ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
        const auto writer = [&](bool again) {
            return [&, again] {
                KRF_Context ctx;
                std::uint8_t buffer[2048];
                Blob b(1, 8, 8);
                if (KRF_OpenFileEx(&ctx, m_path.c_str(), buffer, sizeof buffer, 'E', 2, kIdIndex) != 0 ||
                    KRF_SetSecurityLevel(&ctx, level) != 0 || KRF_AddRecord(&ctx, b.f) != 0 ||
                    KRF_FlushFile(&ctx) != 0) {
                    throw std::runtime_error("first flush");
                }
                if (again && (KRF_FlushFile(&ctx) != 0 || KRF_CloseFile(&ctx) != 0)) {
                    throw std::runtime_error("second flush");
                }
            };
        };
        TestSupport::KillSweep sweep(m_dir.path());
        const std::vector<std::uint8_t> start = TestSupport::readBytes(m_path);
        sweep.skipSync(false).before([&] {
            std::filesystem::remove(m_dir / ".file.x01.jnl");
            TestSupport::writeBytes(m_path, start);
        });
        const TestSupport::KillSweep::Run first = sweep.run(0, writer(false));
        const auto isSync = [](const std::string& call) {
            return call.starts_with("fsync ") || call.starts_with("fdatasync ");
        };
        const auto lastSync = std::find_if(first.calls.rbegin(), first.calls.rend(), isSync);
        ASSERT_NE(lastSync, first.calls.rend()) << "the change was not synced";
        const auto synced = std::size_t(first.calls.rend() - lastSync);  // the calls up to the sync
        const auto writtenAfter = std::count(first.calls.begin() + std::ptrdiff_t(synced), first.calls.end(),
                                             "pwrite64 " + m_path);
        EXPECT_EQ(writtenAfter, 1) << "the file is written after its sync other than by the clear";
        const TestSupport::KillSweep::Run both = sweep.run(0, writer(true));
        ASSERT_GE(both.calls.size(), synced);
        for (std::size_t i = synced; i < both.calls.size(); ++i) {
            EXPECT_FALSE(isSync(both.calls[i])) << "synced again: " << both.calls[i];
        }
        const KrfTest::CheckedFile left = KrfTest::checkRecordFile(m_path);
        EXPECT_TRUE(left.ok()) << left.report();
        EXPECT_EQ(left.records.size(), 1u);
        EXPECT_EQ(left.marker, 0);
        std::filesystem::remove(m_path);
    }
}

// At levels 1 and 2 an exclusive writer's header, and at level 2 each leaf
// it changes, are in the file when the change returns, though not on disk
// until the flush: a writer killed right after its last add returned leaves
// a header that counts every record it added and, at level 2, leaves that
// hold every one of them. The adds split leaves, grow the file past the
// pages it had when it was made and follow a flush, whose sync writes the
// mapped pages back: the stores after it change clean pages again.
TEST_F(KrfFileTest, AWriterKilledRightAfterAnAddLeavesTheHeaderAndAtLevel2TheLeavesInTheFile)
{
    constexpr std::int32_t kRecords = 400;
    constexpr std::int32_t kFlushedAt = 150;
    for (const int level : {1, 2}) {
        create();
        ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KRF_Context ctx;
            if (KRF_OpenFileEx(&ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex) != 0 ||
                KRF_SetSecurityLevel(&ctx, level) != 0) {
                ::_exit(1);
            }
            for (std::int32_t id = 1; id <= kRecords; ++id) {
                Blob b(id * 7919 % 1009, 40, 40);
                std::fill(b.bytes.begin(), b.bytes.end(), std::uint8_t(id));
                if (KRF_AddRecord(&ctx, b.f) != 0 || (id == kFlushedAt && KRF_FlushFile(&ctx) != 0)) {
                    ::_exit(2);
                }
            }
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "level " << level << ": " << status;
        const KrfTest::CheckedFile left = KrfTest::checkRecordFile(m_path, true);
        EXPECT_EQ(left.recordCount, kRecords) << "level " << level;
        if (level == 2) {
            EXPECT_TRUE(left.ok()) << left.report();
            EXPECT_EQ(left.records.size(), std::size_t(kRecords));
        } else {
            EXPECT_LT(left.records.size(), std::size_t(kRecords)) << "level 1 keeps the leaves until the flush";
        }
        std::filesystem::remove(m_path);
        std::filesystem::remove(m_dir / ".file.x01.jnl");
    }
}

TEST_F(KrfFileTest, AnOpenReportsWhetherItRepairedAFileLeftByADeadWriter)
{
    create();
    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 3), 0);
    addBlob(1, 8, 1);
    // The file as a writer that died now would leave it: written, not settled.
    const std::string left = (m_dir / "left.x01").string();
    const std::string leftShared = (m_dir / "shared.x01").string();
    TestSupport::writeBytes(left, TestSupport::readBytes(m_path));
    TestSupport::writeBytes(leftShared, TestSupport::readBytes(m_path));
    // Written back and whole, but not closed: the writer's emptied journal
    // is still beside it.
    ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
    const std::string between = (m_dir / "between.x01").string();
    TestSupport::writeBytes(between, TestSupport::readBytes(m_path));
    TestSupport::writeBytes(m_dir / ".between.x01.jnl", TestSupport::readBytes(m_dir / ".file.x01.jnl"));
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    struct Case {
        const char* what;
        std::string path;
        char mode;
        int access;
        int result;
        int repaired;
    };
    const Case cases[] = {
        {"closed by its writer", m_path, 'E', 2, 0, 0},
        {"left, opened to read", left, 'E', 1, 0, 0},
        {"left, opened to write", left, 'E', 2, 0, 1},
        {"repaired before", left, 'E', 2, 0, 0},
        {"left, opened shared to write", leftShared, 'S', 2, 0, 1},
        {"left between two transactions, opened to read", between, 'E', 1, 0, 0},
        {"left between two transactions, opened to write", between, 'E', 2, 0, 1},
        {"left between two transactions, opened again", between, 'E', 2, 0, 0},
    };
    for (const Case& c : cases) {
        KRF_Context ctx;
        ASSERT_EQ(KRF_OpenFileEx(&ctx, c.path.c_str(), m_buffer, sizeof m_buffer, c.mode, c.access, kIdIndex),
                  c.result)
            << c.what;
        EXPECT_EQ(c.repaired, ctx.repairedAtOpen) << c.what;
        ASSERT_EQ(KRF_CloseFile(&ctx), 0) << c.what;
    }
}

// A shared writer cannot repair a file that another opener holds: it is
// refused with a reason of its own, and repairs it once it is alone.
TEST_F(KrfFileTest, ASharedWriterRepairsAFileLeftByADeadWriterOnceAlone)
{
    create();
    addBlob(1, 8, 1);
    const std::string left = (m_dir / "left.x01").string();
    TestSupport::writeBytes(left, TestSupport::readBytes(m_path));
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    KRF_Context reader;
    ASSERT_EQ(KRF_OpenFileEx(&reader, left.c_str(), m_buffer, sizeof m_buffer, 'S', 1, kIdIndex), 0);
    KRF_Context writer;
    EXPECT_EQ(KRF_OpenFileEx(&writer, left.c_str(), m_buffer, sizeof m_buffer, 'S', 2, kIdIndex), KRF_NEEDS_REPAIR);
    ASSERT_EQ(KRF_CloseFile(&reader), 0);
    ASSERT_EQ(KRF_OpenFileEx(&writer, left.c_str(), m_buffer, sizeof m_buffer, 'S', 2, kIdIndex), 0);
    EXPECT_EQ(writer.repairedAtOpen, 1);
    std::int32_t id = 1;
    EXPECT_EQ(KRF_FindKey(&writer, 1, &id, 3, 1), 0);
    ASSERT_EQ(KRF_CloseFile(&writer), 0);
}

// A file its writer closed, with the dead writer's marker set again (the
// marker of the next session reached the disk, then the power went): the
// check at the next open finds every page sound, and the repair keeps every
// record and every key.
TEST_F(KrfFileTest, AFileClosedCleanlyThenMarkedAsLeftByADeadWriterKeepsEveryRecord)
{
    create();
    for (std::int32_t id = 1; id <= 400; ++id) {
        addBlob(id, std::size_t(id % 90), std::uint8_t(id));
    }
    // Deleted records leave free numbers behind.
    for (std::int32_t id = 2; id <= 400; id += 5) {
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0) << id;
        Blob b(0, 128, 128);
        ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, b.f), 0) << id;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile before = KrfTest::checkRecordFile(m_path);
    ASSERT_TRUE(before.ok()) << before.report();
    ASSERT_GT(TestSupport::readBytes(m_path)[28], 1) << "a tree of more than one level";
    ASSERT_GT(before.freeNumbers, 0);

    patchBytes(m_path, KRF::kMarkerOffset,
               {std::uint8_t(KRF::kPendingMarker & 0xFF), std::uint8_t(KRF::kPendingMarker >> 8)});
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    EXPECT_EQ(1, m_ctx.repairedAtOpen);
    for (std::int32_t id = 1; id <= 400; ++id) {
        EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), (id - 2) % 5 == 0 ? -1 : 0) << id;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile after = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(after.ok()) << after.report();
    EXPECT_EQ(after.marker, 0);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.recordCount, before.recordCount);
    EXPECT_EQ(after.nextRecord, before.nextRecord);
    EXPECT_EQ(after.freeNumbers, before.freeNumbers);
}

TEST_F(KrfFileTest, PoolSettingsAreRefusedWhileFilesArePooled)
{
    create();
    addBlob(1, 8, 1);
    EXPECT_EQ(KRF_ResetEngine(), -1);
    EXPECT_EQ(KRF_SetBufferPages(5), -1);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_SetBufferPages(0), -4);
    EXPECT_EQ(KRF_OpenFile(&m_ctx, m_path.c_str(), 'E', 2, kIdIndex), -4);
    ASSERT_EQ(KRF_SetBufferPages(3), 0);
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    for (std::int32_t id = 2; id < 300; ++id) {
        addBlob(id, 40, std::uint8_t(id));  // far more pages than buffers
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    ASSERT_EQ(KRF_SetBufferPages(50), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), 299u);
}

TEST_F(KrfFileTest, CompactionKeepsRecordNumbers)
{
    create();
    for (std::int32_t id = 1; id <= 200; ++id) {
        addBlob(id, std::size_t(id % 50), std::uint8_t(id));
    }
    for (std::int32_t id = 1; id <= 200; id += 3) {
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
        Blob b(0, 64, 64);
        ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, b.f), 0);
    }
    const std::uint8_t custom[] = "project header";
    ASSERT_EQ(KRF_SetCustomHeader(&m_ctx, custom, sizeof custom), 0);

    KRF_Context dest;
    std::uint8_t destBuffer[4096];
    const std::string destPath = (m_dir / "compact.x01").string();
    ASSERT_EQ(KRF_CreateFileEx(&dest, destPath.c_str(), destBuffer, sizeof destBuffer, 'E', 1, kIdIndex), 0);
    ASSERT_EQ(KRF_CompactCopy(&m_ctx, nullptr, &dest), 0);
    ASSERT_EQ(KRF_CloseFile(&dest), 0);
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);

    const KrfTest::CheckedFile before = KrfTest::checkRecordFile(m_path);
    const KrfTest::CheckedFile after = KrfTest::checkRecordFile(destPath);
    ASSERT_TRUE(after.ok()) << after.report();
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.nextRecord, before.nextRecord);
    EXPECT_EQ(after.freeNumbers, 0);
    EXPECT_EQ(after.recordCount, 133);
    EXPECT_GT(before.freeNumbers, 0);

    ASSERT_EQ(KRF_OpenFileEx(&dest, destPath.c_str(), destBuffer, sizeof destBuffer, 'E', 2, kIdIndex), 0);
    std::uint8_t header[32] = {};
    ASSERT_EQ(KRF_GetCustomHeader(&dest, header, sizeof header), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(header), "project header");
    std::int32_t id = 200;
    ASSERT_EQ(KRF_FindKey(&dest, 1, &id, 3, 1), 0);
    EXPECT_EQ(dest.currentRecord, 200);
}

// A file twice the pages the engine keeps in memory: changed pages are
// written back while their neighbours are read in again, and reads bring in
// pages next to ones changed since; every record reads back as last written,
// before and after the file is closed and opened again.
TEST_F(KrfFileTest, AFileLargerThanTheEnginesMemoryReadsBackEveryChange)
{
    constexpr std::int32_t kRecords = 1200;   // about 5000 pages of 1 KB
    constexpr std::size_t kLength = 3000;
    auto contents = [](std::int32_t id, int version) {
        std::vector<std::uint8_t> bytes(kLength);
        for (std::size_t i = 0; i < kLength; ++i) {
            bytes[i] = std::uint8_t(std::size_t(id) * 7 + std::size_t(version) * 13 + i);
        }
        return bytes;
    };
    std::vector<int> version(kRecords + 1, 0);
    auto readsBack = [&](KRF_Context& ctx, std::int32_t id) {
        Blob b(0, kLength, std::int16_t(kLength));
        return KRF_FindKey(&ctx, 1, &id, 3, 1) == 0 && KRF_ReadCurrent(&ctx, b.f) == 0 &&
               b.f[1].length == std::int16_t(kLength) && b.bytes == contents(id, version[std::size_t(id)]);
    };
    create();
    // The level that keeps changed pages in memory until the file is written back.
    ASSERT_EQ(KRF_SetSecurityLevel(&m_ctx, 0), 0);
    for (std::int32_t id = 1; id <= kRecords; ++id) {
        Blob b(id, kLength, std::int16_t(kLength));
        b.bytes = contents(id, 0);
        b.f[1].value = b.bytes.data();
        ASSERT_EQ(KRF_AddRecord(&m_ctx, b.f), 0);
    }
    std::mt19937 rng(86);
    for (int step = 0; step < 3000; ++step) {
        const auto id = std::int32_t(1 + rng() % kRecords);
        if (rng() % 2 == 0) {
            ASSERT_TRUE(readsBack(m_ctx, id)) << "record " << id << ", step " << step;
            continue;
        }
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0);
        Blob b(id, kLength, std::int16_t(kLength));
        b.bytes = contents(id, ++version[std::size_t(id)]);
        b.f[1].value = b.bytes.data();
        ASSERT_EQ(KRF_UpdateCurrent(&m_ctx, b.f), 0) << "record " << id << ", step " << step;
    }
    for (std::int32_t id = 1; id <= kRecords; ++id) {
        ASSERT_TRUE(readsBack(m_ctx, id)) << "record " << id;
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    ASSERT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), std::size_t(kRecords));
    ASSERT_EQ(KRF_OpenFileEx(&m_ctx, m_path.c_str(), m_buffer, sizeof m_buffer, 'E', 2, kIdIndex), 0);
    for (std::int32_t id = kRecords; id >= 1; --id) {
        ASSERT_TRUE(readsBack(m_ctx, id)) << "record " << id << " after reopening";
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
}

}  // namespace

namespace {

// Deleting every record, with and without freeing the pages left empty.
class KrfReclaimTest : public KrfFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(KrfReclaimTest, DeletingEveryRecord)
{
    create();
    m_ctx.reclaimPages = GetParam();
    m_ctx.recycleNumbers = 0;  // no free-number entries: the tree empties
    std::vector<std::int32_t> ids(800);
    std::iota(ids.begin(), ids.end(), 1);
    for (std::int32_t id : ids) {
        addBlob(id, 60, std::uint8_t(id));
    }
    ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
    const std::int32_t grownHeight = TestSupport::readBytes(m_path)[28];
    ASSERT_GT(grownHeight, 1);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    for (std::size_t n = 0; n < ids.size(); ++n) {
        std::int32_t id = ids[n];
        ASSERT_EQ(KRF_FindKey(&m_ctx, 1, &id, 3, 1), 0) << id;
        Blob b(0, 64, 64);
        ASSERT_EQ(KRF_DeleteCurrent(&m_ctx, b.f), 0) << id;
        if (n == ids.size() / 2) {
            ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
            const KrfTest::CheckedFile half = KrfTest::checkRecordFile(m_path);
            ASSERT_TRUE(half.ok()) << half.report();
            ASSERT_EQ(half.records.size(), ids.size() - n - 1);
        }
    }
    std::int32_t any = 0;
    EXPECT_EQ(KRF_FindKey(&m_ctx, 1, &any, 3, 3), -1);
    EXPECT_EQ(KRF_ReadSequential(&m_ctx, 1, 3), -1);
    ASSERT_EQ(KRF_FlushFile(&m_ctx), 0);
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(m_path);
    if (GetParam() == 1) {
        EXPECT_LE(fileLe32(bytes, 28), grownHeight);
        EXPECT_NE(fileLe32(bytes, 60), -1) << "emptied pages were freed";
    } else {
        EXPECT_EQ(fileLe32(bytes, 28), grownHeight);
        EXPECT_EQ(fileLe32(bytes, 60), -1);
    }
    // Freed pages are taken again.
    for (std::int32_t id = 1; id <= 300; ++id) {
        addBlob(id, 60, std::uint8_t(id));
    }
    ASSERT_EQ(KRF_CloseFile(&m_ctx), 0);
    const KrfTest::CheckedFile checked = KrfTest::checkRecordFile(m_path);
    EXPECT_TRUE(checked.ok()) << checked.report();
    EXPECT_EQ(checked.records.size(), 300u);
}

INSTANTIATE_TEST_SUITE_P(Pages, KrfReclaimTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("Reclaimed") : std::string("Kept"); });

}  // namespace
