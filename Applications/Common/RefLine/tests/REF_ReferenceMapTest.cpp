// The line from a position to its foot point on the reference, as both
// maps draw it: off the reference, on it (a line of no length) and beyond
// its ends, for an inclined line and an arc. Independent numbers: the
// line's unit vector u = (0.6, 0.8) and right normal r = (0.8, -0.6) from
// A (E 10, N 20); the arc about (E 0, N 0), radius 50, clockwise from
// (0, 50) to (50, 0), whose point at angle t and offset o towards the
// centre is (50 - o) (cos t, sin t).
#include "REF_GPS_ConfigModel.h"
#include "REF_RefLineModel.h"
#include "REF_ReferenceMap.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "SDI_Position.h"

#include <gtest/gtest.h>

#include <numbers>

namespace RefReferenceMapTests {

using Model = REF::RefLineModelC;

struct FootCaseT {
    const char* what;
    double east, north;         // the position
    double footEast, footNorth; // its foot point
};

class ReferenceMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
    }
    void TearDown() override { (void)m_settings->Release(); }

    static void ExpectFootLines(const Model& model, const FootCaseT* cases, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const FootCaseT& c = cases[i];
            SCOPED_TRACE(c.what);
            SDI::PositionC here;
            here.SetCoords(SDI::CoordinatePointC(c.north, c.east, 0.0));
            const GMP::RefCountPtrC<GMP::LineC> foot = REF::ReferenceMapC::FootLine(model, here);
            ASSERT_TRUE(foot);
            EXPECT_NEAR(foot->GetFromPoint()->GetX(), c.east, 1e-6);
            EXPECT_NEAR(foot->GetFromPoint()->GetY(), c.north, 1e-6);
            EXPECT_NEAR(foot->GetToPoint()->GetX(), c.footEast, 1e-6);
            EXPECT_NEAR(foot->GetToPoint()->GetY(), c.footNorth, 1e-6);
        }
    }

    REF::GPS::ConfigModelC* m_settings = nullptr;
};

TEST_F(ReferenceMapTest, TheFootLineRunsFromThePositionToItsFootPoint)
{
    Model line(m_settings);
    line.SetTask(Model::TASK_MEASURE_LINE);
    line.SetDefinedLine(GMP::LineC(GMP::Point3DC(10.0, 20.0, 100.0), GMP::Point3DC(70.0, 100.0, 110.0)));
    const FootCaseT lineCases[] = {
        {"station 40, 2 right", 35.6, 50.8, 34.0, 52.0},
        {"on the line at station 40", 34.0, 52.0, 34.0, 52.0},
        {"beyond the end: station 120, 3 left", 79.6, 117.8, 82.0, 116.0},
        {"before the start: station -10, 1 right", 4.8, 11.4, 4.0, 12.0},
    };
    ExpectFootLines(line, lineCases, std::size(lineCases));

    Model arc(m_settings);
    arc.SetTask(Model::TASK_MEASURE_ARC);
    const double diagonal = 50.0 * std::numbers::sqrt2 / 2;
    GMP::CircularArcC made;
    ASSERT_EQ(made.Create(GMP::Point3DC(0.0, 50.0, 0.0), GMP::Point3DC(diagonal, diagonal, 0.0),
                          GMP::Point3DC(50.0, 0.0, 0.0)),
              GMP::S_OK);
    arc.SetDefinedArc(made);
    const FootCaseT arcCases[] = {
        {"5 towards the centre", 27.0, 36.0, 30.0, 40.0},
        {"on the arc", 30.0, 40.0, 30.0, 40.0},
        {"10 outside, past the end", 48.0, -36.0, 40.0, -30.0},
    };
    ExpectFootLines(arc, arcCases, std::size(arcCases));
}

TEST_F(ReferenceMapTest, WithoutAReferenceThereIsNoFootLine)
{
    const Model empty(m_settings);
    SDI::PositionC here;
    here.SetCoords(SDI::CoordinatePointC(50.0, 30.0, 0.0));
    EXPECT_FALSE(REF::ReferenceMapC::FootLine(empty, here));
}

} // namespace RefReferenceMapTests
