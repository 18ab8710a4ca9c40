// The job header and the job's attachments through their mappers: the
// header read from the project record found by the database's name and
// written back under its project number, its fields kept; attachments
// selected in both orders (the identifier order checked against
// `LC_ALL=C sort`) whatever the filter, and their table as printDBG prints
// it.
#include "ODM_ST4JobFixture.h"
#include "ODM_ST4SortProgram.h"

#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4JobAttachmentExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4JobMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4JobMapperTests {

using ODM::JobAttachmentC;
using ODM::JobC;
using ODM::ObjectIdC;
using ODM::RectangleC;

// Both texts consist of euro signs, three bytes each in UTF-8, so they test the room in the
// record's fields and not just the number of characters.
const std::u16string kLongestName(JobC::MAX_JOB_NAME_SIZE, u'\u20AC');
const std::u16string kLongestComment(JobC::MAX_COMMENT_SIZE, u'\u20AC');

// Checks the three parts separately, so one failure does not hide the next. isEqual answers no
// more than yes or no, which is why the kinds actually read are added to the message.
void expectRectangle(const RectangleC& expected, const RectangleC& actual)
{
    EXPECT_TRUE(expected.getCRS().isEqual(actual.getCRS()))
        << actual.getCRS().getSystemKind() << " " << actual.getCRS().getDatumKind() << " "
        << actual.getCRS().getHeightKind();
    EXPECT_TRUE(expected.getBottomLeft().isEqual(actual.getBottomLeft()));
    EXPECT_TRUE(expected.getTopRight().isEqual(actual.getTopRight()));
}

// job() hands out a plain pointer that outlives the temporary reference it came from; the tests
// ask for it and use it inside a running transaction and do not delete it.
class ST4JobMapperTest : public OdmTest::ST4JobFixture {
protected:
    JobC* job() { return ODM::d_RefC<JobC>(m_database->get_job_object("JOB")).get(); }

    ODM::ClassMapperI& mapper(ODM::DomainClassIDEnumT classId) { return *storage().createClassMapper(classId); }
};

// Gives the fields values that can be told apart, commits, reopens the job and compares them one
// by one. A new header field needs a line in both halves, the one that sets and the one that
// compares.
TEST_F(ST4JobMapperTest, TheJobHeaderIsWrittenBackAndReadByTheDatabaseNameFieldByField)
{
    // The three rectangles differ in their kinds and in their corners: the first runs from (10,
    // 11, 12) to (13, 14, 15), the second from (-20, -19, -18) to (-17, -16, -15). Mixing up two
    // of them on the way into or out of the record would fail.
    const RectangleC wgs84 = OdmTest::jobRectangle(2, 0, 1, 10.0);
    const RectangleC local = OdmTest::jobRectangle(3, 7, 2, -20.0);
    const RectangleC local2 = OdmTest::jobRectangle(4, 255, 3, 1e6);
    {
        // The block ends this transaction before the job is closed and opened again; the reading
        // half begins one of its own.
        ODM::d_TransactionC transaction;
        transaction.begin();
        JobC* header = job();
        ASSERT_NE(nullptr, header);
        header->setName(kLongestName.c_str());
        header->setCreator(kLongestName.c_str());
        header->setFieldParty(u"Field party");
        header->setClient(u"Client");
        header->setStreet(u"Street 1");
        header->setMapReference(u"Sheet 7");
        header->setComment(kLongestComment.c_str());
        header->setCodelistName(kLongestName.c_str());
        header->setTimeZone(-3.5f);
        header->setLeapSeconds(-18);
        header->setCreationTime(58000.5);
        header->setAvgLimitPos(0.25f);
        header->setAvgLimitHgt(0.5f);
        header->setInterseptionCircle(12.75);
        // 0x10003 needs 17 bits. The record keeps the low 16, so the kind comes back as 3.
        header->setKind(JobC::KindT(0x10003));
        header->setSubKind(JobC::SubKindT(9));
        header->setCodelistManagerTemplateId(0xDEADBEEF);
        // The top bit of the 16-bit word is set, and 0x81 below does the same for a byte: a value
        // that passed through a signed type would come back negative or with extra high bits.
        header->modifyStatusFlag(0x8001, 0);
        header->setAveragingMode(JobC::AveragingModeEnumT(2));
        header->modifyDatumForAveraging(0x81, 0);
        // 5 is the sorting whose stored key type does not continue the row of the others; it is
        // stored as 110, as the table of cases further down shows.
        header->setCodeDescriptorSorting(5);
        // Six limits of the same type, numbered 1 to 6, so that two exchanged fields show up.
        header->setAbsDiffLimitEasting(1.0f);
        header->setAbsDiffLimitNorthing(2.0f);
        header->setAbsDiffLimitHeight(3.0f);
        header->setAbsDiffLimitCartesian_X(4.0f);
        header->setAbsDiffLimitCartesian_Y(5.0f);
        header->setAbsDiffLimitCartesian_Z(6.0f);
        header->setInitialRectangleWGS84(wgs84);
        header->setInitialRectangleLocal(local);
        header->setInitialRectangleLocal2(local2);
        transaction.commit();
    }
    // The header has to come from the project record now and not from the object that was just
    // filled.
    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    const JobC* header = job();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(storage().getJobUniqueId(), header->get_unique_id());
    EXPECT_EQ(kLongestName, header->getName());
    EXPECT_EQ(kLongestName, header->getCreator());
    // The wrapping in a string matters: two char16_t pointers would be compared by address. The
    // longest texts above need none, as one side is a string already.
    EXPECT_EQ(u"Field party", std::u16string(header->getFieldParty()));
    EXPECT_EQ(u"Client", std::u16string(header->getClient()));
    EXPECT_EQ(u"Street 1", std::u16string(header->getStreet()));
    EXPECT_EQ(u"Sheet 7", std::u16string(header->getMapReference()));
    EXPECT_EQ(kLongestComment, header->getComment());
    EXPECT_EQ(kLongestName, header->getCodelistName());
    EXPECT_EQ(-3.5f, header->getTimeZone());
    EXPECT_EQ(-18, header->getLeapSeconds());
    EXPECT_EQ(58000.5, header->getCreationTime());
    EXPECT_EQ(0.25f, header->getAvgLimitPos());
    EXPECT_EQ(0.5f, header->getAvgLimitHgt());
    EXPECT_EQ(12.75, header->getInterseptionCircle());
    EXPECT_EQ(3, header->getKind()) << "the low 16 bits";
    EXPECT_EQ(9, header->getSubKind());
    EXPECT_EQ(0xDEADBEEFu, header->getCodelistManagerTemplateId());
    EXPECT_EQ(0x8001, header->getStatusFlag());
    EXPECT_EQ(2, header->getAveragingMode());
    EXPECT_EQ(0x81, header->getDatumForAveraging());
    EXPECT_EQ(5, header->getCodeDescriptorSorting());
    EXPECT_EQ(1.0f, header->getAbsDiffLimitEasting());
    EXPECT_EQ(2.0f, header->getAbsDiffLimitNorthing());
    EXPECT_EQ(3.0f, header->getAbsDiffLimitHeight());
    EXPECT_EQ(4.0f, header->getAbsDiffLimitCartesian_X());
    EXPECT_EQ(5.0f, header->getAbsDiffLimitCartesian_Y());
    EXPECT_EQ(6.0f, header->getAbsDiffLimitCartesian_Z());
    expectRectangle(wgs84, header->getInitialRectangleWGS84());
    expectRectangle(local, header->getInitialRectangleLocal());
    expectRectangle(local2, header->getInitialRectangleLocal2());
    EXPECT_FALSE(header->getVersionFailureFlag());
    EXPECT_FALSE(header->getSemanticFailureFlag());
    // The last change is the project's own time of its last update.
    double lastUpdate = 0.0;
    ASSERT_EQ(ST4_OK, ST4_GetPrjUpdate(handle(), &lastUpdate));
    // Rules out that the comparison below holds just because both times are zero.
    EXPECT_NE(0.0, lastUpdate);
    EXPECT_EQ(lastUpdate, header->getLastModificationTime());
    // Reading must leave the header unchanged in the eyes of the object layer, even though its
    // last change is taken from another source than the record.
    EXPECT_EQ(ODM::d_ObjectC::Stored, header->get_state());
}

// A rectangle built without arguments is the measure here: the three of a new job must survive the
// way through the project record with the kinds and corners of that default.
TEST_F(ST4JobMapperTest, ANewJobReadsBackTheRectanglesItWasMadeWith)
{
    ODM::d_TransactionC transaction;
    transaction.begin();
    const JobC* header = job();
    ASSERT_NE(nullptr, header);
    const RectangleC made;
    expectRectangle(made, header->getInitialRectangleWGS84());
    expectRectangle(made, header->getInitialRectangleLocal());
    expectRectangle(made, header->getInitialRectangleLocal2());
}

// Works on the two conversions alone, without storing anything, so it can use ids and sortings
// that the open job does not have.
TEST_F(ST4JobMapperTest, TheProjectRecordCarriesTheLowBitsOfTheUniqueIdAndTheCodeDescriptorIndex)
{
    // Sorting to the stored key type, and a stored key type back.
    struct SortingT {
        std::int32_t sorting, keyType, readBack;
    };
    // Sortings 0 to 4 map to the key types 22 to 26 and 5 to 110. What lies outside, like 6 and
    // -1, is stored as 22 and therefore reads back as 0, not as the value that was set.
    const SortingT cases[] = {{0, 22, 0}, {1, 23, 1}, {2, 24, 2}, {3, 25, 3},
                              {4, 26, 4}, {5, 110, 5}, {6, 22, 0}, {-1, 22, 0}};
    for (const SortingT& c : cases) {
        SCOPED_TRACE(c.sorting);
        JobC::ValuesT values;
        values.codeDescriptorSorting = c.sorting;
        const JobC header(ObjectIdC(m_database->get_database_ref(), ODM::DCI_Job, 70000), JobC::TextsT{}, values);
        ST4_PROJECT record{};
        ODM::ST4JobMapperC::objectToRecord(header, record);
        // The record has 16 bits for the number: 70000 - 65536 = 4464.
        EXPECT_EQ(4464, record.usProjectNum);
        EXPECT_EQ(c.keyType, record.lCodeDescriptorSorting);
        // The object id is passed in beside the record, because the full 70000 can't be regained
        // from the 4464 stored there.
        EXPECT_EQ(c.readBack, ODM::ST4JobMapperC::recordToObject(record, header.get_object_id())->getCodeDescriptorSorting());
    }
    ST4_PROJECT stray{};
    // 27 follows directly on the last key type of the row but belongs to no sorting; reading falls
    // back to 0 here too.
    stray.lCodeDescriptorSorting = 27;
    EXPECT_EQ(0, ODM::ST4JobMapperC::recordToObject(stray, ObjectIdC())->getCodeDescriptorSorting());
}

// A job comes into being with its database, so the mapper refuses the calls that would make or
// remove one with 20001 and has no extent to offer. It still answers for its class id.
TEST_F(ST4JobMapperTest, AJobIsNeitherCreatedNorRemovedThroughItsMapper)
{
    ODM::d_TransactionC transaction;
    transaction.begin();
    ODM::ClassMapperI& jobs = mapper(ODM::DCI_Job);
    // The real header is used for insert and remove, so the refusal can't be put down to a bad
    // argument.
    JobC* header = job();
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { jobs.reservePrimaryKey(1); }));
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { (void)jobs.newObjectId(); }));
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { jobs.insert(header); }));
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { (void)jobs.remove(header->get_object_id()); }));
    EXPECT_EQ(nullptr, jobs.createExtentImpl());
    EXPECT_EQ(ODM::DCI_Job, jobs.getClassId());
}

TEST_F(ST4JobMapperTest, AJobWhoseLastUpdateCannotBeReadIsNotReadWithoutOne)
{
    // The record layer closes the project under the open storage: the
    // project record is still found by the database's name, its time of
    // the last update is not there to read.
    ST4_PROJECT project{};
    // Fetched while the project is still open, since the same parameters are needed to open it
    // again below.
    ASSERT_EQ(ST4_OK, ST4_GetPrjParam(handle(), &project));
    const short opened = handle();
    ASSERT_EQ(ST4_OK, ST4_Close(opened));
    const ObjectIdC id(m_database->get_database_ref(), ODM::DCI_Job, storage().getJobUniqueId());
    // read() hands over ownership of the object. The delete matters in the case the test guards
    // against, where a job is returned instead of the error.
    EXPECT_EQ(20039u, OdmTest::dbErrorOf([&] { delete mapper(ODM::DCI_Job).read(id); }))
        << "a job read as if it had never been changed";
    short reopened = -1;
    ASSERT_EQ(ST4_OK, ST4_Open(project, reopened, ST4_OPEN_EXCLUSIVE));
    // The storage was not told of the closing and still works with its old handle, so the project
    // must come back under the same number for the next read to reach it.
    ASSERT_EQ(opened, reopened);
    std::unique_ptr<ODM::d_ObjectC> read(mapper(ODM::DCI_Job).read(id));
    EXPECT_NE(0.0, dynamic_cast<const JobC&>(*read).getLastModificationTime());
}

// A cached image of the project record is read in place, with the project's
// own time of its last update; an image of another size is refused.
TEST_F(ST4JobMapperTest, ACachedProjectRecordIsReadWithTheProjectsLastUpdate)
{
    const ObjectIdC id(m_database->get_database_ref(), ODM::DCI_Job, storage().getJobUniqueId());
    ST4_PROJECT image{};
    ASSERT_EQ(ST4_OK, ST4_GetPrjParam(handle(), &image));
    // The name and the time zone are changed in the image alone. If they turn up in the object, it
    // was built from the cache and not from the stored record.
    std::strcpy(image.szName, "CACHED");
    image.fTimeZone = 5.5f;
    storage().getCache()->put(id, &image, sizeof image, -1);
    double lastUpdate = 0.0;
    ASSERT_EQ(ST4_OK, ST4_GetPrjUpdate(handle(), &lastUpdate));
    {
        // The block frees the object before the cached image it was read from is replaced.
        std::unique_ptr<ODM::d_ObjectC> read(mapper(ODM::DCI_Job).read(id));
        const JobC& header = dynamic_cast<const JobC&>(*read);
        EXPECT_EQ(u"CACHED", std::u16string(header.getName()));
        EXPECT_EQ(5.5f, header.getTimeZone());
        EXPECT_EQ(lastUpdate, header.getLastModificationTime());
    }
    // The same image under the same id, but announced as 10 bytes long. The read has to stop with
    // 20005 instead of taking those bytes for a whole project record.
    storage().getCache()->put(id, &image, 10, -1);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { delete mapper(ODM::DCI_Job).read(id); }));
}

// Stores attachments in a transaction of its own and selects them again through the extent.
// `selected` begins none itself, so its callers do, and the pointers it returns are not theirs to
// delete.
class ST4JobAttachmentMapperTest : public OdmTest::ST4JobFixture {
protected:
    // Commits attachments of these identifiers (kind = index % 3, path
    // "file<index>"); their unique ids in that order.
    std::vector<std::uint32_t> commitAttachments(const std::vector<std::u16string>& identifiers)
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        std::vector<JobAttachmentC*> made;
        for (std::size_t i = 0; i < identifiers.size(); ++i) {
            auto* attachment = new (m_database.get(), "JobAttachmentC") JobAttachmentC();
            attachment->setIdentifier(identifiers[i].c_str());
            // The kinds run 0, 1, 2 and start again, so the fourth attachment has kind 0 and the
            // path "file3".
            attachment->setKind(JobAttachmentC::KindT(i % 3));
            attachment->setFilePath(("file" + std::to_string(i)).c_str());
            made.push_back(attachment);
        }
        // The checkpoint writes the new objects and so gives them their unique ids, while the
        // transaction goes on and the pointers can still be used. The ids are collected before the
        // commit ends it.
        transaction.checkpoint();
        std::vector<std::uint32_t> ids;
        for (const JobAttachmentC* attachment : made) {
            ids.push_back(attachment->get_unique_id());
        }
        transaction.commit();
        return ids;
    }

    std::vector<JobAttachmentC*> selected(ODM::SortorderEnumT order, std::int32_t key,
                                          const ODM::AnyFilterC* filter = nullptr)
    {
        ODM::d_ExtentC<JobAttachmentC> extent(m_database.get(), false);
        const ODM::SortCriterionC<JobAttachmentC> sort(order, key);
        ODM::d_IteratorC<ODM::d_RefC<JobAttachmentC>> iterator;
        // Selecting through the base class lets a filter in that was not made for attachments,
        // which is what one of the tests needs.
        static_cast<ODM::d_Extent_BaseC&>(extent).select(filter, &sort, iterator, nullptr);
        std::vector<JobAttachmentC*> elements;
        for (; iterator.not_done(); iterator.advance()) {
            elements.push_back(iterator.get_element().get());
        }
        return elements;
    }
};

std::string utf8(const char16_t* text)
{
    // A UTF-16 unit takes at most three bytes in UTF-8, as a surrogate pair makes four bytes out
    // of two units. The extra byte is for the closing zero.
    char buffer[3 * JobAttachmentC::MAX_IDENTIFIER_SIZE + 1] = {};
    (void)ODM::WStringC<JobAttachmentC::MAX_IDENTIFIER_SIZE>(text).convertToUtf8(buffer, sizeof buffer);
    return buffer;
}

TEST_F(ST4JobAttachmentMapperTest, AttachmentsSelectByUniqueIdAndIdentifierWhateverTheFilter)
{
    const std::vector<std::u16string> identifiers = {u"photo", u"Photo", u"10", u"9", u"a b", u"\u00DCbersicht", u"_"};
    const std::vector<std::uint32_t> ids = commitAttachments(identifiers);
    std::vector<std::string> utf8Identifiers;
    for (const std::u16string& identifier : identifiers) {
        utf8Identifiers.push_back(utf8(identifier.c_str()));
    }
    const std::vector<std::string> expected = OdmTest::sortedInTheCLocale(utf8Identifiers);
    // A list of another length means that the sort program gave no usable answer; the test stops
    // here with that hint instead of reporting a wrong order.
    ASSERT_EQ(identifiers.size(), expected.size()) << "LC_ALL=C sort is needed";

    ODM::d_TransactionC transaction;
    transaction.begin();
    const ODM::ApplTypeFilterC notForAttachments(15000, false);
    // The casts give both entries the same type, without which the type of the list could not be
    // deduced.
    for (const ODM::AnyFilterC* filter : {static_cast<const ODM::AnyFilterC*>(nullptr),
                                          static_cast<const ODM::AnyFilterC*>(&notForAttachments)}) {
        SCOPED_TRACE(filter == nullptr ? "without filter" : "with a filter");
        std::vector<std::string> byIdentifier;
        for (const JobAttachmentC* attachment : selected(ODM::SO_Ascending, 1, filter)) {
            byIdentifier.push_back(utf8(attachment->getIdentifier()));
        }
        EXPECT_EQ(expected, byIdentifier);
        std::vector<std::uint32_t> byId;
        for (const JobAttachmentC* attachment : selected(ODM::SO_Descending, 0, filter)) {
            byId.push_back(attachment->get_unique_id());
        }
        std::vector<std::uint32_t> descending = ids;
        // Sorting through reverse iterators puts the largest id first, to match the descending
        // selection by key 0.
        std::sort(descending.rbegin(), descending.rend());
        EXPECT_EQ(descending, byId);
    }
    ODM::d_ExtentC<JobAttachmentC> extent(m_database.get(), false);
    EXPECT_EQ(identifiers.size(), extent.cardinality());
    // One without a block stores none and loads without one.
    for (const JobAttachmentC* attachment : selected(ODM::SO_Ascending, 0)) {
        EXPECT_EQ(nullptr, attachment->peekGenericResult());
    }
}

// The expected table is built from the loaded attachments and then compared with what printDBG
// writes to the standard output, character by character.
TEST_F(ST4JobAttachmentMapperTest, PrintDbgPrintsEveryAttachmentInTheRowsOfItsFormat)
{
    const std::vector<std::uint32_t> ids = commitAttachments({u"Plan", u"\u20ACuro-Note", u""});
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        // The first attachment alone gets a block, so the size column is checked both for an
        // attachment with a block and for those without one.
        JobAttachmentC* withBlock = selected(ODM::SO_Ascending, 0).front();
        withBlock->getGenericResult("A")->setVariant("Sheet", ODM::VariantC(ODM::VariantC::VT_Long, 3));
        transaction.commit();
    }
    // The same format strings through printf, from what the records hold.
    std::string expected = ">>>>>> STORED JOB ATTACHMENTS >>>>>\n\n";
    expected += " RecNum | Kind | Identifier       | BLOB-size | Attached file   \n";
    const std::string dashes = std::string(74, '-') + "\n";
    expected += dashes;
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Ascending by key 0 is the order in which the attachments were made, so position i
        // belongs to ids[i].
        const JobAttachmentC* attachment = selected(ODM::SO_Ascending, 0)[i];
        std::uint16_t blobSize = 0;
        // The size of the block's serialized form.
        (void)ODM::blockToBlob(attachment->peekGenericResult(), blobSize);
        char row[512];
        // The width of %16s counts bytes: the second identifier has 9 characters but 11 bytes and
        // gets 5 blanks in front. The empty one becomes 16 blanks.
        std::snprintf(row, sizeof row, " %6lu | %3u  | %16s |   %5u   | %s \n", static_cast<unsigned long>(ids[i]),
                      unsigned(attachment->getKind()), utf8(attachment->getIdentifier()).c_str(), unsigned(blobSize),
                      attachment->getFilePath());
        expected += row;
    }
    expected += dashes;
    transaction.commit();
    // The mapper is fetched before the capture starts, so the captured text holds just what
    // printDBG writes.
    ODM::ClassMapperI* attachments = storage().createClassMapper(ODM::DCI_JobAttachment);
    testing::internal::CaptureStdout();
    attachments->printDBG();
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
}

}  // namespace ST4JobMapperTests
