// Projections stored in a job, read back by name after the job was
// reopened and handed to coordinate conversion, project a grid of points
// as PROJ does with the same definition: the stored parameters keep their
// meaning through the job.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbProjectionExtent.h"
#include "Api/ODM_DbTransaction.h"

#include "CVT_Ellipsoid.h"
#include "CVT_MapProjection.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

// The case table gives angles in degrees, while the parameter blocks, Geo2Grid and PROJ's forward
// call all work in radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// Coordinate conversion's block of the same kind with the same values: the
// parameters carry the same names and units on both sides.
template <class Cvt, class Db>
std::unique_ptr<CVT::ProjectionParamC> cvtBlockOf(const ODM::DbProjectionParamC& stored)
{
    // The cast is to a reference, so a block of another type than its kind says throws
    // std::bad_cast instead of giving null.
    const auto& db = dynamic_cast<const Db&>(stored);
    auto cvt = std::make_unique<Cvt>();
    // Each branch is compiled only if the stored type has the getter asked for, so one template
    // serves all kinds. The getter tested stands for those used with it. If it were renamed, its
    // branch would drop out without a compile error and the values would stay at their defaults.
    if constexpr (requires { db.GetLambda0(); }) {
        cvt->SetFalseE(db.GetFalseE());
        cvt->SetFalseN(db.GetFalseN());
        cvt->SetLambda0(db.GetLambda0());
    }
    if constexpr (requires { db.GetPhi0(); }) {
        cvt->SetPhi0(db.GetPhi0());
    }
    if constexpr (requires { db.GetScale0(); }) {
        cvt->SetScale0(db.GetScale0());
        cvt->SetZoneWidth(db.GetZoneWidth());
    }
    if constexpr (requires { db.GetScale(); }) {
        cvt->SetScale(db.GetScale());
    }
    if constexpr (requires { db.GetPhi1(); }) {
        cvt->SetPhi1(db.GetPhi1());
        cvt->SetPhi2(db.GetPhi2());
    }
    if constexpr (requires { db.GetAngle(); }) {
        cvt->SetAngle(db.GetAngle());
        // Converts by number, so both enumerations must count their choices alike; the same holds
        // for the hemisphere below.
        cvt->SetAngleChoice(typename Cvt::AngleChoiceT(db.GetAngleChoice()));
    }
    if constexpr (requires { db.GetRectify(); }) {
        cvt->SetRectify(db.GetRectify());
    }
    if constexpr (requires { db.GetZoneNumber(); }) {
        cvt->SetZoneNumber(db.GetZoneNumber());
        cvt->SetHemisphere(typename Cvt::HemisphereT(db.GetHemisphere()));
    }
    return cvt;
}

// Picks the pair of types from the stored kind. The explicit template arguments lead to the
// template above, not back into this function. An unlisted kind records a failure and gives null,
// on which the caller stops.
std::unique_ptr<CVT::ProjectionParamC> cvtBlockOf(const ODM::DbProjectionParamC& stored)
{
    switch (stored.GetProjectionKind()) {
    case ODM::PRJ_TransverseMercator:
        return cvtBlockOf<CVT::TransverseMercatorPrjParamC, ODM::DbTransverseMercatorPrjParamC>(stored);
    case ODM::PRJ_Utm: return cvtBlockOf<CVT::UtmPrjParamC, ODM::DbUtmPrjParamC>(stored);
    case ODM::PRJ_Mercator: return cvtBlockOf<CVT::MercatorPrjParamC, ODM::DbMercatorPrjParamC>(stored);
    case ODM::PRJ_CassiniSoldner:
        return cvtBlockOf<CVT::CassiniSoldnerPrjParamC, ODM::DbCassiniSoldnerPrjParamC>(stored);
    case ODM::PRJ_Lambert2: return cvtBlockOf<CVT::Lambert2PrjParamC, ODM::DbLambert2PrjParamC>(stored);
    case ODM::PRJ_PolarStereographic:
        return cvtBlockOf<CVT::PolarStereographicPrjParamC, ODM::DbPolarStereographicPrjParamC>(stored);
    case ODM::PRJ_RectifiedSkewedOrtho:
        return cvtBlockOf<CVT::RectifiedSkewedOrthoPrjParamC, ODM::DbRectifiedSkewedOrthoPrjParamC>(stored);
    default: ADD_FAILURE() << "no row of this kind"; return nullptr;
    }
}

struct CaseT {
    const char16_t* name;
    // A function rather than a block, since a unique_ptr cannot be copied out of the constant
    // table; each call makes a new block that the caller owns.
    std::function<std::unique_ptr<ODM::DbProjectionParamC>()> block;
    // The semi-major axis in metres. It and the inverse flattening must repeat +a and +rf of the
    // PROJ text, or the two sides compute on different ellipsoids.
    double a;
    double inverseF;
    // The same projection for PROJ (the series forms where the job's kind
    // is a series).
    const char* proj;
    // The south-west corner of the grid in degrees; 5 x 5 points, 0.5
    // degrees apart.
    double lat;
    double lon;
};

// Takes the angles in degrees, latitude first, and the false origin in metres. It returns the base
// type, so a case that sets more has to cast back to the Block it asked for.
template <class Block>
std::unique_ptr<ODM::DbProjectionParamC> originBlock(double phi0, double lambda0, double falseE, double falseN)
{
    auto block = std::make_unique<Block>();
    block->SetPhi0(phi0 * kDeg);
    block->SetLambda0(lambda0 * kDeg);
    block->SetFalseE(falseE);
    block->SetFalseN(falseN);
    return block;
}

const CaseT kCases[] = {
    {u"UTM 33 south",
     [] {
         // Zone 33 has its central meridian at 15 degrees, so the grid from 14 to 16 lies on both
         // sides of it. Hemisphere 1 is the counterpart of +south.
         auto block = std::make_unique<ODM::DbUtmPrjParamC>();
         block->SetZoneNumber(33);
         block->SetHemisphere(ODM::DbUtmPrjParamC::HemisphereT{1});
         return block;
     },
     6378137.0, 298.257223563, "+proj=utm +approx +zone=33 +south +a=6378137 +rf=298.257223563", -35.0, 14.0},
    {u"Gauss-Krueger 3",
     [] {
         auto block = originBlock<ODM::DbTransverseMercatorPrjParamC>(0, 9, 3500000, 0);
         static_cast<ODM::DbTransverseMercatorPrjParamC&>(*block).SetScale0(1.0);
         // The zone width has no counterpart in the PROJ text; scale and false easting there match
         // the values set here.
         static_cast<ODM::DbTransverseMercatorPrjParamC&>(*block).SetZoneWidth(3 * kDeg);
         return block;
     },
     6377397.155, 299.1528128,
     "+proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +a=6377397.155 +rf=299.1528128", 47.5, 8.0},
    {u"Lambert conic",
     [] {
         auto block = originBlock<ODM::DbLambert2PrjParamC>(23, -96, 0, 0);
         static_cast<ODM::DbLambert2PrjParamC&>(*block).SetPhi1(33 * kDeg);
         static_cast<ODM::DbLambert2PrjParamC&>(*block).SetPhi2(45 * kDeg);
         return block;
     },
     6378137.0, 298.257223563, "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +a=6378137 +rf=298.257223563",
     38.0, -91.0},
    {u"Mercator",
     [] {
         // Made without originBlock, so no latitude of origin is set, just as the PROJ text has no
         // +lat_0.
         auto block = std::make_unique<ODM::DbMercatorPrjParamC>();
         block->SetLambda0(10 * kDeg);
         block->SetFalseE(100000);
         block->SetFalseN(200000);
         return block;
     },
     6378137.0, 298.257223563, "+proj=merc +lon_0=10 +x_0=100000 +y_0=200000 +a=6378137 +rf=298.257223563", 58.0,
     19.0},
    {u"Cassini",
     [] { return originBlock<ODM::DbCassiniSoldnerPrjParamC>(10.441666667, -61.333333333, 86501.46392052, 65379.0134283); },
     6378206.4, 294.9786982,
     "+proj=cass +lat_0=10.441666667 +lon_0=-61.333333333 +x_0=86501.46392052 +y_0=65379.0134283 +a=6378206.4 "
     "+rf=294.9786982",
     10.0, -62.0},
    {u"Polar stereographic",
     [] {
         auto block = originBlock<ODM::DbPolarStereographicPrjParamC>(90, 0, 2000000, 2000000);
         static_cast<ODM::DbPolarStereographicPrjParamC&>(*block).SetScale(0.994);
         return block;
     },
     6378137.0, 298.257223563, "+proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +a=6378137 "
     "+rf=298.257223563",
     83.0, 28.0},
    {u"Rectified skew",
     [] {
         auto block = originBlock<ODM::DbRectifiedSkewedOrthoPrjParamC>(4, 115, 590476.87, 442857.65);
         auto& rso = static_cast<ODM::DbRectifiedSkewedOrthoPrjParamC&>(*block);
         // The same angle stands three times in this case, here and as +alpha and +gamma, and has
         // to be changed in all of them together.
         rso.SetAngle(53.31582047 * kDeg);
         rso.SetScale(0.99984);
         rso.SetAngleChoice(ODM::DbRectifiedSkewedOrthoPrjParamC::AngleChoiceT{1});
         rso.SetRectify(true);
         return block;
     },
     6377298.556, 300.8017,
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047 +gamma=53.31582047 +k=0.99984 +x_0=590476.87 "
     "+y_0=442857.65 +a=6377298.556 +rf=300.8017 +no_uoff",
     4.5, 115.0},
};

class DbProjectionConversionTest : public OdmTest::DbJobFixture {};

TEST_F(DbProjectionConversionTest, ProjectionsReadBackFromAJobProjectAGridAsProjDoes)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    for (const CaseT& c : kCases) {
        // Declared before the projection that gets its address, so the block outlives it in each
        // pass.
        const std::unique_ptr<ODM::DbProjectionParamC> block = c.block();
        ODM::DbProjectionC made(c.name, 0.0, 0, block.get());
        (void)ODM::DbProjectionC::CreateProjection(m_database.get(), &made);  // the stored copy owns its handle
    }
    commitAndReopen(transaction);
    ODM::DbProjectionExtentC extent(m_database.get(), false);
    // Makes Find compare by name alone. The names in the table must therefore differ, and the key
    // below can leave out its parameters.
    const ODM::DbProjectionSortCriterionC byName(ODM::SO_Ascending, ODM::DbProjectionC::SC_Name);
    for (const CaseT& c : kCases) {
        const std::string label(c.proj);
        // Adds the PROJ text to each failure in this pass, as the indices of a grid point alone
        // would not tell the case.
        SCOPED_TRACE(label);
        ODM::DbProjectionIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        const ODM::DbProjectionC key(c.name, 0.0, 0, nullptr);
        // Stops here if the name is missing, because the iterator would then have no matching
        // element to read.
        ASSERT_TRUE(extent.Find(iterator, key, &byName, ODM::CT_Equal, nullptr));
        const ODM::DbProjectionC* stored = iterator.GetElement().Ptr();
        ASSERT_NE(stored, nullptr);
        // Parameters, projection and ellipsoid are handed on by address, so they are declared in
        // this order and outlive the map that is built from them.
        const std::unique_ptr<CVT::ProjectionParamC> parameters = cvtBlockOf(*stored->GetProjectionParameters());
        ASSERT_NE(parameters, nullptr);
        CVT::ProjectionC projection(stored->GetName(), parameters.get());
        // The constructor gets the flattening itself, the table holds its inverse: 298.257223563
        // becomes about 0.0033528.
        CVT::EllipsoidC ellipsoid(u"e", c.a, 1.0 / c.inverseF);
        CVT::MapProjectionC map(&projection, &ellipsoid);

        // proj_create gives null for a text it cannot use, which the next line catches; otherwise
        // proj_destroy frees the object at the end of the pass.
        const std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, c.proj), proj_destroy);
        ASSERT_NE(pj, nullptr);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                // Adds the steps in degrees and converts last: the first case runs from -35 to -35
                // + 0.5 * 4 = -33 degrees.
                const double lat = (c.lat + 0.5 * i) * kDeg;
                const double lon = (c.lon + 0.5 * j) * kDeg;
                double north = 0.0;
                double east = 0.0;
                map.Geo2Grid(lat, lon, north, east);
                // PROJ takes longitude before latitude and gives east before north, the reverse of
                // Geo2Grid. Swapping either pair would compare the wrong axes.
                const PJ_COORD expected = proj_trans(pj.get(), PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
                // One millimetre is allowed on each axis. A point PROJ cannot project comes back
                // as infinity and fails here too.
                EXPECT_NEAR(north, expected.enu.n, 1e-3) << i << "," << j;
                EXPECT_NEAR(east, expected.enu.e, 1e-3) << i << "," << j;
            }
        }
    }
    transaction.Commit();
}

}  // namespace
