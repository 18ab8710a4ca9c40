// The job helpers over a real job: its stored coordinate system made the
// current one, its points found by id and class, and mapped into the
// geographic frame as PROJ places them.
#include "appframe/ABL_DBCommonFunctions.h"

#include "AblJobFixture.h"
#include "AblJobSystem.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "CVT_ActiveCoordSys.h"
#include "GMP_CoordSysDef.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/String.h"
#include "AblAngles.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>
#include <numbers>
#include <optional>
#include <string>

namespace {

using ABL::DBCommonFunctionsC;
using CrsT = SDI::CoordinateReferenceSystemC;

using ABL::TEST::c_deg;
using ABL::TEST::c_arcSecond;
constexpr double c_latitude = 48.5 * c_deg;
constexpr double c_longitude = 10.2 * c_deg;
constexpr double c_height = 400.0;

// The job's coordinate system, WGS84 to Gauss-Krueger zone 3 on Bessel.
// (ODM::DbJobC::ImportTransformationSet keeps one per job.)
//   +proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact +convention=coordinate_frame
//   +x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3 +step +inv +proj=cart +ellps=bessel
//   +step +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel +step +proj=axisswap +order=2,1
const char* const c_peer =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact +convention=coordinate_frame "
    "+x=-582 +y=-105 +z=-414 +rx=-1.04 +ry=-0.35 +rz=3.08 +s=-8.3 +step +inv +proj=cart +ellps=bessel "
    "+step +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel +step +proj=axisswap +order=2,1";

// What the three ordinates mean depends on the system kind: callers with kind 2 pass latitude,
// longitude and height, callers with kind 3 pass northing, easting and height. Nothing here checks
// the order, so a swapped pair would only show in the comparisons.
SDI::PositionC positionOf(CrsT::CoordSystemKindT system, CrsT::GeodeticDatumKindT datum, CrsT::HeightKindT height,
                          double ord1, double ord2, double ord3)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(system, datum, height));
    position.SetCoords(SDI::CoordinatePointC(ord1, ord2, ord3));
    return position;
}

// Latitude comes first here. PROJ's input and GMP::Point3DC have it the other way round, longitude
// first, so the calls below must swap the two.
SDI::PositionC wgs84(double latitude, double longitude, double height)
{
    return positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}, latitude,
                      longitude, height);
}

// The grid position PROJ gives the WGS84 point of the test.
SDI::PositionC peerGrid()
{
    // proj_create gives null when it cannot build the pipeline; the deleter frees the object
    // otherwise. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, c_peer), proj_destroy);
    EXPECT_NE(pj, nullptr);
    // Without a pipeline the result is a zero coordinate instead of a call on null, and the
    // comparisons with it then fail as well. The input is longitude, latitude, height and a time
    // of 0.
    const PJ_COORD c =
        pj != nullptr ? proj_trans(pj.get(), PJ_FWD, proj_coord(c_longitude, c_latitude, c_height, 0)) : PJ_COORD{};
    // The last pipeline step swaps the axes, so x already holds the northing and y the easting,
    // here about 3.59 million with the false easting of 3500000. That is the ordinate order of
    // kind 3.
    return positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}, c.xyz.x,
                      c.xyz.y, c.xyz.z);
}

// Each test gets a fresh job on the card with one coordinate system and three points: A in the
// grid with class 50, B in WGS84 with class 35, and C like B but with class 50 and deleted. The
// job's system is stored but not yet active; a test that converts calls activateJobSystem first.
class DBCommonFunctionsTest : public ABL::TEST::JobFixture {
protected:
    void SetUp() override
    {
        m_info = createJob("POINTS", ABL::AppSystemInfoC::DEVICE_CF_CARD);
        m_database = system().AcquireJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD);
        ASSERT_NE(m_database, nullptr) << system().GetLastJobError();
        // The system and the three points are written in one transaction, committed before a test
        // begins its own. The store helpers open none themselves and rely on this one.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        storeSystem();
        // The grid position is PROJ's own result, not one converted by the code under test, so
        // mapping A back to WGS84 is checked against an independent value.
        storePoint(u"A", peerGrid(), SDI::PositionC::CoordinateClassEnumT{50}, false);
        storePoint(u"B", wgs84(c_latitude, c_longitude, c_height), SDI::PositionC::CoordinateClassEnumT{35}, false);
        storePoint(u"C", wgs84(c_latitude, c_longitude, c_height), SDI::PositionC::CoordinateClassEnumT{50}, true);
        transaction.Commit();
    }

    // The job's system made active stays the process's active system: it
    // ends with the test, so later tests of the process convert as before.
    void TearDown() override
    {
        // The reading transaction works on the open job, so it ends before the job is released. A
        // test may have done both already: reset does nothing on an empty optional, and m_database
        // is then null.
        m_reading.reset();
        system().ReleaseJob(m_database);
        CVT::ActiveCoordSysC().Uninitialize();
        JobFixture::TearDown();
    }

    // The same parameters as in c_peer, in the units of the database object. Change one side only
    // and the comparison with PROJ fails.
    void storeSystem()
    {
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetShiftdX(-582);
        helmert.SetShiftdY(-105);
        helmert.SetShiftdZ(-414);
        // PROJ takes the rotations in arc seconds, the job in radians, hence the factor.
        helmert.SetRotationX(-1.04 * c_arcSecond);
        helmert.SetRotationY(-0.35 * c_arcSecond);
        helmert.SetRotationZ(3.08 * c_arcSecond);
        // PROJ's +s is a difference in parts per million, the stored scale a whole factor: -8.3
        // becomes 1 - 0.0000083 = 0.9999917.
        helmert.SetScale(1 - 8.3e-6);
        // The kind has to match the coordinate_frame convention of c_peer. Under the opposite
        // convention the rotations change sign, which moves the point by far more than the
        // tolerances allow.
        helmert.SetModelKind(ODM::TransformationModelKindT{1});
        // Bessel's semi-major axis and inverse flattening, then the central meridian of 9 degrees,
        // the scale of 1 and the false easting, as in the tmerc step of c_peer.
        ABL::TEST::storeTransverseMercatorSystem(
            m_database, {u"GK", u"Bessel", 6377397.155, 299.1528128, u"GK3", 9 * c_deg, 1, 3500000, 3 * c_deg},
            u"DHDN", &helmert);
    }

    // Stores a point as two linked objects: the abstract point carries the id, the technical point
    // the position and the class. Must run inside a writing transaction of the caller.
    void storePoint(const char16_t* id, const SDI::PositionC& position, SDI::PositionC::CoordinateClassEnumT kind,
                    bool deleted)
    {
        ODM::DbAbstractPointC* abstractPoint = ODM::DbAbstractPointC::CreateAbstractPoint(m_database);
        abstractPoint->SetPointId(id);
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
        point->SetAbstractPoint(ODM::DbAbstractPointRefC(abstractPoint));
        // The class is set on a copy, since the argument is const, and again on the point itself,
        // so the two agree.
        SDI::PositionC classed(position);
        classed.SetCoordinateClass(kind);
        point->SetPosition(classed);
        point->SetCoordinateClass(kind);
        if (deleted) {
            // Only the technical point is marked deleted. The abstract point stays, which is why
            // the id C can still be looked up while no point of it is found.
            point->ModifyStatus(1, 0);
        }
    }

    // The job's stored coordinate system made the current one, read in a
    // transaction held until the test ends.
    void activateJobSystem()
    {
        m_reading.emplace();
        m_reading->Begin(false, true);
        ODM::DbTransformationSetExtentC sets(m_database, false);
        ODM::DbTransformationSetIteratorC iterator;
        sets.SetupIterator(nullptr, iterator);
        ODM::DbTransformationSetRefC set;
        // A failed ASSERT leaves only this helper; the calling test runs on, with the failure
        // recorded. The job holds a single set, so the first one is the one stored in SetUp.
        ASSERT_TRUE(iterator.Next(set));
        ASSERT_TRUE(system().SetCurrentTransformationSet(*set.Ptr(), true)) << system().GetLastJobError();
    }

    ODM::DbDatabaseInfoC m_info;
    // Null before the job is acquired and again once a test has released it itself.
    ODM::DbDatabaseC* m_database = nullptr;
    // Optional so that a test can end the reading before its own end, as the first test does
    // before it closes the job.
    std::optional<ABL::TransactionManagerC> m_reading;
};

// Checks the active system by its name and kind and then by its effect: the WGS84 point converted
// to the grid must meet PROJ's result within 2 micrometres in plan and 10 in height.
TEST_F(DBCommonFunctionsTest, TheJobsCoordinateSystemBecomesTheActiveOne)
{
    activateJobSystem();
    const ODM::DbTransformationSetC current = system().GetCurrentTransformationSet();
    EXPECT_EQ(std::u16string(current.GetName()), u"GK");
    EXPECT_EQ(current.GetKind(), ODM::DbTransformationSetC::KindT(2));
    EXPECT_NE(GMP::GetActiveCoordSysDef()->GetGeoTransformationSet(), nullptr);

    SDI::PositionC grid;
    CVT::ActiveCoordSysC().Convert2LocalGridPosition(wgs84(c_latitude, c_longitude, c_height), grid);
    const SDI::PositionC peer = peerGrid();
    EXPECT_NEAR(grid.GetCoords().GetOrd1(), peer.GetCoords().GetOrd1(), 2e-6);
    EXPECT_NEAR(grid.GetCoords().GetOrd2(), peer.GetCoords().GetOrd2(), 2e-6);
    EXPECT_NEAR(grid.GetCoords().GetOrd3(), peer.GetCoords().GetOrd3(), 1e-5);

    // A set whose parts can no longer be read (its job is closed) is
    // refused with the reason, and the current system stays.
    ODM::DbTransformationSetC orphan(current);
    // The new name tells the two sets apart: had the refused set been taken over, the last check
    // would read Orphan instead of GK.
    orphan.SetName(u"Orphan");
    m_reading.reset();
    system().ReleaseJob(m_database);
    m_database = nullptr;
    // The refusal below proves something only if the job is really closed. Were it still open, the
    // set's parts could be read.
    ASSERT_FALSE(isOpen("POINTS", ABL::AppSystemInfoC::DEVICE_CF_CARD));
    EXPECT_FALSE(system().SetCurrentTransformationSet(orphan, true));
    EXPECT_FALSE(system().GetLastJobError().empty());
    EXPECT_EQ(std::u16string(system().GetCurrentTransformationSet().GetName()), u"GK");
}

// The mask selects classes by bit, and 0 accepts whichever class the point has. B, of class 35, is
// found with 32 but not with 64; A, of class 50, with 1 but not with 32.
TEST_F(DBCommonFunctionsTest, PointsAreFoundByIdAndClass)
{
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const struct {
        const char16_t* id;
        unsigned long classMask;
        bool exists;
    } cases[] = {
        {u"A", 0, true},   {u"A", 1, true},  // class 50
        {u"A", 32, false}, {u"B", 32, true}, // class 35
        {u"B", 64, false},                   // class 40
        {u"C", 0, false},                    // deleted
        {u"D", 0, false},                    // none
        {u"a", 0, false},                    // ids are compared exactly
    };
    for (const auto& c : cases) {
        // Takes just the first character of the id, enough for the one-letter ids of the table; a
        // longer id would be cut in the trace.
        SCOPED_TRACE(testing::Message() << std::string(c.id, c.id + 1) << " mask " << c.classMask);
        // Both values of the last argument must give the same answer for these points.
        EXPECT_EQ(DBCommonFunctionsC::CheckIfTechPointExists(StringC(c.id), c.classMask, m_database, true), c.exists);
        EXPECT_EQ(DBCommonFunctionsC::CheckIfTechPointExists(StringC(c.id), c.classMask, m_database, false),
                  c.exists);
    }

    const ODM::DbAbstractPointRefC a = DBCommonFunctionsC::GetAbstractPoint(StringC(u"A"), m_database);
    ASSERT_FALSE(a.IsNull());
    EXPECT_EQ(std::u16string(a->GetPointId()), u"A");
    // A deleted point's id keeps its abstract point.
    const ODM::DbAbstractPointRefC c = DBCommonFunctionsC::GetAbstractPoint(StringC(u"C"), m_database);
    ASSERT_FALSE(c.IsNull());
    EXPECT_EQ(std::u16string(c->GetPointId()), u"C");
    EXPECT_TRUE(DBCommonFunctionsC::GetAbstractPoint(StringC(u"D"), m_database).IsNull());

    const ODM::DbTechnicalPointRefC main = DBCommonFunctionsC::GetMain(a, m_database);
    ASSERT_FALSE(main.IsNull());
    SDI::PositionC position;
    ASSERT_TRUE(DBCommonFunctionsC::GetPosition(main, position));
    // Compared exactly, not within a tolerance: the stored double has to come back unchanged, and
    // the pipeline gives the same value when run again on the same input.
    EXPECT_EQ(position.GetCoords().GetOrd1(), peerGrid().GetCoords().GetOrd1());
    // The id C exists, but its one technical point is deleted, so there is no main point. Null
    // references give a null or false result in the same way.
    EXPECT_TRUE(DBCommonFunctionsC::GetMain(c, m_database).IsNull());
    EXPECT_TRUE(DBCommonFunctionsC::GetMain(ODM::DbAbstractPointRefC(), m_database).IsNull());
    EXPECT_FALSE(DBCommonFunctionsC::GetPosition(ODM::DbTechnicalPointRefC(), position));
}

// A job point in the grid and a WGS84 position of the same place map onto
// one geographic point; what the active system cannot place maps to nothing.
TEST_F(DBCommonFunctionsTest, PointsAndPositionsMapToTheGeographicFrame)
{
    activateJobSystem();
    const ODM::DbTechnicalPointRefC a =
        DBCommonFunctionsC::GetMain(DBCommonFunctionsC::GetAbstractPoint(StringC(u"A"), m_database), m_database);
    const ODM::DbTechnicalPointRefC b =
        DBCommonFunctionsC::GetMain(DBCommonFunctionsC::GetAbstractPoint(StringC(u"B"), m_database), m_database);
    // A has to go back through the projection and the datum shift, B is in WGS84 already. Both
    // must end at the same place.
    for (const auto& [what, point] : {std::pair{"grid point", a}, std::pair{"WGS84 point", b}}) {
        SCOPED_TRACE(what);
        GMP::Point3DC mapped;
        ASSERT_TRUE(DBCommonFunctionsC::MapTechPoint2GeoPoint(point, mapped));
        // X is the longitude and Y the latitude. 1e-10 rad is about 0.6 mm on the ground.
        EXPECT_NEAR(mapped.GetX(), c_longitude, 1e-10);
        EXPECT_NEAR(mapped.GetY(), c_latitude, 1e-10);
        EXPECT_NEAR(mapped.GetZ(), c_height, 1e-5);
        EXPECT_EQ(mapped.GetSpatialReference()->GetSystemKind(), CrsT::CoordSystemKindT{2});
        EXPECT_EQ(mapped.GetSpatialReference()->GetDatumKind(), CrsT::GeodeticDatumKindT{0});
    }

    // Recognisable values that no mapping here would give: a refused mapping must return false and
    // leave the caller's point as it was.
    const GMP::Point3DC before(1.0, 2.0, 3.0);
    const struct {
        const char* what;
        SDI::PositionC position;
    } unmapped[] = {
        {"no coordinates", SDI::PositionC()},
        {"a datum the system does not know",
         positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{5}, CrsT::HeightKindT{1}, 10, 20, 30)},
    };
    for (const auto& c : unmapped) {
        SCOPED_TRACE(c.what);
        GMP::Point3DC mapped(before);
        EXPECT_FALSE(DBCommonFunctionsC::MapPosition2GeoPoint(c.position, mapped));
        EXPECT_EQ(mapped.GetX(), 1.0);
        EXPECT_EQ(mapped.GetY(), 2.0);
    }
    GMP::Point3DC mapped(before);
    EXPECT_FALSE(DBCommonFunctionsC::MapTechPoint2GeoPoint(ODM::DbTechnicalPointRefC(), mapped));
    EXPECT_EQ(mapped.GetX(), 1.0);
}

// The system has no geoid: a position gives the height it carries, and
// no other.
TEST_F(DBCommonFunctionsTest, APositionGivesTheHeightsItHas)
{
    activateJobSystem();
    const struct {
        const char* what;
        CrsT::HeightKindT kind;
        bool orthometric;
        bool ellipsoidal;
    } cases[] = {
        {"ellipsoidal", CrsT::HeightKindT{1}, false, true},
        {"orthometric", CrsT::HeightKindT{2}, true, false},
        {"none", CrsT::HeightKindT{0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each output starts with a value that would fail if it were wrongly left alone or
        // written. For the ellipsoidal case hasOrthometric starts true and must become false,
        // hasEllipsoidal starts false and must become true, and the orthometric height must keep
        // its -1.
        double orthometric = -1.0;
        double ellipsoidal = -1.0;
        bool hasOrthometric = !c.orthometric;
        bool hasEllipsoidal = !c.ellipsoidal;
        DBCommonFunctionsC::GetHeightsOfPos(
            positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, c.kind, c_latitude, c_longitude, 512.5),
            orthometric, hasOrthometric, ellipsoidal, hasEllipsoidal);
        EXPECT_EQ(hasOrthometric, c.orthometric);
        EXPECT_EQ(hasEllipsoidal, c.ellipsoidal);
        // 512.5 has an exact binary form and is handed through unconverted, so equality is the
        // right test.
        EXPECT_EQ(orthometric, c.orthometric ? 512.5 : -1.0);
        EXPECT_EQ(ellipsoidal, c.ellipsoidal ? 512.5 : -1.0);
    }
}

} // namespace
