// Masks and types past 32 bits given to fields of 32 bits: a filter refuses
// them when it selects (20006) or matches nothing, a technical point's
// status refuses them at once, averaging states and counts keep the
// largest 32-bit value; none passes for its low half.
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbAverageManager.h"
#include "Api/ODM_DbAveragePointListEntry.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbRexaMeasurementFilter.h"
#include "Api/ODM_DbSimpleAveragePointList.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "ODM_DbJobFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

// Bit 32 is the lowest bit that a 32-bit field cannot hold. Or-ing it with a small value gives a
// number whose low half is that value: kPast32 | 10001 is 4294977297, which a plain cast to 32
// bits turns back into 10001. The shift needs an unsigned long of 64 bits.
constexpr unsigned long kPast32 = 1ul << 32;

struct OutcomeT {
    unsigned long error;
    unsigned long count;
    bool operator==(const OutcomeT&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutcomeT; without it a failed comparison would show the raw bytes.
void PrintTo(const OutcomeT& outcome, std::ostream* out)
{
    *out << "error " << outcome.error << ", " << outcome.count << " selected";
}

// What counting with the filter raises and finds.
template <class Extent, class Filter>
OutcomeT countWith(DbDatabaseC& job, Filter& filter)
{
    Extent extent(&job, false);
    unsigned long count = 0;
    // When Count raises, the assignment is never reached and count keeps its 0, which is why every
    // refused case below expects {20006, 0}.
    const unsigned long error = dbErrorOf([&] { count = extent.Count(&filter, nullptr, nullptr); });
    return {error, count};
}

class DbWideValueTest : public OdmTest::DbJobFixture {};

TEST_F(DbWideValueTest, FiltersNeverTakeTheLowHalfOfAValuePast32Bits)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // The only application this test adds: type filter 10001 and domain mask 1 each have to find
    // it, so a wide value cut to its low half would count 1.
    DbApplicationC source(u"survey", DbApplicationC::ApplDomainKindT{0}, 10001);
    (void)DbApplicationC::CreateApplication(m_database.get(), &source);  // the job owns it
    transaction.Commit();

    // The filters differ in type, so each case builds its own inside a lambda. Construction and
    // setters run outside dbErrorOf: a filter that raised there, rather than in Count, would end
    // the test with an exception instead of giving the expected outcome.
    const struct {
        const char* name;
        std::function<OutcomeT(DbDatabaseC&)> count;
        OutcomeT expected;
    } cases[] = {
        {"application type, its low half alone",
         [](DbDatabaseC& job) {
             DbApplTypeFilterC filter(10001, false);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {0, 1}},
        {"application type",
         [](DbDatabaseC& job) {
             // A type too wide is no error here, it just equals no stored type: {0, 0}, where the
             // low half would give {0, 1}.
             DbApplTypeFilterC filter(kPast32 | 10001, false);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {0, 0}},
        {"application type appended",
         [](DbDatabaseC& job) {
             DbApplTypeFilterC filter;
             filter.AppendApplicationType(kPast32 | 10001);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {0, 0}},
        {"application domain, its low half alone",
         [](DbDatabaseC& job) {
             DbApplDomainFilterC filter(1, false);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {0, 1}},
        {"application domain",
         [](DbDatabaseC& job) {
             // A domain is selected by mask, and a mask with bit 32 set is refused instead of
             // matching nothing.
             DbApplDomainFilterC filter(kPast32 | 1, false);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {20006, 0}},
        {"application domain set",
         [](DbDatabaseC& job) {
             DbApplDomainFilterC filter(1, false);
             // Starts from a mask that selects the application, so a setter that ignored or cut
             // the wide value would show as {0, 1}.
             filter.SetApplicationDomain(kPast32 | 1);
             return countWith<DbApplicationExtentC>(job, filter);
         },
         {20006, 0}},
        {"technical point status, its low half alone",
         [](DbDatabaseC& job) {
             // The test adds no technical point, so this counts 0 without an error; for the wide
             // masks below only the error number tells refusal from truncation.
             DbTechPointStatusFilterC filter(1, 0);
             return countWith<DbTechnicalPointExtentC>(job, filter);
         },
         {0, 0}},
        {"technical point status",
         [](DbDatabaseC& job) {
             DbTechPointStatusFilterC filter(kPast32 | 1, 0);
             return countWith<DbTechnicalPointExtentC>(job, filter);
         },
         {20006, 0}},
        {"technical point status set",
         [](DbDatabaseC& job) {
             DbTechPointStatusFilterC filter(0, 0);
             // Covers the second mask by itself, the first being 0.
             filter.SetNegativeMask(kPast32 | 1);
             return countWith<DbTechnicalPointExtentC>(job, filter);
         },
         {20006, 0}},
        {"technical point class",
         [](DbDatabaseC& job) {
             DbTechPointCoordinateClassFilterC filter(kPast32 | 2);
             return countWith<DbTechnicalPointExtentC>(job, filter);
         },
         {20006, 0}},
        {"measurement status, its low half alone",
         [](DbDatabaseC& job) {
             DbRexaMeasStatusFilterC filter(2, 0);
             return countWith<DbRexaMeasurementExtentC>(job, filter);
         },
         {0, 0}},
        {"measurement status",
         [](DbDatabaseC& job) {
             DbRexaMeasStatusFilterC filter(kPast32 | 2, 0);
             return countWith<DbRexaMeasurementExtentC>(job, filter);
         },
         {20006, 0}},
        {"measurement status set",
         [](DbDatabaseC& job) {
             DbRexaMeasStatusFilterC filter;
             filter.SetPositiveMask(kPast32 | 2);
             return countWith<DbRexaMeasurementExtentC>(job, filter);
         },
         {20006, 0}},
        {"measurement status negative",
         [](DbDatabaseC& job) {
             DbRexaMeasStatusFilterC filter;
             // The positive mask is left at its default, so the refusal has to come from the
             // negative one.
             filter.SetNegativeMask(kPast32 | 2);
             return countWith<DbRexaMeasurementExtentC>(job, filter);
         },
         {20006, 0}},
    };
    transaction.Begin(false, true);
    for (const auto& c : cases) {
        EXPECT_EQ(c.count(*m_database), c.expected) << c.name;
    }
    transaction.Commit();
}

TEST(DbWideStatusTest, ATechnicalPointRefusesAStatusBitPast32AndStaysAsItWas)
{
    DbTechnicalPointC point;
    point.ModifyStatus(0x9, 0);
    EXPECT_EQ(dbErrorOf([&] { point.ModifyStatus(kPast32 | 0x2, 0); }), 20006u);
    // The first argument is valid here, yet none of it may be applied. With both calls cut to
    // their low halves the status would go from 0x9 to 0xB and then to 0xA.
    EXPECT_EQ(dbErrorOf([&] { point.ModifyStatus(0x2, kPast32 | 0x1); }), 20006u);
    EXPECT_EQ(point.GetStatus(), 0x9ul);
    // The first argument sets bits and the second clears them: 0x9 becomes 0x80000009, then
    // 0x80000008.
    point.ModifyStatus(0x80000000ul, 0x1);
    EXPECT_EQ(point.GetStatus(), 0x80000008ul) << "bit 31 is the last one";
}

// An averaging entry's states and the counts a caller hands to a
// calculation, which come back as they were where it fills none (here: it
// refuses the empty list).
TEST(DbWideAveragingTest, StatesAndCountsPast32BitsKeepTheLargest32BitValue)
{
    DbAveragePointListEntryC entry;
    entry.SetAveragingResultState(kPast32 | 0x2);
    entry.SetAveragingInternalState(kPast32 | 0x4);
    EXPECT_EQ(entry.GetAveragingResultState(), 0xFFFFFFFFul);
    EXPECT_EQ(entry.GetAveragingInternalState(), 0xFFFFFFFFul);
    // A state that fits replaces the capped one whole; no bit of 0xFFFFFFFF remains.
    entry.SetAveragingResultState(0x80000004ul);
    EXPECT_EQ(entry.GetAveragingResultState(), 0x80000004ul) << "bit 31 is the last one";

    DbAverageManagerC manager;
    DbSimpleAveragePointListC empty;
    SDI::PositionC average;
    DbAverageManagerC::CalcInfoT info;
    // 4294967299 has to come back as 4294967295, not as its low half 3; the 7 beside it fits and
    // must return unchanged.
    info.numEntries = kPast32 | 3;
    info.numIterations = 7;
    EXPECT_EQ(dbErrorOf([&] { (void)manager.CalculateAveragePosition(&empty, &average, &info); }), 20004u);
    EXPECT_EQ(info.numEntries, 0xFFFFFFFFul);
    EXPECT_EQ(info.numIterations, 7ul);
}

}  // namespace
