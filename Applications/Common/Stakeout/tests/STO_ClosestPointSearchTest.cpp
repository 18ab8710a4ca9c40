// The closest design point in a generated job of grid and WGS84 points,
// held against a brute-force search over every point, with the grid
// coordinates of the WGS84 points from PROJ.
#include "STO_ClosestPointSearch.h"
#include "STO_PointStatus.h"

#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "CVT_ActiveCoordSys.h"
#include "StoCoordinateSystems.h"
#include "Api/ODM_DbTechnicalPointSortCriterion.h"
#include "appframe/ABL_DMPointFilterSetting.h"
#include "appframe/ABL_PointListIterator.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using STO::TEST::stoProjGrid;
using CrsT = SDI::CoordinateReferenceSystemC;
constexpr double c_stoDeg = std::numbers::pi / 180.0;
// Close to the equator in UTM zone 32.
constexpr double c_stoLat0 = 0.3, c_stoLon0 = 9.0;

// Takes radians, latitude as ordinate 1 and longitude as ordinate 2; callers scale degrees by
// c_stoDeg first, so 9.0 degrees arrives as about 0.1571.
SDI::PositionC stoWgs(double latitude, double longitude)
{
    SDI::PositionC p;
    p.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    p.SetCoords(SDI::CoordinatePointC(latitude, longitude, 100.0));
    return p;
}

// Takes metres in the grid, north as ordinate 1 and east as ordinate 2, the same order in which
// stoProjGrid returns them.
SDI::PositionC stoLocalGrid(double north, double east)
{
    SDI::PositionC p;
    p.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    p.SetCoords(SDI::CoordinatePointC(north, east, 100.0));
    return p;
}

// What the test remembers of a stored point, so that the expected answer can be worked out without
// asking the database. The unique id stays 0 until generate has read it back.
struct StoDesignPoint {
    std::u16string id;
    unsigned long uniqueId;
    double north, east; // in the grid (PROJ's for the WGS84 ones)
    bool staked;
};

// Gives each test a job database with an active coordinate system. A test calls generate first,
// which fills the database and m_points with the same points; nearest then answers from m_points
// alone.
class ClosestPointSearchTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        // Set through a temporary object, so the setting outlives it and has to be undone in
        // TearDown. It must be in place before a search compares WGS84 points with grid points.
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford());
    }
    void TearDown() override
    {
        CVT::ActiveCoordSysC().Uninitialize();
        SurveyJobFixture::TearDown();
    }

    // `count` points about 300 m around the origin, in one transaction:
    // every other one in WGS84, ids A.../B..., about one in six staked.
    void generate(int count)
    {
        // The fixed seed gives the same job on each run with the same standard library. Adding or
        // reordering calls on this generator changes every point after them.
        std::mt19937 random(8305);
        std::uniform_real_distribution<double> offset(-300.0, 300.0);
        const auto [north0, east0] = stoProjGrid(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (int i = 0; i < count; ++i) {
            char id[16];
            // The running number makes the ids unique whatever the letter: i = 7 gives A0007 or
            // B0007. The letter is drawn independently of the point's coordinate form, so the
            // prefix filter cuts across both forms.
            std::snprintf(id, sizeof id, "%c%04d", random() % 2 == 0 ? 'A' : 'B', i);
            StoDesignPoint design{std::u16string(id, id + std::strlen(id)), 0, 0.0, 0.0, random() % 6 == 0};
            SDI::PositionC position;
            // Even numbers are grid points, odd ones WGS84. TheListsSettingHoldsForTheSearch
            // relies on this when it steps through m_points by two.
            if (i % 2 == 0) {
                design.north = north0 + offset(random);
                design.east = east0 + offset(random);
                position = stoLocalGrid(design.north, design.east);
            } else {
                // Dividing metres by roughly the Earth's radius gives radians: 300 / 6.3e6 is
                // about 4.8e-5. So close to the equator the same divisor serves for longitude, as
                // the cosine of the latitude is almost 1.
                const double latitude = c_stoLat0 * c_stoDeg + offset(random) / 6.3e6;
                const double longitude = c_stoLon0 * c_stoDeg + offset(random) / 6.3e6;
                // PROJ supplies the grid coordinates, so the expected distances do not depend on
                // the conversion the search itself uses.
                std::tie(design.north, design.east) = stoProjGrid(latitude, longitude);
                position = stoWgs(latitude, longitude);
            }
            position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{30}); // entered, spatially indexed
            ODM::DbAbstractPointC source(design.id.c_str());
            ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(m_database, &source));
            ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
            point->SetAbstractPoint(owner);
            point->SetPosition(position);
            if (design.staked) {
                point->ModifyStatus(STO::PointStatus::STAKED, 0);
            }
            // Appended in the order of creation, so the index in m_points equals i and keeps its
            // parity.
            m_points.push_back(design);
        }
        transaction.Commit();
        // The unique ids, read back by point id (one commit for all points).
        std::map<std::u16string, unsigned long> uniqueIdOf;
        // A second transaction, begun after the points are committed, reads them back.
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        ODM::DbTechnicalPointIteratorC iterator;
        ODM::DbTechnicalPointExtentC(m_database, true).Select(nullptr, nullptr, iterator, nullptr);
        ODM::DbTechnicalPointRefC element;
        while (iterator.Next(element)) {
            // Keyed by point id, which works because the generated ids are distinct.
            uniqueIdOf[element->GetAbstractPoint()->GetPointId()] = element->GetUniqueId();
        }
        reading.Commit();
        for (StoDesignPoint& p : m_points) {
            // A fatal assertion needs a function returning void and leaves only generate, not the
            // test that called it.
            ASSERT_EQ(uniqueIdOf.count(p.id), 1u);
            p.uniqueId = uniqueIdOf[p.id];
        }
    }

    // The brute-force answer: the nearest point in the grid plane.
    const StoDesignPoint* nearest(double north, double east, bool skipStaked, char prefix) const
    {
        // Stays null when no point passes the conditions, which the callers assert against. The
        // result points into m_points and is invalid once that vector grows.
        const StoDesignPoint* best = nullptr;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const StoDesignPoint& p : m_points) {
            // A prefix of 0 accepts any id; otherwise the first letter must match.
            if ((skipStaked && p.staked) || (prefix != 0 && p.id[0] != prefix)) {
                continue;
            }
            const double d = std::hypot(p.north - north, p.east - east);
            // Starting from infinity, the first point that passes is taken; on equal distances the
            // earlier one stays.
            if (d < bestDistance) {
                bestDistance = d;
                best = &p;
            }
        }
        return best;
    }

    using ClosestPointSearchC = STO::ClosestPointSearchC;
    std::vector<StoDesignPoint> m_points;
};

TEST_F(ClosestPointSearchTest, FindsTheNearestPointOfBothFormsAsBruteForce)
{
    generate(1600);
    std::mt19937 random(8306);
    // Slightly less than the 300 m spread of the points, so the queries fall inside the generated
    // field.
    std::uniform_real_distribution<double> offset(-280.0, 280.0);
    ODM::DbTechPointIdFilterC onlyA(u"A*", true);
    // A rectangle far off: the search leaves it out.
    const auto [north0, east0] = stoProjGrid(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg);
    // The generated points lie within about 300 m of the origin in north and east, while the
    // rectangle starts at 5000 m, so it contains none of them. The expected answers below
    // therefore rest on the A prefix alone.
    ODM::DbTechPointRectangleFilterC farOff(SDI::RectangleC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1},
                                                                 CrsT::HeightKindT{0}),
                                                            SDI::CoordinatePointC(north0 + 5000.0, east0 + 5000.0, 0.0),
                                                            SDI::CoordinatePointC(north0 + 5100.0, east0 + 5100.0, 0.0)));
    ODM::DbTechnicalPointFilterListC user(false);
    user.AppendFilter(&onlyA);
    user.AppendFilter(&farOff);

    for (int i = 0; i < 24; ++i) {
        // The remainders by 3 and by 2 together give all four combinations within six queries: 0
        // is unskipped and filtered, 1 skipped and unfiltered, 2 both, 3 neither.
        const bool skipStaked = i % 3 != 0;
        const bool filtered = i % 2 == 0;
        const double latitude = c_stoLat0 * c_stoDeg + offset(random) / 6.3e6;
        const double longitude = c_stoLon0 * c_stoDeg + offset(random) / 6.3e6;
        const auto [north, east] = stoProjGrid(latitude, longitude);
        // The expected point has to be chosen under the same two conditions that the search is
        // given.
        const StoDesignPoint* expected = nearest(north, east, skipStaked, filtered ? 'A' : 0);
        ASSERT_NE(expected, nullptr);
        SCOPED_TRACE(testing::Message() << "query " << i << ", skip staked " << skipStaked << ", only A " << filtered);

        ClosestPointSearchC search(m_database, filtered ? &user : nullptr, nullptr);
        StringC id;
        // The third argument selects what is written to id: with true it is the unique id as
        // decimal text, with false the point id, as the two expectations show.
        ASSERT_TRUE(search.Find(stoWgs(latitude, longitude), skipStaked, true, id));
        EXPECT_EQ(id, UTL::AsciiToUnicode(std::to_string(expected->uniqueId).c_str()));
        EXPECT_FALSE(search.WasAborted());

        // The same place as before, but converted by PROJ, so both forms must lead to one point.
        ASSERT_TRUE(search.Find(stoLocalGrid(north, east), skipStaked, false, id));
        EXPECT_EQ(id, StringC(expected->id)) << "the same point from the grid form of the position";
    }
}

// The point list's setting as the job database selects it: a list of local
// points only makes the search find the nearest local point, by brute force,
// from either form of the position.
TEST_F(ClosestPointSearchTest, TheListsSettingHoldsForTheSearch)
{
    generate(400);
    ABL::DMPointFilterSettingC localOnly;
    localOnly.SetCoordinateType(1);
    std::unique_ptr<ODM::DbTechnicalPointFilterListC> filters;
    std::unique_ptr<ODM::DbTechnicalPointSortCriterionC> order;
    ABL::PointListIteratorC::CreateFilterList(filters, order, &localOnly);
    // A null list means an unfiltered search, as the other tests use it, so the test would no
    // longer check the setting.
    ASSERT_NE(filters, nullptr);

    std::mt19937 random(8307);
    std::uniform_real_distribution<double> offset(-280.0, 280.0);
    for (int i = 0; i < 8; ++i) {
        const double latitude = c_stoLat0 * c_stoDeg + offset(random) / 6.3e6;
        const double longitude = c_stoLon0 * c_stoDeg + offset(random) / 6.3e6;
        const auto [north, east] = stoProjGrid(latitude, longitude);
        // The local points are the even ones of the generated job.
        const StoDesignPoint* expected = nullptr;
        double best = std::numeric_limits<double>::infinity();
        // Steps over the odd entries, which are the WGS84 points; a nearer one of those must not
        // be returned.
        for (std::size_t n = 0; n < m_points.size(); n += 2) {
            const double d = std::hypot(m_points[n].north - north, m_points[n].east - east);
            // Staked points are left out because both searches below pass true for skipping them.
            if (!m_points[n].staked && d < best) {
                best = d;
                expected = &m_points[n];
            }
        }
        ASSERT_NE(expected, nullptr);
        SCOPED_TRACE(testing::Message() << "query " << i);
        ClosestPointSearchC search(m_database, filters.get(), nullptr);
        StringC id;
        ASSERT_TRUE(search.Find(stoWgs(latitude, longitude), true, false, id));
        EXPECT_EQ(id, StringC(expected->id));
        ASSERT_TRUE(search.Find(stoLocalGrid(north, east), true, false, id));
        EXPECT_EQ(id, StringC(expected->id));
    }
}

// Points the stake-out stored lie nearest to where they were stored: passed
// over when the search skips the stake-out's own points, found otherwise;
// those an earlier run of it stored (another record of the same
// application) as well, while a point another application measured there
// is found.
TEST_F(ClosestPointSearchTest, TheStakeOutsOwnPointsArePassedOver)
{
    generate(200);
    const std::pair<double, double> grid0 = stoProjGrid(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg);
    const double north0 = grid0.first;
    const double east0 = grid0.second;
    // A measured point at the position of the search, stored by a new
    // record of the application `name` (type `type`); its record and point.
    const auto storeMeasured = [&](const char16_t* name, unsigned long type, const char16_t* pointId) {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbApplicationC source(name, ODM::DbApplicationC::ApplDomainKindT{3}, type);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database, &source);
        ODM::DbAbstractPointC id(pointId);
        ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(m_database, &id));
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
        point->SetAbstractPoint(owner);
        // Exactly the position searched for, so the distance is 0 and the point beats the
        // generated ones unless it is passed over.
        SDI::PositionC at = stoLocalGrid(north0, east0);
        at.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{35}); // measured
        point->SetPosition(at);
        point->SetCreatorApplication(ODM::DbApplicationRefC(application));
        transaction.Checkpoint();
        // Both ids are copied as plain numbers after the checkpoint and before the commit, so the
        // caller needs no reference into the finished transaction.
        const std::pair<unsigned long, unsigned long> made{application->GetUniqueId(), point->GetUniqueId()};
        transaction.Commit();
        return made;
    };
    // Taken from m_points, which storeMeasured does not touch, so this is the nearest unstaked
    // generated point whatever is stored later.
    const StoDesignPoint* expected = nearest(north0, east0, true, 0);
    ASSERT_NE(expected, nullptr);
    const auto unique = [](unsigned long id) { return UTL::AsciiToUnicode(std::to_string(id).c_str()); };
    // Both calls use the same name and type but create separate application records, which the
    // assertion on the two ids confirms.
    const auto [earlierRun, stakedBefore] = storeMeasured(u"ApplStakeout", 10005, u"S1");
    const std::pair<unsigned long, unsigned long> now = storeMeasured(u"ApplStakeout", 10005, u"S2");
    const unsigned long thisRun = now.first;
    const unsigned long stakedNow = now.second;
    const auto skipThisRun = [&](ClosestPointSearchC& search) {
        // Only the record of the present run is named; the point of the earlier run must be
        // recognised through its application.
        search.SkipPointsCreatedBy(ODM::DbApplicationExtentC(m_database, false).CreateRefForUniqueId(thisRun));
    };
    ASSERT_NE(earlierRun, thisRun);

    ClosestPointSearchC search(m_database, nullptr, nullptr);
    StringC id;
    ASSERT_TRUE(search.Find(stoLocalGrid(north0, east0), true, true, id));
    // Both stored points are at distance 0, so either may win. They were not given the STAKED
    // status, so skipping staked points does not exclude them.
    EXPECT_TRUE(id == unique(stakedBefore) || id == unique(stakedNow)) << "without skipping, a point stored is the nearest";
    // The setting stays on this search object and applies to the remaining calls of Find.
    skipThisRun(search);
    ASSERT_TRUE(search.Find(stoLocalGrid(north0, east0), true, true, id));
    EXPECT_EQ(id, unique(expected->uniqueId)) << "neither the point just stored nor one of an earlier run";
    ASSERT_TRUE(search.Find(stoWgs(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg), true, true, id));
    EXPECT_EQ(id, unique(expected->uniqueId)) << "from the WGS84 form of the position";

    // Stored at the same place after the search was set up, with a different name and type. It
    // must be found by the same object, so Find has to see points added since its last call.
    const unsigned long surveyed = storeMeasured(u"ApplSurvey", 10001, u"V1").second;
    ASSERT_TRUE(search.Find(stoLocalGrid(north0, east0), true, true, id));
    EXPECT_EQ(id, unique(surveyed)) << "another application's point is one to stake";
}

// A height-only position finds nothing; a job where every point is staked
// has no next point unless staked points count.
TEST_F(ClosestPointSearchTest, NothingToFind)
{
    generate(40);
    ClosestPointSearchC search(m_database, nullptr, nullptr);
    StringC id;
    SDI::PositionC heightOnly;
    // No coordinates are set: with this system kind the position has no plan location from which
    // to measure a distance.
    heightOnly.SetCRS(CrsT(CrsT::CoordSystemKindT{4}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    EXPECT_FALSE(search.Find(heightOnly, true, true, id));

    {
        // The block ends the transaction object's life before the searches that follow.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        for (const StoDesignPoint& p : m_points) {
            // Marks every generated point through the unique id that generate read back. The
            // staked flags in m_points are not updated, so nearest would give outdated answers
            // from here on.
            ODM::DbTechnicalPointExtentC(m_database, false).CreateRefForUniqueId(p.uniqueId)->ModifyStatus(
                STO::PointStatus::STAKED, 0);
        }
        transaction.Commit();
    }
    EXPECT_FALSE(search.Find(stoWgs(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg), true, true, id));
    // The same query succeeds once staked points count, which shows that the miss before came from
    // their status and not from the position.
    EXPECT_TRUE(search.Find(stoWgs(c_stoLat0 * c_stoDeg, c_stoLon0 * c_stoDeg), false, true, id));
}

} // namespace
