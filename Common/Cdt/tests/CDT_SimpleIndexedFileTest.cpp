/*
 * Pins down the byte layout and the result codes of a file that keeps numbered records behind a
 * table of offsets. Expected images are put together from head10 and hand-written record frames
 * and compared with the whole file after each change, so stale bytes or a wrong offset show up at
 * once. Further tests cover refused reads, files too short for their table, copies of the object
 * and a removal that fails halfway. The tests share a temporary directory and one path from the
 * fixture, and they look at the drive directly as well as through the class.
 */
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

using CDT::SimpleIndexedFileC;
using namespace CPI;
using Bytes = std::vector<unsigned char>;

namespace {

class IndexedFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_path = m_dir + "set.ffg"; }

    Bytes fileBytes() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Must stay ahead of m_dir, which is initialised from it; members are constructed in the order
    // of declaration.
    TestSupport::TempDir m_temp{"cdtidx"};
    const std::string m_dir = m_temp.slashed();
    std::string m_path;
};

// The 46-byte head of a 10-slot file: count, reserved byte, table, 3 reserved.
Bytes head10(const std::map<int, uint32_t>& entries)
{
    // Ten entries of four bytes start at offset 3 and end at 43, and three reserved bytes bring
    // the head to 46. An entry left at zero marks a free slot.
    Bytes b(46, 0);
    b[0] = 10;
    for (auto [slot, offset] : entries) {
        for (int i = 0; i < 4; ++i) {
            // Offsets are stored low byte first: slot 3 with offset 58 puts 0x3A at byte 15 and
            // zeros at 16 to 18.
            b[3 + 4 * slot + i] = static_cast<unsigned char>(offset >> (8 * i));
        }
    }
    return b;
}

// Takes the left side by value, so a chain such as head + f0 + f3 grows a copy and leaves the
// named frames unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(IndexedFileTest, GoldenBytesThroughAddReplaceAndRemove)
{
    SimpleIndexedFileC file(m_path.c_str());
    ASSERT_EQ(file.create(10), RC_OK);
    EXPECT_EQ(fileBytes(), head10({}));
    EXPECT_EQ(fileBytes().size(), 46u);

    const unsigned char r0[] = {1, 2, 3, 4};
    const unsigned char r3[] = {0xAA};
    ASSERT_EQ(file.append(0, 4, r0), RC_OK);
    ASSERT_EQ(file.add(3, 1, r3), RC_OK);
    // Checksums: 0x10000 - (1+2+3+4) = 0xFFF6; 0x10000 - (0xAA + 3) = 0xFF53.
    const Bytes f0 = {0x9C, 0xAE, 4, 0, 0, 0, 1, 2, 3, 4, 0xF6, 0xFF};
    // A frame is sync, length, slot, data and checksum, eight bytes more than its data. The
    // checksum covers slot and data but not the length. Frame f0 is 12 bytes long, so slot 3
    // starts at 46 + 12 = 58.
    const Bytes f3 = {0x9C, 0xAE, 1, 0, 3, 0, 0xAA, 0x53, 0xFF};
    EXPECT_EQ(fileBytes(), head10({{0, 46}, {3, 58}}) + f0 + f3);

    // append refuses a slot in use, while add replaces its record.
    EXPECT_EQ(file.append(0, 4, r0), RC_IVPARAM);
    const unsigned char same[] = {5, 6, 7, 8};
    ASSERT_EQ(file.add(0, 4, same), RC_OK); // same length: rewritten in place
    const Bytes f0b = {0x9C, 0xAE, 4, 0, 0, 0, 5, 6, 7, 8, 0xE6, 0xFF};
    EXPECT_EQ(fileBytes(), head10({{0, 46}, {3, 58}}) + f0b + f3);

    const unsigned char shorter[] = {9, 9};
    ASSERT_EQ(file.update(0, 2, shorter), RC_OK); // moves to the end
    const Bytes f0c = {0x9C, 0xAE, 2, 0, 0, 0, 9, 9, 0xEE, 0xFF};
    // The old 12-byte frame is cut out, so slot 3 slides from 58 to 46, and the new frame follows
    // its nine bytes at 55. The table must change for both slots.
    EXPECT_EQ(fileBytes(), head10({{0, 55}, {3, 46}}) + f3 + f0c);

    ASSERT_EQ(file.del(3), RC_OK);
    EXPECT_EQ(fileBytes(), head10({{0, 46}}) + f0c);

    ASSERT_EQ(file.del(0), RC_OK); // the last record: cut back to its offset
    EXPECT_EQ(fileBytes(), head10({}));
}

TEST_F(IndexedFileTest, BuiltImageIsWhatCreateAndAddWrite)
{
    // The slots leave gaps, and the length 300 (0x012C) needs both length bytes.
    const std::vector<SimpleIndexedFileC::RecordT> records = {
        {0, {0, 1}}, {7, {9, 8, 7, 6}}, {9, Bytes(300, 0x5A)}};
    {
        SimpleIndexedFileC file(m_path.c_str());
        ASSERT_EQ(file.create(10), RC_OK);
        for (const auto& record : records) {
            ASSERT_EQ(file.add(record.slot, static_cast<unsigned short>(record.data.size()), record.data.data()), RC_OK);
        }
        EXPECT_EQ(file.close(), RC_OK);
    }
    const Bytes image = SimpleIndexedFileC::buildImage(10, records);
    EXPECT_EQ(image, fileBytes());
    // The image reads back like the file it stands for.
    TestSupport::writeBytes(m_path, image);
    SimpleIndexedFileC file(m_path.c_str());
    ASSERT_EQ(file.open(), RC_OK);
    unsigned char buffer[400];
    // length goes in as the capacity of the buffer and comes back as the size of the record.
    unsigned short length = sizeof buffer;
    ASSERT_EQ(file.read(9, length, buffer), RC_OK);
    EXPECT_EQ(Bytes(buffer, buffer + length), Bytes(300, 0x5A));
    EXPECT_EQ(file.close(), RC_OK);
    // Refused as add refuses them: a slot outside the table, a record without data.
    EXPECT_TRUE(SimpleIndexedFileC::buildImage(10, {{10, {1}}}).empty());
    EXPECT_TRUE(SimpleIndexedFileC::buildImage(10, {{3, {}}}).empty());
}

TEST_F(IndexedFileTest, ReadsCheckSlotCapacityAndChecksum)
{
    SimpleIndexedFileC file(m_path.c_str());
    ASSERT_EQ(file.create(10), RC_OK);
    const unsigned char data[] = {10, 20, 30, 40};
    ASSERT_EQ(file.append(2, 4, data), RC_OK);

    unsigned char buffer[8] = {};
    unsigned short length = 3;
    // A buffer that is too small leaves length as it was, so the caller does not learn the needed
    // size from it.
    EXPECT_EQ(file.read(2, length, buffer), RC_NOTOK); // one byte too small
    EXPECT_EQ(length, 3);
    length = sizeof buffer;
    // A free slot inside the table gives RC_IVPARAM; a slot outside it, 10 or 11 here, gives
    // RC_NOTOK.
    EXPECT_EQ(file.read(1, length, buffer), RC_IVPARAM);
    EXPECT_EQ(file.read(10, length, buffer), RC_NOTOK);
    EXPECT_EQ(file.update(11, 4, data), RC_NOTOK);
    bool used = false;
    EXPECT_EQ(file.isUsed(2, &used), RC_OK);
    EXPECT_TRUE(used);
    EXPECT_EQ(file.read(2, length, buffer), RC_OK);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(file.del(2), RC_OK);
    EXPECT_EQ(file.read(2, length, buffer), RC_IVPARAM);
    EXPECT_EQ(file.del(2), RC_IVPARAM);
    ASSERT_EQ(file.append(2, 4, data), RC_OK);
    ASSERT_EQ(file.close(), RC_OK);
    EXPECT_EQ(file.read(2, length, buffer), RC_NOTOK); // closed

    {
        std::fstream raw(m_path, std::ios::binary | std::ios::in | std::ios::out);
        // Past the 46-byte head and the six bytes before the data, this hits the second data byte.
        // 20 becomes 21, so the sum no longer matches. open still succeeds; the damage is reported
        // by read.
        raw.seekp(46 + 6 + 1);
        raw.put(21); // one data byte altered on the drive
    }
    ASSERT_EQ(file.open(), RC_OK);
    length = sizeof buffer;
    EXPECT_EQ(file.read(2, length, buffer), RC_NOTOK);
}

TEST_F(IndexedFileTest, OpenRefusesFilesTooShortForTheirTable)
{
    SimpleIndexedFileC file(m_path.c_str());
    EXPECT_EQ(file.open(), RC_NA); // missing
    // One byte cannot hold a head at all, and a count of 200 calls for 800 bytes of table where
    // the file has eight in total.
    for (const Bytes& content : {Bytes{5}, Bytes{200, 0, 0, 0, 0, 0, 0, 0}}) {
        std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                      static_cast<std::streamsize>(content.size()));
        EXPECT_EQ(file.open(), RC_NA);
    }
}

TEST_F(IndexedFileTest, CopiesOwnTheirStreams)
{
    auto original = std::make_unique<SimpleIndexedFileC>(m_path.c_str());
    ASSERT_EQ(original->create(4), RC_OK);
    const unsigned char data[] = {7, 7, 7};
    ASSERT_EQ(original->append(1, 3, data), RC_OK);

    SimpleIndexedFileC copy(*original);
    // If the copy shared the stream, destroying the original would make the read and append below
    // fail.
    original.reset(); // closes its own stream only
    unsigned char buffer[3] = {};
    unsigned short length = 3;
    EXPECT_EQ(copy.read(1, length, buffer), RC_OK);
    EXPECT_EQ(copy.append(2, 3, data), RC_OK);

    // Assignment must take over the path as well as the stream: delFile at the end removes m_path,
    // not the name given here.
    SimpleIndexedFileC assigned("unused");
    assigned = copy;
    EXPECT_EQ(copy.close(), RC_OK);
    EXPECT_EQ(assigned.read(2, length, buffer), RC_OK);

    const std::string target = m_dir + "copy.ffg";
    EXPECT_EQ(assigned.copy(target.c_str(), false), RC_OK);
    // Without leave to overwrite, a second copy to the same target is refused.
    EXPECT_EQ(assigned.copy(target.c_str(), false), RC_IVPARAM);
    EXPECT_EQ(std::filesystem::file_size(target), std::filesystem::file_size(m_path));
    EXPECT_EQ(assigned.delFile(), RC_OK);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(IndexedFileTest, CompactionKeepsRecordsAndSurvivesAFailedWrite)
{
    SimpleIndexedFileC file(m_path.c_str());
    ASSERT_EQ(file.create(20), RC_OK);
    std::vector<Bytes> records;
    for (unsigned short slot = 0; slot < 20; ++slot) {
        // Length and fill byte differ from slot to slot, so a record that ends up under another
        // slot's offset is noticed.
        records.emplace_back(300 + slot * 7, static_cast<unsigned char>(slot * 11));
        ASSERT_EQ(file.append(slot, static_cast<unsigned short>(records.back().size()), records.back().data()),
                  RC_OK);
    }
    const Bytes before = fileBytes();

    // The drive refuses to grow any file past 2000 bytes: the rebuilt file
    // cannot be written completely.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the limit raises SIGXFSZ, which would end the process. With the signal ignored,
    // the write fails with an error that the class can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The 20 records hold 7330 bytes of data, or 7576 with frames and head. Without slot 3 there
    // are still 7247, well over the limit.
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const long failed = file.del(3);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(failed, RC_NOTOK);
    EXPECT_EQ(fileBytes(), before);
    // The failed attempt may not leave a partial working copy behind.
    EXPECT_FALSE(std::filesystem::exists(m_path + "~"));

    // The same object must still work after the failure. Reopening afterwards makes the reads
    // depend on the table on the drive rather than on state kept in memory.
    ASSERT_EQ(file.del(3), RC_OK);
    ASSERT_EQ(file.del(0), RC_OK);
    ASSERT_EQ(file.close(), RC_OK);
    ASSERT_EQ(file.open(), RC_OK);
    for (unsigned short slot = 0; slot < 20; ++slot) {
        Bytes buffer(1000);
        unsigned short length = 1000;
        const long result = file.read(slot, length, buffer.data());
        if (slot == 0 || slot == 3) {
            EXPECT_EQ(result, RC_IVPARAM);
            continue;
        }
        ASSERT_EQ(result, RC_OK) << slot;
        buffer.resize(length);
        EXPECT_EQ(buffer, records[slot]) << slot;
    }
    // Each removal frees the data and its eight bytes of frame: 308 for slot 0 and 329 for slot 3,
    // so 6939 bytes remain.
    EXPECT_EQ(fileBytes().size(), before.size() - (records[0].size() + 8) - (records[3].size() + 8));
}
