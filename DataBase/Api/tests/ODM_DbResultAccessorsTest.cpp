// The typed result accessors over plain blocks: the hidden-point keys with
// their value types and quantities, defaults written and read, kinds kept
// to 8 bits; the set-up texts within the caller's buffer; the numbered
// annotations of a technical point; the base's text copy, copies and
// assignments, and its attachment to the blocks of the five owners.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbHPntBckBrngDistResultAccessor.h"
#include "Api/ODM_DbHPntCngeOffsetResultAccessor.h"
#include "Api/ODM_DbHPntDblBrngResultAccessor.h"
#include "Api/ODM_DbHPntDblDistResultAccessor.h"
#include "Api/ODM_DbSetupApplResultsAccessor.h"
#include "Api/ODM_DbSetupPointResultAccessor.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointGenResultAccessor.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace DbResultAccessorsTests {

using ODM::DbGenericResultC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

// The keys of a block, each with its value type and quantity.
struct StoredT {
    std::string key;
    int type;
    int quantity;
    // Orders by key alone, so a set of these holds one entry for each key of a block.
    bool operator<(const StoredT& other) const { return key < other.key; }
    // Comparing two sets goes through this operator entry by entry, so a key stored with another
    // type or quantity makes them unequal although the ordering looks at neither.
    bool operator==(const StoredT& other) const
    {
        return key == other.key && type == other.type && quantity == other.quantity;
    }
};

// Walks the block from its first entry to its last. A block without entries gives an empty set,
// which the tests use to show that nothing was written.
std::set<StoredT> storedKeys(DbGenericResultC& block)
{
    std::set<StoredT> keys;
    char key[17] = {};
    DbVariantC value;
    for (bool more = block.GetFirstVariant(key, value); more; more = block.GetNextVariant(key, value)) {
        keys.insert({key, int(value.GetValueType()), int(value.GetPhysicalQuantity())});
    }
    return keys;
}

constexpr int kPoint = VariantC::VT_TechPointRef;
constexpr int kKind = VariantC::VT_UChar;
constexpr int kDouble = VariantC::VT_Double;

// Each case starts on an empty block, reads from it, and only then writes the defaults; the
// comparison is with the whole set, so a key too many fails as well as one too few or one of
// another type.
TEST(DbHPntResultAccessorTest, DefaultsWriteEachMethodsKeysWithTheirTypesAndQuantities)
{
    struct CaseT {
        const char* name;
        std::function<ODM::DbHPntDbResultAccessorC*(DbGenericResultC*)> make;
        const char* accessorName;
        std::set<StoredT> keys;
    };
    // The first row is the base class with the height keys. The rows of the derived accessors list
    // their own keys without the height ones, so their InitDefaults is expected to leave the
    // height part unwritten.
    const CaseT cases[] = {
        {"height part", [](DbGenericResultC* b) { return new ODM::DbHPntDbResultAccessorC(b); },
         "HPntBrngDistPointResult",
         {{"_Hgt_Point1", kPoint, 0}, {"_Hgt_Point2", kPoint, 0}, {"_HeightKind", kKind, 0},
          {"_VDistKind1", kKind, 0}, {"_DiffHeight1", kDouble, 1}, {"_VSlopeDist1", kDouble, 1},
          {"_VElevAngle1", kDouble, 9}, {"_VDistKind2", kKind, 0}, {"_DiffHeight2", kDouble, 1},
          {"_VSlopeDist2", kDouble, 1}, {"_VElevAngle2", kDouble, 9}, {"_HgtOfstKind", kKind, 0},
          {"_InstHeight1", kDouble, 1}, {"_TrgtHeight1", kDouble, 1}, {"_InstHeight2", kDouble, 1},
          {"_TrgtHeight2", kDouble, 1}}},
        {"backward bearing and distance",
         [](DbGenericResultC* b) { return new ODM::DbHPntBckBrngDistResultAccessorC(b); },
         "HPntBckBrngDistPointResult",
         {{"_Aux_Point", kPoint, 0}, {"_Bearing", kDouble, 9}, {"_HorizDist", kDouble, 1}, {"_BrngKind", kKind, 0},
          {"_BrngPoint", kPoint, 0}, {"_DistKind", kKind, 0}, {"_SlopeDist", kDouble, 1}, {"_ElevAngle", kDouble, 9}}},
        {"two distances", [](DbGenericResultC* b) { return new ODM::DbHPntDblDistResultAccessorC(b); },
         "HPntBrngDistPointResult",
         {{"_Aux_Point1", kPoint, 0}, {"_Aux_Point2", kPoint, 0}, {"_HorizDist1", kDouble, 1},
          {"_DistKind1", kKind, 0}, {"_SlopeDist1", kDouble, 1}, {"_ElevAngle1", kDouble, 9},
          {"_HorizDist2", kDouble, 1}, {"_DistKind2", kKind, 0}, {"_SlopeDist2", kDouble, 1},
          {"_ElevAngle2", kDouble, 9}, {"_Location", kKind, 0}}},
        {"two bearings", [](DbGenericResultC* b) { return new ODM::DbHPntDblBrngResultAccessorC(b); },
         "HPntBrngDistPointResult",
         {{"_Aux_Point1", kPoint, 0}, {"_Aux_Point2", kPoint, 0}, {"_BrngKind1", kKind, 0}, {"_BrngPoint1", kPoint, 0},
          {"_Bearing1", kDouble, 9}, {"_BrngKind2", kKind, 0}, {"_BrngPoint2", kPoint, 0}, {"_Bearing2", kDouble, 9}}},
        {"chainage and offset", [](DbGenericResultC* b) { return new ODM::DbHPntCngeOffsetResultAccessorC(b); },
         "HPntBrngDistPointResult",
         {{"_Aux_Point1", kPoint, 0}, {"_Aux_Point2", kPoint, 0}, {"_Chainage", kDouble, 1}, {"_Offset", kDouble, 1},
          {"_Location", kKind, 0}, {"_ChainageFrom", kKind, 0}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DbGenericResultC block("HP");
        std::unique_ptr<ODM::DbHPntDbResultAccessorC> accessor(c.make(&block));
        EXPECT_STREQ(c.accessorName, accessor->GetAccessorName());
        // Has to come before InitDefaults: afterwards the keys exist, and a read would no longer
        // show what an absent key gives.
        EXPECT_EQ(0.0, accessor->GetInstHeight1()) << "an absent key reads as its default, writing nothing";
        EXPECT_TRUE(accessor->GetHgtPoint2().IsNull());
        EXPECT_TRUE(storedKeys(block).empty());
        accessor->InitDefaults();
        EXPECT_EQ(c.keys, storedKeys(block));
    }
}

// The accessors view one block, so what the writer sets is visible to a reader of another class as
// long as both use the same key names.
TEST(DbHPntResultAccessorTest, ValuesAreReadBackThroughEitherBearingAccessorAndKindsKeepEightBits)
{
    DbGenericResultC block("HP");
    ODM::DbHPntBrngDistResultAccessorC writer(&block);
    writer.SetBearing(1.25);
    // 258 is 256 + 2; only the low eight bits are kept, so the kind reads back as 2.
    writer.SetHorizDistKind(ODM::DistKindT(258));
    writer.SetTrgtHeight2(1.7);
    // The second write to the same key replaces the first: 1.8 is read back, and the block ends
    // with three keys, for the bearing, the distance kind and this height.
    writer.SetTrgtHeight2(1.8);
    const ODM::DbHPntBckBrngDistResultAccessorC reader(&block);
    EXPECT_EQ(1.25, reader.GetBearing());
    EXPECT_EQ(ODM::DistKindT(2), reader.GetHorizDistKind());
    EXPECT_EQ(1.8, reader.GetTrgtHeight2());
    EXPECT_EQ(3u, storedKeys(block).size()) << "one key per attribute, the last value kept";
    // Two method accessors on one block share the height keys.
    const ODM::DbHPntCngeOffsetResultAccessorC other(&block);
    EXPECT_EQ(1.8, other.GetTrgtHeight2());
    // A key of another type is not read as this one.
    block.FW_setVariantIntern("_Chainage", DbVariantC(VariantC::VT_Float, 1.0f, VariantC::PQ_Length));
    // Chainage is stored as a double, and the float put under its key is refused with 20021, not
    // converted. The cast to void marks that only the error matters.
    EXPECT_EQ(20021u, dbErrorOf([&] { (void)other.GetChainage(); }));

    // Constructed without a block. That is an error for reading as well as for writing, unlike an
    // absent key in an existing block, which reads as its default.
    ODM::DbHPntDbResultAccessorC detached;
    EXPECT_EQ(20003u, dbErrorOf([&] { detached.SetDiffHeight1(1.0); }));
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)detached.GetDiffHeight1(); }));
}

// The first block is filled step by step, the second takes the defaults of the set-up accessor and
// the third those of the point accessor. One buffer serves all of them and is refilled with the
// guard character before a check that depends on it.
TEST(DbSetupAccessorTest, TextsStayWithinTheCallersBufferAndAbsentOnesClearAllButTheJobName)
{
    DbGenericResultC block("S");
    ODM::DbSetupApplResultsAccessorC setup(&block);
    constexpr unsigned size = ODM::DbSetupApplResultsAccessorC::TEXT_BUFFER_SIZE;
    // A guard unit after the buffer shows any write beyond it.
    std::vector<char16_t> buffer(size + 1, u'#');
    // With no job name stored, the buffer is left as the caller had it, to the last unit. The
    // operator, absent too, is answered with an empty text.
    setup.GetJobName(buffer.data());
    EXPECT_EQ(std::u16string(size + 1, u'#'), std::u16string(buffer.begin(), buffer.end())) << "job name left";
    setup.GetOperator(buffer.data());
    EXPECT_EQ(u'\0', buffer[0]);
    EXPECT_EQ(u'#', buffer[size]);

    // 255 units are the most the setter accepts; one more is refused with 20022 and leaves the
    // stored text alone, which the x's read back below confirm.
    const std::u16string longest(255, u'x');
    setup.SetOperator(longest.c_str());
    EXPECT_EQ(20022u, dbErrorOf([&] { setup.SetOperator(std::u16string(256, u'y').c_str()); }));
    std::fill(buffer.begin(), buffer.end(), u'#');
    setup.GetOperator(buffer.data());
    // Constructing the string from the pointer stops at the first zero, so this shows both the
    // length and the terminator: size - 1 units of text and a zero in the last place of the
    // buffer.
    EXPECT_EQ(std::u16string(size - 1, u'x'), std::u16string(buffer.data())) << "cut to the buffer";
    EXPECT_EQ(u'#', buffer[size]);
    setup.SetJobName(u"Job 7");
    setup.GetJobName(buffer.data());
    EXPECT_EQ(std::u16string(u"Job 7"), std::u16string(buffer.data()));

    DbGenericResultC empty("S");
    ODM::DbSetupApplResultsAccessorC defaults(&empty);
    defaults.InitDefaults();
    EXPECT_EQ(11u, storedKeys(empty).size());
    EXPECT_EQ(0.0, defaults.GetDeltaOrientationCorrection());
    const std::set<StoredT> keys = storedKeys(empty);
    EXPECT_EQ(1u, keys.count({"_STP_PointCount", VariantC::VT_Short, 0}));
    EXPECT_EQ(1u, keys.count({"_STP_StdDevHzOri", kDouble, 0}));
    EXPECT_EQ(1u, keys.count({"_STP_EnteredAz", kDouble, 9}));
    defaults.SetPointCount(-3);
    EXPECT_EQ(-3, defaults.GetPointCount());

    DbGenericResultC target("T");
    ODM::DbSetupPointResultAccessorC point(&target);
    point.InitDefaults();
    EXPECT_TRUE(storedKeys(target).empty());
    std::fill(buffer.begin(), buffer.end(), u'#');
    point.GetErrorFlag(buffer.data());
    EXPECT_EQ(u'\0', buffer[0]);
    point.SetDeltaEast(0.5);
    EXPECT_EQ(1u, storedKeys(target).count({"_STP_DeltEast", kDouble, 1}));
}

// Ordinary refusals come back as return codes, while a lacking block or a kind out of range is
// raised as an error; the test follows both, and the order in which they are checked.
TEST(DbTechnicalPointGenResultAccessorTest, AnnotationsAreNumberedKeptWithTheirKindAndCounted)
{
    using AccessorT = ODM::DbTechnicalPointGenResultAccessorC;
    AccessorT detached;
    EXPECT_EQ(AccessorT::RC_BadNumber, detached.SetPointAnnotation(20, u"x", AccessorT::AnnotationKindT(0)))
        << "checked before the block";
    // 19 is the highest number accepted, so this call gets past the check that stops 20 and fails
    // on the lacking block.
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)detached.SetPointAnnotation(19, u"x", AccessorT::AnnotationKindT(0)); }));

    DbGenericResultC block("TPGenRes");
    AccessorT annotations(&block);
    EXPECT_STREQ("TPGenRes", annotations.GetAccessorName());
    unsigned long highest = 99;
    EXPECT_EQ(0u, annotations.GetNumOfPointAnnotations(&highest));
    EXPECT_EQ(0u, highest);
    const std::u16string longest(128, u'a');
    // 200 lies above 127, so a kind kept in a signed byte would not come back the same.
    EXPECT_EQ(AccessorT::RC_Done, annotations.SetPointAnnotation(7, longest.c_str(), AccessorT::AnnotationKindT(200)));
    EXPECT_EQ(AccessorT::RC_TextTooLong,
              annotations.SetPointAnnotation(3, std::u16string(129, u'b').c_str(), AccessorT::AnnotationKindT(0)));
    // A null text is accepted and stored as an annotation; it is one of the two counted below.
    EXPECT_EQ(AccessorT::RC_Done, annotations.SetPointAnnotation(3, nullptr, AccessorT::AnnotationKindT(1)));
    // A kind of 256 does not fit into eight bits. Here it is refused with 20006 and nothing is
    // stored under number 4, whereas the hidden-point accessors cut their kinds down.
    EXPECT_EQ(20006u, dbErrorOf([&] { (void)annotations.SetPointAnnotation(4, u"k", AccessorT::AnnotationKindT(256)); }));
    // These two keys begin like an annotation's but no number follows, so neither may be counted:
    // the result stays at two, numbers 7 and 3, with 7 the highest.
    block.FW_setVariantIntern("_anx", DbVariantC(VariantC::VT_Double, 1.0, VariantC::PQ_None));
    block.FW_setVariantIntern("_an", DbVariantC(VariantC::VT_Double, 1.0, VariantC::PQ_None));
    EXPECT_EQ(2u, annotations.GetNumOfPointAnnotations(&highest));
    EXPECT_EQ(7u, highest);

    std::vector<char16_t> buffer(AccessorT::ANNOTATION_BUFFER_SIZE + 1, u'#');
    AccessorT::AnnotationKindT kind{};
    EXPECT_EQ(AccessorT::RC_Done, annotations.GetPointAnnotation(7, buffer.data(), &kind));
    EXPECT_EQ(longest, std::u16string(buffer.data()));
    EXPECT_EQ(AccessorT::AnnotationKindT(200), kind);
    EXPECT_EQ(u'#', buffer[AccessorT::ANNOTATION_BUFFER_SIZE]);
    EXPECT_EQ(AccessorT::RC_NoAnnotation, annotations.GetPointAnnotation(0, buffer.data(), &kind));
    // Number 0 has no annotation, as the line before shows, so this result proves that the buffer
    // is checked before the annotation is looked up.
    EXPECT_EQ(AccessorT::RC_NullBuffer, annotations.GetPointAnnotation(0, nullptr, &kind));
    EXPECT_EQ(AccessorT::RC_BadNumber, annotations.GetPointAnnotation(20, buffer.data(), &kind));
    // A stored block may hold a longer text than the setter takes: cut to
    // the buffer.
    DbVariantC longer;
    longer.SetWStringVal(std::u16string(255, u'z').c_str(), 0xFFFFFFFF);
    block.FW_setVariantIntern("_an5", longer);
    std::fill(buffer.begin(), buffer.end(), u'#');
    EXPECT_EQ(AccessorT::RC_Done, annotations.GetPointAnnotation(5, buffer.data(), nullptr));
    EXPECT_EQ(std::u16string(128, u'z'), std::u16string(buffer.data()));
    EXPECT_EQ(u'#', buffer[AccessorT::ANNOTATION_BUFFER_SIZE]);
    // A shorter text clears the rest of the buffer.
    std::fill(buffer.begin(), buffer.end(), u'#');
    ASSERT_EQ(AccessorT::RC_Done, annotations.SetPointAnnotation(2, u"abc", AccessorT::AnnotationKindT(0)));
    EXPECT_EQ(AccessorT::RC_Done, annotations.GetPointAnnotation(2, buffer.data(), nullptr));
    EXPECT_EQ(std::u16string(u"abc") + std::u16string(AccessorT::ANNOTATION_BUFFER_SIZE - 3, u'\0') + u"#",
              std::u16string(buffer.begin(), buffer.end()));

    // Without a block: the arguments are checked first, then the block.
    EXPECT_EQ(AccessorT::RC_BadNumber, detached.GetPointAnnotation(20, buffer.data(), nullptr));
    EXPECT_EQ(AccessorT::RC_NullBuffer, detached.GetPointAnnotation(0, nullptr, nullptr));
    std::string text;
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)detached.GetPointAnnotation(0, buffer.data(), nullptr); }, &text));
    EXPECT_NE(std::string::npos, text.find("GetPointAnnotation")) << text;
}

// The base's protected text operations, opened for the test.
class TextAccessorC : public ODM::DbGenericResultAccessorC {
public:
    using DbGenericResultAccessorC::DbGenericResultAccessorC;
    using DbGenericResultAccessorC::CopyTextValue;
    using DbGenericResultAccessorC::GetGenericResult;
    using DbGenericResultAccessorC::SetTextValue;
};

TEST(DbGenericResultAccessorTest, TextIsCopiedWithinTheCapacityGivenEvenWhenItIsZero)
{
    DbGenericResultC block("T");
    TextAccessorC accessor(&block);
    accessor.SetTextValue("_text", u"abcdef");
    block.FW_setVariantIntern("_number", DbVariantC(VariantC::VT_Double, 1.0, VariantC::PQ_None));
    struct CaseT {
        const char* key;
        unsigned capacity;
        bool clearWhenAbsent;
        // The result expected of the call: whether the key exists, even if its value is no text,
        // as with the number.
        bool present;
        std::u16string written;  // then the guard units
    };
    // With room for 4 units "abcdef" gives "abc" and a zero; with room for 9 it gives all six
    // letters and three zeros; with none it gives nothing, yet the key still counts as present.
    // Texts with zeros inside are given their length, since the string would otherwise end at the
    // first zero.
    const std::vector<CaseT> cases = {
        {"_text", 0, true, true, u""},
        {"_text", 1, true, true, std::u16string(1, u'\0')},
        {"_text", 4, true, true, std::u16string(u"abc\0", 4)},
        {"_text", 9, true, true, std::u16string(u"abcdef\0\0\0", 9)},
        {"_number", 3, true, true, std::u16string(3, u'\0')},
        {"_absent", 3, true, false, std::u16string(3, u'\0')},
        {"_absent", 3, false, false, u""},
        {"_absent", 0, true, false, u""},
    };
    for (const CaseT& c : cases) {
        std::u16string buffer(12, u'#');
        EXPECT_EQ(c.present, accessor.CopyTextValue(c.key, buffer.data(), c.capacity, c.clearWhenAbsent))
            << c.key << " " << c.capacity;
        EXPECT_EQ(c.written + std::u16string(12 - c.written.size(), u'#'), buffer) << c.key << " " << c.capacity;
    }
}

// Two situations: a block attached from outside is shared by pointer, while a block an accessor
// made itself is duplicated, so that each accessor can hand over its own.
TEST(DbGenericResultAccessorTest, CopiesAndAssignmentsViewTheSourcesBlockOrAnEqualOneOfTheirOwn)
{
    DbGenericResultC block("T");
    TextAccessorC attached(&block);
    const TextAccessorC copy(attached);
    EXPECT_EQ(&block, copy.GetGenericResult());
    // A copy of a copy, and an assignment onto a copy.
    TextAccessorC second(copy);
    TextAccessorC other;
    EXPECT_EQ(nullptr, other.GetGenericResult()) << "no block is no error";
    second = other;
    EXPECT_EQ(nullptr, second.GetGenericResult());
    second = copy;
    EXPECT_EQ(&block, second.GetGenericResult());

    // A block the source made and nobody took: each has its own.
    TextAccessorC maker;
    maker.Create();
    maker.SetVariant("k", DbVariantC(VariantC::VT_Double, 2.0, VariantC::PQ_None));
    TextAccessorC made(maker);
    // The copy above and this assignment have to be taken while maker still holds its block, that
    // is before its Detach.
    other = maker;
    // Detach hands the block to the caller, here to a unique_ptr. Each of the three pointers
    // deletes its block, so two accessors giving out the same one would free it twice.
    const std::unique_ptr<DbGenericResultC> fromMaker(maker.Detach());
    const std::unique_ptr<DbGenericResultC> fromCopy(made.Detach());
    const std::unique_ptr<DbGenericResultC> fromAssigned(other.Detach());
    for (const DbGenericResultC* taken : {fromCopy.get(), fromAssigned.get()}) {
        ASSERT_NE(nullptr, taken);
        EXPECT_NE(fromMaker.get(), taken);
        DbVariantC value;
        ASSERT_TRUE(taken->GetVariant("k", value));
        EXPECT_EQ(2.0, value.GetDoubleVal());
    }
}

// An accessor of a kind of its own, to show which name a made block gets.
class NamedAccessorC : public ODM::DbGenericResultAccessorC {
public:
    using DbGenericResultAccessorC::DbGenericResultAccessorC;
    const char* GetAccessorName() const override { return m_name; }
    const char* m_name = "Named";
};

// One owner kind: the attach call and the owner's own view of its block.
struct OwnerCaseT {
    const char* name;
    std::function<void(ODM::DbGenericResultAccessorC&)> attachNone;
    // Attaches to an existing owner and returns the block as the owner itself sees it, so the
    // check does not rest on the accessor alone.
    std::function<const DbGenericResultC*(ODM::DbGenericResultAccessorC&)> attachNew;
};

// Each owner starts without a block. The first accessor makes one through the owner and writes to
// it, the second finds it there; comparing the owner's pointer after both calls shows whether it
// was replaced.
TEST(DbGenericResultAccessorTest, EachOwnersBlockIsAttachedAndMadeUnderTheAccessorsNameWhenMissing)
{
    using ODM::DbGenericResultAccessorC;
    ODM::DbApplicationC application(ODM::DbApplicationC::ApplDomainKindT(1), 15000);
    ODM::DbTechnicalPointC point;
    ODM::DbPointResultC result;
    ODM::DbRexaMeasurementC measurement(new ODM::RexaMeasurementC());
    const std::vector<OwnerCaseT> cases = {
        {"application settings", [](DbGenericResultAccessorC& a) { a.AttachApplSettings(nullptr); },
         [&](DbGenericResultAccessorC& a) {
             a.AttachApplSettings(&application);
             return application.PeekGenericSettings();
         }},
        {"application result", [](DbGenericResultAccessorC& a) { a.AttachApplResult(nullptr); },
         [&](DbGenericResultAccessorC& a) {
             a.AttachApplResult(&application);
             return application.PeekGenericResult();
         }},
        {"technical point", [](DbGenericResultAccessorC& a) { a.AttachTechPointGenResult(nullptr); },
         [&](DbGenericResultAccessorC& a) {
             a.AttachTechPointGenResult(&point);
             return point.PeekGenericResult();
         }},
        {"point result", [](DbGenericResultAccessorC& a) { a.AttachPointResult(nullptr); },
         [&](DbGenericResultAccessorC& a) {
             a.AttachPointResult(&result);
             return result.PeekGenericPointResData();
         }},
        {"measurement", [](DbGenericResultAccessorC& a) { a.AttachRexaMeasResult(nullptr); },
         [&](DbGenericResultAccessorC& a) {
             a.AttachRexaMeasResult(&measurement);
             return measurement.PeekMeasurementResult();
         }},
    };
    for (const OwnerCaseT& c : cases) {
        NamedAccessorC first;
        EXPECT_EQ(20003u, dbErrorOf([&] { c.attachNone(first); })) << c.name;
        const DbGenericResultC* made = c.attachNew(first);
        ASSERT_NE(nullptr, made) << c.name;
        EXPECT_STREQ("Named", made->GetResultType()) << c.name;
        EXPECT_EQ(15000u, made->GetCapacity()) << c.name;
        first.SetVariant("k", DbVariantC(VariantC::VT_Double, 3.0, VariantC::PQ_None));
        // Another kind of accessor takes the block there, whatever its name.
        NamedAccessorC second;
        // Renamed before it attaches, so a block made anew would carry "Other"; the pointer equal
        // to made shows that the existing block was taken.
        second.m_name = "Other";
        EXPECT_EQ(made, c.attachNew(second)) << c.name;
        DbVariantC value;
        ASSERT_TRUE(second.GetVariant("k", value)) << c.name;
        EXPECT_EQ(3.0, value.GetDoubleVal()) << c.name;
    }
}

}  // namespace DbResultAccessorsTests
