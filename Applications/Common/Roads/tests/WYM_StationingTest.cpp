// Station equations and stringline stationing read from a real job: the
// conversions between distance and (chainage, scope), the sections of a
// chainage, the station range and its gaps, and the window of 41 records
// around the record last asked for.
#include "RoadJob.h"

#include "WYM_StationEquation.h"
#include "WYM_StringlineStationing.h"

#include "GMP_Line.h"

#include <gtest/gtest.h>

#include <vector>

namespace WymStationingTests {

using namespace WYM;

// Each test fills the job itself: lines, equations and stationing records are added between Begin
// and Commit, and only after that do the classes under test read them back.
class StationingTest : public WymTest::RoadJobFixture {
protected:
    // Stores a straight line of 10 under the given id and returns the key that the records refer
    // to. The tests work with chainages up to 400 on it, so their expected numbers come from the
    // added records and not from this geometry.
    unsigned long AddLine(const char16_t* id)
    {
        GMP::Polyline3DC polyline;
        EXPECT_EQ(0, polyline.AddSegment(GMP::LineC(GMP::Point3DC(0, 0, 0), GMP::Point3DC(10, 0, 0))));
        return AddPolyline(id, polyline);
    }
};

TEST_F(StationingTest, EquationsTurnDistancesIntoChainagesOfTheirSection)
{
    Begin();
    const unsigned long centreline = AddLine(u"CL");
    const unsigned long other = AddLine(u"CL2");
    // An equation of another centreline, added first: the count of 2 below shows that loading
    // picks by centreline.
    AddEquation(other, 1, 5, 7);
    // Chainage 100 becomes 150 here, then 200 becomes 180. Section 1 thus runs from 150 to 200
    // over the distances 100 to 150, and section 2 starts at 180 from distance 150.
    AddEquation(centreline, 1, 100, 150);
    AddEquation(centreline, 2, 200, 180);
    Commit();

    StationEquationC equations;
    ASSERT_TRUE(equations.Load(centreline));
    ASSERT_EQ(2, equations.GetEquationCount());
    struct ToChainageT {
        double distance, chainage;
        std::uint16_t scope;
    } const toChainage[] = {{100, 100, 0}, {100.5, 150.5, 1}, {150, 180, 2}, {160, 190, 2}};
    // Distance 160 lies 10 past the second equation, so it gives 180 + 10 = 190 in section 2. The
    // boundaries differ: exactly 100 still belongs to section 0, exactly 150 already to section 2.
    for (const ToChainageT& c : toChainage) {
        ChainageC chainage;
        chainage.SetDistance(c.distance);
        ASSERT_TRUE(equations.GetChainage(chainage));
        EXPECT_NEAR(c.chainage, chainage.GetChainage().GetDbl(), 1e-9) << c.distance;
        EXPECT_EQ(c.scope, chainage.GetScopeId()) << c.distance;
    }
    struct ToDistanceT {
        double chainage;
        std::uint16_t scope;
        bool ok;
        double distance;
    } const toDistance[] = {{190, 2, true, 160}, {140, 1, true, 90}, {210, 1, false, 0}, {90, 1, false, 0}};
    for (const ToDistanceT& c : toDistance) {
        ChainageC chainage(c.chainage, c.scope);
        // A distance is set beforehand so that a refusal has something to invalidate.
        chainage.SetDistance(c.chainage);
        EXPECT_EQ(c.ok, equations.GetDistance(chainage)) << c.chainage;
        EXPECT_EQ(c.ok, chainage.IsDistanceValid()) << c.chainage;
        if (c.ok) {
            EXPECT_NEAR(c.distance, chainage.GetDistance().GetDbl(), 1e-9) << c.chainage;
        }
    }
    // Section 3 does not exist with two equations. Unlike the refusals above, this one leaves the
    // distance already set untouched.
    ChainageC tooHigh(150.0, 3);
    tooHigh.SetDistance(42.0);
    EXPECT_FALSE(equations.GetDistance(tooHigh));
    EXPECT_TRUE(tooHigh.GetDistance() == 42.0);

    std::vector<ScopeT> scopes;
    // 190 occurs twice, in 150 to 200 and again from 180 on. The last section has no equation to
    // end it, so it ends at the 400 passed in.
    ASSERT_TRUE(equations.GetScopes(scopes, ChainageC(190.0), 0, 400));
    ASSERT_EQ(2u, scopes.size());
    EXPECT_EQ(1, scopes[0].scopeId);
    EXPECT_DOUBLE_EQ(150, scopes[0].from);
    EXPECT_DOUBLE_EQ(200, scopes[0].to);
    EXPECT_EQ(2, scopes[1].scopeId);
    EXPECT_DOUBLE_EQ(180, scopes[1].from);
    EXPECT_DOUBLE_EQ(400, scopes[1].to);
    scopes.clear();
    // 120 falls into the jump from 100 to 150 and belongs to no section, yet the call succeeds
    // with an empty list.
    ASSERT_TRUE(equations.GetScopes(scopes, ChainageC(120.0), 0, 400));
    EXPECT_TRUE(scopes.empty());

    StationEquationC none;
    const unsigned long plain = [&] {
        Begin();
        const unsigned long id = AddLine(u"PLAIN");
        Commit();
        return id;
    }();
    // Loading succeeds without equations too, so its result does not tell whether there are some.
    EXPECT_TRUE(none.Load(plain));
    EXPECT_TRUE(none.HasNoEquations());
}

TEST_F(StationingTest, StoredStationsTruncateTowardZero)
{
    EXPECT_EQ(765, ToStoredStation(0.07654));
    // Not the mirror image of the positive value: -765.4 ten-thousandths become -764, as adding a
    // half and then cutting the fraction would give.
    EXPECT_EQ(-764, ToStoredStation(-0.07654));
}

TEST_F(StationingTest, RangeGapsAndTheSegmentOfAChainage)
{
    Begin();
    const unsigned long centreline = AddLine(u"CL");
    const unsigned long string = AddLine(u"S1");
    const unsigned long bare = AddLine(u"S2");
    AddStationing(centreline, string, 0, 0, 0, 10);
    AddStationing(centreline, string, 1, 0, 10, 20);
    // Starts half a unit after the previous record ends, which makes the one gap, 20 to 20.5.
    AddStationing(centreline, string, 2, 0, 20.5, 30);
    Commit();

    StringlineStationingC stationing;
    stationing.SetUniqueId(string);
    DoubleC start, end, smallest, largest;
    ASSERT_TRUE(stationing.GetStationRange(&start, &end, &smallest, &largest));
    EXPECT_NEAR(0, start.GetDbl(), 1e-9);
    EXPECT_NEAR(30, end.GetDbl(), 1e-9);
    ASSERT_EQ(1u, stationing.GetChainageGaps().size());
    EXPECT_NEAR(20, stationing.GetChainageGaps()[0].from, 1e-9);
    EXPECT_NEAR(20.5, stationing.GetChainageGaps()[0].to, 1e-9);
    struct CaseT {
        double chainage;
        long result;
        // A chainage shared by two segments goes to the earlier one, so 10 gives segment 0. 20
        // ends segment 1 but also begins the gap, and counts as the gap. The segment column
        // matters only for hits.
        std::uint32_t segment;
    } const cases[] = {{5, STN_OK, 0}, {10, STN_OK, 0}, {20.2, STN_NONE, 0}, {20, STN_NONE, 0}, {25, STN_OK, 2},
                       {31, STN_NONE, 0}};
    for (const CaseT& c : cases) {
        StationingT found{};
        EXPECT_EQ(c.result, stationing.GetSegmentFromStation(found, ChainageC(c.chainage, 0))) << c.chainage;
        if (c.result == STN_OK) {
            EXPECT_EQ(c.segment, found.segment) << c.chainage;
        }
    }
    EXPECT_NEAR(0, stationing.GetFirstStation(), 1e-9);

    // Without records: false once, then true with a range that holds nothing.
    StringlineStationingC none;
    none.SetUniqueId(bare);
    EXPECT_FALSE(none.GetStationRange(&start, &end, nullptr, nullptr));
    EXPECT_TRUE(none.GetStationRange(&start, &end, nullptr, nullptr));
    // Start above end is an inverted range, so no chainage can lie inside it.
    EXPECT_DOUBLE_EQ(1e30, start.GetDbl());
    EXPECT_DOUBLE_EQ(-1e30, end.GetDbl());
    StationingT found{};
    EXPECT_EQ(STN_NONE, none.GetSegmentFromStation(found, ChainageC(0.0, 0)));
}

TEST_F(StationingTest, AWindowOf41RecordsFollowsTheRequests)
{
    Begin();
    const unsigned long centreline = AddLine(u"CL");
    const unsigned long before = AddLine(u"S0");
    const unsigned long string = AddLine(u"S1");
    for (std::uint32_t segment = 0; segment < 3; ++segment) {
        // Records of a second stringline on the same centreline; they must not show up in the
        // window of S1.
        AddStationing(centreline, before, segment, 0, segment * 5.0, segment * 5.0 + 5);
    }
    for (std::uint32_t segment = 0; segment < 200; ++segment) {
        // Segment n covers 2n to 2n + 2, so chainage 301 lies in segment 150 and 399 in the last
        // one, 199.
        AddStationing(centreline, string, segment, 0, segment * 2.0, segment * 2.0 + 2);
    }
    Commit();

    StringlineStationingC stationing;
    stationing.SetUniqueId(string);
    // Reads only what is held in memory at the moment, so it has to be called after each request
    // to see that request's effect.
    const auto window = [&] {
        std::vector<std::uint32_t> segments;
        for (const StationingT& s : stationing.GetCachedStationing()) {
            segments.push_back(s.segment);
        }
        return segments;
    };
    const auto run = [](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> segments;
        for (std::uint32_t s = from; s <= to; ++s) {
            segments.push_back(s);
        }
        return segments;
    };
    StationingT found{};
    ASSERT_EQ(STN_OK, stationing.GetStationing(found, 0, 60));
    EXPECT_EQ(60u, found.segment);
    // The record asked for with 20 on either side.
    EXPECT_EQ(run(40, 80), window());
    // Inside the window: answered from memory.
    ASSERT_EQ(STN_OK, stationing.GetStationing(found, 0, 75));
    EXPECT_EQ(run(40, 80), window());
    ASSERT_EQ(STN_OK, stationing.GetStationing(found, 0, 10));
    // 10 lies outside 40 to 80, so the window moves. At the start of the line it is shifted rather
    // than cut short and still holds 41 records.
    EXPECT_EQ(run(0, 40), window());
    // By chainage: the window around the segment that holds it.
    ASSERT_EQ(STN_OK, stationing.GetSegmentFromStation(found, ChainageC(301.0, 0)));
    EXPECT_EQ(150u, found.segment);
    EXPECT_EQ(run(130, 170), window());
    ASSERT_EQ(STN_OK, stationing.GetSegmentFromStation(found, ChainageC(399.0, 0)));
    EXPECT_EQ(199u, found.segment);
    // The same at the far end: centred on 199 it would run past the last record, so it is shifted
    // back to begin at 159.
    EXPECT_EQ(run(159, 199), window());
}

} // namespace WymStationingTests
