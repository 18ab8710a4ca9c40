// The raw-data writer: finding, continuing and naming files, ring-buffer
// slots, the byte layout of a short session against records built by hand
// from the file layout, torn records cut at reopening and a writer killed
// while it writes.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbFile.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "ODM_Position.h"
#include "SDI_GPSMeasData.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using namespace DAT::MDB;
using BSS::HAL::MEM_CFCARD;
using BSS::HAL::MEM_FLASH;
using BSS::HAL::MEM_INTERNAL;
using BSS::HAL::MEM_RAMDISK;
using DatTest::BytesT;
using DatTest::frame;
using DatTest::readMdb;
using Point = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

// Runs the raw-data writer on real files and reads them back with readMdb, whose clean flag turns
// false when the file ends in a damaged record. A test typically opens a series with openFirst or
// a ring with openRingBuffer, writes records and closes, then moves on with openNext or
// reuseOldestRingSlot, which are called here on a closed writer. What is compared is the extension
// the writer reports, the files on the drive and the records in them. The last two tests belong
// together: one runs the other in a child process and kills it while it writes.
std::string extensionOf(MdbFileC& file)
{
    char out[MdbFileC::EXTENSION_SIZE];
    file.getExtension(out);
    return out;
}

// Leaves an empty file at the path and makes its folders if needed. The temporary stream is
// destroyed, and so closed, at the end of its statement, before resize_file cuts the file to zero
// bytes. A file that already held data ends up empty too.
void touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).put('\0').flush();
    std::filesystem::resize_file(path, 0);
}

// A raw-data file holding one whole record.
void writeWithARecord(const std::filesystem::path& path)
{
    // The folder may be gone at this point, since tests with several cases remove the whole log
    // folder before each case.
    std::filesystem::create_directories(path.parent_path());
    TestSupport::writeBytes(path, frame(128, BytesT().u8(0).u32(1000).u32(1000).data));
}

// The framework builds a new fixture object for each test, so each one gets its own DrivesT and
// finds no files from the test before it.
class MdbFileTest : public ::testing::Test {
protected:
    DatTest::DrivesT m_drives;
};

TEST_F(MdbFileTest, NewSeriesStartsAtM00AndARestartContinuesIt)
{
    {
        // The scope ends without a call to close(), so the record written here must be found by
        // the next writer even though the first one was simply destroyed.
        MdbFileC file;
        EXPECT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
        EXPECT_EQ(extensionOf(file), "m00");
        // This record is what makes the second opening a continuation: a file without a whole
        // record would be reported as OPEN_CREATED again.
        EXPECT_EQ(file.writeLoggingRates(1000, 1000), CPI::RC_OK);
    }
    MdbFileC again;
    EXPECT_EQ(again.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
    EXPECT_EQ(again.writeLoggingRates(2000, 0), CPI::RC_OK);
    ASSERT_EQ(again.close(), CPI::RC_OK);
    const DatTest::FileT read = readMdb(m_drives.logDir() / "job.m00");
    EXPECT_TRUE(read.clean);
    // Two records of the same kind in m00: the second writer appended to the file and neither
    // emptied it nor started m01.
    EXPECT_EQ(DatTest::kinds(read), (std::vector<uint8_t>{128, 128}));
}

TEST_F(MdbFileTest, TheHighestSequenceIsContinuedAndTheNextFileFollowsIt)
{
    // The codes do not count like ordinary numbers: m99 is followed by m0A, and m9Z by mA0. The
    // last case also shows that the highest code wins and not the file made last, because m10 is
    // written after m9Z and m9Z is still the one continued.
    const struct {
        std::vector<std::string> present;
        std::string continued;
        std::string next;
    } cases[] = {
        {{"job.m00", "job.m07"}, "m07", "m08"},
        {{"job.m00", "job.m09"}, "m09", "m10"},
        {{"job.m98", "job.m99"}, "m99", "m0A"},
        {{"job.m0Z", "job.m9Z", "job.m10"}, "m9Z", "mA0"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_drives.logDir());
        for (const std::string& name : c.present) {
            writeWithARecord(m_drives.logDir() / name);
        }
        // A file of another series. In the first two cases its number is above those of job, so a
        // search that ignored the name would go on from m50 instead of m07 or m09.
        writeWithARecord(m_drives.logDir() / "other.m50");
        MdbFileC file;
        ASSERT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
        EXPECT_EQ(extensionOf(file), c.continued);
        ASSERT_EQ(file.close(), CPI::RC_OK);
        ASSERT_EQ(file.openNext(u"0", false), CPI::RC_OK);
        EXPECT_EQ(extensionOf(file), c.next);
        char previous[MdbFileC::EXTENSION_SIZE];
        file.getPreviousExtension(previous);
        EXPECT_EQ(std::string(previous), c.continued);
        EXPECT_TRUE(std::filesystem::exists(m_drives.logDir() / ("job." + c.next)));
    }
}

TEST_F(MdbFileTest, PastTheLastSequenceCodeTheCurrentFileGoesOn)
{
    // mZZ is the highest code, so openNext has no name left to give. The seed needs a whole
    // record, or openFirst would return OPEN_CREATED.
    writeWithARecord(m_drives.logDir() / "job.mZZ");
    MdbFileC file;
    ASSERT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
    ASSERT_EQ(file.writeTimeTag(1, BSS::TIM::GpsC(2000, 1000)), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    EXPECT_EQ(file.openNext(u"0", false), CPI::RC_NOTOK);
    // The return code alone does not tell whether the writer is usable: after RC_NOTOK it has
    // reopened the file it was in, and the next record goes there.
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(extensionOf(file), "mZZ");
    EXPECT_EQ(file.writeTimeTag(0, BSS::TIM::GpsC(2000, 2000)), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_drives.logDir())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"job.mZZ"});
    EXPECT_EQ(readMdb(m_drives.logDir() / "job.mZZ").records.size(), 3u); // the one it held and two more
}

// A next file whose name is taken by a directory cannot be opened: the
// writer goes on in the current file under its own names.
TEST_F(MdbFileTest, WhenTheNextFileCannotBeOpenedTheCurrentFileGoesOn)
{
    writeWithARecord(m_drives.logDir() / "job.m04");
    // The inner folder keeps job.m05 from being empty, so neither opening it as a file nor a plain
    // remove of the name can succeed. The last check of the test makes sure the folder was left
    // alone.
    std::filesystem::create_directories(m_drives.logDir() / "job.m05" / "inside");
    MdbFileC file;
    ASSERT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    EXPECT_EQ(file.openNext(u"0", false), CPI::RC_NOTOK);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(extensionOf(file), "m04");
    char previous[MdbFileC::EXTENSION_SIZE];
    file.getPreviousExtension(previous);
    // Still m00 and not m04: the failed step must not make the current file its own predecessor.
    EXPECT_EQ(std::string(previous), "m00");
    EXPECT_EQ(file.writeTimeTag(0, BSS::TIM::GpsC(2000, 2000)), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    EXPECT_EQ(readMdb(m_drives.logDir() / "job.m04").records.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(m_drives.logDir() / "job.m05" / "inside"));
}

TEST_F(MdbFileTest, MediaAndClosedFiles)
{
    MdbFileC file;
    EXPECT_EQ(file.openFirst("job", MEM_RAMDISK, false), MdbFileC::OPEN_FAILED);
    EXPECT_EQ(file.openFirst("job", static_cast<BSS::HAL::MemDeviceType>(7), false), MdbFileC::OPEN_FAILED);
    unsigned char files = 2, oldest = 0, next = 0;
    EXPECT_EQ(file.openRingBuffer("rb00", MEM_RAMDISK, &files, &oldest, &next), MdbFileC::OPEN_FAILED);
    EXPECT_FALSE(file.isOpen());
    // Closing without an open file is reported as RC_NOTOK, while a write in the same state gives
    // RC_NA.
    EXPECT_EQ(file.close(), CPI::RC_NOTOK);
    // Without a file every record is dropped.
    EXPECT_EQ(file.writeLoggingRates(1000, 1000), CPI::RC_NA);

    // The same object is used again after its failed openings, so a failure must not leave
    // anything behind that blocks a later one.
    EXPECT_EQ(file.openFirst("card", MEM_CFCARD, false), MdbFileC::OPEN_CREATED);
    EXPECT_TRUE(std::filesystem::exists(m_drives.cardLogDir() / "card.m00"));
    ASSERT_EQ(file.writeLoggingRates(1000, 1000), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    EXPECT_EQ(file.writeLoggingRates(1000, 1000), CPI::RC_NA);
    // Three writes were tried and one is in the file: those before the opening and after the
    // closing were dropped, not kept for later.
    EXPECT_EQ(readMdb(m_drives.cardLogDir() / "card.m00").records.size(), 1u);

    MdbFileC internal;
    EXPECT_EQ(internal.openFirst("int", MEM_INTERNAL, false), MdbFileC::OPEN_CREATED);
}

TEST_F(MdbFileTest, RingBufferSlotsRotateAndReuseTheOldest)
{
    const unsigned char files = 2; // three slots: m00, m01, m02
    unsigned char oldest = 0, next = 0;
    MdbFileC file;
    ASSERT_EQ(file.openRingBuffer("rb00", MEM_FLASH, &files, &oldest, &next), MdbFileC::OPEN_CREATED);
    EXPECT_EQ(extensionOf(file), "m00");
    char index[MdbFileC::EXTENSION_SIZE];
    file.getIndexExtension(index);
    // The index file shares the slot's number and differs in the first letter only, i00 beside
    // m00.
    EXPECT_STREQ(index, "i00");
    ASSERT_EQ(file.writeTimeTag(0, BSS::TIM::GpsC(2000, 0)), CPI::RC_OK);
    for (unsigned slot = 1; slot <= 2; ++slot) {
        // Slots are ranked by age, so each must be made at a distinguishable time. Without the
        // pause two slots could look equally old and the choice of the oldest would be left to
        // chance.
        DatTest::separateCreationTimes();
        ASSERT_EQ(file.close(), CPI::RC_OK);
        ASSERT_EQ(file.openNext(u"0", false), CPI::RC_OK);
        ASSERT_EQ(file.writeTimeTag(0, BSS::TIM::GpsC(2000, slot * 1000)), CPI::RC_OK);
    }
    EXPECT_EQ(extensionOf(file), "m02");
    // The ring is full: the oldest slot (m00) is emptied and written again.
    DatTest::separateCreationTimes();
    ASSERT_EQ(file.close(), CPI::RC_OK);
    // No index is written in this test, so one is put there by hand to see that reusing the slot
    // removes it together with the old data.
    touch(m_drives.ringDir() / "rb00.i00");
    ASSERT_EQ(file.reuseOldestRingSlot(), CPI::RC_OK);
    EXPECT_EQ(extensionOf(file), "m00");
    EXPECT_FALSE(std::filesystem::exists(m_drives.ringDir() / "rb00.i00"));
    ASSERT_EQ(file.writeTimeTag(0, BSS::TIM::GpsC(2000, 3000)), CPI::RC_OK);
    // The file is read while the writer still has it open, so the record must already have reached
    // it. One record with 3000 ms means that the slot's first record, at 0 ms, is gone.
    const DatTest::FileT reused = readMdb(m_drives.ringDir() / "rb00.m00");
    ASSERT_EQ(reused.records.size(), 1u);
    EXPECT_EQ(DatTest::get32(reused.records[0].payload, 2), 3000u);
    // Then m01 is the oldest.
    DatTest::separateCreationTimes();
    ASSERT_EQ(file.close(), CPI::RC_OK);
    // By now the ages run m01, m02, m00, because m00 was written anew. m01 gets no record after
    // this, yet as the slot opened last it counts as the newest for the next run.
    ASSERT_EQ(file.reuseOldestRingSlot(), CPI::RC_OK);
    EXPECT_EQ(extensionOf(file), "m01");
    ASSERT_EQ(file.close(), CPI::RC_OK);

    // The next run starts after the newest slot (m01), in m02, removing it
    // and its index file first.
    touch(m_drives.ringDir() / "rb00.i02");
    MdbFileC run;
    // Both are set back to zero, so that the 2 expected in next below must come from this call.
    oldest = next = 0;
    ASSERT_EQ(run.openRingBuffer("rb00", MEM_FLASH, &files, &oldest, &next), MdbFileC::OPEN_CREATED);
    EXPECT_EQ(extensionOf(run), "m02");
    EXPECT_EQ(next, 2);
    EXPECT_FALSE(std::filesystem::exists(m_drives.ringDir() / "rb00.i02"));
    // m02 held a time tag from the first run, so a size of zero shows that the slot was emptied,
    // with nothing written until the first record arrives.
    EXPECT_EQ(std::filesystem::file_size(m_drives.ringDir() / "rb00.m02"), 0u);
}

TEST_F(MdbFileTest, ARingWhoseNewestSlotIsTheLastStartsAgainAtM00)
{
    const unsigned char files = 2;
    // The order of the names is the order of age, which makes m02 the newest. With 2 as the last
    // slot number there is no m03, so the next slot wraps round to 0.
    for (const char* name : {"rb03.m00", "rb03.i00", "rb03.m01", "rb03.m02"}) {
        touch(m_drives.ringDir() / name);
        DatTest::separateCreationTimes();
    }
    unsigned char oldest = 0, next = 0;
    MdbFileC file;
    ASSERT_EQ(file.openRingBuffer("rb03", MEM_FLASH, &files, &oldest, &next), MdbFileC::OPEN_CREATED);
    EXPECT_EQ(extensionOf(file), "m00");
    EXPECT_EQ(next, 0);
    EXPECT_FALSE(std::filesystem::exists(m_drives.ringDir() / "rb03.i00"));
}

// A slot whose old index cannot go (here a directory stands in its place)
// is not written again: the old index would be read as the new data's.
TEST_F(MdbFileTest, ARingSlotWhoseOldIndexCannotGoIsNotWrittenAgain)
{
    for (const char* name : {"rb05.m00", "rb05.m01", "rb05.m02"}) {
        touch(m_drives.ringDir() / name);
        DatTest::separateCreationTimes();
    }
    // A directory with something in it withstands a plain remove, which makes the deletion of the
    // old index fail.
    std::filesystem::create_directories(m_drives.ringDir() / "rb05.i00" / "inside");
    // The value passed is the number of the last slot and the name tells how many slots that
    // gives: 2 stands for m00 to m02, and 3 below for m00 to m03.
    const unsigned char three = 2;
    unsigned char oldest = 0, next = 0;
    MdbFileC starting;
    EXPECT_EQ(starting.openRingBuffer("rb05", MEM_FLASH, &three, &oldest, &next), MdbFileC::OPEN_FAILED)
        << "the next slot is m00";

    // With a fourth slot the run starts in m03; reusing the oldest (m00) is refused.
    const unsigned char four = 3;
    MdbFileC file;
    // This also shows that the refused start did not renew m00: had it done so, m00 would be the
    // newest slot and this run would start in m01.
    ASSERT_EQ(file.openRingBuffer("rb05", MEM_FLASH, &four, &oldest, &next), MdbFileC::OPEN_CREATED);
    EXPECT_EQ(extensionOf(file), "m03");
    char index[MdbFileC::EXTENSION_SIZE], indexAfter[MdbFileC::EXTENSION_SIZE];
    file.getIndexExtension(index);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    EXPECT_EQ(file.reuseOldestRingSlot(), CPI::RC_NOTOK);
    EXPECT_TRUE(std::filesystem::is_directory(m_drives.ringDir() / "rb05.i00"));
    // The run goes on in the slot it was in.
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(extensionOf(file), "m03");
    // The index name is compared as well as the extension: if the refused step left i00 behind as
    // the current index while data went on into m03, the two would no longer belong together.
    file.getIndexExtension(indexAfter);
    EXPECT_EQ(std::string(indexAfter), std::string(index));
}

// A short session written through the writer and the bytes the file layout
// gives for it, record by record. Records stamped "now" are compared after
// their time stamp, which must lie within the session.
TEST_F(MdbFileTest, ShortSessionMatchesTheLayoutByteForByte)
{
    // Together with the time taken after the last close, this brackets the stamps the writer takes
    // from the clock itself.
    const BSS::TIM::GpsC before = BSS::TIM::GpsC::getCurrentTime();
    MdbFileC file;
    ASSERT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CREATED);

    MdbEquipmentT equipment;
    equipment.firmware = {3, 12};
    equipment.firmwareBoot = {1, 2};
    equipment.measurementEngine = {4, 5};
    // Four bytes are two char16_t units: the digit and its terminating zero.
    std::memcpy(equipment.instrumentId, u"7", 4);
    std::strcpy(equipment.equipmentNo, "EQ-42");
    equipment.serialNo = 123456;
    // The expected record carries this as the byte 0x11, between the serial number and the build
    // number.
    equipment.receiverTypeCode = receiverTypeCode(2);
    equipment.buildNo = 789;

    const BSS::TIM::GpsC epochTime(1316, 518400000);
    POS_OBSERVATION epoch{};
    epoch.time = epochTime;
    epoch.status = 0x03; // static, time-synchronised, L1 C/A epoch
    POS_OBS_CHANNEL& l1 = epoch.chan[0];
    l1.uiPrn = 5;
    l1.flags = 0x80 | 0x01 | 3u << 8;
    l1.cont = 1200;
    l1.issue = 7;
    l1.sn = 180; // 45 dB-Hz: signal-to-noise code 95
    // The record splits the range into whole metres and a 16-bit fraction: 21000000 and 0.25 *
    // 65536 = 16384.
    l1.range = 21000000.25;
    l1.phase = 110355000.5;
    l1.doppler = -1200.5f;
    l1.unAvFlags = 0x07;
    // Indexes 1 and 2 stay zero and get no entry in the record. An entry starts with its channel
    // index in the low bits, hence the 3 in the expected word 3 | 64, and a channel that is not
    // valid ends after its uiPrn.
    POS_OBS_CHANNEL& l2 = epoch.chan[3];
    l2.uiPrn = 12;
    l2.flags = 0x40; // L2, not valid

    ODM::PositionC position;
    position.getCRS() = ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{1},
                                                        ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                        ODM::CoordinateReferenceSystemC::HeightKindT{1});
    // Halves and quarters are exact in binary, so these doubles can be compared byte for byte,
    // without a tolerance.
    position.getCoords() = ODM::CoordinatePointC(4027893.5, 307045.25, 4919474.75);
    // Six different values show which ones are kept: the expected record has 1, 2, 5 and 6 in
    // their places and 0 instead of 3 and 4.
    position.setQuality(ODM::CoordinateQualityC(0.012f, ODM::QMatrixC(1, 2, 3, 4, 5, 6), 0x05));
    position.setCoordinateClass(ODM::PositionC::CoordinateClassEnumT{3});
    SDI::GPSMeasDataImplC meas;
    // The point record begins with this time and not with that of the epoch. The two differ by the
    // occupation time: 518300000 + 100000 = 518400000 ms.
    meas.time = SDI::GPSTimeC(1316, 518300000);
    meas.occupationTime = SDI::GPSTimeC(0, 100000);
    meas.setStaticFlag();
    SDI::GPSAntHeightImplC height;
    height.height = 1.25f;
    height.vertical = false;
    meas.setAntHeight(height);
    Point point{};
    std::strcpy(point.pointId, "P1");
    point.pointValue = 77;

    ASSERT_EQ(file.writeFileHeader(), CPI::RC_OK);
    ASSERT_EQ(file.writeSurveyInfo("Dam", "North wall", "Ann", "Survey Co"), CPI::RC_OK);
    ASSERT_EQ(file.writeEquipment(MEM_FLASH, equipment), CPI::RC_OK);
    ASSERT_EQ(file.writeTimeTag(0, epochTime), CPI::RC_OK);
    ASSERT_EQ(file.writeMovingAntennaHeight(1.5f, true), CPI::RC_OK);
    ASSERT_EQ(file.writeLoggingRates(1000, 1000), CPI::RC_OK);
    ASSERT_EQ(file.writeTimeZone(60, 14), CPI::RC_OK);
    // Must come before the point: the static point written below carries the mark of this state
    // record, which is the record's offset in the file.
    ASSERT_EQ(file.writeObsState(5, epochTime, epochTime), CPI::RC_OK);
    ASSERT_EQ(file.writeObservation(epoch), CPI::RC_OK);
    // The point is also an output: it goes in with its id and value and comes back with the
    // offset, extension and path of its record, which are checked further down.
    ASSERT_EQ(file.writePoint(&position, &meas, point, MdbPointExtraT{2, POINT_AUTO}, MdbEventTimeT{}, 0),
              CPI::RC_OK);
    ASSERT_EQ(file.writeTimeTag(1, epochTime + 1000), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    // Moves on to m01 just to get a second header, the one that has to name job.m00 as the
    // previous file.
    ASSERT_EQ(file.openNext(u"7", false), CPI::RC_OK);
    ASSERT_EQ(file.writeFileHeader(), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    const BSS::TIM::GpsC after = BSS::TIM::GpsC::getCurrentTime();

    // Kind 101: format 0x0101, 25 kinds of version 0x11, previous file.
    BytesT header;
    header.u16(0x0101).u8(25);
    for (uint8_t kind : {101, 102, 104, 105, 108, 109, 110, 111, 112, 113, 114, 115, 116, 120, 121, 122, 123, 124,
                         125, 127, 128, 130, 131, 132, 133}) {
        header.u8(kind).u8(0x11);
    }
    BytesT firstHeader = header;
    // The previous file's name fills a fixed field of 64 bytes, which is all zeros for the first
    // file of a series.
    firstHeader.zeros(64);
    BytesT secondHeader = header;
    secondHeader.text("job.m00", 64);

    BytesT survey;
    survey.u8(0).wide(u"Dam", 33).wide(u"North wall", 65).wide(u"Ann", 33).wide(u"Survey Co", 33);
    BytesT equip;
    equip.u8(0).u8(0).u16(3).u16(12).u16(1).u16(2).u16(4).u16(5).u8(1).u8(2).u16(0).wide(u"7", 5)
        .text("EQ-42", 19).u32(123456).u8(0x11).u32(789).zeros(52);

    const double lambda = 299792458.0 / 1575.42e6;
    // The result is near 1.8e10 and far too large for 16 bits. It goes through int64_t first,
    // because converting a double straight to an integer type that cannot hold it is undefined,
    // while narrowing one integer to another leaves the low 16 bits.
    const double carrier = 32.0 * (l1.phase / lambda - l1.range - ((0.25 * 65536.0 + 0.5) / 65536.0)) + 0.5;
    BytesT observation;
    observation.time(1316, 518400000).u8(14).u8(23).u8(0).u8(0x24).u8(180);
    // The count of 1200 in cont is stored as 60, a twentieth of it. The Doppler changes its sign
    // and is scaled by 1024 over the wavelength, so -1200.5 becomes roughly 6.46 million.
    observation.u32(0x80 | 1u << 10 | 3u << 19).u8(5).u32(60).u8(7).u8(95).u32(21000000).u16(16384)
        .u16(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int64_t>(carrier))))
        .u32(static_cast<uint32_t>(static_cast<int32_t>(-1024.0 * -1200.5 / lambda)));
    observation.u32(3 | 64).u8(12);

    BytesT pointRecord;
    pointRecord.time(1316, 518300000).u32(100000).u16(0x003 | 0x004 | 0x010 | 0x020);
    // 0x001: mark (set below), status, class 2 (static), properties bits
    // 10 and 11 (three dimensions).
    pointRecord.u32(0).u16(0).u8(1).u8(2).u32(1u << 10 | 1u << 11);
    pointRecord.wide(u"P1", 17).u32(77);
    pointRecord.f32(1.25f).u8(1);
    pointRecord.u16(0).u8(3).u8(0).f64(4027893.5).f64(307045.25).f64(4919474.75);
    pointRecord.u8(0x05).f32(0.012f).f32(1).f32(2).f32(0).f32(0).f32(5).f32(6);

    const std::vector<std::pair<uint8_t, std::vector<uint8_t>>> expectedFirst = {
        {101, firstHeader.data},
        {102, survey.data},
        {104, equip.data},
        {130, BytesT().time(1316, 518400000).u8(0).data},
        {109, BytesT().u8(0).f32(1.5f).u8(0).data},
        {128, BytesT().u8(0).u32(1000).u32(1000).data},
        {125, BytesT().u8(0).u8(1).u16(60).u8(14).data},
        {131, {}}, // its mark is its own offset, checked below
        {120, observation.data},
        {113, {}}, // carries the mark of the state record, checked below
        {130, BytesT().time(1316, 518401000).u8(1).data},
    };
    const DatTest::FileT first = readMdb(m_drives.logDir() / "job.m00");
    ASSERT_TRUE(first.clean);
    // Stops the test if the count differs, since the loop and the fixed positions 5, 7 and 9 below
    // index into these records.
    ASSERT_EQ(first.records.size(), expectedFirst.size());
    const auto stampedNow = [&](const DatTest::RecordT& r) {
        const BSS::TIM::GpsC stamp(DatTest::get16(r.payload, 0), DatTest::get32(r.payload, 2));
        // The lower limit is cut to its whole second, so a stamp that dropped its milliseconds
        // still passes: a session begun at 12345 ms accepts 12000.
        return stamp >= BSS::TIM::GpsC(before.getWeek(), before.getMilliseconds() / 1000 * 1000) &&
               stamp <= after;
    };
    for (size_t i = 0; i < expectedFirst.size(); ++i) {
        const DatTest::RecordT& r = first.records[i];
        EXPECT_EQ(r.id, expectedFirst[i].first) << i;
        if (r.id == 101 || r.id == 102 || r.id == 104) {
            EXPECT_TRUE(stampedNow(r)) << i;
            // The first six bytes are the stamp, a 16-bit week and 32-bit milliseconds. They
            // depend on the clock, so the comparison starts after them.
            EXPECT_EQ(std::vector<uint8_t>(r.payload.begin() + 6, r.payload.end()), expectedFirst[i].second) << i;
        } else if (!expectedFirst[i].second.empty()) {
            EXPECT_EQ(r.payload, expectedFirst[i].second) << i;
        }
    }
    const DatTest::RecordT& state = first.records[7];
    // The mark is the offset of the record itself, which is known only after reading the file.
    // That is why this payload is built here and not in the table.
    EXPECT_EQ(state.payload, BytesT().time(1316, 518400000).u32(state.offset).u16(0).u8(5).time(1316, 518400000).data);
    BytesT expectedPoint;
    expectedPoint.append(pointRecord.data);
    std::vector<uint8_t> pointPayload = expectedPoint.data;
    // The static point carries the saved mark: the state record with bit 0.
    pointPayload[12] = static_cast<uint8_t>(state.offset);
    pointPayload[13] = static_cast<uint8_t>(state.offset >> 8);
    EXPECT_EQ(first.records[9].payload, pointPayload);
    // The point's locator names the record.
    EXPECT_EQ(point.recordOffset, first.records[9].offset);
    EXPECT_STREQ(point.fileExtension, "m00");
    EXPECT_EQ(std::string(point.filePath), (m_drives.logDir() / "job").string());

    const DatTest::FileT second = readMdb(m_drives.logDir() / "job.m01");
    ASSERT_TRUE(second.clean);
    ASSERT_EQ(second.records.size(), 1u);
    EXPECT_TRUE(stampedNow(second.records[0]));
    EXPECT_EQ(std::vector<uint8_t>(second.records[0].payload.begin() + 6, second.records[0].payload.end()),
              secondHeader.data);
    // Whole frames as the layout gives them.
    const std::vector<uint8_t> bytes = TestSupport::readBytes(m_drives.logDir() / "job.m00");
    const std::vector<uint8_t> rates = frame(128, expectedFirst[5].second);
    // The comparisons above look at payloads. This one covers a whole frame, with the bytes around
    // the payload, at the offset the reader gave for it.
    EXPECT_TRUE(std::equal(rates.begin(), rates.end(), bytes.begin() + first.records[5].offset));
}

TEST_F(MdbFileTest, PointsOfEventsAndWithoutMeasurementsFollowTheirContentRules)
{
    MdbFileC file;
    ASSERT_EQ(file.openFirst("ev", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
    ODM::PositionC position;
    position.getCRS() = ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{1},
                                                        ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                        ODM::CoordinateReferenceSystemC::HeightKindT{1});
    position.setQuality(ODM::CoordinateQualityC(0.02f, ODM::QMatrixC(), 0x01));
    SDI::GPSMeasDataImplC meas;
    meas.time = SDI::GPSTimeC(2300, 5000);
    meas.setVelocity(SDI::VelocityC(1, 2, 3));
    // Each event kind drops more of the content: 0xA31 loses 0x020 for kind 2, then 0x200 for kind
    // 3 and 0x010 for kind 4. A negative position time takes kind 1 down to 0x801, and the unknown
    // kind 9 gives no blocks at all.
    const struct {
        uint8_t eventKind;
        double positionTime;
        uint16_t content;
    } cases[] = {{1, 12.5, 0xA31}, {2, 12.5, 0xA11}, {3, 12.5, 0x811}, {4, 12.5, 0x801}, {1, -1.0, 0x801},
                 {9, 12.5, 0x000}};
    for (const auto& c : cases) {
        Point point{};
        MdbEventTimeT time;
        time.eventKind = c.eventKind;
        // Differs from the 5000 ms of the measurement on purpose: the record of an event must
        // carry the time of the event.
        time.time = BSS::TIM::GpsC(2300, 4321);
        time.positionTime = c.positionTime;
        time.subMillisecond = 250000;
        time.inputNumber = 2;
        ASSERT_EQ(file.writePoint(&position, &meas, point, MdbPointExtraT{2, POINT_EXT_EVENT}, time, 0), CPI::RC_OK);
    }
    Point bare{};
    ASSERT_EQ(file.writePoint(nullptr, nullptr, bare, MdbPointExtraT{0, POINT_NO_POSITION}, MdbEventTimeT{}, 0),
              CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    const DatTest::FileT read = readMdb(m_drives.logDir() / "ev.m00");
    // The unknown kind counts too: its point is still written, with empty content bits, and one
    // more comes from the bare point.
    ASSERT_EQ(read.records.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<uint8_t>& p = read.records[i].payload;
        EXPECT_EQ(DatTest::get16(p, 0), 2300) << i;
        EXPECT_EQ(DatTest::get32(p, 2), 4321u) << i;
        EXPECT_EQ(DatTest::get32(p, 6), 0u) << i;
        EXPECT_EQ(DatTest::get16(p, 10), cases[i].content) << i;
        if (cases[i].content & 0x800) {
            // The event block 0x800 comes last in the record, so its end is found from the back:
            // one byte for the input number and four for the part below a millisecond.
            EXPECT_EQ(p[p.size() - 5], 2) << i;
            EXPECT_EQ(DatTest::get32(p, p.size() - 4), 250000u) << i;
        }
    }
    // No position nor measurement data: time zero, blocks 0x001 and 0x002,
    // point class 10: 6 + 4 + 2 + 12 + 38 bytes.
    const std::vector<uint8_t>& p = read.records.back().payload;
    EXPECT_EQ(p.size(), 62u);
    EXPECT_EQ(DatTest::get16(p, 10), 0x003);
    // The class stands after the 12 bytes of the head, 4 of the mark, 2 of status and one more,
    // which makes it byte 19.
    EXPECT_EQ(p[19], 10);
}

TEST_F(MdbFileTest, TiltBlockCarriesTheTiltValues)
{
    MdbFileC file;
    ASSERT_EQ(file.openFirst("sens", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
    MdbExtSensorDataT data;
    data.meteoPresent = 0x07;
    data.tiltPresent = 0x03;
    data.meteo[0] = 21.5;
    data.meteo[1] = 1013.25;
    data.meteo[2] = 55.0;
    data.tilt[0] = 0.125;
    data.tilt[1] = -0.25;
    std::strcpy(data.deviceText, "MET-TILT");
    data.time = BSS::TIM::GpsC(2100, 777);
    ASSERT_EQ(file.writeExtSensorData(data), CPI::RC_OK);
    EXPECT_EQ(file.writeExtSensorData(MdbExtSensorDataT{}), CPI::RC_NA); // nothing to log
    ASSERT_EQ(file.close(), CPI::RC_OK);
    const DatTest::FileT read = readMdb(m_drives.logDir() / "sens.m00");
    // The empty sensor data of the second call left no record behind, not even one without blocks.
    ASSERT_EQ(read.records.size(), 1u);
    BytesT expected;
    expected.time(2100, 777).u8(3);
    // Each of the two blocks has a leading byte, three doubles and the device text in 21 bytes.
    // The text is repeated in the second block although it was set once.
    expected.u8(0x07).f64(21.5).f64(1013.25).f64(55.0).text("MET-TILT", 21);
    expected.u8(0x07).f64(0.125).f64(-0.25).f64(0.0).text("MET-TILT", 21);
    EXPECT_EQ(read.records[0].payload, expected.data);
}

TEST_F(MdbFileTest, ATornLastRecordIsCutWhenTheFileIsContinued)
{
    {
        MdbFileC file;
        ASSERT_EQ(file.openFirst("torn", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
        for (uint32_t i = 0; i < 5; ++i) {
            ASSERT_EQ(file.writeLoggingRates(i, i), CPI::RC_OK);
        }
    }
    const std::filesystem::path path = m_drives.logDir() / "torn.m00";
    // Five records of 16 bytes make 80, the size the file must return to after each damaged tail.
    const auto whole = std::filesystem::file_size(path);
    // A record torn after 9 of its 16 bytes, and one whose checksum is off.
    std::vector<uint8_t> torn = frame(128, BytesT().u8(0).u32(5).u32(5).data);
    torn.resize(9);
    std::vector<uint8_t> corrupt = frame(128, BytesT().u8(0).u32(6).u32(6).data);
    // The checksum is at the end of the frame, so inverting the last byte gives a record of full
    // length that still must not be accepted.
    corrupt.back() ^= 0xFF;
    for (const std::vector<uint8_t>& tail : {torn, corrupt}) {
        std::vector<uint8_t> bytes = TestSupport::readBytes(path);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        TestSupport::writeBytes(path, bytes);
        // Makes sure the reader sees the damage first; otherwise the size check below would prove
        // little.
        EXPECT_FALSE(readMdb(path).clean);
        MdbFileC again;
        ASSERT_EQ(again.openFirst("torn", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
        // The cut happens while opening, before anything is written. It also brings the file back
        // to its starting state for the second tail.
        EXPECT_EQ(std::filesystem::file_size(path), whole);
        ASSERT_EQ(again.close(), CPI::RC_OK);
    }
    MdbFileC again;
    ASSERT_EQ(again.openFirst("torn", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
    ASSERT_EQ(again.writeLoggingRates(7, 7), CPI::RC_OK);
    ASSERT_EQ(again.close(), CPI::RC_OK);
    const DatTest::FileT read = readMdb(path);
    EXPECT_TRUE(read.clean);
    ASSERT_EQ(read.records.size(), 6u);
    // Byte 1 is where the first rate starts, after one leading byte. The new record is the sixth,
    // directly behind the five old ones, with nothing of the damaged tails between them.
    EXPECT_EQ(DatTest::get32(read.records[5].payload, 1), 7u);
}

// A file whose writer died between making it and its first whole record
// (empty, or holding a torn first record) has nothing to continue: it is
// opened as created, to get its file header first, naming the file before
// it in the series.
TEST_F(MdbFileTest, AFileLeftWithoutAWholeRecordIsOpenedAsCreated)
{
    const struct {
        std::vector<std::string> withRecords;
        std::string left;
        std::size_t leftBytes;
        std::string previous;
    } cases[] = {
        {{}, "job.m00", 0, ""},
        {{"job.m00", "job.m01"}, "job.m02", 0, "job.m01"},
        {{"job.m00"}, "job.m01", 9, "job.m00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        std::filesystem::remove_all(m_drives.logDir());
        for (const std::string& name : c.withRecords) {
            writeWithARecord(m_drives.logDir() / name);
        }
        std::vector<uint8_t> torn = frame(101, BytesT().zeros(20).data);
        // Zero bytes stands for a writer that died right after making the file, nine for one that
        // died within its first record.
        torn.resize(c.leftBytes);
        // In the first case no earlier file was written, so nothing has made the log folder again
        // since it was removed.
        std::filesystem::create_directories(m_drives.logDir());
        TestSupport::writeBytes(m_drives.logDir() / c.left, torn);
        MdbFileC file;
        ASSERT_EQ(file.openFirst("job", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
        EXPECT_EQ("job." + extensionOf(file), c.left);
        ASSERT_EQ(file.writeFileHeader(), CPI::RC_OK);
        ASSERT_EQ(file.close(), CPI::RC_OK);
        const DatTest::FileT read = readMdb(m_drives.logDir() / c.left);
        EXPECT_TRUE(read.clean);
        ASSERT_EQ(DatTest::kinds(read), std::vector<uint8_t>{MDB_FILE_HEADER});
        // The previous file's name follows the version and the kind table.
        const std::vector<uint8_t>& payload = read.records[0].payload;
        // The name field is the last 64 bytes of the header. Its zero padding ends the string, and
        // for the first file of a series it reads as empty.
        const std::size_t at = payload.size() - 64;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data() + at)), c.previous);
    }
}

// Carries the working folder from the parent to the child. It also tells the child test that it is
// meant to run: in an ordinary run the variable is not set and that test skips itself.
constexpr const char* kKillVariable = "FS_MDB_KILL_DIR";

// The writer in a child process is killed while it writes as fast as it
// can; every record it acknowledged before the kill is in the file, the
// file reopens clean and the series goes on without a gap or a repeat.
TEST_F(MdbFileTest, EveryAcknowledgedRecordSurvivesAKilledWriter)
{
    TestSupport::TempDir work{"mdbkill"};
    const std::filesystem::path acknowledged = work / "acknowledged";
    // The child's own temporary folders lie in `work`: killed, it removes none.
    TestSupport::ChildProcess child("/proc/self/exe", {"--gtest_filter=MdbFileTest.KilledWriterChild"},
                                    TestSupport::environmentWith({"TMPDIR=" + work.path().string(),
                                                                  std::string(kKillVariable) + "=" + work.slashed()}),
                                    work / "child.txt");
    // Wait for a good number of acknowledged records, then kill.
    const std::filesystem::path ready = acknowledged.string() + ".ready";
    std::error_code ec;
    const auto acknowledgedSoFar = [&] {
        const auto size = std::filesystem::file_size(ready, ec);
        // Until the child has made the file, asking for its size fails. That counts as zero, so
        // the wait goes on instead of ending in an error.
        return ec ? 0 : size;
    };
    ASSERT_TRUE(TestSupport::eventually([&] { return acknowledgedSoFar() >= 2000; }))
        << "the writer acknowledged " << acknowledgedSoFar() << " bytes of records";
    // SIGKILL cannot be caught, so the child runs no destructor and flushes no buffer. Only what
    // it had already handed to the system can be in the files.
    child.signal(SIGKILL);
    const std::optional<int> status = child.wait(TestSupport::HANG_BOUND_MS);
    ASSERT_TRUE(status.has_value());
    // A child that ended by itself, for example on a failed assertion, was not killed while
    // writing, and the checks below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(*status)) << TestSupport::readText(work / "child.txt");

    // The child acknowledges record i by writing one byte after the write
    // call returned RC_OK, so at least that many records are in the file.
    const uint32_t acks = static_cast<uint32_t>(std::filesystem::file_size(ready));
    ASSERT_GT(acks, 0u);
    // The fixture pointed the writer at its own drives. From here on it must look below the root
    // the child used.
    BSS::HAL::PathMapC::setRootPath((work.slashed() + "root/").c_str());
    const std::filesystem::path path = work / "root" / "tffs0" / "Nexo" / "kill.m00";
    MdbFileC again;
    ASSERT_EQ(again.openFirst("kill", MEM_FLASH, false), MdbFileC::OPEN_CONTINUED);
    const DatTest::FileT before = readMdb(path);
    EXPECT_TRUE(before.clean);
    // There may be more records than acknowledgements, because the kill can fall between a write
    // and its byte. Fewer would mean an acknowledged record was lost.
    ASSERT_GE(before.records.size(), acks);
    for (uint32_t i = 0; i < before.records.size(); ++i) {
        // The child writes its counter as the rate, so record i must hold i. A lost record or one
        // written twice would shift the numbers after it.
        ASSERT_EQ(DatTest::get32(before.records[i].payload, 1), i);
    }
    const uint32_t next = static_cast<uint32_t>(before.records.size());
    ASSERT_EQ(again.writeLoggingRates(next, next), CPI::RC_OK);
    ASSERT_EQ(again.close(), CPI::RC_OK);
    const DatTest::FileT after = readMdb(path);
    EXPECT_TRUE(after.clean);
    ASSERT_EQ(after.records.size(), before.records.size() + 1);
    EXPECT_EQ(DatTest::get32(after.records.back().payload, 1), next);
}

TEST_F(MdbFileTest, KilledWriterChild)
{
    const char* dir = std::getenv(kKillVariable);
    if (dir == nullptr) {
        GTEST_SKIP() << "child process of EveryAcknowledgedRecordSurvivesAKilledWriter";
    }
    BSS::HAL::PathMapC::setRootPath((std::string(dir) + "root/").c_str());
    MdbFileC file;
    ASSERT_EQ(file.openFirst("kill", MEM_FLASH, false), MdbFileC::OPEN_CREATED);
    std::FILE* ready = std::fopen((std::string(dir) + "acknowledged.ready").c_str(), "wb");
    ASSERT_NE(ready, nullptr);
    // Bounded: the parent kills long before; a parent that died leaves no
    // child writing without end.
    for (uint32_t i = 0; i < 2000000; ++i) {
        // The record comes first and its byte after it. The other way round, a kill between the
        // two would leave an acknowledgement without a record.
        ASSERT_EQ(file.writeLoggingRates(i, i), CPI::RC_OK);
        std::fputc('+', ready);
        // Hands each byte to the system at once. Left in the stream's buffer, it would be
        // invisible to the waiting parent and lost in the kill.
        std::fflush(ready);
    }
    std::fclose(ready);
}

} // namespace
