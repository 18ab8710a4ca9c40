// Coordinate systems stored in a real job, read back after the job was
// closed, turned into conversion definitions and converted: the grid
// coordinates are checked against a PROJ pipeline of the same system.
#include "appframe/ABL_OdmCvtAssignment.h"

#include "AblJobFixture.h"
#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbEllipsoidRef.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbGeoidModelRef.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionRef.h"
#include "Api/ODM_DbTESSELModel.h"
#include "Api/ODM_DbTESSELModelRef.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationRef.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Api/ODM_DbTransformationExtent.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "CVT_ControlPointPair.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Converter.h"
#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TESSELModel.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "AblAngles.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using ABL::TEST::JobFixture;
using CrsT = SDI::CoordinateReferenceSystemC;

using ABL::TEST::c_deg;
using ABL::TEST::c_arcSecond;

// Stores coordinate systems in jobs, reads them back from the reopened job as CVT definitions and
// checks what arrived. The first test takes each row of c_systems two ways, through store, reread
// and the converter, and through a PROJ pipeline built from the same row, and compares northing,
// easting and height. The second compares a full system part by part, with c_blocks giving the
// values and their readers, and the third a system without parts. In the fixture create comes
// first, then store, then reread, which leaves a reading transaction open until the next create or
// TearDown.
struct EllipsoidT {
    double a;
    double inverseF;
};
// WGS84 and GRS80 share the semi-major axis and part only in the sixth decimal of the inverse
// flattening.
constexpr EllipsoidT c_wgs84 = {6378137.0, 298.257223563};
constexpr EllipsoidT c_grs80 = {6378137.0, 298.257222101};
constexpr EllipsoidT c_bessel = {6377397.155, 299.1528128};
constexpr EllipsoidT c_clarke1866 = {6378206.4, 294.9786982};
constexpr EllipsoidT c_everest1830 = {6377298.556, 300.8017};
// These two numbers also stand in the Lambert case's peer text as +a and +rf, and the two places
// must agree.
constexpr EllipsoidT c_clarke1880Ign = {6378249.2, 293.4660212936269};

// WGS84 to the local datum, PROJ's coordinate frame rotation.
struct HelmertT {
    double shift[3];
    double rotation[3]; // arc seconds
    double ppm;
};
// A zero datum still runs through both sides: its scale becomes 1.0 + 0 = 1, so the Helmert step
// is kept and changes nothing.
constexpr HelmertT c_noShift = {{0, 0, 0}, {0, 0, 0}, 0};
// As an example of the units, the ppm of -8.3 is stored as the factor 0.9999917, and the third
// rotation, 3.08 arc seconds, as about 1.493e-5 radians.
constexpr HelmertT c_germany = {{-582, -105, -414}, {-1.04, -0.35, 3.08}, -8.3};
constexpr HelmertT c_switzerland = {{-674.374, -15.056, -405.346}, {0, 0, 0}, 0};
constexpr HelmertT c_netherlands = {{-565.4171, -50.3319, -465.5524}, {1.9342, -1.6677, 9.1019}, -4.0725};
// Seven different values, none of them zero, so that a swapped axis or a lost sign changes the
// result.
constexpr HelmertT c_small = {{12.5, -8.25, 3.0}, {0.2, -0.15, 0.4}, 1.5};

using ParametersT = std::function<std::unique_ptr<ODM::DbProjectionParamC>()>;

// Works for a block that has these four setters. The angles come in degrees and are stored in
// radians; the false coordinates are metres and pass unchanged.
template <class Block>
void setOrigin(Block& block, double phi0, double lambda0, double falseE, double falseN)
{
    block.SetPhi0(phi0 * c_deg);
    block.SetLambda0(lambda0 * c_deg);
    block.SetFalseE(falseE);
    block.SetFalseN(falseN);
}

// The zone number times the width gives the central meridian, 3 * 3 = 9 degrees, and the zone
// number also leads the false easting: 3 and 500000 make 3500000. The peer text repeats both as
// +lon_0=9 and +x_0=3500000.
std::unique_ptr<ODM::DbProjectionParamC> gaussKrueger()
{
    auto block = std::make_unique<ODM::DbTransverseMercatorPrjParamC>();
    setOrigin(*block, 0, 9, 3500000, 0);
    block->SetScale0(1);
    block->SetZoneWidth(3 * c_deg);
    return block;
}

// UTM needs the zone and hemisphere alone, as the standard fixes the rest: zone 32 has its central
// meridian at 32 * 6 - 183 = 9 degrees, with scale 0.9996 and false easting 500000.
std::unique_ptr<ODM::DbProjectionParamC> utm32()
{
    auto block = std::make_unique<ODM::DbUtmPrjParamC>();
    block->SetZoneNumber(32);
    block->SetHemisphere(ODM::DbUtmPrjParamC::HemisphereT{0});
    return block;
}

// Hemisphere 1 is the south, where UTM adds 10000000 to the northing. Zone 33 has its meridian at
// 15 degrees. The test of a whole system stores this block too and expects zone and hemisphere
// back.
std::unique_ptr<ODM::DbProjectionParamC> utm33South()
{
    auto block = std::make_unique<ODM::DbUtmPrjParamC>();
    block->SetZoneNumber(33);
    block->SetHemisphere(ODM::DbUtmPrjParamC::HemisphereT{1});
    return block;
}

// The latitude of origin, 46, and the standard parallel, 46.8, are separate values here, as +lat_0
// and +lat_1 are in the peer text; the scale applies at the parallel.
std::unique_ptr<ODM::DbProjectionParamC> lambert1()
{
    auto block = std::make_unique<ODM::DbLambertPrjParamC>();
    setOrigin(*block, 46, 2.337229, 600000, 2200000);
    block->SetPhi(46.8 * c_deg);
    block->SetScale(0.99987742);
    return block;
}

// The kind number is all that is stored, with no origin or scale. The peer has no such shorthand
// and spells out the Swiss oblique Mercator in full.
std::unique_ptr<ODM::DbProjectionParamC> swiss()
{
    return std::make_unique<ODM::DbCustomizedPrjParamC>(ODM::DbCustomizedPrjParamC::CustomizedPrjKindT{1});
}

// With two parallels the scale follows from them, so none is set; the peer text has no +k_0
// either.
std::unique_ptr<ODM::DbProjectionParamC> lambert2()
{
    auto block = std::make_unique<ODM::DbLambert2PrjParamC>();
    setOrigin(*block, 23, -96, 0, 0);
    block->SetPhi1(33 * c_deg);
    block->SetPhi2(45 * c_deg);
    return block;
}

// The caller names the block type, so one function fills both the double and the polar
// stereographic block; both take an origin, a scale and false coordinates.
template <class Block>
std::unique_ptr<ODM::DbProjectionParamC> stereographic(double phi0, double lambda0, double scale, double falseE,
                                                        double falseN)
{
    auto block = std::make_unique<Block>();
    setOrigin(*block, phi0, lambda0, falseE, falseN);
    block->SetScale(scale);
    return block;
}

std::unique_ptr<ODM::DbProjectionParamC> rectifiedSkew()
{
    auto block = std::make_unique<ODM::DbRectifiedSkewedOrthoPrjParamC>();
    setOrigin(*block, 4, 115, 590476.87, 442857.65);
    block->SetAngle(53.31582047 * c_deg);
    block->SetScale(0.99984);
    block->SetAngleChoice(ODM::DbRectifiedSkewedOrthoPrjParamC::AngleChoiceT{1}); // azimuth
    // The block turns its grid upright. The peer does so by +gamma, which equals +alpha, the
    // azimuth set above; change one of the three and the others must follow.
    block->SetRectify(true);
    return block;
}

std::unique_ptr<ODM::DbProjectionParamC> cassini()
{
    auto block = std::make_unique<ODM::DbCassiniSoldnerPrjParamC>();
    setOrigin(*block, 10.441666667, -61.333333333, 86501.46392052, 65379.0134283);
    return block;
}

// No latitude of origin is set, so setOrigin is not used here; the peer text names none either.
std::unique_ptr<ODM::DbProjectionParamC> mercator()
{
    auto block = std::make_unique<ODM::DbMercatorPrjParamC>();
    block->SetLambda0(10 * c_deg);
    block->SetFalseE(100000);
    block->SetFalseN(200000);
    return block;
}

// One system described twice: once as the parts the job stores and once as the peer's projection
// text. The two must say the same, since a value changed in one alone shows up as a conversion
// error.
struct SystemCase {
    const char* name;
    EllipsoidT ellipsoid;
    HelmertT datum;
    // A factory and not a block, because it is called twice per case: once to store the parameters
    // and once more to ask for their kind.
    ParametersT projection;
    // The projection step of the peer pipeline:
    //   +proj=pipeline +step +proj=cart +ellps=WGS84
    //   +step +proj=helmert +exact +convention=coordinate_frame (datum)
    //   +step +inv +proj=cart (ellipsoid) +step (projection) +step +proj=axisswap +order=2,1
    const char* peer;
    double latitude; // degrees
    double longitude;
    // Holds for northing and easting; the height has a fixed tolerance in the test.
    double tolerance; // metres
};

// Nine of the eleven rows agree within 2e-6 m. UTM 33 south and Switzerland have wider limits of
// 2e-4 and 5e-4 m. The +approx in the transverse Mercator rows selects PROJ's shorter series.
const SystemCase c_systems[] = {
    {"Gauss-Krueger zone 3", c_bessel, c_germany, gaussKrueger,
     "+proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel", 48.5, 10.2, 2e-6},
    {"UTM 32 north", c_wgs84, c_noShift, utm32, "+proj=utm +approx +zone=32 +ellps=WGS84", 47, 8.5, 2e-6},
    // Three and a half degrees off the meridian the two series part by 0.1 mm.
    {"UTM 33 south", c_wgs84, c_small, utm33South, "+proj=utm +approx +zone=33 +south +ellps=WGS84", -33.9, 18.4,
     2e-4},
    {"Switzerland", c_bessel, c_switzerland, swiss,
     "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel",
     46.9, 7.5, 5e-4},
    {"Lambert one parallel", c_clarke1880Ign, c_small, lambert1,
     "+proj=lcc +lat_1=46.8 +lat_0=46 +lon_0=2.337229 +k_0=0.99987742 +x_0=600000 +y_0=2200000 +a=6378249.2 "
     "+rf=293.4660212936269",
     48.85, 2.35, 2e-6},
    {"Lambert two parallels", c_grs80, c_small, lambert2,
     "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=GRS80", 39, -90, 2e-6},
    {"double stereographic", c_bessel, c_netherlands,
     [] {
         // The 60.0 and 3600.0 force floating division; 9 / 60 in integers would be 0. The sums
         // are 52.15616056 and 5.38763889 degrees, the values written out in the peer text.
         return stereographic<ODM::DbDoubleStereographicPrjParamC>(52 + 9 / 60.0 + 22.178 / 3600.0,
                                                                   5 + 23 / 60.0 + 15.5 / 3600.0, 0.9999079, 155000,
                                                                   463000);
     },
     "+proj=sterea +lat_0=52.156160555555556 +lon_0=5.387638888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
     "+ellps=bessel",
     53, 6, 2e-6},
    {"polar stereographic north", c_wgs84, c_small,
     [] { return stereographic<ODM::DbPolarStereographicPrjParamC>(90, 0, 0.994, 2000000, 2000000); },
     "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84", 85, 30, 2e-6},
    {"rectified skew orthomorphic", c_everest1830, c_small, rectifiedSkew,
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047 +gamma=53.31582047 +k=0.99984 +x_0=590476.87 "
     "+y_0=442857.65 +a=6377298.556 +rf=300.8017 +no_uoff",
     5.3872535833, 115.8055054444, 2e-6},
    {"Cassini-Soldner", c_clarke1866, c_small, cassini,
     "+proj=cass +lat_0=10.441666667 +lon_0=-61.333333333 +x_0=86501.46392052 +y_0=65379.0134283 +ellps=clrk66",
     10.5, -60.6, 2e-6},
    {"Mercator", c_wgs84, c_noShift, mercator, "+proj=merc +lon_0=10 +x_0=100000 +y_0=200000 +ellps=WGS84", 60, 20,
     2e-6},
};

// A position goes from WGS84 to geocentric coordinates, through the Helmert step, back to latitude
// and longitude on the local ellipsoid and into the projection. Rotations stay in arc seconds and
// the scale in ppm, as PROJ takes them, while the stored block gets radians and a factor. The last
// step swaps PROJ's easting and northing, so that the northing comes first as in the converter's
// result.
std::string peerPipeline(const SystemCase& c)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "+proj=pipeline +step +proj=cart +ellps=WGS84 +step +proj=helmert +exact "
                  "+convention=coordinate_frame +x=%.15g +y=%.15g +z=%.15g +rx=%.15g +ry=%.15g +rz=%.15g +s=%.15g "
                  "+step +inv +proj=cart +a=%.15g +rf=%.15g +step %s +step +proj=axisswap +order=2,1",
                  c.datum.shift[0], c.datum.shift[1], c.datum.shift[2], c.datum.rotation[0], c.datum.rotation[1],
                  c.datum.rotation[2], c.datum.ppm, c.ellipsoid.a, c.ellipsoid.inverseF, c.peer);
    return text;
}

// Northing, easting and height of a WGS84 position by the peer.
PJ_COORD peerGrid(const SystemCase& c, double height)
{
    const std::string pipeline = peerPipeline(c);
    // The deleter destroys the transformation on both ways out and is not run for a null pointer.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, pipeline.c_str()), proj_destroy);
    // A plain EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(pj, nullptr) << pipeline;
    if (pj == nullptr) {
        // Infinite coordinates make the comparisons of this case fail as well, so a pipeline that
        // was not built cannot pass for a result.
        return proj_coord(HUGE_VAL, HUGE_VAL, HUGE_VAL, 0);
    }
    // PROJ takes longitude before latitude and, as the pipeline begins with cart, both in radians;
    // the last value is the time, which no step here uses.
    return proj_trans(pj.get(), PJ_FWD, proj_coord(c.longitude * c_deg, c.latitude * c_deg, height, 0));
}

// A job holds one coordinate system: each case stores its own in a job
// of its own.
class OdmCvtAssignmentTest : public JobFixture {
protected:
    void TearDown() override
    {
        // The reading transaction ends before its job is released, and the job is released before
        // the base class tears down the system it came from.
        m_reading.reset();
        system().ReleaseJob(m_database);
        JobFixture::TearDown();
    }

    // A new job of that name, open, in place of the one before.
    void create(const char* name)
    {
        m_reading.reset();
        system().ReleaseJob(m_database);
        // Kept for reread, which asks by name whether the job is still open.
        m_name = name;
        m_info = createJob(name, ABL::AppSystemInfoC::DEVICE_CF_CARD);
        open();
    }

    // Runs `write` in a transaction of the job and commits it.
    void store(const std::function<void(ODM::DbDatabaseC*)>& write)
    {
        // An exception from write leaves before Commit is reached. The callback gets the database
        // pointer of this moment, and objects it creates belong to this transaction.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        write(m_database);
        transaction.Commit();
    }

    // Closes the job and opens it again, and converts the coordinate system
    // it has stored, read in a transaction held until the next job or the
    // end of the test; null when it has none.
    std::unique_ptr<CVT::TransformationSetC> reread()
    {
        // Releasing the job and checking that it is closed makes sure that the values come from
        // what was stored and not from objects still in memory. Call this once after create and
        // store, while no reading transaction is open on the job.
        system().ReleaseJob(m_database);
        m_database = nullptr;
        EXPECT_FALSE(isOpen(m_name.c_str(), ABL::AppSystemInfoC::DEVICE_CF_CARD));
        open();
        // Begun after the job is open and before the first stored object is looked at. It outlives
        // this function, so the tests can go on reading the job, as the search by name does.
        m_reading.emplace();
        m_reading->Begin(false, true);
        const ODM::DbTransformationSetC* stored = storedSet();
        // The converter hands over a new object, which the unique_ptr owns; the stored set stays
        // with the job.
        return std::unique_ptr<CVT::TransformationSetC>(
            stored != nullptr ? ABL::OdmCvtAssignmentC().OdmTrfSet2CvtTrsSet(*stored) : nullptr);
    }

    void open()
    {
        m_database = system().AcquireJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD);
        ASSERT_NE(m_database, nullptr) << system().GetLastJobError();
    }

    // The job's coordinate system, null when it has none.
    const ODM::DbTransformationSetC* storedSet() const
    {
        // No sort criterion is given: a job holds one system, so the first element is the one
        // wanted and the order does not matter. reread calls this inside its transaction.
        ODM::DbTransformationSetExtentC sets(m_database, false);
        ODM::DbTransformationSetIteratorC iterator;
        sets.SetupIterator(nullptr, iterator);
        ODM::DbTransformationSetRefC set;
        return iterator.Next(set) ? set.Ptr() : nullptr;
    }

    std::string m_name;
    // Optional so that the transaction can be ended at a chosen moment: it must be gone before the
    // job is released, not at the end of the fixture's life.
    std::optional<ABL::TransactionManagerC> m_reading;
    ODM::DbDatabaseInfoC m_info;
    // Null before the first create, and within reread between the release and the reopening.
    ODM::DbDatabaseC* m_database = nullptr;
};

// Turns one char into one UTF-16 unit, which is right for the ASCII names in the tables; other
// characters would need a real conversion.
std::u16string wide(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

TEST_F(OdmCvtAssignmentTest, StoredSystemsConvertAsThePeer)
{
    int job = 0;
    for (const SystemCase& c : c_systems) {
        SCOPED_TRACE(peerPipeline(c));
        // Counted up before use, so the jobs are SYSTEM1 to SYSTEM11, one for each row.
        create(("SYSTEM" + std::to_string(++job)).c_str());
        const std::u16string name = wide(c.name);
        store([&](ODM::DbDatabaseC* database) {
            ODM::DbEllipsoidC* ellipsoid = ODM::DbEllipsoidC::CreateEllipsoid(database);
            ellipsoid->SetName(name.c_str());
            ellipsoid->SetSemiMajorAxis(c.ellipsoid.a);
            // The table holds the inverse, the job the flattening itself: 299.1528128 becomes
            // about 0.00334277.
            ellipsoid->SetFlattening(1.0 / c.ellipsoid.inverseF);
            ODM::DbProjectionC* projection = ODM::DbProjectionC::CreateProjection(database);
            projection->SetName(name.c_str());
            // The block made here lives to the end of this statement, so the pointer passed in is
            // of no use afterwards.
            projection->SetProjectionParameters(c.projection().get());
            ODM::DbHelmert3dTrfParamC helmert;
            helmert.SetShiftdX(c.datum.shift[0]);
            helmert.SetShiftdY(c.datum.shift[1]);
            helmert.SetShiftdZ(c.datum.shift[2]);
            helmert.SetRotationX(c.datum.rotation[0] * c_arcSecond);
            helmert.SetRotationY(c.datum.rotation[1] * c_arcSecond);
            helmert.SetRotationZ(c.datum.rotation[2] * c_arcSecond);
            // The scale is a factor near 1 and not a difference: 1.5 ppm is stored as 1.0000015.
            helmert.SetScale(1.0 + c.datum.ppm * 1e-6);
            helmert.SetModelKind(ODM::TransformationModelKindT{1}); // about the earth's centre
            ODM::DbTransformationC* datum = ODM::DbTransformationC::CreateTransformation(database);
            datum->SetName(name.c_str());
            datum->SetTransformationParameters(&helmert);
            ODM::DbTransformationSetC* set = ODM::DbTransformationSetC::CreateTransformationSet(database);
            set->SetName(name.c_str());
            set->SetKind(ODM::DbTransformationSetC::KindT(2));
            // The set holds references to objects of the same database, so the ellipsoid,
            // projection and datum are created before they are linked.
            set->SetReferenceEllipsoid(ODM::DbEllipsoidRefC(ellipsoid));
            set->SetProjection(ODM::DbProjectionRefC(projection));
            set->SetDatumTransformation(ODM::DbTransformationRefC(datum));
        });

        const std::unique_ptr<CVT::TransformationSetC> set = reread();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetName(), name);
        EXPECT_EQ(set->GetKind(), CVT::TransformationSetC::KindT(2));
        ASSERT_NE(set->GetProjection(), nullptr);
        // The two libraries have enumerations of their own with the same numbers, hence the cast.
        // The expected kind is asked of a second, newly made block.
        EXPECT_EQ(set->GetProjection()->GetProjectionKind(),
                  static_cast<CVT::ProjectionKindT>(c.projection()->GetProjectionKind()));

        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(*set);
        SDI::PositionC wgs84;
        wgs84.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
        // Latitude first, in radians, then longitude and a height of 400 m. The peer gets the same
        // position with the longitude first.
        wgs84.SetCoords(SDI::CoordinatePointC(c.latitude * c_deg, c.longitude * c_deg, 400.0));
        SDI::PositionC grid;
        converter.Convert2LocalGridPosition(wgs84, grid);

        const PJ_COORD peer = peerGrid(c, 400.0);
        EXPECT_EQ(grid.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{3});
        // The first ordinate is the northing. The peer's x holds the northing too, because its
        // last step swaps the axes.
        EXPECT_NEAR(grid.GetCoords().GetOrd1(), peer.xyz.x, c.tolerance);
        EXPECT_NEAR(grid.GetCoords().GetOrd2(), peer.xyz.y, c.tolerance);
        // The height depends on the datum and the ellipsoid and not on the projection, so one
        // tolerance of 0.01 mm serves every row.
        EXPECT_NEAR(grid.GetCoords().GetOrd3(), peer.xyz.z, 1e-5);
    }
}

// Each kind of transformation block, filled with values that differ in
// every field, and the same values read from the converted block.
struct BlockCase {
    const char* kind;
    std::function<std::unique_ptr<ODM::DbTransformationParamC>()> stored;
    // Returns the fields in the order of expected. Flags, kinds and counts are turned into
    // doubles, so that one vector can hold them all.
    std::function<std::vector<double>(const CVT::TransformationParamC&)> read;
    // Compared without a tolerance: halves and small whole numbers are exact in a double, so a
    // stored value must come back unchanged.
    std::vector<double> expected;
};

// A block of another type is noted as a failure, and reading then goes on with an empty block
// instead of a null pointer. That block is static, one for each type asked for, so the reference
// stays valid after the return.
template <class Block>
const Block& cvtBlock(const CVT::TransformationParamC& block)
{
    const auto* typed = dynamic_cast<const Block*>(&block);
    EXPECT_NE(typed, nullptr);
    static const Block none;
    return typed != nullptr ? *typed : none;
}

// The position in this table counts: the test of a whole system uses 0 as the datum, 1 as the
// projected transformation, 2 and 3 as the two halves of the hybrid, and 4 by itself. A new kind
// belongs at the end, with a place in that test.
const BlockCase c_blocks[] = {
    {"3D Helmert",
     [] {
         auto b = std::make_unique<ODM::DbHelmert3dTrfParamC>();
         // Reads back as 69 in the double vector. The 2D block gets 0x0a, which is 10, so the two
         // cannot be mistaken for each other.
         b->SetFlags(0x45);
         b->SetHeightKind(ODM::DbHelmert3dTrfParamC::HeightKindT{2});
         b->SetRotationOriginalX(1.5);
         b->SetRotationOriginalY(2.5);
         b->SetRotationOriginalZ(3.5);
         b->SetShiftdX(4.5);
         b->SetShiftdY(5.5);
         b->SetShiftdZ(6.5);
         b->SetRotationX(7.5);
         b->SetRotationY(8.5);
         b->SetRotationZ(9.5);
         b->SetScale(10.5);
         b->SetModelKind(ODM::TransformationModelKindT{1});
         return b;
     },
     [](const CVT::TransformationParamC& block) {
         const auto& b = cvtBlock<CVT::Helmert3dTrfParamC>(block);
         return std::vector<double>{double(b.GetFlags()), double(b.GetHeightKind()), b.GetRotationOriginalX(),
                                    b.GetRotationOriginalY(), b.GetRotationOriginalZ(), b.GetShiftdX(),
                                    b.GetShiftdY(), b.GetShiftdZ(), b.GetRotationX(), b.GetRotationY(),
                                    b.GetRotationZ(), b.GetScale(), double(b.GetModelKind())};
     },
     {0x45, 2, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 1}},
    {"2D Helmert",
     [] {
         auto b = std::make_unique<ODM::DbHelmert2dTrfParamC>();
         b->SetFlags(0x0a);
         b->SetRotationOriginalX(1.5);
         b->SetRotationOriginalY(2.5);
         b->SetShiftdX(3.5);
         b->SetShiftdY(4.5);
         b->SetRotation(5.5);
         b->SetScale(6.5);
         b->SetModelKind(ODM::TransformationModelKindT{1});
         return b;
     },
     [](const CVT::TransformationParamC& block) {
         const auto& b = cvtBlock<CVT::Helmert2dTrfParamC>(block);
         return std::vector<double>{double(b.GetFlags()), b.GetRotationOriginalX(), b.GetRotationOriginalY(),
                                    b.GetShiftdX(),       b.GetShiftdY(),          b.GetRotation(),
                                    b.GetScale(),         double(b.GetModelKind())};
     },
     {0x0a, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 1}},
    {"2D affine",
     [] {
         // This block has no flags and no kinds, just the origin and six coefficients. Their
         // values climb by one, so a coefficient copied into its neighbour's place shows at once.
         auto b = std::make_unique<ODM::DbAffine2dTrfParamC>();
         b->SetX0(1.5);
         b->SetY0(2.5);
         b->SetA0(3.5);
         b->SetA1(4.5);
         b->SetA2(5.5);
         b->SetB0(6.5);
         b->SetB1(7.5);
         b->SetB2(8.5);
         return b;
     },
     [](const CVT::TransformationParamC& block) {
         const auto& b = cvtBlock<CVT::Affine2dTrfParamC>(block);
         return std::vector<double>{b.GetX0(), b.GetY0(), b.GetA0(), b.GetA1(),
                                    b.GetA2(), b.GetB0(), b.GetB1(), b.GetB2()};
     },
     {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}},
    {"1D height",
     [] {
         // Both the flags and the height kind differ from those of the 3D Helmert block, so values
         // carried over from there would be noticed.
         auto b = std::make_unique<ODM::DbApprox1dTrfParamC>();
         b->SetFlags(0x05);
         b->SetHeightKind(ODM::DbApprox1dTrfParamC::HeightKindT{1});
         b->SetX0(1.5);
         b->SetY0(2.5);
         b->SetParA(3.5);
         b->SetParB(4.5);
         b->SetParC(5.5);
         return b;
     },
     [](const CVT::TransformationParamC& block) {
         const auto& b = cvtBlock<CVT::Approx1dTrfParamC>(block);
         return std::vector<double>{double(b.GetFlags()), double(b.GetHeightKind()), b.GetX0(), b.GetY0(),
                                    b.GetParA(),          b.GetParB(),               b.GetParC()};
     },
     {0x05, 1, 1.5, 2.5, 3.5, 4.5, 5.5}},
    {"3D affine with collocation",
     [] {
         auto b = std::make_unique<ODM::DbAffineCol3dTrfParamC>();
         b->SetHeightKind(ODM::DbAffineCol3dTrfParamC::HeightKindT{2});
         b->SetX0(1.5);
         b->SetY0(2.5);
         b->SetZ0(3.5);
         b->SetA11(4.5);
         b->SetA12(5.5);
         b->SetA21(6.5);
         b->SetA22(7.5);
         b->SetA31(8.5);
         b->SetA32(9.5);
         b->SetPhi0(10.5);
         b->SetLambda0(11.5);
         b->SetSigXY(12.5);
         b->SetSigH(13.5);
         b->SetCharDist(14.5);
         // The two counts are whole numbers that continue the climbing row, 15 and 16, and are
         // stored through setters of their own after 14.5.
         b->SetNumberObservations(15);
         b->SetNumberPosObservations(16);
         return b;
     },
     [](const CVT::TransformationParamC& block) {
         const auto& b = cvtBlock<CVT::AffineCol3dTrfParamC>(block);
         return std::vector<double>{double(b.GetHeightKind()),
                                    b.GetX0(),
                                    b.GetY0(),
                                    b.GetZ0(),
                                    b.GetA11(),
                                    b.GetA12(),
                                    b.GetA21(),
                                    b.GetA22(),
                                    b.GetA31(),
                                    b.GetA32(),
                                    b.GetPhi0(),
                                    b.GetLambda0(),
                                    b.GetSigXY(),
                                    b.GetSigH(),
                                    b.GetCharDist(),
                                    double(b.GetNumberObservations()),
                                    double(b.GetNumberPosObservations())};
     },
     {2, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, 15, 16}},
};

// The ordinates follow from the first one: 300 gives 300, 301 and 302, so a mixed-up order shows.
// The mean error of 0.25 is exact in a float and can be compared for equality after the round
// trip.
ODM::DbTransformationControlPointC storedPoint(const char16_t* id, double ord1)
{
    return ODM::DbTransformationControlPointC(
        id, ODM::DbTransformationControlPointC::CoordinateClassEnumT{40},
        ODM::CoordinateReferenceSystemC(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}),
        ODM::CoordinatePointC(ord1, ord1 + 1, ord1 + 2), ODM::CoordinateQualityC(0.25f, ODM::QMatrixC(), 1));
}

// A whole coordinate system: every part the set names arrives with its
// values, the hybrid with its two parts, each transformation with its pairs
// in order; a set without parts gives a system without them.
TEST_F(OdmCvtAssignmentTest, EveryPartOfAStoredSystemArrives)
{
    create("WHOLE");
    store([](ODM::DbDatabaseC* database) {
        ODM::DbTransformationSetC* set = ODM::DbTransformationSetC::CreateTransformationSet(database);
        set->SetName(u"Everything");
        set->SetKind(ODM::DbTransformationSetC::KindT(5));
        set->SetTargetDatum(ODM::DbTransformationSetC::GeodeticDatumKindT(1));
        set->SetResidualDistributionKind(ODM::DbTransformationSetC::ResidualDistributionKindT(2));
        ODM::DbEllipsoidC* ellipsoid = ODM::DbEllipsoidC::CreateEllipsoid(database);
        ellipsoid->SetName(u"Bessel 1841");
        ellipsoid->SetSemiMajorAxis(c_bessel.a);
        ellipsoid->SetFlattening(1.0 / c_bessel.inverseF);
        set->SetReferenceEllipsoid(ODM::DbEllipsoidRefC(ellipsoid));
        ODM::DbGeoidModelC* geoid = ODM::DbGeoidModelC::CreateGeoidModel(database);
        geoid->SetName(u"Geoid");
        geoid->SetFileName("SWISS.GEM");
        geoid->SetSystemKind(CrsT::CoordSystemKindT{3});
        geoid->SetDatumKind(CrsT::GeodeticDatumKindT{1});
        set->SetGeoidModel(ODM::DbGeoidModelRefC(geoid));
        ODM::DbTESSELModelC* tessel = ODM::DbTESSELModelC::CreateTESSELModel(database);
        tessel->SetName(u"Grid");
        tessel->SetFileName("GRID.FLD");
        // Differs from the file name above, so the two text fields cannot be swapped unnoticed.
        tessel->SetOriginalFileName("grid-2004.fld");
        // Kind 3 is expected back under its CVT name, TesselLocalGrid.
        tessel->SetModelKind(ODM::DbTESSELModelC::TESSELModelKindT{3});
        set->SetTESSELModel(ODM::DbTESSELModelRefC(tessel));
        ODM::DbProjectionC* projection = ODM::DbProjectionC::CreateProjection(database);
        projection->SetName(u"UTM 33 south");
        projection->SetProjectionParameters(utm33South().get());
        set->SetProjection(ODM::DbProjectionRefC(projection));

        // Keeps the created objects in table order, because the set, the hybrid and the pairs
        // refer to them by index further down.
        std::vector<ODM::DbTransformationC*> blocks;
        for (const BlockCase& c : c_blocks) {
            blocks.push_back(ODM::DbTransformationC::CreateTransformation(database));
            blocks.back()->SetName(wide(c.kind).c_str());
            blocks.back()->SetTransformationParameters(c.stored().get());
        }
        set->SetDatumTransformation(ODM::DbTransformationRefC(blocks[0]));
        set->SetProjectedTransformation(ODM::DbTransformationRefC(blocks[1]));
        // The hybrid carries no numbers of its own beyond a height kind; it refers to two
        // transformations, which must therefore exist first.
        ODM::DbHybrid3dTrfParamC hybrid;
        hybrid.SetLocationTransformation(ODM::DbTransformationRefC(blocks[2]));
        hybrid.SetHeightTransformation(ODM::DbTransformationRefC(blocks[3]));
        hybrid.SetHeightKind(ODM::DbHybrid3dTrfParamC::HeightKindT{2});
        ODM::DbTransformationC* local = ODM::DbTransformationC::CreateTransformation(database);
        local->SetName(u"Hybrid");
        local->SetTransformationParameters(&hybrid);
        set->SetLocalTransformation(ODM::DbTransformationRefC(local));
        ABL::TransactionManagerC checkpoint;
        checkpoint.Begin(true, false); // joins the write
        // What follows is written after the checkpoint but in the same transaction, so the pairs
        // reach the job with the Commit in store; this manager has no Commit of its own.
        checkpoint.Checkpoint();
        // The status also sets the values: P1 with 3 gets the ordinates 300 and 600, P2 with 1
        // gets 100 and 200. The larger comes first, so pairs sorted by status or ordinate would
        // arrive the wrong way round.
        for (const auto& [status, id] : {std::pair<std::uint8_t, const char16_t*>{3, u"P1"}, {1, u"P2"}}) {
            ODM::DbControlPointPairC* pair = ODM::DbControlPointPairC::CreateControlPointPair(database);
            pair->ModifyStatus(status, 0);
            pair->SetSourcePoint(storedPoint(id, 100.0 * status));
            pair->SetDestinationPoint(storedPoint(id, 200.0 * status));
            pair->SetDestinationResidual(ODM::CoordinatePointC(0.01 * status, 0.02, 0.03));
            // Both pairs belong to the datum transformation. The block converted on its own below
            // must therefore have none.
            pair->SetTransformation(ODM::DbTransformationRefC(blocks[0]));
        }
    });

    const std::unique_ptr<CVT::TransformationSetC> set = reread();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetName(), std::u16string(u"Everything"));
    EXPECT_EQ(set->GetKind(), CVT::TransformationSetC::KindT(5));
    EXPECT_EQ(set->GetTargetDatum(), CVT::TransformationSetC::GeodeticDatumKindT(1));
    EXPECT_EQ(set->GetResidualDistributionKind(), CVT::ResidualDistributionKindT(2));
    ASSERT_NE(set->GetReferenceEllipsoid(), nullptr);
    EXPECT_EQ(set->GetReferenceEllipsoid()->GetName(), std::u16string(u"Bessel 1841"));
    EXPECT_EQ(set->GetReferenceEllipsoid()->GetSemiMajorAxis(), c_bessel.a);
    // The same division as when it was stored, so the two doubles are equal to the last bit.
    EXPECT_EQ(set->GetReferenceEllipsoid()->GetFlattening(), 1.0 / c_bessel.inverseF);
    ASSERT_NE(set->GetGeoidModel(), nullptr);
    EXPECT_EQ(set->GetGeoidModel()->GetName(), std::u16string(u"Geoid"));
    EXPECT_EQ(set->GetGeoidModel()->GetFileName(), std::string("SWISS.GEM"));
    EXPECT_EQ(set->GetGeoidModel()->GetSystemKind(), CrsT::CoordSystemKindT{3});
    EXPECT_EQ(set->GetGeoidModel()->GetDatumKind(), CrsT::GeodeticDatumKindT{1});
    ASSERT_NE(set->GetTESSELModel(), nullptr);
    EXPECT_EQ(set->GetTESSELModel()->GetName(), std::u16string(u"Grid"));
    EXPECT_EQ(set->GetTESSELModel()->GetFileName(), std::string("GRID.FLD"));
    EXPECT_EQ(set->GetTESSELModel()->GetOriginalFileName(), std::string("grid-2004.fld"));
    EXPECT_EQ(set->GetTESSELModel()->GetModelKind(), CVT::TESSELModelC::TesselLocalGrid);
    ASSERT_NE(set->GetProjection(), nullptr);
    // The cast checks the concrete type as well: parameters of another projection give null and
    // stop the test before they are read.
    const auto* utm = dynamic_cast<const CVT::UtmPrjParamC*>(set->GetProjection()->GetProjectionParameters());
    ASSERT_NE(utm, nullptr);
    EXPECT_EQ(utm->GetZoneNumber(), 33);
    EXPECT_EQ(utm->GetHemisphere(), CVT::UtmPrjParamC::Southern);

    // Each block arrives field by field, wherever the set holds it.
    ASSERT_NE(set->GetLocalTransformation(), nullptr);
    const auto* hybrid =
        dynamic_cast<const CVT::Hybrid3dTrfParamC*>(set->GetLocalTransformation()->GetTransformationParameters());
    ASSERT_NE(hybrid, nullptr);
    EXPECT_EQ(hybrid->GetHeightKind(), CVT::HeightKindT{2});
    ASSERT_NE(set->GetDatumTransformation(), nullptr);
    ASSERT_NE(set->GetProjectedTransformation(), nullptr);
    // Copies in the order of c_blocks, so that one index serves both arrays; the last two come out
    // of the hybrid and not from the set itself.
    const CVT::TransformationC converted[] = {*set->GetDatumTransformation(), *set->GetProjectedTransformation(),
                                              hybrid->GetLocationTransformation(),
                                              hybrid->GetHeightTransformation()};
    // Bounded by the four converted blocks and not by the five rows of c_blocks.
    for (std::size_t k = 0; k < std::size(converted); ++k) {
        SCOPED_TRACE(c_blocks[k].kind);
        EXPECT_EQ(converted[k].GetName(), wide(c_blocks[k].kind));
        EXPECT_EQ(c_blocks[k].read(*converted[k].GetTransformationParameters()), c_blocks[k].expected);
    }
    // The last kind is in no set: it is converted on its own.
    ODM::DbTransformationExtentC transformations(m_database, false);
    ODM::DbTransformationSortCriterionC byName(ODM::SO_Ascending, ODM::DbTransformationC::SC_Name);
    ODM::DbTransformationIteratorC iterator;
    transformations.SetupIterator(&byName, iterator);
    // A search key that exists in memory only; the search goes by name, so its other values are
    // fillers.
    const ODM::DbTransformationC wanted(wide(c_blocks[4].kind).c_str(), 0.0, 0, nullptr);
    // The iterator was set up with the same criterion as the search, so both use the order by
    // name. The search runs in the transaction that reread left open.
    ASSERT_TRUE(transformations.Find(iterator, wanted, &byName, ODM::CT_Equal, nullptr));
    // The caller owns the converted transformation, as with a whole set.
    const std::unique_ptr<CVT::TransformationC> alone(
        ABL::OdmCvtAssignmentC().OdmTransformation2CvtTransformation(*iterator.GetElement().Ptr()));
    EXPECT_EQ(c_blocks[4].read(*alone->GetTransformationParameters()), c_blocks[4].expected);
    EXPECT_EQ(alone->GetNumberControlPointPairs(), 0u);

    // The datum transformation's pairs, in the order they were stored.
    CVT::ControlPointPairSetC pairs = converted[0].GetControlPointPairs();
    ASSERT_EQ(pairs.GetNumItems(), 2u);
    // Index 0 must be P1 with status 3 and index 1 P2 with status 1, the order of writing.
    for (const auto& [index, status, id] : {std::tuple<unsigned long, unsigned, const char16_t*>{0, 3, u"P1"},
                                            {1, 1, u"P2"}}) {
        SCOPED_TRACE(index);
        const CVT::ControlPointPairC& pair = pairs.At(index);
        EXPECT_EQ(pair.GetStatus(), status);
        // Both ends of the pair go through the same checks and differ in the factor alone: for
        // status 3 the source has 300 and the destination 600.
        for (const auto& [point, ord1] : {std::pair{pair.GetSourcePoint(), 100.0 * status},
                                          std::pair{pair.GetDestinationPoint(), 200.0 * status}}) {
            EXPECT_EQ(point.GetPointId(), std::u16string(id));
            EXPECT_EQ(point.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{40});
            EXPECT_EQ(point.GetCoordinateReferenceSystem().GetSystemKind(), CrsT::CoordSystemKindT{3});
            EXPECT_EQ(point.GetCoordinateReferenceSystem().GetHeightKind(), CrsT::HeightKindT{2});
            EXPECT_EQ(point.GetCoordinatePoint().GetOrd1(), ord1);
            EXPECT_EQ(point.GetCoordinatePoint().GetOrd3(), ord1 + 2);
            EXPECT_EQ(point.GetCoordinateQuality().GetMeanError(), 0.25f);
        }
        // Computed as it was when stored, 0.01 times the status, so equality holds without a
        // tolerance.
        EXPECT_EQ(pair.GetDestinationResidual().GetOrd1(), 0.01 * status);
        EXPECT_EQ(pair.GetDestinationResidual().GetOrd3(), 0.03);
    }
}

TEST_F(OdmCvtAssignmentTest, ASystemWithoutPartsHasNone)
{
    create("BARE");
    store([](ODM::DbDatabaseC* database) {
        ODM::DbTransformationSetC* set = ODM::DbTransformationSetC::CreateTransformationSet(database);
        set->SetName(u"Bare");
        // Name and kind are all this set gets; no part is created or linked.
        set->SetKind(ODM::DbTransformationSetC::KindT(1));
    });
    const std::unique_ptr<CVT::TransformationSetC> set = reread();
    // A set without parts is still a system, unlike a job that has none, for which reread returns
    // null.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetName(), std::u16string(u"Bare"));
    EXPECT_EQ(set->GetKind(), CVT::TransformationSetC::KindT(1));
    // Parts that were not stored must come back as null and not as default objects, so that a
    // caller can tell a missing part from one filled with zeros.
    EXPECT_EQ(set->GetReferenceEllipsoid(), nullptr);
    EXPECT_EQ(set->GetGeoidModel(), nullptr);
    EXPECT_EQ(set->GetTESSELModel(), nullptr);
    EXPECT_EQ(set->GetProjection(), nullptr);
    EXPECT_EQ(set->GetDatumTransformation(), nullptr);
    EXPECT_EQ(set->GetProjectedTransformation(), nullptr);
    EXPECT_EQ(set->GetLocalTransformation(), nullptr);
}

} // namespace
