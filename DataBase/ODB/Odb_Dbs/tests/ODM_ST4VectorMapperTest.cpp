// Vectors stored through their mapper in a real job: the record laid out
// by hand, modes and kinds kept to their low byte, the two orders and a
// find by vector id, a second vector of one id refused, and the table of
// printDBG.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"

#include "ODB/Odb_Dbs/ODM_ST4VectorMapper.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Vector.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4VectorMapperTests {

using ODM::VectorC;

// The fixture supplies the database, the transactions and the selections; this class adds a maker
// of vectors that are to be stored. Tests that check single bytes or bad ids build a plain VectorC
// instead and call the mapper directly.
class ST4VectorMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // The placement arguments hand the new vector to the database, so a later commit takes it up
    // without a further call. One test relies on this and drops the returned pointer. Call it
    // inside an open transaction, as the tests do.
    VectorC* newVector(const char16_t* id, VectorC::HorizDistModeT mode, double distance)
    {
        auto* vector = new (m_database.get(), "VectorC") VectorC(id);
        vector->setHorizDistMode(mode);
        vector->setHorizDistance(distance);
        return vector;
    }
};

// Converts one vector whose field values have recognisable bytes and compares the whole record, so
// a moved field, a changed width or another byte order shows up at its offset.
TEST_F(ST4VectorMapperTest, TheRecordIsTheHundredAndFiftyTwoBytesLaidOutByHand)
{
    const ODM::DatabaseRefC database = m_database->get_database_ref();
    // Makes references from an id alone. The two points need not exist in the job, since the
    // record keeps just their 32-bit unique ids.
    const auto point = [&](std::uint32_t id) {
        return ODM::d_RefC<ODM::TechnicalPointC>(ODM::ObjectIdC(database, ODM::DCI_TechnicalPoint, id));
    };
    // "V€1": V, E2 82 AC, 1.
    VectorC vector(ODM::ObjectIdC(database, ODM::DCI_Vector, 0x01020304u), u"V\u20AC1", point(0x0A0B), point(0x0C0D),
                   300, 1234.5678, VectorC::BearingC{0x1FF, -3.25, 7, 0.125f}, 0x102, -12.5f, 1.5f, -2.5f, -0.001,
                   1.25, 58000.75);
    ST4_VECTOR record;
    std::memset(static_cast<void*>(&record), 0xEE, sizeof record);  // every byte is written
    ODM::ST4VectorMapperC::BlobsT blobs;
    ODM::ST4VectorMapperC::objectToRecord(vector, record, blobs);

    // The zeros stand for the unused tail of the id and the gaps between fields, such as bytes 54
    // and 55 before the time stamp at 56. With the 0xEE fill above, a byte the mapper skips fails
    // as 238 against 0.
    std::vector<std::uint8_t> golden(152, 0);
    const auto put = [&golden](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), golden.begin() + std::ptrdiff_t(offset));
    };
    put(0, {0x04, 0x03, 0x02, 0x01});                          // unique id
    // 49 bytes are enough for 16 characters of three UTF-8 bytes each and the closing zero: 16 * 3
    // + 1. This id takes five of them, as the euro sign alone needs three.
    put(4, {'V', 0xE2, 0x82, 0xAC, '1'});                      // vector id, 49 bytes
    put(53, {1});                                              // has a horizontal distance
    // Numbers lie low byte first: 58000.75 is the double 0x40EC521800000000, so its four zero
    // bytes come before 18 52 EC 40.
    put(56, {0x00, 0x00, 0x00, 0x00, 0x18, 0x52, 0xEC, 0x40});  // time stamp 58000.75
    put(64, {0x0B, 0x0A, 0x00, 0x00});                         // base point
    put(68, {0x02});                                           // slope definition kind 0x102, low byte
    put(72, {0x0D, 0x0C, 0x00, 0x00});                         // end point
    // 300 is 0x12C, of which the low byte 0x2C, or 44, is kept; the three bytes after it stay
    // zero.
    put(80, {44});                                             // mode 300, low byte
    put(88, {0xAD, 0xFA, 0x5C, 0x6D, 0x45, 0x4A, 0x93, 0x40});  // horizontal distance 1234.5678
    put(96, {0xFF});                                           // bearing kind 0x1FF, low byte
    put(104, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0xC0}); // bearing value -3.25
    // The vector was given 7 here; any bit pattern but the plain 1 would fail.
    put(112, {1});                                             // bearing flag set
    put(116, {0x00, 0x00, 0x00, 0x3E});                        // bearing second value 0.125
    put(120, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x3F}); // slope angle 1.25
    put(128, {0x00, 0x00, 0x48, 0xC1});                        // percentage -12.5
    put(132, {0x00, 0x00, 0xC0, 0x3F});                        // H 1.5
    put(136, {0x00, 0x00, 0x20, 0xC0});                        // V -2.5
    put(144, {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0xBF}); // height difference -0.001
    static_assert(sizeof(ST4_VECTOR) == 152);
    std::vector<std::uint8_t> stored(sizeof record);
    std::memcpy(stored.data(), &record, stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The casts make a failure print numbers, where a uint8_t would be printed as a character.
        EXPECT_EQ(int(golden[i]), int(stored[i])) << "byte " << i;
    }

    // Read back: the low bytes, the flag as its bit, no distance flag kept.
    const std::unique_ptr<VectorC> back = ODM::ST4VectorMapperC(storage()).recordToObject(record, vector.get_object_id());
    EXPECT_EQ(std::u16string(u"V\u20AC1"), back->getVectorId());
    EXPECT_EQ(44, back->getHorizDistMode());
    EXPECT_EQ(2, back->getSlopeDefKind());
    EXPECT_EQ(0xFF, back->getBearing().first);
    EXPECT_EQ(1, back->getBearing().second);
    EXPECT_EQ(0x0A0Bu, back->getBasePoint().get_object_id().get_unique_id());
    // The record holds no class id for its points, so the mapper itself has to supply the
    // technical point class when it rebuilds the references.
    EXPECT_EQ(ODM::DCI_TechnicalPoint, back->getEndPoint().get_object_id().get_class_id());
    EXPECT_EQ(ODM::d_ObjectC::Stored, back->get_state());
}

// Sixteen characters pass, seventeen do not, and bytes that are no valid UTF-8 are refused with a
// code of their own.
TEST_F(ST4VectorMapperTest, StoredIdsOutsideTheLimitsAreRefused)
{
    VectorC vector(u"0123456789ABCDEF");
    ST4_VECTOR record{};
    ODM::ST4VectorMapperC::BlobsT blobs;
    ODM::ST4VectorMapperC::objectToRecord(vector, record, blobs);
    EXPECT_STREQ("0123456789ABCDEF", record.szVectorId);
    ODM::ST4VectorMapperC mapper(storage());
    const ODM::ObjectIdC id(m_database->get_database_ref(), ODM::DCI_Vector, 1);
    // Seventeen characters and the end zero still fit the 49-byte field, so what is tested is the
    // limit on characters and not the size of the buffer.
    std::strcpy(record.szVectorId, "0123456789ABCDEFG");
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { (void)mapper.recordToObject(record, id); }));
    // C0 80 is an overlong form of the zero character, which UTF-8 forbids. A lenient decoder
    // would turn it into an empty id instead of an error.
    std::strcpy(record.szVectorId, "\xC0\x80");
    EXPECT_EQ(30009u, OdmTest::dbErrorOf([&] { (void)mapper.recordToObject(record, id); }));
}

// Key 0 orders by unique id and key 1 by vector id. The ids are created as b, C, a, so that the
// two orders differ.
TEST_F(ST4VectorMapperTest, VectorsComeByUniqueIdOrVectorIdAndAnIdIsUsedOnce)
{
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newVector(u"b", 1, 1.0), newVector(u"C", 2, 2.0), newVector(u"a", 0, 3.0)};
    });
    reopen();
    begin();
    EXPECT_EQ(ids, selected<VectorC>(nullptr, ODM::SO_Ascending, 0));
    // The order is C, a, b: upper case comes before lower case, as the character codes have it and
    // not the alphabet.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[1], ids[2], ids[0]}), selected<VectorC>(nullptr, ODM::SO_Ascending, 1));
    EXPECT_EQ(ids, selected<VectorC>(nullptr, ODM::SO_Ascending, 5)) << "an unknown key orders by unique id";
    const VectorC* loaded = load<VectorC>(ids[2]);
    ASSERT_NE(nullptr, loaded);
    // The distance value survives storing, but the flag that says there is one does not come back
    // with it.
    EXPECT_FALSE(loaded->hasHorizDistance());
    EXPECT_EQ(3.0, loaded->getHorizDistance());
    EXPECT_FALSE(loaded->hasBasePoint());

    ODM::d_ExtentC<VectorC> extent(m_database.get(), false);
    const ODM::SortCriterionC<VectorC> byId(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<VectorC>> iterator;
    extent.select(nullptr, &byId, iterator, nullptr);
    // An unstored vector serves as the search pattern. The search uses the same criterion the
    // selection was sorted by, so the vector id is what has to match.
    VectorC pattern(u"b");
    ASSERT_TRUE(extent.find(iterator, &pattern, &byId, 1));
    EXPECT_EQ(ids[0], iterator.get_element().get_object_id().get_unique_id());
    // "B" differs from the stored "b" in case alone and must not be found.
    VectorC missing(u"B");
    EXPECT_FALSE(extent.find(iterator, &missing, &byId, 1));
    m_transaction.reset();

    begin();
    // Creating the second "a" raises nothing; the clash with the stored one is reported at commit,
    // as error 10005 whose text carries that of 40004.
    newVector(u"a", 0, 0.0);
    std::string text;
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40004u)) << text;
}

// Checks the printed table character by character, first for a job without vectors and then for
// two rows. The mode 300 of the first row prints as 44, since the stored low byte is what is read.
TEST_F(ST4VectorMapperTest, PrintDbgWritesTheVectorTable)
{
    ODM::ST4VectorMapperC mapper(storage());
    // 55 is the width of the column heading row, its trailing blanks included.
    const std::string dashes(55, '-');
    const std::string heading = ">>>>>> STORED VECTORS >>>>>\n"
                                "\n"
                                "VecNum | VectorID         | HDistMode | dHorizDist     \n" +
                                dashes + "\n";
    EXPECT_EQ(heading + dashes + "\n", OdmTest::printDbgOutput(mapper)) << "an empty job";

    const std::vector<std::uint32_t> ids =
        commit([&] { return std::vector<ODM::d_ObjectC*>{newVector(u"V1", 300, 12.5), newVector(u"SIXTEEN-CHARS-XY", 0, -0.25)}; });
    // The expected rows contain the unique ids as literal text, so other ids would make the
    // comparison below meaningless; the test stops here instead.
    ASSERT_EQ((std::vector<std::uint32_t>{1, 2}), ids) << "the keys the table below was written for";
    EXPECT_EQ(heading +
                  "    1  |               V1 |        44 | 12.5000  \n"
                  "    2  | SIXTEEN-CHARS-XY |         0 | -0.2500  \n" +
                  dashes + "\n",
              OdmTest::printDbgOutput(mapper));
}

}  // namespace ST4VectorMapperTests
