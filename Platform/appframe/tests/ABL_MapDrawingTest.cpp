// A curved element on the map: an arc is followed to within the tolerance
// the drawing layers give (a pixel), each vertex on the circle and each
// chord's middle within the tolerance of it; without a tolerance it is its
// chord, as extents take it. A straight line stays two vertices. In a job
// whose coordinate system shifts the datum, a vertex of its grid lands on
// the map where the WGS84 point it stands for does (PROJ's datum shift).
#include "appframe/ABL_MapDrawing.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_TransformationSet.h"
#include "GMP_CircularArc.h"
#include "GMP_CoordSysDef.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestProjection.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(MapDrawingTest, AnArcIsFollowedWithinTheToleranceAndALineIsItsChord)
{
    constexpr double cx = 100.0, cy = 200.0, radius = 50.0;
    GMP::CircularArcC arc;
    ASSERT_EQ(GMP::S_OK, arc.Create(GMP::Point3DC(cx + radius, cy, 0.0), GMP::Point3DC(cx, cy + radius, 0.0),
                                    GMP::Point3DC(cx, cy, 0.0), false));
    const ABL::MapDrawingC drawing(nullptr); // no target: the element's own coordinates
    for (const double tolerance : {0.5, 0.01}) {
        SCOPED_TRACE(tolerance);
        const std::vector<ABL::MapDrawingC::ChainT> chains = drawing.ChainsOf(arc, tolerance);
        ASSERT_EQ(chains.size(), 1u);
        const ABL::MapDrawingC::ChainT& chain = chains[0];
        ASSERT_GE(chain.size(), 3u);
        EXPECT_NEAR(chain.front().x, cx + radius, 1e-9);
        EXPECT_NEAR(chain.front().y, cy, 1e-9);
        EXPECT_NEAR(chain.back().x, cx, 1e-9);
        EXPECT_NEAR(chain.back().y, cy + radius, 1e-9);
        double widest = 0.0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_NEAR(std::hypot(chain[i].x - cx, chain[i].y - cy), radius, 1e-9) << "vertex " << i;
            if (i > 0) {
                const double mx = (chain[i - 1].x + chain[i].x) / 2;
                const double my = (chain[i - 1].y + chain[i].y) / 2;
                widest = std::max(widest, radius - std::hypot(mx - cx, my - cy)); // the chord's sagitta
                EXPECT_GT(chain[i].y, chain[i - 1].y) << "along the arc, vertex " << i;
            }
        }
        EXPECT_LE(widest, tolerance);
        // Not needlessly fine: halving once more would bring the widest
        // chord well under the tolerance.
        EXPECT_GT(widest, tolerance / 8);
    }
    const std::vector<ABL::MapDrawingC::ChainT> chord = drawing.ChainsOf(arc);
    ASSERT_EQ(chord.size(), 1u);
    EXPECT_EQ(chord[0].size(), 2u);

    const GMP::LineC line(GMP::Point3DC(0.0, 0.0, 0.0), GMP::Point3DC(30.0, 40.0, 0.0));
    const std::vector<ABL::MapDrawingC::ChainT> straight = drawing.ChainsOf(line, 0.01);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0].size(), 2u);
}

// The geometry tests' Gauss-Krueger system (GMP_TestProjection.h), made the
// active system as a job's is; PROJ (cs2cs) gives
//   +proj=longlat +datum=WGS84 +to +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1
//   +x_0=3500000 +y_0=0 +ellps=bessel +towgs84=582,105,414
//   10.2 48.5 400 -> 3588668.238249 5374274.620876 400.662887
class ActiveGaussKruegerC {
public:
    ActiveGaussKruegerC()
    {
        const CVT::TransformationSetC set = GMP::test::GaussKruegerDefinition(-582);
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(set);
        m_set = GMP::GeoTransformationSetC(set);
        EXPECT_EQ(GMP::GetActiveCoordSysDef()->SetGeoTransformationSet(m_set), GMP::S_OK);
    }
    ~ActiveGaussKruegerC()
    {
        CVT::ActiveCoordSysC().Uninitialize();
        (void)GMP::GetActiveCoordSysDef()->SetGeoTransformationSet(GMP::GeoTransformationSetC());
    }
    ActiveGaussKruegerC(const ActiveGaussKruegerC&) = delete;
    ActiveGaussKruegerC& operator=(const ActiveGaussKruegerC&) = delete;

    GMP::RefCountPtrC<GMP::SpatialReferenceC> Grid() const { return m_set.GetToSpatialReference(); }

private:
    GMP::GeoTransformationSetC m_set;
};

TEST(MapDrawingTest, InADatumShiftingSystemAGridVertexLandsWhereItsWgs84PointDoes)
{
    const ActiveGaussKruegerC system;
    constexpr double degree = std::numbers::pi / 180.0;
    // The map's working grid, laid on the points' longitudes and latitudes as the map page lays it.
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> wgs84 = new GMP::GeographicCoordinateSystemC();
    GMP::EnvelopeC area(wgs84);
    area.SetXYCoords(10.19 * degree, 48.49 * degree, 10.21 * degree, 48.51 * degree);
    GMP::RefCountPtrC<GMP::SpatialReferenceC> working;
    ASSERT_EQ(GMP::ProjectionHelperC::CreateProjectedCoordinateSystem(area, working), GMP::S_OK);
    const ABL::MapDrawingC drawing(working);

    GMP::Point3DC measured(wgs84);
    measured.SetCoords(10.2 * degree, 48.5 * degree, 400.0);
    GUI::MapPointT ofPoint;
    ASSERT_TRUE(drawing.ToMap(measured, wgs84, ofPoint));
    ASSERT_TRUE(system.Grid());
    GMP::Point3DC vertex(system.Grid());
    vertex.SetCoords(3588668.238249, 5374274.620876, 400.662887);
    GUI::MapPointT ofVertex;
    ASSERT_TRUE(drawing.ToMap(vertex, system.Grid(), ofVertex)) << "a vertex of the job's grid is drawn";
    EXPECT_NEAR(ofVertex.x, ofPoint.x, 1e-3);
    EXPECT_NEAR(ofVertex.y, ofPoint.y, 1e-3);
}

} // namespace
