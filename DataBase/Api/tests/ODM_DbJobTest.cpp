// The job record through its handles: reached through the open database,
// changed in a transaction, read back after the job was closed and opened
// again, and stored as the project record whose bytes are written out by
// hand below.
#include "ODM_DbJobFixture.h"

#include "ODB/Odb_Dbs/tests/ODM_ST4JobFixture.h"

#include "Api/ODM_DbFileInfo.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobFileEnumerator.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Dbs/ODM_ST4JobMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <strings.h>
#include <utility>
#include <string>
#include <vector>

namespace DbJobTests {

using ODM::DbJobC;
using OdmTest::dbErrorOf;

// 32 characters of three UTF-8 bytes each ("€", E2 82 AC), and 64.
const std::u16string kName(32, u'\u20AC');
const std::u16string kComment(64, u'\u20AC');

// The project record image, filled field by field.
class ImageT {
public:
    // Naming the type at the call fixes the width: put<std::uint16_t>(4, 3) writes two bytes,
    // where a plain 3 would write the size of an int. Bytes land in the machine's own order, and
    // the caller must keep offset plus size within the image.
    template <class T>
    void put(std::size_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
    }
    void putBytes(std::size_t offset, const std::vector<std::uint8_t>& bytes)
    {
        std::memcpy(m_bytes.data() + offset, bytes.data(), bytes.size());
    }
    // Three single bytes, then two runs of three doubles: base 10 gives 10, 11, 12 at +8, +16, +24
    // and 13, 14, 15 at +40, +48, +56. Bytes +3 to +7 and +32 to +39 are left zero. The callers
    // place rectangles 72 bytes apart.
    void putRectangle(std::size_t offset, std::uint8_t datum, std::uint8_t system, std::uint8_t height, double base)
    {
        put(offset, datum);
        put(offset + 1, system);
        put(offset + 2, height);
        for (int i = 0; i < 3; ++i) {
            put(offset + 8 + 8 * i, base + i);
            put(offset + 40 + 8 * i, base + 3 + i);
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    // Starts as zeros, so a byte no put reaches, such as padding or the rest of a short text, is
    // expected to be zero. The size has to agree with ST4_PROJECT_CALLER_PART.
    std::vector<std::uint8_t> m_bytes = std::vector<std::uint8_t>(1256, 0);
};

// Gives three bytes per sign and no terminator: 32 signs make 96 bytes.
std::vector<std::uint8_t> euroSigns(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), {0xE2, 0x82, 0xAC});
    }
    return bytes;
}

// Leaves out the terminating null; the zero after the text comes from the image itself.
std::vector<std::uint8_t> ascii(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

class DbJobTest : public OdmTest::DbJobFixture {};

// Sets the fields in one transaction, reopens the job, then checks it twice: through the getters,
// and by mapping it to a record compared with the hand-made image. Most values differ from each
// other, so two swapped fields would show.
TEST_F(DbJobTest, TheJobRecordIsStoredAsTheProjectRecordFieldByField)
{
    {
        // The inner block ends the writing transaction and the use of the job pointer before the
        // job is reopened.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbJobC* job = m_database->GetJobObject().Ptr();
        ASSERT_NE(job, nullptr);
        job->SetName(kName.c_str());
        job->SetComment(kComment.c_str());
        job->SetCreator(u"Creator");
        job->SetFieldParty(u"Party");
        job->SetClient(u"Client");
        job->SetStreet(u"Street 1");
        job->SetMapReference(u"Sheet 7");
        job->SetCodelistName(u"Codes");
        job->SetTimeZone(-3.5f);
        job->SetLeapSeconds(-1);
        job->SetCreationTime(58000.5);
        job->SetAvgLimitPos(0.25f);
        job->SetAvgLimitHgt(0.5f);
        job->SetInterseptionCircle(12.75);
        job->SetKind(DbJobC::KindT(0x10003));
        job->SetSubKind(DbJobC::SubKindT(9));
        job->SetCodelistManagerTemplateId(0xDEADBEEF);
        // The first mask is set and the second cleared: 0x8003 without 0x0002 leaves the 0x8001
        // expected below.
        job->ModifyStatusFlag(0x8003, 0x0002);
        job->SetAveragingMode(DbJobC::AveragingModeEnumT(2));
        job->ModifyDatumForAveraging(0x81, 0);
        job->SetCodeDescriptorSorting(7);
        job->SetAbsDiffLimitEasting(1.0f);
        job->SetAbsDiffLimitNorthing(2.0f);
        job->SetAbsDiffLimitHeight(3.0f);
        job->SetAbsDiffLimitCartesian_X(4.0f);
        job->SetAbsDiffLimitCartesian_Y(5.0f);
        job->SetAbsDiffLimitCartesian_Z(6.0f);
        // The first two arguments appear in the record in the other order: 2, 0 here is expected
        // as byte 0 followed by byte 2 at offset 1032.
        job->SetInitialRectangleWGS84(OdmTest::jobRectangle(2, 0, 1, 10.0));
        job->SetInitialRectangleLocal(OdmTest::jobRectangle(3, 7, 2, -20.0));
        job->SetInitialRectangleLocal2(OdmTest::jobRectangle(4, 255, 3, 1e6));
        transaction.Commit();
    }
    reopen();

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbJobRefC reference = m_database->GetJobObject();
    const DbJobC& job = *reference.Ptr();
    EXPECT_EQ(std::u16string(job.GetName()), kName);
    EXPECT_EQ(std::u16string(job.GetComment()), kComment);
    EXPECT_EQ(job.GetLeapSeconds(), -1);
    EXPECT_EQ(job.GetCodeDescriptorSorting(), 0) << "7 is no sort key: stored as 22, read as 0";
    EXPECT_EQ(job.GetStatusFlag(), 0x8001);
    EXPECT_EQ(job.GetKind(), DbJobC::KindT(3)) << "the low 16 bits";
    EXPECT_FALSE(job.GetVersionFailureFlag());

    ImageT expected;
    expected.put<std::uint16_t>(0, static_cast<std::uint16_t>(job.GetUniqueId()));
    expected.put<std::uint16_t>(2, 0x8001);
    expected.put<std::uint16_t>(4, 3);
    expected.put<std::uint16_t>(6, 9);
    // A text field has room for three bytes per character and one more: the name takes 96 bytes of
    // the 97 from 8 to 104, the comment 192 of the 193 from 105 to 297. Filling both to the limit
    // shows that neither runs into the next field.
    expected.putBytes(8, euroSigns(32));
    expected.putBytes(105, euroSigns(64));
    expected.putBytes(298, ascii("Creator"));
    expected.putBytes(395, ascii("Party"));
    expected.putBytes(492, ascii("Client"));
    expected.putBytes(589, ascii("Street 1"));
    expected.putBytes(686, ascii("Sheet 7"));
    expected.put<float>(788, -3.5f);
    // The leap seconds take one signed byte, so -1 is stored as 0xFF.
    expected.put<std::uint8_t>(792, 0xFF);
    expected.put<std::uint8_t>(793, 2);
    expected.put<std::uint8_t>(794, 0x81);
    expected.put<float>(796, 0.25f);
    expected.put<float>(800, 0.5f);
    // The six limits follow each other as floats in the order easting, northing, height, X, Y, Z:
    // 1.0 at 804 up to 6.0 at 824.
    for (int i = 0; i < 6; ++i) {
        expected.put<float>(804 + 4 * i, 1.0f + i);
    }
    expected.put<double>(832, 12.75);
    expected.put<std::int32_t>(840, 22);
    expected.putBytes(844, ascii("Codes"));
    expected.put<double>(944, 58000.5);
    expected.put<std::uint32_t>(1020, 0xDEADBEEF);
    expected.putRectangle(1032, 0, 2, 1, 10.0);
    expected.putRectangle(1104, 7, 3, 2, -20.0);
    expected.putRectangle(1176, 255, 4, 3, 1e6);

    ST4_PROJECT record{};
    // The job's part of the record; the layer keeps its own after it.
    static_assert(ST4_PROJECT_CALLER_PART == 1256);
    // The record is zeroed before the mapper fills it, so bytes the mapper leaves alone compare
    // equal to the zeros of the image.
    ODM::ST4JobMapperC::objectToRecord(*job.GetImpl(), record);
    std::vector<std::uint8_t> stored(ST4_PROJECT_CALLER_PART);
    std::memcpy(stored.data(), &record, stored.size());
    // Comparing byte by byte makes a failure name its offset; the casts to int print numbers
    // instead of characters.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(int(stored[i]), int(expected.bytes()[i])) << "byte " << i;
    }
    transaction.Commit();
}

TEST_F(DbJobTest, RefusedTextsLeaveTheJobAsItWas)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbJobC* job = m_database->GetJobObject().Ptr();
    ASSERT_NE(job, nullptr);
    job->SetName(u"Site");
    const std::u16string tooLong(33, u'x');
    EXPECT_EQ(dbErrorOf([&] { job->SetName(u""); }), 20028u);
    // The limit counts characters, not bytes: 33 one-byte letters are refused here, while the 32
    // euro signs of 96 bytes are accepted in the test above.
    EXPECT_EQ(dbErrorOf([&] { job->SetName(tooLong.c_str()); }), 20027u);
    EXPECT_EQ(std::u16string(job->GetName()), u"Site");
    EXPECT_EQ(dbErrorOf([&] { job->SetComment(std::u16string(65, u'c').c_str()); }), 20027u);
    // Bit 0x0001 is in both masks and ends up cleared, so only 0x0002 remains.
    job->ModifyStatusFlag(0x0003, 0x0001);
    EXPECT_EQ(job->GetStatusFlag(), 0x0002);
    transaction.Commit();
}

TEST_F(DbJobTest, ANewJobHasTheDefaultLimitsAndAMementoMapsNothing)
{
    // Made without a database or a transaction, so the limits read here come from the constructor
    // alone.
    const DbJobC job;
    EXPECT_FLOAT_EQ(job.GetAvgLimitPos(), 0.05f);
    EXPECT_FLOAT_EQ(job.GetAvgLimitHgt(), 0.05f);
    for (float limit : {job.GetAbsDiffLimitEasting(), job.GetAbsDiffLimitNorthing(), job.GetAbsDiffLimitHeight(),
                        job.GetAbsDiffLimitCartesian_X(), job.GetAbsDiffLimitCartesian_Y(),
                        job.GetAbsDiffLimitCartesian_Z()}) {
        EXPECT_FLOAT_EQ(limit, 0.07f);
    }
    EXPECT_EQ(job.GetSize(), 0u) << "a transient job";

    ODM::DbJobImportMementoC memento;
    DbJobC::PrepareImport(memento);
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbJobRefC jobRef = m_database->GetJobObject();
    // Starts out naming the job, so the null found below must have been put there by MapReference.
    ODM::DbRefAnyC mapped(jobRef.Ptr());
    memento.MapReference(ODM::DbRefAnyC(jobRef), mapped);
    EXPECT_TRUE(mapped.IsNull());
    EXPECT_GT(jobRef->GetSize(), 0u);
    transaction.Commit();
    DbJobC::FinishImport(memento);
}

// A job database just made reads the limits of a new job: with limits of 0
// every measurement of a point would lie beyond them.
TEST_F(DbJobTest, ANewJobDatabaseHasTheDefaultLimits)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbJobRefC job = m_database->GetJobObject();
    EXPECT_FLOAT_EQ(job->GetAvgLimitPos(), 0.05f);
    EXPECT_FLOAT_EQ(job->GetAvgLimitHgt(), 0.05f);
    for (float limit : {job->GetAbsDiffLimitEasting(), job->GetAbsDiffLimitNorthing(), job->GetAbsDiffLimitHeight(),
                        job->GetAbsDiffLimitCartesian_X(), job->GetAbsDiffLimitCartesian_Y(),
                        job->GetAbsDiffLimitCartesian_Z()}) {
        EXPECT_FLOAT_EQ(limit, 0.07f);
    }
    transaction.Commit();
}

// Asking for the job or the size raises 20038, whereas the access status and the name still
// answer, with AS_Not_Open and null.
TEST_F(DbJobTest, AClosedDatabaseHasNoJob)
{
    m_database->Close();
    EXPECT_EQ(dbErrorOf([&] { (void)m_database->GetJobObject(); }), 20038u);
    EXPECT_EQ(dbErrorOf([&] { (void)m_database->GetSize(); }), 20038u);
    EXPECT_EQ(m_database->GetAccessStatus(), ODM::AS_Not_Open);
    EXPECT_EQ(m_database->GetDBName(), nullptr);
}

TEST_F(DbJobTest, TheFilesOfAClosedJobAreListedThroughTheEnumeratorsOwnConnection)
{
    ODM::DbConnectionC other;
    ASSERT_TRUE(other.SelectStorageType(nullptr));
    other.Connect(m_work.c_str());
    ODM::DbJobFileEnumeratorC enumerator;
    // The connection of the fixture is refused with 20034, so the test connects a second one to
    // the same directory.
    EXPECT_EQ(dbErrorOf([&] { enumerator.UseConnection(&m_connection); }), 20034u);
    enumerator.UseConnection(&other);
    ODM::DbFileInfoC info;
    // QueryNextFile needs a QueryFirstFile before it; without one it raises 20011.
    EXPECT_EQ(dbErrorOf([&] { (void)enumerator.QueryNextFile(info); }), 20011u);
    EXPECT_EQ(dbErrorOf([&] { (void)enumerator.QueryFirstFile(info, "Job", 1); }), 30016u) << "open";
    EXPECT_EQ(dbErrorOf([&] { (void)enumerator.QueryFirstFile(info, nullptr, 1); }), 20003u);

    // Has to come before the listing, since the open job was refused with 30016 just above.
    m_database->Close();
    // With no flag set nothing is found, and info keeps its initial group.
    EXPECT_FALSE(enumerator.QueryFirstFile(info, "Job", 0));
    EXPECT_EQ(info.GetFileGroup(), 0) << "untouched";
    std::set<std::pair<int, std::string>> listed;
    for (bool found = enumerator.QueryFirstFile(info, "Job", 1 | 2 | 4 | 8); found;
         found = enumerator.QueryNextFile(info)) {
        const std::string path = info.GetFileName();
        // The insertion fails for a pair already present, so a file listed twice in one group is
        // caught.
        EXPECT_TRUE(listed.emplace(info.GetFileGroup(), std::filesystem::path(path).filename().string()).second)
            << path;
    }
    EXPECT_EQ(enumerator.GetQueryFlags(), 15);
    std::set<std::pair<int, std::string>> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(m_work)) {
        const std::string name = entry.path().filename().string();
        // The first four characters are compared without regard to case, and matching names are
        // entered under group 1 to be comparable with the listed pairs.
        if (strncasecmp(name.c_str(), "Job.", 4) == 0) {
            onDisk.emplace(1, name);
        }
    }
    // Without this, two empty sets would pass the comparison below.
    ASSERT_FALSE(onDisk.empty());
    std::set<std::pair<int, std::string>> ownFiles;
    // Only group 1 is compared with the directory; files listed under other groups are left out.
    for (const auto& file : listed) {
        if (file.first == 1) {
            ownFiles.insert(file);
        }
    }
    EXPECT_EQ(ownFiles, onDisk);
    const ODM::DbFileInfoC copy(info);
    EXPECT_STREQ(copy.GetFileName(), info.GetFileName());
}

}  // namespace DbJobTests
