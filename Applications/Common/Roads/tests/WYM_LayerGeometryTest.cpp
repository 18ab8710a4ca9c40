// A road layer loaded from a real job: a centreline of line, clothoid, arc,
// clothoid and line with station equations 100/150 and 200/180 and a
// profile of grade, parabola and grade, and four stringlines with profiles
// of their own. Points at (chainage, offset) are held against the clothoid
// integrated with mpmath's quad, projections against brute-force closest
// points, heights against y0 + g0 x + (g1 - g0) x^2 / 2L and the cuts of the
// stringlines against numpy's intersection along their vertices
// (road_design_expected.py beside this file).
#include "CurvedRoad.h"
#include "RoadJob.h"
#include "RoadPeer.h"

#include "WYM_Layer.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "GMP_Line.h"
#include "GMP_Polyline3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace WymLayerGeometryTests {

using namespace WYM;
using namespace WymTest::CurvedRoad;

class LayerGeometryTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        const GMP::Polyline3DC centreline = centrelineGeometry();
        writeDesign(m_peerInput);
        Begin();
        m_centrelineId = AddPolyline(u"CL", centreline);
        // Stationing: distances 0..100 are chainages 0..100, 100..150 are
        // 150..200 (scope 1), 150..270 are 180..300 (scope 2).
        AddStationing(m_centrelineId, m_centrelineId, 0, 0, 0, 60);
        AddStationing(m_centrelineId, m_centrelineId, 1, 0, 60, 100);
        AddStationing(m_centrelineId, m_centrelineId, 2, 1, 150, 200);
        AddStationing(m_centrelineId, m_centrelineId, 3, 2, 180, 220);
        AddStationing(m_centrelineId, m_centrelineId, 4, 2, 220, 300);
        AddEquation(m_centrelineId, 1, 100, 150);
        AddEquation(m_centrelineId, 2, 200, 180);
        for (int k = 0; k < STRINGS; ++k) {
            m_stringIds[k] = AddPolyline(STRING_NAMES[k], stringGeometry(centreline, k, m_peerInput));
        }
        Commit();

        auto layer = std::make_unique<LayerC>();
        layer->SetFeatureID(u"ROAD");
        auto* centrelineString = new StringlineC();
        centrelineString->SetUniqueId(m_centrelineId);
        centrelineString->SetStringlineName(StringC(u"CL"));
        centrelineString->SetSequenceNumber(3);
        layer->AddStringline(centrelineString);
        layer->SetCenterline(centrelineString);
        const unsigned long sequence[] = {1, 2, 4, 5, 6};
        for (int k = 0; k < STRINGS; ++k) {
            auto* s = new StringlineC();
            s->SetUniqueId(m_stringIds[k]);
            s->SetStringlineName(StringC(STRING_NAMES[k]));
            s->SetSequenceNumber(sequence[k]);
            layer->AddStringline(s);
        }
        for (unsigned short i = 0; i < layer->GetStringlineCount(false, false); ++i) {
            layer->GetStringline(i)->SetLayer(layer.get());
        }
        ASSERT_TRUE(layer->LoadGeometry());
        ASSERT_TRUE(layer->InitialiseStationing());
        m_layer = layer.get();
        m_wizard->AppendLayer(std::move(layer));
        ASSERT_TRUE(m_wizard->SetSelectedLayer(0));
    }

    std::vector<std::vector<double>> Peer(const std::string& queries)
    {
        return WymTest::pythonPeer("road_design_expected.py", m_peerInput.str() + queries);
    }

    ChainageC ChainageAt(double distance)
    {
        ChainageC chainage;
        EXPECT_TRUE(m_layer->GetChainage(chainage, distance)) << distance;
        return chainage;
    }

    std::ostringstream m_peerInput;
    unsigned long m_centrelineId = 0;
    unsigned long m_stringIds[STRINGS] = {};
    LayerC* m_layer = nullptr;
};

const double DISTANCES[] = {0.5, 10, 59, 61, 75, 99.9, 100.2, 112, 130, 149, 152, 170, 189, 195, 250, 269};

TEST_F(LayerGeometryTest, ChainagesFollowTheEquations)
{
    struct CaseT {
        double distance, chainage;
        std::uint16_t scope;
    } const cases[] = {{50, 50, 0}, {100, 100, 0}, {120, 170, 1}, {160, 190, 2}, {270, 300, 2}};
    for (const CaseT& c : cases) {
        const ChainageC chainage = ChainageAt(c.distance);
        EXPECT_NEAR(c.chainage, chainage.GetChainage().GetDbl(), 1e-9) << c.distance;
        EXPECT_EQ(c.scope, chainage.GetScopeId()) << c.distance;
        ChainageC back(c.chainage, c.scope);
        double distance = -1;
        ASSERT_TRUE(m_layer->GetDistance(back, &distance)) << c.chainage;
        EXPECT_NEAR(c.distance, distance, 1e-9) << c.chainage;
    }
    // Just past the end is pulled in; farther is refused.
    ChainageC close(300.0004, 2);
    EXPECT_TRUE(m_layer->GetDistance(close, nullptr));
    EXPECT_NEAR(299.99995, close.GetChainage().GetDbl(), 1e-9);
    ChainageC far(300.0006, 2);
    EXPECT_FALSE(m_layer->GetDistance(far, nullptr));
    EXPECT_EQ(CC_OUTSIDE, m_layer->CheckChainage(far));
}

TEST_F(LayerGeometryTest, PointsAtChainageAndOffsetAndTheirHeights)
{
    const double offsets[] = {-6, 0, 4.5};
    std::ostringstream queries;
    queries.precision(17);
    struct GotT {
        double e, n, h;
    };
    std::vector<GotT> got;
    for (double d : DISTANCES) {
        for (double o : offsets) {
            ChainageC chainage = ChainageAt(d);
            Pt3DC point;
            GMP::LineC tangent;
            ASSERT_EQ(LR_OK, m_layer->CoordsFromCentreline(point, chainage, DoubleC(o, true), &tangent,
                                                           GMP::CurveC::eExtNone))
                << d;
            got.push_back({point.GetX(), point.GetY(), point.GetZ()});
            queries << "point " << d << ' ' << o << '\n' << "height CL " << d << '\n';
        }
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(2 * got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[2 * i][0], got[i].e, 0.001) << "case " << i;
        EXPECT_NEAR(expected[2 * i][1], got[i].n, 0.001) << "case " << i;
        EXPECT_NEAR(expected[2 * i + 1][0], got[i].h, 0.0001) << "case " << i;
    }
}

TEST_F(LayerGeometryTest, RandomPositionsProjectOntoTheirClosestPoint)
{
    std::mt19937 random(1322);
    std::uniform_real_distribution<double> along(1, TOTAL - 1), across(-30, 30);
    std::ostringstream positions;
    positions.precision(17);
    for (int i = 0; i < 120; ++i) {
        positions << "point " << along(random) << ' ' << across(random) << '\n';
    }
    const std::vector<std::vector<double>> points = Peer(positions.str());
    std::ostringstream queries;
    queries.precision(17);
    for (const std::vector<double>& p : points) {
        queries << "project " << p[0] << ' ' << p[1] << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SetoutCentrelineDataC block;
        block.SetPt3D(SV_PROJ_POINT, Pt3DC(points[i][0], points[i][1], nullptr));
        block.SetDouble(SV_HZ_CORRIDOR, DoubleC(100, true));
        ASSERT_EQ(LR_OK, m_layer->ProjectPointToCentreline(block, false, false, false)) << i;
        ChainageC chainage;
        ASSERT_TRUE(block.GetChainage(SV_CUR_CHAINAGE, chainage));
        DoubleC offset;
        ASSERT_TRUE(block.GetDouble(SV_CTL_OFFSET, offset));
        EXPECT_NEAR(expected[i][0], chainage.GetDistance().GetDbl(), 0.001) << "position " << i;
        EXPECT_NEAR(expected[i][1], offset.GetDbl(), 0.001) << "position " << i;
        // The chainage is the one of its distance.
        const ChainageC atDistance = ChainageAt(chainage.GetDistance().GetDbl());
        EXPECT_NEAR(atDistance.GetChainage().GetDbl(), chainage.GetChainage().GetDbl(), 1e-9);
        EXPECT_EQ(atDistance.GetScopeId(), chainage.GetScopeId());
    }
    // Outside the corridor: 14, the chainage kept.
    SetoutCentrelineDataC block;
    block.SetPt3D(SV_PROJ_POINT, Pt3DC(points[0][0], points[0][1], nullptr));
    block.SetDouble(SV_HZ_CORRIDOR, DoubleC(0.001, true));
    if (std::fabs(expected[0][1]) > 0.01) {
        EXPECT_EQ(LR_OUTSIDE_CORRIDOR, m_layer->ProjectPointToCentreline(block, false, false, false));
    }
}

TEST_F(LayerGeometryTest, StringlinesAreCutSquareToTheCentreline)
{
    const double cuts[] = {20, 80, 120, 175, 240};
    std::ostringstream queries;
    queries.precision(17);
    std::vector<std::pair<double, double>> got;
    StringlineC* unprofiled = m_layer->GetStringlineById(m_stringIds[4]);
    for (double d : cuts) {
        // A height it cannot compute is invalid, never the one of an earlier cut.
        unprofiled->SetCutHgt(DoubleC(999, true));
        ChainageC chainage = ChainageAt(d);
        Pt3DC point;
        GMP::LineC tangent;
        ASSERT_EQ(LR_OK, m_layer->CoordsFromCentreline(point, chainage, DoubleC(0, true), &tangent, GMP::CurveC::eExtNone));
        unsigned short count = 0;
        m_layer->CutLayerStrings(LayerC::CutLineAt(point, tangent.GetDirection()), chainage, 0, true, &count);
        EXPECT_EQ(5, count) << d;
        // The centreline is cut at its own point.
        EXPECT_NEAR(0, m_layer->GetCenterline()->GetCutOff().GetDbl(), 1e-6) << d;
        EXPECT_NEAR(point.GetZ(), m_layer->GetCenterline()->GetCutHgt().GetDbl(), 1e-6) << d;
        for (int k = 0; k < 4; ++k) {
            StringlineC* s = m_layer->GetStringlineById(m_stringIds[k]);
            ASSERT_TRUE(s->GetCutOff().IsValid()) << d << " string " << k;
            ASSERT_TRUE(s->GetCutHgt().IsValid()) << d << " string " << k;
            got.emplace_back(s->GetCutOff().GetDbl(), s->GetCutHgt().GetDbl());
            queries << "cut " << d << ' ' << k << '\n';
        }
        ASSERT_TRUE(unprofiled->GetCutOff().IsValid()) << d;
        EXPECT_FALSE(unprofiled->GetCutHgt().IsValid()) << d;
        got.emplace_back(unprofiled->GetCutOff().GetDbl(), std::nan(""));
        queries << "cut " << d << " 4\n";
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[i][0], got[i].first, 0.001) << "cut " << i;
        if (!std::isnan(got[i].second)) {
            EXPECT_NEAR(expected[i][1], got[i].second, 0.0001) << "cut " << i;
        }
    }
    // Beyond a stringline's ends the cut leaves it without values.
    ChainageC start = ChainageAt(0.5);
    Pt3DC point;
    GMP::LineC tangent;
    ASSERT_EQ(LR_OK, m_layer->CoordsFromCentreline(point, start, DoubleC(0, true), &tangent, GMP::CurveC::eExtNone));
    m_layer->CutLayerStrings(LayerC::CutLineAt(point, tangent.GetDirection()), start, 0, true, nullptr);
    for (int k = 0; k < STRINGS; ++k) {
        StringlineC* s = m_layer->GetStringlineById(m_stringIds[k]);
        EXPECT_FALSE(s->GetCutOff().IsValid()) << k;
        EXPECT_FALSE(s->GetCutHgt().IsValid()) << k;
    }
}

TEST_F(LayerGeometryTest, TheElementsOfTheCentreline)
{
    StringlineC& centreline = *m_layer->GetCenterline();
    const double th2 = TH0 + LS / (2 * R);
    // On the arc: its radius (negative: it turns left), its directions and
    // its stations on either side of the first equation.
    ChainageC chainage = ChainageAt(130);
    StringlineInfoC info;
    centreline.GetInformation(chainage, info);
    EXPECT_NEAR(-R, info.startRadius.GetDbl(), 1e-6);
    EXPECT_NEAR(th2, info.startDirection.GetDbl(), 1e-9);
    EXPECT_NEAR(th2 + LA / R, info.endDirection.GetDbl(), 1e-9);
    EXPECT_NEAR(100, info.startChainage.GetChainage().GetDbl(), 1e-6);
    EXPECT_EQ(0, info.startChainage.GetScopeId());
    // The arc ends on the second equation: 200 of scope 1 is 180 of scope 2.
    EXPECT_NEAR(150, info.endChainage.GetDistance().GetDbl(), 1e-6);
    EXPECT_TRUE(info.endChainage.GetScopeId() == 1 ? std::fabs(info.endChainage.GetChainage().GetDbl() - 200) < 1e-6
                                                    : std::fabs(info.endChainage.GetChainage().GetDbl() - 180) < 1e-6);
    // The vertical parabola from 80 to 160.
    EXPECT_NEAR(80, info.verticalStartChainage.GetDistance().GetDbl(), 1e-9);
    EXPECT_NEAR(160, info.verticalEndChainage.GetDistance().GetDbl(), 1e-9);
    EXPECT_NEAR(101.6, info.verticalStartHeight.GetDbl(), 1e-9);

    struct TypeT {
        double distance;
        CentrelineT type;
        double radius; // 0: none
    } const types[] = {{30, CT_STRAIGHT, 0},
                       {70, static_cast<CentrelineT>(CT_SPIRAL_0 + 0), -R * LS / 10},
                       {120, CT_ARC, -R},
                       {170, static_cast<CentrelineT>(CT_SPIRAL_0 + 1), -R * LS / 20},
                       {200, CT_STRAIGHT, 0}};
    for (const TypeT& t : types) {
        DoubleC radius;
        CentrelineT type = CT_NONE;
        centreline.GetRadiusAndType(t.distance, radius, type);
        EXPECT_EQ(t.type, type) << t.distance;
        EXPECT_EQ(t.radius != 0, radius.IsValid()) << t.distance;
        if (t.radius != 0) {
            EXPECT_NEAR(t.radius, radius.GetDbl(), 1e-6 * std::fabs(t.radius)) << t.distance;
        }
    }
    DoubleC radius;
    CentrelineT type = CT_NONE;
    centreline.GetVerticalRadiusAndType(120, radius, type);
    EXPECT_EQ(CT_VERTICAL_PARABOLA, type);

    EXPECT_NEAR(25, centreline.GetDistToTangent(StringlineC::DT_AHEAD, 75).GetDbl(), 1e-6);
    EXPECT_NEAR(-15, centreline.GetDistToTangent(StringlineC::DT_BEHIND, 75).GetDbl(), 1e-6);
    EXPECT_NEAR(-15, centreline.GetDistToTangent(StringlineC::DT_NEARER, 75).GetDbl(), 1e-6);
    // Within 0.5 mm of a tangent point: to the end of the following element.
    EXPECT_NEAR(40.0003, centreline.GetDistToTangent(StringlineC::DT_AHEAD, 59.9997).GetDbl(), 1e-6);
}

TEST_F(LayerGeometryTest, WhileASectionIsPlottedCutsAreThrottled)
{
    ChainageC chainage = ChainageAt(80);
    Pt3DC point;
    GMP::LineC tangent;
    ASSERT_EQ(LR_OK, m_layer->CoordsFromCentreline(point, chainage, DoubleC(0, true), &tangent, GMP::CurveC::eExtNone));
    const GMP::LineC cut = LayerC::CutLineAt(point, tangent.GetDirection());
    StringlineC* first = m_layer->GetStringlineById(m_stringIds[0]);
    unsigned short count = 9;
    // An empty plot: cut, and the throttle starts from now.
    m_layer->CutLayerStrings(cut, chainage, 0, false, &count);
    EXPECT_EQ(5, count);
    m_road->GetCrossSection()->AddEnd(DoubleC(0, true), DoubleC(0, true), CrossSectionPointC::SYM_NONE,
                                      CrossSectionPointC::LW_NONE, 0, true);
    // Setting 0: 0.5 m or 2 s.
    m_roadConfig->SetUpdateXSec(0);
    first->SetCutOff(DoubleC(42, true));
    Wait(1.9);
    m_layer->CutLayerStrings(cut, chainage, 0, false, &count);
    EXPECT_EQ(0, count);
    EXPECT_DOUBLE_EQ(42, first->GetCutOff().GetDbl());
    Wait(0.1);
    m_layer->CutLayerStrings(cut, chainage, 0, false, &count);
    EXPECT_EQ(5, count);
    EXPECT_NE(42, first->GetCutOff().GetDbl());
    // A setting without a throttle cuts nothing while a section is plotted,
    // unless forced or for one stringline.
    m_roadConfig->SetUpdateXSec(4);
    Wait(100);
    first->SetCutOff(DoubleC(42, true));
    m_layer->CutLayerStrings(cut, chainage, 0, false, &count);
    EXPECT_EQ(0, count);
    EXPECT_DOUBLE_EQ(42, first->GetCutOff().GetDbl());
    m_layer->CutLayerStrings(cut, chainage, m_stringIds[0], false, &count);
    EXPECT_EQ(1, count);
    EXPECT_NE(42, first->GetCutOff().GetDbl());
}

TEST(Layer, AFeatureIdKeepsItsCapacity)
{
    LayerC layer;
    layer.SetFeatureID(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(StringC(u"ABCDEFGHIJKLMNOPQ"), layer.GetFeatureID());
    EXPECT_EQ(0xFFFFFFFFul, layer.GetCenterlineId());
    SetoutCentrelineDataC block;
    EXPECT_EQ(LR_NO_CENTRELINE, layer.ProjectPointToCentreline(block, false, false, false));
}

} // namespace WymLayerGeometryTests
