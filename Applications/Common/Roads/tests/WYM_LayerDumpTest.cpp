// The layer debug dump of a small layer against a hand-written 12da text:
// a centreline of a straight and an arc turning left (the geometry model's
// radius of a counter-clockwise arc is negative), a stringline of two paths whose
// profile has a parabola, a stringline outside the surface that is left
// out; the file stays in "WYM Debug" whatever the feature id holds.
#include "RoadJob.h"

#include "WYM_Layer.h"
#include "WYM_LayerDump.h"
#include "WYM_Stringline.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Parabola2.h"
#include "GMP_Polyline3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace WymLayerDumpTests {

using namespace WYM;

GMP::Point3DC plan(double x, double y) { return GMP::Point3DC(x, y, std::nan("")); }

const char* const EXPECTED = R"(null  -999
model "../x"
string super_alignment
{
  horizontal_data
  {
    closed 0
    data_2d
    {
      0.0000 0.0000
      10.0000 0.0000
      20.0000 10.0000
    }
    geometry_data
    {
      straight
      {
      }
      arc
      {
        radius -10.0000
        major 0
      }
    }
    interval
    {
      chord_arc 0.02
      distance  5.0
    }
  }
  vertical_data
  {
    closed 0
    data_2d
    {
      0.0000 100.0000
      25.7080 101.0000
    }
    geometry_data
    {
      straight
      {
      }
    }
    interval
    {
      chord_arc 0.001
      distance  5.0
    }
  }
  spiral_type clothoid
  name      "CL"
  chainage 0.0000
  breakline line
  colour    green
  style     "1"
}
string super_alignment
{
  horizontal_data
  {
    closed 0
    data_2d
    {
      0.0000 -3.0000
      10.0000 -3.0000
    }
    geometry_data
    {
      straight
      {
      }
    }
    interval
    {
      chord_arc 0.02
      distance  5.0
    }
  }
  vertical_data
  {
    closed 0
    data_2d
    {
      0.0000 99.0000
      5.0000 99.5000
      15.0000 99.5000
    }
    geometry_data
    {
      straight
      {
      }
      parabola
      {
        chainage 10.0000
        height   100.0000
      }
    }
    interval
    {
      chord_arc 0.001
      distance  5.0
    }
  }
  spiral_type clothoid
  name      "S"
  chainage 0.0000
  breakline line
  colour    yellow
  style     "1"
}
string super_alignment
{
  horizontal_data
  {
    closed 0
    data_2d
    {
      12.0000 -3.0000
      20.0000 -3.0000
    }
    geometry_data
    {
      straight
      {
      }
    }
    interval
    {
      chord_arc 0.02
      distance  5.0
    }
  }
  vertical_data
  {
    closed 0
    data_2d
    {
      -10.0000 99.0000
      -5.0000 99.5000
      15.0000 99.5000
    }
    geometry_data
    {
      straight
      {
      }
      parabola
      {
        chainage 0.0000
        height   100.0000
      }
    }
    interval
    {
      chord_arc 0.001
      distance  5.0
    }
  }
  spiral_type clothoid
  name      "S"
  chainage 0.0000
  breakline line
  colour    yellow
  style     "1"
}
)";

class LayerDumpTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_root.slashed() + "ata0a/").c_str());
        std::filesystem::create_directories(m_root.path() / "ata0a");
    }
    void TearDown() override
    {
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
        RoadJobFixture::TearDown();
    }
    TestSupport::TempDir m_root{"wym-dump"};
};

TEST_F(LayerDumpTest, ASmallLayerAsTheHandWrittenText)
{
    GMP::Polyline3DC centreline;
    ASSERT_EQ(0, centreline.AddSegment(GMP::LineC(plan(0, 0), plan(10, 0))));
    GMP::CircularArcC arc;
    ASSERT_EQ(0, arc.Create(plan(10, 0), plan(20, 10), 10, false));
    ASSERT_EQ(0, centreline.AddSegment(arc));
    const double length = 10 + 5 * std::numbers::pi;
    ASSERT_EQ(0, centreline.GetVerticalAlignment()->AddSegment(GMP::LineC(plan(0, 100), plan(length, 101))));
    GMP::Polyline3DC string;
    ASSERT_EQ(0, string.AddSegment(GMP::LineC(plan(0, -3), plan(10, -3))));
    ASSERT_EQ(0, string.AddSegment(GMP::LineC(plan(12, -3), plan(20, -3))));
    ASSERT_EQ(2u, string.GetPathCount());
    ASSERT_EQ(0, string.GetVerticalAlignment()->AddSegment(GMP::LineC(plan(0, 99), plan(5, 99.5))));
    GMP::Parabola2C parabola;
    ASSERT_EQ(0, parabola.Create(plan(5, 99.5), plan(15, 99.5), 0.1, -0.1));
    ASSERT_EQ(0, string.GetVerticalAlignment()->AddSegment(parabola));
    GMP::Polyline3DC hidden;
    ASSERT_EQ(0, hidden.AddSegment(GMP::LineC(plan(0, 3), plan(20, 3))));
    Begin();
    const unsigned long ids[] = {AddPolyline(u"CL", centreline), AddPolyline(u"S", string), AddPolyline(u"H", hidden)};
    AddStationing(ids[0], ids[0], 0, 0, 0, 10);
    AddStationing(ids[0], ids[0], 1, 0, 10, length);
    AddStationing(ids[0], ids[1], 0, 0, 0, 10);
    AddStationing(ids[0], ids[1], 1, 0, 12, 20);
    Commit();

    LayerC layer;
    layer.SetFeatureID(u"../x");
    const char16_t* names[] = {u"CL", u"S", u"H"};
    for (int i = 0; i < 3; ++i) {
        auto* s = new StringlineC();
        s->SetUniqueId(ids[i]);
        s->SetStringlineName(StringC(names[i]));
        s->SetInLayerSurface(i != 2);
        s->SetLayer(&layer);
        layer.AddStringline(s);
        if (i == 0) {
            layer.SetCenterline(s);
        }
    }
    ASSERT_TRUE(layer.LoadGeometry());
    std::string path;
    {
        const LayerDumpC dump(&layer);
        path = dump.GetPath();
    }
    const std::filesystem::path expectedPath = m_root.path() / "ata0a" / "WYM Debug" / "x.12da";
    EXPECT_EQ(expectedPath.string(), path);
    EXPECT_EQ(EXPECTED, TestSupport::readText(expectedPath));
}

TEST(LayerDumpNames, TheFileNameKeepsOnlyPlainCharacters)
{
    EXPECT_EQ("ppp", LayerDumpC::FileNameOf("+++"));
    EXPECT_EQ("x", LayerDumpC::FileNameOf("../x"));
    EXPECT_EQ("Road_1-a+b", LayerDumpC::FileNameOf("Road_1-a+b"));
    EXPECT_EQ("etcpasswd", LayerDumpC::FileNameOf("/etc/passwd"));
}

} // namespace WymLayerDumpTests
