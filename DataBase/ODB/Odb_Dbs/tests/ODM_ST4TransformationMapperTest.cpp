// Transformations and transformation sets stored through their mappers:
// the records they fill against bytes written out by hand, every kind of
// parameters stored in a job, reopened and read back bit for bit, records
// the mappers refuse, the failures of the record layer raised as the
// class their code names, and selections by status, kind and name.
#include "ODM_ST4GoldenBytes.h"
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4SweptJob.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TransformationSetMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_TransformationFilter.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include "ODM_WString.h"
#include "os/FixedText.h"

#include <gtest/gtest.h>

#include "KillSweep.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4TransformationMapperTests {

using ODM::TransformationC;
using ODM::TransformationSetC;
using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<std::uint32_t>;
using namespace OdmTest::GoldenBytes;

// A record of `size` zero bytes with `runs` (offset, bytes) written in.
Bytes golden(std::size_t size, const std::vector<std::pair<std::size_t, Bytes>>& runs)
{
    // Starting from zeros makes every byte not named in a run an assertion too: padding, the rest
    // of a name and the unused end of a parameter area must all be zero. The runs are copied
    // without a range check, so offset plus length has to stay within size.
    Bytes bytes(size, 0);
    for (const auto& [offset, run] : runs) {
        std::copy(run.begin(), run.end(), bytes.begin() + std::ptrdiff_t(offset));
    }
    return bytes;
}

// The whole object representation is taken, padding included, so comparing two results is stricter
// than comparing the records field by field.
template <class RecordT>
Bytes bytesOf(const RecordT& record)
{
    const auto* at = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(at, at + sizeof record);
}

// The record a mapper fills, over a record of 0xA5 bytes.
template <class MapperT, class ObjectT>
typename MapperT::RecordT recordOf(ObjectT& object)
{
    typename MapperT::RecordT record;
    // The filler makes a byte the mapper leaves alone show up as 0xA5 in a comparison with a
    // golden record, where a zeroed record would hide it. The cast to void* tells the compiler
    // that overwriting a class object bytewise is intended.
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
    typename MapperT::BlobsT blobs;
    // The mapper writes record and blobs together; only the record is returned, the blobs are
    // dropped here.
    MapperT::objectToRecord(object, record, blobs);
    return record;
}

// A 3D Helmert block with every value set, each distinct.
ODM::Helmert3dTrfParamC helmert3d()
{
    ODM::Helmert3dTrfParamC block;
    // The two bytes differ, so the golden record shows their order: 0x417F is expected as 0x7F,
    // 0x41 at offset 120.
    block.setFlags(0x417F);
    block.setHeightKind(ODM::TransformationParamC::HeightKindT(3));
    block.setRotationOriginalX(1.0);
    block.setRotationOriginalY(2.0);
    block.setRotationOriginalZ(3.0);
    block.setShiftdX(4.0);
    block.setShiftdY(0.5);
    block.setShiftdZ(-1.0);
    block.setRotationX(1.5);
    block.setRotationY(0.25);
    block.setRotationZ(8.0);
    block.setScale(-2.0);
    block.setModelKind(ODM::TransformationModelKindT(0x102));  // its low byte is stored
    return block;
}

// Adds to the shared fixture a one-call commit of a transformation and a direct look at the stored
// record. With both, a test can compare what a mapper produces with what the record layer really
// holds.
class ST4TransformationMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // A stored transformation of these values; its unique id.
    std::uint32_t commitTransformation(const char16_t* name, std::uint8_t status,
                                       const ODM::TransformationParamC* parameters)
    {
        // The modification time is fixed at 256.0, the value the golden records expect as k256 at
        // offset 8. The object is created in the database inside the callback, so it belongs to
        // the transaction that commit runs around it.
        return commit([&] {
            return std::vector<ODM::d_ObjectC*>{new (m_database.get(), "TransformationC")
                                                    TransformationC(name, 256.0, status, parameters)};
        })[0];
    }

    // The record the record layer holds for a unique id.
    template <class RecordT>
    RecordT storedRecord(std::uint32_t uniqueId, ST4_KEYTYPE key, void (*setKey)(RecordT&, std::uint32_t))
    {
        // The record serves twice: it carries the key into the search and receives the record
        // found. Everything but the key starts at zero.
        RecordT record{};
        setKey(record, uniqueId);
        ST4_ITERATORSTATE state{};
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning
        // void. After a failed search the caller still gets the record, and its own comparisons
        // fail as well.
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), record, state, key, ST4_COMP_EQUAL, 0));
        return record;
    }
    ST4_TRANSFORM storedTransformation(std::uint32_t uniqueId)
    {
        return storedRecord<ST4_TRANSFORM>(uniqueId, ST4_KEY_TRF_NUMBER, &ODM::ST4TransformationRecordTraitsT::setKey);
    }
};

// The two parts are stored before the hybrid that refers to them, since the hybrid's record
// consists of their unique ids. The records compared are made from objects loaded from the job, so
// reading and filling are both exercised.
TEST_F(ST4TransformationMapperTest, ThreeDimensionalHelmertAndHybridRecordsAreTheBytesOfTheirLayout)
{
    const ODM::Helmert3dTrfParamC helmert = helmert3d();
    const std::uint32_t location = commitTransformation(u"Lage", 0, &helmert);
    const std::uint32_t height = commitTransformation(u"H\u00F6he", 0, nullptr);
    ODM::Hybrid3dTrfParamC hybrid;
    // The parts are given as references by unique id; in the golden record they return as four
    // bytes each at offsets 120 and 124, followed by the height kind 4 at 128.
    hybrid.setLocationTransformation(refTo<TransformationC>(location));
    hybrid.setHeightTransformation(refTo<TransformationC>(height));
    hybrid.setHeightKind(ODM::TransformationParamC::HeightKindT(4));
    const std::uint32_t helmertId = commitTransformation(u"Hz", 0x85, &helmert);
    const std::uint32_t hybridId = commitTransformation(u"\u00C4x", 0x01, &hybrid);
    // The golden records write an id as a single byte followed by zeros, which holds only below
    // 256.
    ASSERT_LT(std::max(helmertId, hybridId), 256u);

    // Key, time 256.0, kind, status, name, then the parameter area at 120.
    const Bytes helmertRecord = golden(
        248, {{0, {std::uint8_t(helmertId)}},
              {8, k256},
              {16, {1, 0x85, 'H', 'z'}},
              {120, {0x7F, 0x41, 3}},
              {128, kOne},
              {136, kTwo},
              {144, kThree},
              {152, kFour},
              {160, kHalf},
              {168, kMinusOne},
              {176, kOneAndHalf},
              {184, kQuarter},
              {192, kEight},
              {200, kMinusTwo},
              {208, {0x02}}});
    // The name in UTF-8; the parts as the unique ids they refer to.
    const Bytes hybridRecord =
        golden(248, {{0, {std::uint8_t(hybridId)}},
                     {8, k256},
                     {16, {5, 0x01, 0xC3, 0x84, 'x'}},
                     {120, {std::uint8_t(location), 0, 0, 0, std::uint8_t(height), 0, 0, 0, 4}}});
    // Loading needs a running transaction; the ones that stored the four transformations are
    // already over.
    begin();
    EXPECT_EQ(helmertRecord, bytesOf(recordOf<ODM::ST4TransformationMapperC>(*load<TransformationC>(helmertId))));
    EXPECT_EQ(hybridRecord, bytesOf(recordOf<ODM::ST4TransformationMapperC>(*load<TransformationC>(hybridId))));
}

// For each kind the record of a transient original is kept as the expectation, the job is
// reopened, and the record made from the loaded object is compared with it byte for byte. A second
// comparison reads the stored record directly, so an error that writing and reading share would
// still show.
TEST_F(ST4TransformationMapperTest, EveryKindWithTheLongestNameReadsBackBitForBitAfterReopening)
{
    // The parameters are made by a function because the kinds are different classes; each call
    // hands over a fresh block owned by the caller. The position in the table matters: entry i
    // must be the kind with the value i, which the loop over the loaded objects checks.
    struct KindT {
        const char* name;
        std::function<std::unique_ptr<ODM::TransformationParamC>()> make;
    };
    // Every parameter of each kind set, none to its default.
    const KindT kinds[] = {
        {"undefined", [] { return std::make_unique<ODM::UndefinedTrfParamC>(); }},
        {"3D Helmert", [] { return std::make_unique<ODM::Helmert3dTrfParamC>(helmert3d()); }},
        {"2D Helmert",
         [] {
             auto block = std::make_unique<ODM::Helmert2dTrfParamC>();
             // All sixteen bits set, so a flag field narrowed anywhere on the way would lose some.
             block->setFlags(0xFFFF);
             block->setRotationOriginalX(-6378137.125);
             // Far below the range of a float: a detour through single precision would turn it
             // into zero. Values such as 0.1 and -0.2 below have no exact binary form, so rounding
             // on the way would change their bits.
             block->setRotationOriginalY(1e-300);
             block->setShiftdX(0.1);
             block->setShiftdY(-0.2);
             block->setRotation(3.0e-6);
             block->setScale(1.0000012);
             block->setModelKind(ODM::TransformationModelKindT(255));
             return block;
         }},
        {"2D affine",
         [] {
             auto block = std::make_unique<ODM::Affine2dTrfParamC>();
             // All eight differ in size and alternate in sign, so two coefficients exchanged
             // between writing and reading cannot go unnoticed.
             const double values[] = {1.1, -2.2, 3.3, -4.4, 5.5, -6.6, 7.7, -8.8};
             block->setX0(values[0]);
             block->setY0(values[1]);
             block->setA0(values[2]);
             block->setA1(values[3]);
             block->setA2(values[4]);
             block->setB0(values[5]);
             block->setB1(values[6]);
             block->setB2(values[7]);
             return block;
         }},
        {"1D approximation",
         [] {
             auto block = std::make_unique<ODM::Approx1dTrfParamC>();
             block->setFlags(0x8001);
             // 200 does not fit a signed char, so a height kind read back with a sign would come
             // out negative.
             block->setHeightKind(ODM::TransformationParamC::HeightKindT(200));
             block->setX0(600000.5);
             block->setY0(200000.25);
             block->setParA(0.125);
             block->setParB(-1e-5);
             block->setParC(2e-5);
             return block;
         }},
        {"hybrid",
         [] {
             auto block = std::make_unique<ODM::Hybrid3dTrfParamC>();
             // The two parts are left empty on purpose; the end of the test looks at what an empty
             // reference becomes after reading.
             block->setHeightKind(ODM::TransformationParamC::HeightKindT(7));
             return block;
         }},
        {"3D affine with collocation",
         [] {
             auto block = std::make_unique<ODM::AffineCol3dTrfParamC>();
             block->setHeightKind(ODM::TransformationParamC::HeightKindT(9));
             block->setX0(1.0);
             block->setY0(2.0);
             block->setZ0(3.0);
             block->setA11(1.01);
             block->setA12(1.02);
             block->setA21(2.01);
             block->setA22(2.02);
             block->setA31(3.01);
             block->setA32(3.02);
             block->setPhi0(0.83);
             block->setLambda0(0.14);
             block->setSigXY(0.01);
             block->setSigH(0.02);
             block->setCharDist(5000.0);
             // Above the largest signed 32-bit number, while the count below it is exactly that
             // number: the pair covers both sides of the sign bit.
             block->setNumberObservations(0xFFFFFFF0u);
             block->setNumberPosObservations(0x7FFFFFFFu);
             return block;
         }},
    };
    // The bytes of the parameter area each kind fills.
    const std::size_t kBlockSizes[] = {0, 89, 57, 64, 48, 9, 128};
    // 32 characters of three UTF-8 bytes each: 96 bytes.
    const std::u16string longest(TransformationC::MAX_NAME_LENGTH, u'\u20AC');
    // ids and written run parallel to the table of kinds; index i means the same kind in all
    // three.
    std::vector<std::uint32_t> ids;
    std::vector<ST4_TRANSFORM> written;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        std::u16string name = longest;
        name[0] = char16_t(u'\u20A0' + i);  // the names of a job differ, in three bytes too
        const auto parameters = kinds[i].make();
        // The status keeps its top bit set and differs for each kind, from 0x80 for the first to
        // 0x86 for the last.
        ids.push_back(commitTransformation(name.c_str(), std::uint8_t(0x80 | i), parameters.get()));
        // A second object with the same values that never enters the database. Its record is what
        // the loaded object has to reproduce, and it is taken before the job is reopened.
        TransformationC original(name.c_str(), 256.0, std::uint8_t(0x80 | i), parameters.get());
        written.push_back(recordOf<ODM::ST4TransformationMapperC>(original));
    }
    // From here on everything is read through a job opened anew, not through the session that
    // wrote it.
    reopen();
    begin();
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const TransformationC* loaded = load<TransformationC>(ids[i]);
        EXPECT_EQ(ODM::TransformationKindT(i), loaded->getTransformationKind());
        // recordOf deduces the object type from its argument, so the const pointer would hand the
        // mapper a const object. The cast takes the const away for the call.
        ST4_TRANSFORM again = recordOf<ODM::ST4TransformationMapperC>(*const_cast<TransformationC*>(loaded));
        // The loaded object fills in its unique id, the transient one 0. Without the reset the
        // comparison would fail for each kind on that field alone.
        again.ulTrfNum = 0;  // the original was transient
        EXPECT_EQ(bytesOf(written[i]), bytesOf(again));
        // The record layer kept the fields as the mapper filled them (the
        // area past a kind's block is not the record's).
        const ST4_TRANSFORM stored = storedTransformation(ids[i]);
        // Only the bytes of the kind's own block are compared. For the 3D Helmert kind that is 89:
        // its last byte, the model kind, lies at offset 208 of the record and the area begins at
        // 120, so 208 - 120 + 1. For the undefined kind the length is 0 and the comparison holds
        // trivially.
        EXPECT_EQ(0, std::memcmp(stored.abParams, written[i].abParams, kBlockSizes[i]));
        EXPECT_STREQ(written[i].szName, stored.szName);
        // 32 characters of three bytes each arrive uncut and still terminated.
        EXPECT_EQ(96u, std::strlen(stored.szName));
        EXPECT_EQ(written[i].ucKind, stored.ucKind);
        EXPECT_EQ(written[i].ucAttr, stored.ucAttr);
    }
    // The hybrid's empty parts come back as references to unique id 0.
    const auto* hybrid =
        dynamic_cast<const ODM::Hybrid3dTrfParamC*>(load<TransformationC>(ids[5])->getTransformationParameters());
    // The cast yields null if the parameters came back as another kind; the test stops here rather
    // than dereference it below.
    ASSERT_NE(nullptr, hybrid);
    EXPECT_EQ(0u, hybrid->getLocationTransformation().get_object_id().get_unique_id());
    // An empty part is still typed: its id is 0, but the reference names the transformation class.
    EXPECT_EQ(ODM::DCI_Transformation, hybrid->getHeightTransformation().get_object_id().get_class_id());
}

// The records are added through the record layer itself, past the mapper, so that the checks made
// while reading are the ones under test.
TEST_F(ST4TransformationMapperTest, AStoredKindOrNameTheMapperDoesNotKnowIsRefusedOnReading)
{
    struct CaseT {
        const char* name;
        std::uint8_t kind;
        const char* storedName;
        unsigned long error;
    };
    // One character more than a transformation's name may have. The string has to outlive the
    // table below, which keeps only a pointer into it.
    const std::string thirtyThree(33, 'x');
    // Kind 7 is the first value after the seven known kinds 0 to 6, and 255 the last a byte can
    // hold. In the text that is not UTF-8, 0xC3 announces a two-byte character, but 0x28 is no
    // continuation byte.
    const CaseT cases[] = {
        {"kind 7", 7, "Seven", 20006},
        {"kind 255", 255, "Last", 20006},
        {"33 characters", 1, thirtyThree.c_str(), 20027},
        {"not UTF-8", 1, "\xC3\x28", 30009},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ST4_TRANSFORM record{};
        record.ucKind = c.kind;
        OS::copyText(record.szName, c.storedName);
        // The record layer assigns the primary key into the record; it must be there before the
        // record is added, and the load below uses the same number.
        ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(handle(), record));
        ASSERT_EQ(ST4_OK, ST4_Add(handle(), record));
        // The load has to meet the record in a job opened after it was written.
        reopen();
        begin();
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { (void)load<TransformationC>(record.ulTrfNum); }));
        // The transaction is dropped before the next pass adds its record and reopens the job.
        m_transaction.reset();
    }
}

// Calls insert on the class mapper directly, so that the exception is seen as the mapper raises
// it. Committing the same transaction afterwards shows how the failure looks from there.
TEST_F(ST4TransformationMapperTest, AFailedInsertRaisesTheErrorClassOfItsCode)
{
    (void)commitTransformation(u"Taken", 0, nullptr);
    struct CaseT {
        const char* name;
        const char16_t* transformation;
        unsigned long code;
        bool constraint;
    };
    // An empty name breaks the record layer's text rule (3334), a name
    // the job has twice its unique-name rule (3340).
    const CaseT cases[] = {
        {"empty name", u"", 30003, false},
        {"name taken", u"Taken", 40004, true},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in a transaction of its own, because the refused object remains part of
        // the transaction it was created in.
        begin();
        auto* transformation =
            new (m_database.get(), "TransformationC") TransformationC(c.transformation, 256.0, 0, nullptr);
        try {
            storage().createClassMapper(ODM::DCI_Transformation)->insert(transformation);
            // Reached only when insert returns; without it a case that raises nothing would pass
            // unnoticed.
            ADD_FAILURE() << "the insert was not refused";
        } catch (const ODM::DbErrorC& error) {
            EXPECT_EQ(c.code, error.GetKind());
            // Together with the next check this demands exactly one of the two classes: for 40004
            // a constraint error that is no runtime error, for 30003 the reverse.
            EXPECT_EQ(c.constraint, dynamic_cast<const ODM::ConstraintErrorC*>(&error) != nullptr);
            EXPECT_EQ(!c.constraint, dynamic_cast<const ODM::RuntimeErrorC*>(&error) != nullptr);
        }
        // A commit ends with the transaction's 10005 and the failure's text.
        std::string text;
        // The new object still waits to be stored, so the commit fails as well. The text is
        // fetched along with the code, because the original failure can be recognised only there.
        EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
        EXPECT_TRUE(OdmTest::carriesTextOf(text, c.code)) << text;
        m_transaction.reset();
    }
}

// Five transformations are chosen so that the status bits, the kinds and the order of names each
// split them differently. No wrong filter or sort field can then give the right answer by accident
// of equal sets.
TEST_F(ST4TransformationMapperTest, SelectionsTestStatusAndKindOnEveryTransformationAndSortByName)
{
    const ODM::Helmert3dTrfParamC helmert;
    const ODM::Affine2dTrfParamC affine;
    // The elements of a braced list are evaluated from left to right, so the transformations are
    // committed in the order written and ids[0] is the one named d.
    const Ids ids = {commitTransformation(u"d", 0x00, &helmert), commitTransformation(u"C", 0x01, &helmert),
                     commitTransformation(u"b", 0x03, &affine), commitTransformation(u"A", 0x02, nullptr),
                     commitTransformation(u"e", 0x01, &affine)};
    begin();
    struct CaseT {
        const char* name;
        std::function<std::unique_ptr<ODM::AnyFilterC>()> filter;
        Ids passing;
    };
    // Yields a function that makes the filter, so that a case can build a fresh one when its turn
    // comes. The masks are captured by value, since the arguments are gone by then. A status
    // passes when it has all bits of the first mask and none of the second: 0x03 in the first lets
    // 0x03 through but neither 0x01 nor 0x02.
    const auto status = [](std::uint8_t positive, std::uint8_t negative) {
        return [=] { return std::make_unique<ODM::TrfStatusFilterC>(positive, negative); };
    };
    // With exclusion the kind named is the one left out; the transformation without parameters
    // then passes along with the affine ones.
    const auto kind = [](ODM::TransformationKindT kind, bool exclusion) {
        return [=] { return std::make_unique<ODM::TrfKindFilterC>(kind, exclusion); };
    };
    // The passing ids are listed in the order of storing, because the comparison below is made on
    // the order as well as on the members.
    const CaseT cases[] = {
        {"flag 0x01 set", status(0x01, 0x00), {ids[1], ids[2], ids[4]}},
        {"flag 0x01 clear", status(0x00, 0x01), {ids[0], ids[3]}},
        // Every bit of the positive mask.
        {"flags 0x03 set", status(0x03, 0x00), {ids[2]}},
        {"no masks", status(0x00, 0x00), ids},
        {"3D Helmert", kind(ODM::TRF_Helmert3d, false), {ids[0], ids[1]}},
        {"all but 3D Helmert", kind(ODM::TRF_Helmert3d, true), {ids[2], ids[3], ids[4]}},
        {"no kind listed", [] { return std::make_unique<ODM::TrfKindFilterC>(); }, {}},
        // What the parameter dialog offers: 3D Helmert without flag 0x01.
        {"list",
         [] {
             // A transformation must pass both filters of the list. ids[0] and ids[3] lack flag
             // 0x01, ids[0] and ids[1] are 3D Helmert, so only ids[0] remains.
             auto list = std::make_unique<ODM::FilterListC<TransformationC, ODM::FT_TransformationList>>(true);
             ODM::TrfStatusFilterC unflagged(0x00, 0x01);
             ODM::TrfKindFilterC helmertOnly(ODM::TRF_Helmert3d, false);
             list->appendFilter(&unflagged);
             list->appendFilter(&helmertOnly);
             return list;
         },
         {ids[0]}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filter = c.filter();
        EXPECT_EQ(c.passing, selected<TransformationC>(filter.get(), ODM::SO_Ascending));
        // A descending selection has to be the ascending one read backwards, hence the reversed
        // copy of the expected ids.
        EXPECT_EQ(Ids(c.passing.rbegin(), c.passing.rend()),
                  selected<TransformationC>(filter.get(), ODM::SO_Descending));
    }
    // By the bytes of the names.
    EXPECT_EQ((Ids{ids[3], ids[1], ids[2], ids[0], ids[4]}), selected<TransformationC>(nullptr, ODM::SO_Ascending, 1));
    EXPECT_EQ(ids, selected<TransformationC>(nullptr, ODM::SO_Ascending, 2));
    EXPECT_EQ(5u, ODM::d_ExtentC<TransformationC>(m_database.get(), false).cardinality());

    ODM::d_ExtentC<TransformationC> extent(m_database.get(), false);
    const ODM::SortCriterionC<TransformationC> byName(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<TransformationC>> iterator;
    // The same criterion is used to sort the selection and to search in it.
    extent.select(nullptr, &byName, iterator, nullptr);
    // Only the name agrees with the stored transformation; time, status and kind differ, so the
    // search must go by the name alone.
    TransformationC wanted(u"b", 0.0, 0, nullptr);
    ASSERT_TRUE(extent.find(iterator, &wanted, &byName, 1));
    EXPECT_EQ(ids[2], iterator.get_element().get_object_id().get_unique_id());
    // The stored name is a small b: the search distinguishes case just as the sorting does.
    TransformationC otherCase(u"B", 0.0, 0, nullptr);
    EXPECT_FALSE(extent.find(iterator, &otherCase, &byName, 1));

    testing::internal::CaptureStdout();
    storage().createClassMapper(ODM::DCI_Transformation)->printDBG();
    EXPECT_EQ("(The method ST4TransformationMapperC::printDBG() is not yet implemented)\n\n",
              testing::internal::GetCapturedStdout());
}

// The set is never stored. Enumerators wider than a byte and one id wider than two bytes are used
// to show how much of each value reaches the record.
TEST_F(ST4TransformationMapperTest, ASetRecordIsTheBytesOfItsLayout)
{
    const ODM::DatabaseRefC database = m_database->get_database_ref();
    // Kind 0x1203, datum 0x0107 and residual distribution 0x0302 lie beyond one byte; the record
    // is expected to hold 0x03, 0x07 and 0x02.
    TransformationSetC set(TransformationSetC::KindT(0x1203), u"\u00DCbung", 0x81,
                           TransformationSetC::GeodeticDatumKindT(0x0107), 16.0,
                           TransformationSetC::ResidualDistributionKindT(0x0302));
    // Nothing is stored under this id or those that follow. The record needs only the number out
    // of each reference, so the references serve without objects behind them.
    set.setReferenceEllipsoid(ODM::d_RefC<ODM::EllipsoidC>(ODM::ObjectIdC(database, ODM::DCI_Ellipsoid, 0x11)));
    set.setProjection(ODM::d_RefC<ODM::ProjectionC>(ODM::ObjectIdC(database, ODM::DCI_Projection, 0x12)));
    set.setDatumTransformation(refTo<TransformationC>(0x13));
    set.setProjectedTransformation(refTo<TransformationC>(0x14));
    set.setLocalTransformation(refTo<TransformationC>(0x15));
    set.setGeoidModel(ODM::d_RefC<ODM::GeoidModelC>(ODM::ObjectIdC(database, ODM::DCI_GeoidModel, 0x16)));
    // An id with a bit in its third byte, expected as 0x17, 0, 0x01, 0: it shows that a reference
    // is stored in full width.
    set.setTESSELModel(ODM::d_RefC<ODM::TESSELModelC>(ODM::ObjectIdC(database, ODM::DCI_TESSELModel, 0x10017)));
    // The transient set's number 0, the name, the time, the low bytes of
    // kind, status and datum, the references, the residual distribution.
    const Bytes expected = golden(152, {{4, {0xC3, 0x9C, 'b', 'u', 'n', 'g'}},
                                        {104, kSixteen},
                                        {112, {0x03, 0x81, 0x07}},
                                        {116, {0x11, 0, 0, 0, 0x12, 0, 0, 0, 0x13, 0, 0, 0, 0x14, 0, 0, 0, 0x15}},
                                        {136, {0x02}},
                                        {140, {0x16, 0, 0, 0, 0x17, 0, 0x01, 0}}});
    EXPECT_EQ(expected, bytesOf(recordOf<ODM::ST4TransformationSetMapperC>(set)));
    // A set made without values gives a record of zeros except for a 1 at offset 114, the byte of
    // the target datum.
    EXPECT_EQ(golden(152, {{112, {0, 0, 1}}}), bytesOf(recordOf<ODM::ST4TransformationSetMapperC>(
                                                   *std::make_unique<TransformationSetC>())));
}

// The set refers to one object stored earlier and to one created in the same unit of work; both
// references must lead to their objects after reopening, and those never set must come back with
// id 0.
TEST_F(ST4TransformationMapperTest, AStoredSetReadsBackWithItsReferencesAndIsFoundByItsExactName)
{
    const std::u16string longest(TransformationSetC::MAX_NAME_LENGTH, u'\u20AC');
    const std::uint32_t datum = commitTransformation(u"Datum", 0, nullptr);
    // The ids come back in the order of the vector returned by the callback, so ids[0] is the set
    // although the ellipsoid was created first.
    const Ids ids = commit([&] {
        auto* ellipsoid = new (m_database.get(), "EllipsoidC") ODM::EllipsoidC(u"Bessel", 6377397.155, 0.0033, 0.0, 0);
        auto* set = new (m_database.get(), "TransformationSetC") TransformationSetC(
            TransformationSetC::KindT(3), longest.c_str(), 0x40, TransformationSetC::GeodeticDatumKindT(9), 2.5,
            TransformationSetC::ResidualDistributionKindT(2));
        // The ellipsoid has not been stored at this point, so the reference is made from the
        // object itself, whereas the datum transformation is referred to by the id it already has.
        set->setReferenceEllipsoid(ODM::d_RefC<ODM::EllipsoidC>(ellipsoid));
        set->setDatumTransformation(refTo<TransformationC>(datum));
        return std::vector<ODM::d_ObjectC*>{set, ellipsoid};
    });
    reopen();
    begin();
    const TransformationSetC* set = load<TransformationSetC>(ids[0]);
    EXPECT_EQ(longest, set->getName());
    EXPECT_EQ(TransformationSetC::KindT(3), set->getKind());
    EXPECT_EQ(0x40, set->getStatus());
    EXPECT_EQ(TransformationSetC::GeodeticDatumKindT(9), set->getTargetDatum());
    EXPECT_EQ(2.5, set->getModificationTime());
    EXPECT_EQ(TransformationSetC::ResidualDistributionKindT(2), set->getResidualDistributionKind());
    // Follows the stored id to the ellipsoid, so the name proves that the reference leads to the
    // right object and not just that some number was kept.
    EXPECT_EQ(std::u16string(u"Bessel"), set->getReferenceEllipsoid()->getName());
    EXPECT_EQ(std::u16string(u"Datum"), set->getDatumTransformation()->getName());
    EXPECT_EQ(0u, set->getLocalTransformation().get_object_id().get_unique_id());
    EXPECT_EQ(0u, set->getGeoidModel().get_object_id().get_unique_id());

    ODM::d_ExtentC<TransformationSetC> extent(m_database.get(), false);
    EXPECT_EQ(1u, extent.cardinality());
    const ODM::SortCriterionC<TransformationSetC> byName(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<TransformationSetC>> iterator;
    extent.select(nullptr, &byName, iterator, nullptr);
    // Apart from the name these values differ from the stored set's, so a match can come from the
    // name only.
    TransformationSetC wanted(TransformationSetC::KindT(0), longest.c_str(), 0,
                              TransformationSetC::GeodeticDatumKindT(1), 0.0,
                              TransformationSetC::ResidualDistributionKindT(0));
    ASSERT_TRUE(extent.find(iterator, &wanted, &byName, 1));
    EXPECT_EQ(ids[0], iterator.get_element().get_object_id().get_unique_id());
    // One character less than the stored name. As all characters are the same, it is also a
    // beginning of it, and a search content with a common beginning would wrongly succeed.
    TransformationSetC shorter(TransformationSetC::KindT(0), longest.substr(1).c_str(), 0,
                               TransformationSetC::GeodeticDatumKindT(1), 0.0,
                               TransformationSetC::ResidualDistributionKindT(0));
    EXPECT_FALSE(extent.find(iterator, &shorter, &byName, 1));
    // The iterator and the objects searched for outlive the transaction on purpose: a search that
    // succeeded within it must raise 20047 once it has ended.
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { (void)extent.find(iterator, &wanted, &byName, 1); }));

    testing::internal::CaptureStdout();
    storage().createClassMapper(ODM::DCI_TransformationSet)->printDBG();
    EXPECT_EQ("(The method ST4TransformationSetMapperC::printDBG() is not yet implemented)\n\n",
              testing::internal::GetCapturedStdout());
}

// Kinds of the killed writer's notes: per system, the unique ids of its
// set, its hybrid transformation and the hybrid's location part; and the
// ids of system 0's hybrid and location part once it was replaced.
enum NoteT : std::int32_t {
    // The note of a system is its number times N_PerSystem plus one of the first three values:
    // system 0 uses 1 to 3, system 1 uses 4 to 6. The values from 100 on stay clear of these as
    // long as there are at most 33 systems.
    N_Set = 1,
    N_Hybrid = 2,
    N_Location = 3,
    N_PerSystem = 3,
    N_ReplacedHybrid = 100,
    N_ReplacedLocation = 101,
    N_Failed = 102  // a unit failed with a job-database error, and the writer stopped
};

// A system's hybrid of two parts, one pair of its location part, with the
// location's scale.
struct HybridT {
    // The objects are created in the database and are not deleted through these pointers; the
    // writer uses them only until its transaction commits.
    TransformationC* hybrid;
    TransformationC* location;
    TransformationC* height;
    ODM::ControlPointPairC* pair;
};

// Needs a running transaction. Each name ends in the suffix, by which the check later assigns a
// record to its system, and the scale tells an old location part from its replacement.
HybridT makeHybrid(ODM::d_DatabaseC& database, const std::u16string& suffix, double scale)
{
    // The block is copied into the transformations created with it, or at least handed over by
    // address, so every value must be set before the objects below are made.
    ODM::Helmert3dTrfParamC helmert = helmert3d();
    helmert.setScale(scale);
    auto* location = new (&database, "TransformationC")
        TransformationC((u"Location " + suffix).c_str(), 1.0, 0, &helmert);
    auto* height = new (&database, "TransformationC") TransformationC((u"Height " + suffix).c_str(), 2.0, 0, nullptr);
    ODM::Hybrid3dTrfParamC parts;
    parts.setLocationTransformation(ODM::d_RefC<TransformationC>(location));
    parts.setHeightTransformation(ODM::d_RefC<TransformationC>(height));
    auto* hybrid = new (&database, "TransformationC") TransformationC((u"Hybrid " + suffix).c_str(), 3.0, 0, &parts);
    ODM::TransformationControlPointC point(
        u"CP", ODM::TransformationControlPointC::CoordinateClassEnumT(35), ODM::CoordinateReferenceSystemC(),
        ODM::CoordinatePointC(1.0, 2.0, 3.0), ODM::CoordinateQualityC());
    // Nothing in the returned hybrid refers to the pair. It knows its location transformation, and
    // the check reaches it from there through the set of control point pairs.
    auto* pair = new (&database, "ControlPointPairC") ODM::ControlPointPairC(  // found through its transformation
        ODM::d_RefC<TransformationC>(location), 0x01, point, point, ODM::CoordinatePointC(0.5, 0.5, 0.5));
    return {hybrid, location, height, pair};
}

// The two scales must differ, since the check tells old from new by them. Both have an exact
// binary form and can be compared with ==.
constexpr double kScale = -2.0;
constexpr double kReplacedScale = -5.0;

// The writer killed before each of its file calls, or with one of them
// failing (an I/O error, a full disk) and stopping at the unit that
// failed: every system acknowledged reads whole, the unit cut short whole
// or absent (a unit's checkpoint is its commit point: a commit failing
// after it leaves the unit there), and the file opens.
TEST(ST4TransformationKilledWriterTest, SystemsCommittedToTheGlobalSetReadWholeAfterAKillOrAFailedWrite)
{
    TestSupport::TempDir dir("st4trfkill");
    // A directory below the temporary one, so that each run can begin by removing it completely.
    const std::string work = (dir / "work").string();
    const char* const global = ODM::ST4StorageC::c_globalTrafoSetName;
    constexpr int kSystems = 2;
    // A system a transaction: a hybrid transformation of two parts, one
    // pair of its location part, an ellipsoid and the set of them all. Then
    // system 0 replaced under its names in one unit of work: its three
    // transformations renamed out of the way (the old pair removed), new
    // ones under their names with a pair, and the set naming the new hybrid.
    const auto write = [&] {
        OdmTest::ST4SweptJobC swept(work, global);
        swept.open();
        ODM::d_DatabaseC& database = swept.database();
        // Filled from ids in the first pass, so both arrays must keep the same order of set,
        // hybrid, location and height.
        std::uint32_t first[4] = {};  // system 0's set, hybrid, location and height
        std::uint32_t firstPair = 0;
        for (int system = 0; system < kSystems; ++system) {
            const std::u16string suffix(1, char16_t(u'0' + system));
            ODM::d_TransactionC transaction;
            transaction.begin();
            const HybridT made = makeHybrid(database, suffix, kScale);
            auto* ellipsoid = new (&database, "EllipsoidC")
                ODM::EllipsoidC((u"Ellipsoid " + suffix).c_str(), 6378137.0, 0.0033528, 0.0, 0);
            auto* set = new (&database, "TransformationSetC") TransformationSetC(
                TransformationSetC::KindT(2), (u"System " + suffix).c_str(), 0x01,
                TransformationSetC::GeodeticDatumKindT(3), 4.0, TransformationSetC::ResidualDistributionKindT(1));
            set->setReferenceEllipsoid(ODM::d_RefC<ODM::EllipsoidC>(ellipsoid));
            set->setLocalTransformation(ODM::d_RefC<TransformationC>(made.hybrid));
            // The checkpoint stores the objects and so gives them their unique ids, which are then
            // read while the transaction is still open.
            transaction.checkpoint();
            const std::uint32_t ids[] = {set->get_unique_id(), made.hybrid->get_unique_id(),
                                         made.location->get_unique_id(), made.height->get_unique_id()};
            if (system == 0) {
                std::copy(std::begin(ids), std::end(ids), std::begin(first));
                firstPair = made.pair->get_unique_id();
            }
            transaction.commit();
            // Noted only after the commit has returned: a note means the system was acknowledged.
            // A kill between commit and note leaves a whole system without a note, which the check
            // accepts. For system 1 the location is noted as 1 * 3 + 3 = 6; the height part is not
            // noted.
            for (std::int32_t what = N_Set; what <= N_Location; ++what) {
                TestSupport::KillSweep::note(system * N_PerSystem + what, ids[what - N_Set]);
            }
        }
        {
            const ODM::DatabaseRefC ref = database.get_database_ref();
            ODM::d_TransactionC transaction;
            transaction.begin();
            // Names are unique within a database, so the old transformations must give theirs up
            // before new ones can take them. A name made of the id cannot clash with another
            // parked one.
            for (const std::uint32_t id : {first[1], first[2], first[3]}) {
                TransformationC* old = ODM::d_RefC<TransformationC>(ODM::ObjectIdC(ref, ODM::DCI_Transformation, id)).get();
                const std::string parked = "~" + std::to_string(id);
                old->setName(std::u16string(parked.begin(), parked.end()).c_str());
                // The change is announced explicitly, so that the renamed object is written with
                // this unit of work.
                old->mark_modified();
            }
            // The pair would otherwise stay with the parked location part, and the check counts
            // exactly one pair for each whole system.
            ODM::d_RefC<ODM::ControlPointPairC>(ODM::ObjectIdC(ref, ODM::DCI_ControlPointPair, firstPair)).delete_object();
            const HybridT made = makeHybrid(database, u"0", kReplacedScale);
            TransformationSetC* set =
                ODM::d_RefC<TransformationSetC>(ODM::ObjectIdC(ref, ODM::DCI_TransformationSet, first[0])).get();
            // The set itself is kept and merely redirected, so the id noted for it earlier remains
            // valid after the replacement.
            set->setLocalTransformation(ODM::d_RefC<TransformationC>(made.hybrid));
            transaction.checkpoint();
            const std::uint32_t hybrid = made.hybrid->get_unique_id();
            const std::uint32_t location = made.location->get_unique_id();
            transaction.commit();
            TestSupport::KillSweep::note(N_ReplacedHybrid, hybrid);
            TestSupport::KillSweep::note(N_ReplacedLocation, location);
        }
        database.close();
    };
    const auto writer = [&] {
        try {
            // Stops at the first job-database error; notes made before it remain and still oblige
            // the check to find those systems whole.
            write();
        } catch (const ODM::DbErrorC&) {
            TestSupport::KillSweep::note(N_Failed, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(
            work, run,
            [&](ODM::d_DatabaseC& database) {
                // Whether system 0 reads as replaced: the parts its set names
                // are the new ones (and then the acknowledged ones, if any).
                bool replaced = false;
                try {
                    for (int system = 0; system < kSystems; ++system) {
                        SCOPED_TRACE(system);
                        const std::u16string suffix(1, char16_t(u'0' + system));
                        // A value never noted reads as 0.
                        const std::int64_t setId = run.last(system * N_PerSystem + N_Set);
                        if (setId == 0) {
                            continue;  // not committed
                        }
                        const ODM::d_RefC<TransformationSetC> set(ODM::ObjectIdC(
                            database.get_database_ref(), ODM::DCI_TransformationSet, std::uint32_t(setId)));
                        // An ASSERT leaves only this callback. The pointers are tested one after
                        // another because each following step dereferences the one before.
                        ASSERT_NE(nullptr, set.get()) << "committed, and lost";
                        EXPECT_EQ(u"System " + suffix, set->getName());
                        EXPECT_EQ(6378137.0, set->getReferenceEllipsoid()->getSemiMajorAxis());
                        const TransformationC* hybrid = set->getLocalTransformation().get();
                        ASSERT_NE(nullptr, hybrid);
                        const auto* parts =
                            dynamic_cast<const ODM::Hybrid3dTrfParamC*>(hybrid->getTransformationParameters());
                        ASSERT_NE(nullptr, parts);
                        TransformationC* location = parts->getLocationTransformation().get();
                        ASSERT_NE(nullptr, location);
                        const TransformationC* height = parts->getHeightTransformation().get();
                        ASSERT_NE(nullptr, height);
                        const auto* helmert =
                            dynamic_cast<const ODM::Helmert3dTrfParamC*>(location->getTransformationParameters());
                        ASSERT_NE(nullptr, helmert);
                        // Only system 0 is ever replaced, and the scale of its location part
                        // decides which version was read.
                        const bool isNew = system == 0 && helmert->getScale() == kReplacedScale;
                        replaced = replaced || isNew;
                        // Three cases: a replacement that was noted must be found, with the ids
                        // noted for it; the old version must have the ids of its first commit; a
                        // new version without a note was committed just before the writer stopped,
                        // and there are no ids to compare it with.
                        if (system == 0 && run.last(N_ReplacedHybrid) != 0) {
                            EXPECT_TRUE(isNew) << "replaced, and the old system came back";
                            EXPECT_EQ(run.last(N_ReplacedHybrid), hybrid->get_unique_id());
                            EXPECT_EQ(run.last(N_ReplacedLocation), location->get_unique_id());
                        } else if (!isNew) {
                            EXPECT_EQ(kScale, helmert->getScale());
                            EXPECT_EQ(run.last(system * N_PerSystem + N_Hybrid), hybrid->get_unique_id());
                            EXPECT_EQ(run.last(system * N_PerSystem + N_Location), location->get_unique_id());
                        }
                        // Old or new, the parts under their own names.
                        EXPECT_EQ(u"Hybrid " + suffix, hybrid->getName());
                        EXPECT_EQ(u"Location " + suffix, location->getName());
                        EXPECT_EQ(u"Height " + suffix, height->getName());
                        // Holds for either version: the old pair was removed and a new one made in
                        // the same unit of work.
                        EXPECT_EQ(1u, location->getControlPointPairSet()->cardinality());
                    }
                } catch (const ODM::DbErrorC& error) {
                    ADD_FAILURE() << "a committed system does not read: " << error.what();
                }
                // A system's transaction is one unit of work in the shared
                // file: the one a kill cut short left all its records or
                // none, and every record loads. Of a replaced system the
                // old parts stay under names of their own ("~" and the id).
                try {
                    std::array<int, kSystems> named = {};
                    int parked = 0;
                    const auto count = [&](const std::u16string& name) {
                        // The last character is read only from a name that has one; the blank
                        // stands for no system.
                        const char16_t system = name.empty() ? u' ' : name.back();
                        // Has to be asked first: a parked name such as ~10 also ends in a digit
                        // and would be counted as a record of system 0.
                        if (!name.empty() && name.front() == u'~') {
                            ++parked;
                        } else if (system >= u'0' && system < u'0' + kSystems) {
                            ++named[std::size_t(system - u'0')];
                        }
                    };
                    for (const TransformationC* t : OdmTest::selectAll<TransformationC>(database, nullptr)) {
                        count(t->getName());
                    }
                    for (const ODM::EllipsoidC* e : OdmTest::selectAll<ODM::EllipsoidC>(database, nullptr)) {
                        count(e->getName());
                    }
                    for (const TransformationSetC* set : OdmTest::selectAll<TransformationSetC>(database, nullptr)) {
                        count(set->getName());
                    }
                    // Pairs have no name to sort them by, so they are counted in total and
                    // compared with the number of whole systems.
                    const int pairs = int(OdmTest::selectAll<ODM::ControlPointPairC>(database, nullptr).size());
                    constexpr int kNamedPerSystem = 5;   // three transformations, an ellipsoid, the set
                    int whole = 0;
                    for (int system = 0; system < kSystems; ++system) {
                        // An acknowledged system must have all five records. Without a note either
                        // all five or none are accepted, but nothing between.
                        const bool committed = run.last(system * N_PerSystem + N_Set) != 0;
                        EXPECT_TRUE(named[std::size_t(system)] == kNamedPerSystem ||
                                    (!committed && named[std::size_t(system)] == 0))
                            << "system " << system << " left " << named[std::size_t(system)] << " of its records";
                        // A replaced system still counts as whole, since its new transformations
                        // carry the old names and its ellipsoid and set remained.
                        whole += named[std::size_t(system)] == kNamedPerSystem ? 1 : 0;
                    }
                    EXPECT_EQ(whole, pairs) << "a control point pair for each whole system";
                    // Three transformations are renamed in the unit that replaces them, so any
                    // other count would mean that only part of that unit was kept.
                    EXPECT_EQ(replaced ? 3 : 0, parked) << "the old parts of a replaced system, and only those";
                } catch (const ODM::DbErrorC& error) {
                    ADD_FAILURE() << "what a kill left does not load: " << error.what();
                }
            },
            global);
    };
    // The work directory is removed before each run, so no run sees what an earlier one left. The
    // result also supplies the list of file calls from which the failing ones are picked below.
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before([&] { std::filesystem::remove_all(work); }).budget(32).sweep(writer, check);
    // Without this a writer that never got as far as the replacement would leave that part of the
    // check untested.
    EXPECT_NE(0, whole.last(N_ReplacedHybrid)) << "the replacement was not committed";

    long failedRuns = 0;
    // Picks the calls to fail from those of the complete run, under the same budget as the kills.
    for (const long call : TestSupport::KillSweep(work).budget(32).killPoints(long(whole.calls.size()))) {
        for (const int error : {EIO, ENOSPC}) {
            SCOPED_TRACE("call " + std::to_string(call) + " failed with " + std::to_string(error));
            const TestSupport::KillSweep::Run failed = TestSupport::KillSweep(work)
                                                           .before([&] { std::filesystem::remove_all(work); })
                                                           .failCall(call, error)
                                                           .run(0, writer);
            failedRuns += failed.last(N_Failed, 0);
            // Ends the test at the first failed check, as the remaining calls would mostly repeat
            // the same messages.
            if (!check(failed)) {
                return;
            }
        }
    }
    // If the injected errors never reached a unit of work, the checks above would have passed
    // without testing anything.
    EXPECT_GT(failedRuns, 0) << "no failed write failed a unit";
}

// What the answers of a transaction with a checkpoint inside say is what
// holds, when one of the writer's file calls fails: the part before the
// checkpoint is there when the checkpoint returned and absent when it
// failed, the part after it there when the commit returned and absent when
// it failed, each whole; and the writer's retry of what its answers say is
// missing stores it (none of it is there to clash with the names).
// In the global set of the work directory, a shared file, and in a job.
void checkFailedCallsAroundACheckpoint(const char* databaseName)
{
    SCOPED_TRACE(databaseName);
    TestSupport::TempDir dir("st4trfcheckpoint");
    const std::string work = (dir / "work").string();
    // A job has to be created before it can be opened here; the global set is opened by its name
    // alone.
    const bool job = std::string(databaseName) == "Job";
    enum : std::int32_t { kCheckpointed = 1, kCommitted, kFirstFailed, kRetried, kRetryFailed };
    // Only for messages: each character is narrowed to a char, which suits the plain ASCII names
    // used here.
    const auto ascii = [](const std::u16string& name) { return std::string(name.begin(), name.end()); };
    const std::vector<std::u16string> before = {u"Before 1", u"Before 2"};
    const std::vector<std::u16string> after = {u"After 1", u"After 2", u"After 3"};
    const auto make = [](ODM::d_DatabaseC& database, const std::vector<std::u16string>& names) {
        for (const std::u16string& name : names) {
            new (&database, "TransformationC") TransformationC(name.c_str(), 1.0, 0, nullptr);
        }
    };
    const auto writer = [&] {
        // An optional lets the construction happen inside the try block while the job lives on for
        // the retry and the close after it.
        std::optional<OdmTest::ST4SweptJobC> swept;
        try {
            swept.emplace(work, databaseName);
            swept->open();
        } catch (const ODM::DbErrorC&) {
            return;  // the failed call was one of the connection's or the open's: nothing written
        }
        ODM::d_DatabaseC& database = swept->database();
        // These two record what the calls answered and are set directly after each returned. The
        // retry relies on them alone and does not look into the database.
        bool checkpointed = false;
        bool committed = false;
        try {
            // Local to the try block, so it is destroyed before the handler runs and the retry
            // starts with no transaction of this one open.
            ODM::d_TransactionC transaction;
            transaction.begin();
            make(database, before);
            transaction.checkpoint();
            checkpointed = true;
            TestSupport::KillSweep::note(kCheckpointed, 1);
            make(database, after);
            transaction.commit();
            committed = true;
            TestSupport::KillSweep::note(kCommitted, 1);
        } catch (const ODM::DbErrorC&) {
            TestSupport::KillSweep::note(kFirstFailed, 1);
        }
        if (!committed) {
            try {
                ODM::d_TransactionC transaction;
                transaction.begin();
                // If the checkpoint failed, all five transformations are made again; if it
                // returned and only the commit failed, just the three of the second part are.
                // Making the first two again would clash with the names already stored.
                if (!checkpointed) {
                    make(database, before);
                }
                make(database, after);
                transaction.commit();
                TestSupport::KillSweep::note(kRetried, 1);
            } catch (const ODM::DbErrorC&) {
                TestSupport::KillSweep::note(kRetryFailed, 1);  // a name taken by what should not be there
            }
        }
        // Closing is tried separately, so that an error here is not mistaken for a failure of
        // either unit; the notes are complete by now.
        try {
            database.close();
        } catch (const ODM::DbErrorC&) {
            // the next open finds what the close could not finish
        }
    };
    const auto prepare = [&] {
        // Runs before each writer, so each failing call meets the same initial state and the
        // numbering of the calls stays comparable.
        std::filesystem::remove_all(work);
        if (job) {
            OdmTest::ST4SweptJobC(work).connection().createDatabase("Job");
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        // Past the open the writer notes one of the two in any case: the checkpoint returned or an
        // exception was caught. With neither there is nothing to hold the database to.
        if (run.last(kCheckpointed) == 0 && run.last(kFirstFailed) == 0) {
            return true;  // the open failed
        }
        return OdmTest::checkSweptJob(
            work, run,
            [&](ODM::d_DatabaseC& database) {
                std::set<std::u16string> names;
                for (const TransformationC* t : OdmTest::selectAll<TransformationC>(database, nullptr)) {
                    // A name already in the set makes the insertion report false, so a part stored
                    // by both the first attempt and the retry shows up here.
                    EXPECT_TRUE(names.insert(t->getName()).second) << "twice: " << ascii(t->getName());
                }
                EXPECT_EQ(0, run.last(kRetryFailed)) << "the retry of what the answers left out failed";
                // Both are 0 when nothing failed and both 1 when a failure was followed by a
                // successful retry.
                EXPECT_EQ(run.last(kFirstFailed), run.last(kRetried));
                // Both parts are required whatever failed, because the retry has supplied what was
                // missing by the time the database is read.
                for (const auto* part : {&before, &after}) {
                    for (const std::u16string& name : *part) {
                        EXPECT_EQ(1u, names.count(name)) << ascii(name) << " is missing";
                    }
                }
                // Two and three names make five; with all of them found above, a larger number
                // means something extra was left behind.
                EXPECT_EQ(before.size() + after.size(), names.size());
            },
            databaseName);
    };
    // A run without a failure supplies the calls to fail one by one, and it has to commit, or the
    // loop would examine an incomplete sequence.
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work).before(prepare).run(0, writer);
    ASSERT_NE(0, whole.last(kCommitted));
    long failedUnits = 0;
    // Every call is tried, with no budget. Calls are numbered from 1, the list of their names from
    // 0.
    for (long call = 1; call <= long(whole.calls.size()); ++call) {
        for (const int error : {EIO, ENOSPC}) {
            SCOPED_TRACE("call " + std::to_string(call) + " (" + whole.calls[std::size_t(call - 1)] +
                         ") failed with " + std::to_string(error));
            const TestSupport::KillSweep::Run failed =
                TestSupport::KillSweep(work).before(prepare).failCall(call, error).run(0, writer);
            // Adds 1 for a run in which the checkpoint or the commit failed and 0 for one where
            // the error hit only the open or the close, or did no harm.
            failedUnits += failed.last(kFirstFailed);
            if (!check(failed)) {
                return;
            }
        }
    }
    EXPECT_GT(failedUnits, 0) << "no failed call failed a unit";
}

TEST(ST4TransformationKilledWriterTest, AFailedCallAroundACheckpointLeavesWhatTheAnswersSayInTheGlobalSet)
{
    checkFailedCallsAroundACheckpoint(ODM::ST4StorageC::c_globalTrafoSetName);
}

TEST(ST4TransformationKilledWriterTest, AFailedCallAroundACheckpointLeavesWhatTheAnswersSayInAJob)
{
    checkFailedCallsAroundACheckpoint("Job");
}

}  // namespace ST4TransformationMapperTests
