/*
 * Checks reading and updating one point record inside a raw-data file against bytes laid down by
 * hand. body builds the fixed part and the chosen blocks, frame113 wraps them with sync, length
 * and checksum, and the fixture's store writes the result behind seven foreign bytes and returns a
 * point naming the file and the offset. The tests pass that point to the manager, then compare
 * result codes, the filled point and annotation, or the bytes left in the file. Offsets in the
 * expectations follow from the block sizes in body, so a change there moves them.
 */
#include "Cdt/CDT_MDB_MdbManager.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cpi/CPI_ResultCodes.h"
#include "SDI_GPSMeasData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using CDT::MDB::MdbManagerC;
using Bytes = std::vector<unsigned char>;
using Point = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

namespace {

void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A message 113 frame built by hand: sync, L (checksum position), id, body,
// checksum (two's complement of the sum of the bytes from L on).
Bytes frame113(const Bytes& body)
{
    // Two sync bytes, two of L and one of id precede the body, so a body of 12 bytes gives L = 17,
    // the frame offset where the checksum starts.
    Bytes f = {0x9C, 0xAE};
    put16(f, static_cast<unsigned>(body.size() + 5));
    f.push_back(113);
    f.insert(f.end(), body.begin(), body.end());
    unsigned sum = 0;
    for (size_t i = 2; i < f.size(); ++i) {
        sum += f[i];
    }
    // The outer mask covers a sum whose low 16 bits are zero: 0x10000 - 0 does not fit 16 bits,
    // and the checksum is then 0.
    put16(f, (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
    return f;
}

// Week 1400, ms 3600000, occupation 15000; blocks of `mask` among 0, 1, 2.
Bytes body(uint16_t mask, uint8_t stateByte = 3)
{
    // The fixed part takes 2 + 4 + 4 + 2 = 12 bytes. Block 0 adds 12, block 1 adds 38 and block 2
    // adds 5, in ascending bit order. Higher mask bits are only recorded in the mask; the caller
    // appends their bytes.
    Bytes b;
    put16(b, 1400);
    put32(b, 3600000);
    put32(b, 15000);
    put16(b, mask);
    if (mask & 1) {
        b.insert(b.end(), {0, 0, 0, 0, 0, 0, stateByte, 0x06});
        put32(b, 1u << 14);
    }
    if (mask & 2) {
        for (char c : std::string("P1")) {
            put16(b, static_cast<unsigned char>(c));
        }
        // Two UTF-16 units for the name and 30 zero bytes make a field of 34 bytes: 16 units and a
        // terminator.
        b.insert(b.end(), 30, 0);
        put32(b, 77);
    }
    if (mask & 4) {
        const float height = 1.5f;
        const auto* raw = reinterpret_cast<const unsigned char*>(&height);
        b.insert(b.end(), raw, raw + 4);
        b.push_back(1); // slant
    }
    return b;
}

class MdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "job";
    }

    // The file holds 7 bytes of something else, then the record.
    Point store(const Bytes& record)
    {
        Bytes file = {1, 2, 3, 4, 5, 6, 7};
        file.insert(file.end(), record.begin(), record.end());
        // The stream is a temporary, closed at the end of the statement and so before the manager
        // opens the file. Opening truncates, so a second store replaces the first record.
        std::ofstream(m_base + ".m00", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        Point point{};
        std::snprintf(point.filePath, sizeof point.filePath, "%s", m_base.c_str());
        std::strcpy(point.fileExtension, "m00");
        point.recordOffset = 7;
        return point;
    }

    Bytes fileBytes() const
    {
        std::ifstream in(m_base + ".m00", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Declared first, so the test root exists before SetUp asks for the card path and outlives the
    // manager.
    BSS::HAL::TEST::TestRootT m_root;
    std::string m_base;
    MdbManagerC m_manager;
};

} // namespace

TEST_F(MdbTest, ReadsBlocksWhereTheMaskPutsThem)
{
    // Mask 0x0006 leaves block 0 out, so the name must be found directly behind the 12 fixed bytes
    // and the height 38 bytes further on.
    Point point = store(frame113(body(0x0006)));
    SDI::GPSMeasDataImplC annotation;
    ASSERT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_OK);
    EXPECT_STREQ(point.pointId, "P1");
    EXPECT_EQ(point.pointValue, 77u);
    EXPECT_EQ(annotation.time.getWeek(), 1400);
    EXPECT_EQ(annotation.time.getMilliseconds(), 3600000u);
    SDI::GPSAntHeightImplC height;
    ASSERT_TRUE(annotation.getAntHeight(height));
    EXPECT_EQ(height.height, 1.5f);
    EXPECT_FALSE(height.vertical);

    // With state byte 0 the low two bits of the point's state come back as 01; the update test
    // below goes the opposite way, from 0x01 to byte 0.
    point = store(frame113(body(0x0007, 0)));
    SDI::GPSMeasDataImplC full;
    ASSERT_EQ(m_manager.readPointRecFromMDB(&full, point), CPI::RC_OK);
    EXPECT_EQ(point.state & 0x03, 0x01);
    EXPECT_TRUE(full.isStatic() && full.isInstantaneous() && full.isPredicted());
    // Reading needs an annotation to fill, whereas an update accepts a null one and leaves the
    // height alone.
    EXPECT_EQ(m_manager.readPointRecFromMDB(nullptr, point), CPI::RC_NOTOK);
}

// A raw-data file nobody may write (read-only, and immutable for a process
// that permissions do not stop) still gives its records to a reader; an
// update of it fails.
TEST_F(MdbTest, AReadOnlyFileIsRead)
{
    Point point = store(frame113(body(0x0006)));
    const std::string file = m_base + ".m00";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    // Holds the immutable flag for the length of the test body. The destructor clears it before
    // the fixture goes, because an immutable file cannot be deleted, not even by root.
    struct Immutable {
        int fd = -1;
        explicit Immutable(const std::string& path) : fd(::open(path.c_str(), O_RDONLY))
        {
            int flags = FS_IMMUTABLE_FL;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        ~Immutable()
        {
            if (fd >= 0) {
                int flags = 0;
                (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
                ::close(fd);
            }
        }
    };
    // Only root needs the flag, since permissions already stop other users. For them the empty
    // path makes open fail, fd stays -1 and the destructor does nothing.
    const Immutable immutable(geteuid() == 0 ? file : std::string());
    if (geteuid() == 0 && immutable.fd < 0) {
        GTEST_SKIP() << "run as root on a file system without the immutable flag: nothing stops a write";
    }
    SDI::GPSMeasDataImplC annotation;
    EXPECT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_OK);
    EXPECT_STREQ(point.pointId, "P1");
    EXPECT_EQ(m_manager.updatePointRecFromMDB(&annotation, point), CPI::RC_NOTOK);
}

TEST_F(MdbTest, UpdateRewritesIdStateAndHeight)
{
    Point point = store(frame113(body(0x0007)));
    // Sixteen letters fill the name field to its last usable unit. Each is one UTF-16 unit but two
    // bytes in UTF-8, so a limit counted in UTF-8 bytes would cut the name short.
    const std::u16string greek = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠ";
    const std::string utf8 = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠ";
    std::snprintf(point.pointId, sizeof point.pointId, "%s", utf8.c_str());
    point.pointValue = 5;
    point.state = 0x01; // the state byte becomes 0
    SDI::GPSMeasDataImplC annotation;
    SDI::GPSAntHeightImplC height;
    height.height = 2.25f;
    annotation.setAntHeight(height);
    ASSERT_EQ(m_manager.updatePointRecFromMDB(&annotation, point), CPI::RC_OK);

    const Bytes file = fileBytes();
    // Seven foreign bytes, five of frame head and 12 of fixed body put block 0 at file offset 24,
    // its state byte at 30, the name at 36 and the height at 74.
    const size_t blocks = 7 + 5 + 12;
    EXPECT_EQ(file[blocks + 6], 0);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(file[blocks + 12 + 2 * i] | file[blocks + 13 + 2 * i] << 8, greek[i]);
    }
    EXPECT_EQ(file[blocks + 12 + 32] | file[blocks + 12 + 33] << 8, 0); // terminator
    EXPECT_EQ(file[blocks + 50 + 4], 0); // measured vertically

    Point back = point;
    // Cleared so that the name compared below can only come from the file.
    std::memset(back.pointId, 0, sizeof back.pointId);
    SDI::GPSMeasDataImplC read;
    ASSERT_EQ(m_manager.readPointRecFromMDB(&read, back), CPI::RC_OK);
    EXPECT_EQ(std::string(back.pointId), utf8);
    EXPECT_EQ(back.pointValue, 5u);
    ASSERT_TRUE(read.getAntHeight(height));
    EXPECT_EQ(height.height, 2.25f);
}

TEST_F(MdbTest, UpdateWithoutAnnotationLeavesTheHeight)
{
    const Bytes original = frame113(body(0x0007));
    Point point = store(original);
    std::strcpy(point.pointId, "Q9");
    ASSERT_EQ(m_manager.updatePointRecFromMDB(nullptr, point), CPI::RC_OK);
    const Bytes file = fileBytes();
    const size_t height = 7 + 5 + 12 + 12 + 38;
    // The original frame lacks the seven leading bytes, so its height block lies at 67 instead of
    // 74; five bytes cover the float and the slant byte.
    EXPECT_EQ(Bytes(file.begin() + height, file.begin() + height + 5),
              Bytes(original.begin() + height - 7, original.begin() + height - 2));
    EXPECT_EQ(file[7 + 5 + 12 + 12], 'Q');
}

TEST_F(MdbTest, WrongPlaceOrPathIsRefused)
{
    Point point = store(frame113(body(0x0006)));
    const Bytes before = fileBytes();
    // Offset 3 points into the foreign bytes, where no sync stands. Both calls must notice this,
    // and the update must do so before it writes.
    point.recordOffset = 3;
    SDI::GPSMeasDataImplC annotation;
    EXPECT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_NA);
    EXPECT_EQ(m_manager.updatePointRecFromMDB(&annotation, point), CPI::RC_NA);
    EXPECT_EQ(fileBytes(), before);

    point.recordOffset = 7;
    std::snprintf(point.filePath, sizeof point.filePath, "%s../../job", BSS::HAL::PathMapC::getCFCardPath());
    EXPECT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_NOTOK);
    std::strcpy(point.fileExtension, "m01");
    std::snprintf(point.filePath, sizeof point.filePath, "%s", m_base.c_str());
    EXPECT_EQ(m_manager.updatePointRecFromMDB(&annotation, point), CPI::RC_NOTOK); // no such file
    EXPECT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_NA) << "a record not there";
}

TEST_F(MdbTest, QualityBlockHasItsFixedLengthWhateverItsContentByteSays)
{
    // Block 5 with only its first pair present still holds all three pairs;
    // the DOPs behind it are found.
    for (uint8_t content : {0x01, 0x07, 0x00}) {
        // Mask 0x00A0 names blocks 5 and 7, for which body adds no bytes, so they are appended
        // here: 1 + 28 bytes, then the DOPs. A reader that sized block 5 by its content byte would
        // take the zeros for block 7.
        Bytes b = body(0x00A0);
        b.push_back(content);
        b.insert(b.end(), 28, 0); // mean error and three pairs
        b.push_back(0x07);
        put16(b, 12);
        put16(b, 21);
        put16(b, 9);
        Point point = store(frame113(b));
        SDI::GPSMeasDataImplC annotation;
        ASSERT_EQ(m_manager.readPointRecFromMDB(&annotation, point), CPI::RC_OK);
        SDI::GPSDOPsImplC dops;
        ASSERT_TRUE(annotation.getDOPs(dops));
        EXPECT_EQ(dops.hdop, 12) << int(content);
        EXPECT_EQ(dops.vdop, 21) << int(content);
        EXPECT_EQ(dops.tdop, 9) << int(content);
    }
}
