// The road model on the test's clock: a survey model telling positions at
// 10 Hz reaches the active set-out method at most every 0.25 s, a forced
// update always, across midnight too; the moving antenna height follows
// the static one with message 611; a position that cannot be converted is
// told as 5002 and leaves the measured positions as they were. Then the
// plotted cross section and the PI, and the questions the layer asks,
// answered as a headless run answers them.
#include "ProbeSetout.h"
#include "RoadJob.h"
#include "StraightRoad.h"

#include "WYM_CrossSection.h"
#include "WYM_Layer.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"
#include "WYM_StringlineSetoutMethod.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "GBL_SurveyModel.h"
#include "GMP_Line.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Polyline3D.h"
#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_Config.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace WymRoadModelTests {

using namespace WYM;
constexpr double DEG = std::numbers::pi / 180;

CVT::TransformationSetC utm32()
{
    const CVT::EllipsoidC wgs(u"WGS84", 6378137.0, 1 / 298.257223563);
    CVT::UtmPrjParamC zone;
    zone.SetZoneNumber(32);
    zone.SetHemisphere(CVT::UtmPrjParamC::Northern);
    const CVT::ProjectionC projection(u"UTM 32", &zone);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"none", &none, points);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

SDI::PositionC wgs84At(double latDeg, double lonDeg, double h)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    SDI::PositionC position;
    position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    position.SetCoords(SDI::CoordinatePointC(latDeg * DEG, lonDeg * DEG, h));
    return position;
}

SDI::GPSAntHeightC antenna(float height)
{
    SDI::GPSAntHeightC value;
    value.SetHeight(height, true);
    return value;
}

class RoadModelTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        m_method = new WymTest::ProbeMethodC(1);
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(1));
        ASSERT_TRUE(m_method->Activate());
        m_survey = new GBL::SurveyModelC();
        ASSERT_TRUE(m_road->SetSurveyModel(m_survey));
        m_survey->SetStaticAntHeight(antenna(1.5f));
        m_survey->SetMovingAntHeight(antenna(1.5f));
        m_road->AttachPositionObserver();
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(utm32());
    }
    void TearDown() override
    {
        CVT::ActiveCoordSysC().Uninitialize();
        RoadJobFixture::TearDown();
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    // The survey model tells a new position, 0.1 s after the last one.
    void Tick(double latDeg = 48.0, double lonDeg = 9.0)
    {
        Wait(0.1);
        m_survey->SetPosition(wgs84At(latDeg, lonDeg, 500));
    }

    WymTest::ProbeMethodC* m_method = nullptr;
    GBL::SurveyModelC* m_survey = nullptr;
};

TEST_F(RoadModelTest, PositionsReachTheMethodAtMostEveryQuarterSecond)
{
    for (int i = 0; i < 20; ++i) {
        Tick();
    }
    // 2 s at 10 Hz: the first at once (0.1 s), then at 0.4, 0.7, ... 1.9 s.
    EXPECT_EQ(7, m_method->Count(EV_NEW_POSITION));
    EXPECT_TRUE(m_road->IsPositionReceived());
    m_road->PositionUpdate(0, 1);
    EXPECT_EQ(8, m_method->Count(EV_NEW_POSITION)) << "a forced update runs at once";
    // The throttle counts from the forced update: 0.3 s later a position goes.
    Tick();
    Tick();
    EXPECT_EQ(8, m_method->Count(EV_NEW_POSITION));
    Tick();
    EXPECT_EQ(9, m_method->Count(EV_NEW_POSITION));
    Tick();
    EXPECT_EQ(9, m_method->Count(EV_NEW_POSITION));

    // The measured position is the local grid one, easting first.
    SDI::PositionC local;
    CVT::ActiveCoordSysC().Convert2LocalGridPosition(wgs84At(48.0, 9.0, 500), local);
    const Pt3DC measured = Model().GetPt3D(SV_MEAS_POS);
    EXPECT_DOUBLE_EQ(local.GetCoords().GetOrd2(), measured.GetX());
    EXPECT_DOUBLE_EQ(local.GetCoords().GetOrd1(), measured.GetY());
    EXPECT_DOUBLE_EQ(local.GetCoords().GetOrd3(), measured.GetZ());
    EXPECT_DOUBLE_EQ(measured.GetX(), Model().GetPt3D(SV_PREV_MEAS_POS).GetX());
}

TEST_F(RoadModelTest, TheMovingAntennaFollowsTheStaticOne)
{
    m_survey->SetStaticAntHeight(antenna(1.5008f));
    ABL::MessageAnswersC::Push(2);
    m_road->PositionUpdate(0, 1);
    float moving = 0;
    bool vertical = false;
    m_survey->GetMovingAntHeight().GetHeight(moving, vertical);
    EXPECT_FLOAT_EQ(1.5f, moving);
    long answer = 0;
    EXPECT_TRUE(ABL::MessageAnswersC::Take(answer)) << "no message below 1 mm";

    m_survey->SetStaticAntHeight(antenna(1.502f));
    ABL::MessageAnswersC::Push(2);
    m_road->PositionUpdate(0, 1);
    m_survey->GetMovingAntHeight().GetHeight(moving, vertical);
    EXPECT_FLOAT_EQ(1.502f, moving);
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "message 611 took the answer";
}

TEST_F(RoadModelTest, AConversionErrorIsToldAndChangesNoPosition)
{
    Tick();
    m_road->PositionUpdate(0, 1);
    Tick(48.0001, 9.0001);
    m_road->PositionUpdate(0, 1);
    const Pt3DC measured = Model().GetPt3D(SV_MEAS_POS);
    const Pt3DC previous = Model().GetPt3D(SV_PREV_MEAS_POS);
    CVT::ActiveCoordSysC().Uninitialize();
    const long before = m_method->Count(EV_NEW_POSITION);
    m_road->PositionUpdate(0, 1);
    EXPECT_EQ(1, m_method->Count(EV_CONVERSION_FAILED));
    EXPECT_EQ(before, m_method->Count(EV_NEW_POSITION));
    EXPECT_DOUBLE_EQ(measured.GetX(), Model().GetPt3D(SV_MEAS_POS).GetX());
    EXPECT_DOUBLE_EQ(previous.GetX(), Model().GetPt3D(SV_PREV_MEAS_POS).GetX());
    EXPECT_NE(measured.GetX(), previous.GetX());
}

TEST_F(RoadModelTest, ThePIIsHalfwayBetweenPoleAndTarget)
{
    Model().SetDouble(SV_CTL_OFFSET, DoubleC(3.0, true));
    Model().SetDouble(SV_MEAS_H, DoubleC(10.0, true));
    Model().SetPt3D(SV_MEAS_POS, Pt3DC(0, 0, nullptr));
    Model().SetDouble(SV_MEAS_H, DoubleC(10.0, true));
    m_road->UpdateCrossSection(true);
    EXPECT_DOUBLE_EQ(3.0, m_road->GetCrossSection()->GetPIOffset().GetDbl());
    EXPECT_DOUBLE_EQ(10.0, m_road->GetCrossSection()->GetPIHeight().GetDbl());
    Model().SetDouble(SV_SL_CUT_OFFSET, DoubleC(5.0, true));
    Model().SetDouble(SV_CTL_HEIGHT, DoubleC(8.0, true));
    Model().SetDouble(SV_SL_DESIGN_HEIGHT, DoubleC(0.5, true));
    m_road->UpdateCrossSection(true);
    EXPECT_DOUBLE_EQ(4.0, m_road->GetCrossSection()->GetPIOffset().GetDbl());
    EXPECT_DOUBLE_EQ((8.5 + 10.0) / 2, m_road->GetCrossSection()->GetPIHeight().GetDbl());

    // Another plot type: emptied, a fresh deltas string, no points.
    m_roadConfig->SetPlotType(1);
    m_road->UpdateCrossSection(true);
    EXPECT_TRUE(m_road->GetCrossSection()->GetIsEmpty());
    char16_t deltas[CrossSectionC::DELTAS_CHARS];
    m_road->GetCrossSection()->GetDeltasString(deltas);
    EXPECT_NE(u'\0', deltas[0]);
}

TEST_F(RoadModelTest, TheDeltasStringInTheUsersUnit)
{
    const long unit = GUI::ConfigC::GetUnitDistance();
    GUI::ConfigC::SetUnitDistance(3);
    Model().SetDouble(SV_DELTA_CHAINAGE, DoubleC(12.5, true));
    Model().SetDouble(SV_DELTA_OFFSET, DoubleC(1000, true));
    CrossSectionC section;
    section.SetDeltasString(true);
    char16_t text[CrossSectionC::DELTAS_CHARS];
    section.GetDeltasString(text);
    const std::u16string deltas(text);
    GUI::ConfigC::SetUnitDistance(unit);
    // 12.5 m are 41.0105 ft; an offset of 1000 is not shown.
    EXPECT_NE(std::u16string::npos, deltas.find(u":41.010ft  ")) << UTL::NarrowToUtf8(deltas);
    EXPECT_NE(std::u16string::npos, deltas.find(u"-----ft")) << UTL::NarrowToUtf8(deltas);
    EXPECT_LT(deltas.size(), static_cast<std::size_t>(CrossSectionC::DELTAS_CHARS));
}

TEST_F(RoadModelTest, TheConfigurationsTellTheRoadModel)
{
    // The to-point: an empty one clears the orientation point, one the data
    // job does not hold changes nothing.
    ASSERT_TRUE(m_road->AttachRoadConfigObserver());
    Model().SetDouble(SV_ORIENT_POINT_E, DoubleC(5, true));
    Model().SetDouble(SV_ORIENT_POINT_N, DoubleC(6, true));
    m_roadConfig->SetToPoint(StringC(u"NOWHERE"));
    m_roadConfig->GetSubject()->Notify(EV_TO_POINT_CHANGED, 0);
    EXPECT_TRUE(Model().GetDouble(SV_ORIENT_POINT_E) == 5.0);
    m_roadConfig->SetToPoint(StringC());
    m_roadConfig->GetSubject()->Notify(EV_TO_POINT_CHANGED, 0);
    EXPECT_FALSE(Model().GetDouble(SV_ORIENT_POINT_E).IsValid());
    EXPECT_FALSE(Model().GetDouble(SV_ORIENT_POINT_N).IsValid());
    EXPECT_FALSE(GetLocalGridCoords(StringC(u"NOWHERE"), nullptr, nullptr, nullptr));
}

// A centreline of one straight with two station equations, for the
// questions of the layer.
class LayerQuestionsTest : public RoadModelTest {
protected:
    void SetUp() override
    {
        RoadModelTest::SetUp();
        GMP::Polyline3DC line;
        ASSERT_EQ(0, line.AddSegment(GMP::LineC(GMP::Point3DC(0, 0, std::nan("")), GMP::Point3DC(60, 0, std::nan("")))));
        ASSERT_EQ(0, line.AddSegment(GMP::LineC(GMP::Point3DC(60, 0, std::nan("")), GMP::Point3DC(300, 0, std::nan("")))));
        ASSERT_EQ(0, line.GetVerticalAlignment()->AddSegment(
                         GMP::LineC(GMP::Point3DC(0, 10, std::nan("")), GMP::Point3DC(300, 13, std::nan("")))));
        Begin();
        const unsigned long id = AddPolyline(u"CL", line);
        AddStationing(id, id, 0, 0, 0, 60);
        AddStationing(id, id, 1, 2, 60, 330);
        AddEquation(id, 1, 100, 150);
        AddEquation(id, 2, 200, 180);
        Commit();
        auto layer = std::make_unique<LayerC>();
        auto* centreline = new StringlineC();
        centreline->SetUniqueId(id);
        layer->AddStringline(centreline);
        layer->SetCenterline(centreline);
        centreline->SetLayer(layer.get());
        ASSERT_TRUE(layer->LoadGeometry());
        ASSERT_TRUE(layer->InitialiseStationing());
        m_layer = layer.get();
        m_wizard->AppendLayer(std::move(layer));
        ASSERT_TRUE(m_wizard->SetSelectedLayer(0));
        m_project = new ProjectConfigModelC();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(m_project, MODEL_PROJECT_CONFIG));
    }
    long Remaining()
    {
        long n = 0;
        for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
            ++n;
        }
        return n;
    }

    LayerC* m_layer = nullptr;
    ProjectConfigModelC* m_project = nullptr;
};

TEST_F(LayerQuestionsTest, AProjectChangeRecomputesTheSetout)
{
    // The road model was made before the project configuration: a new one
    // observes it from the start.
    GpsRoadModelC road;
    const long before = m_method->Count(EV_NEW_POSITION);
    // As the project page tells its changes: only the sign convention
    // changes what the set-out computes.
    m_project->SetChainFormat(GUI::EditDistanceCtrlC::DF_Station1);
    m_project->GetSubject()->NotifySync(EV_CHAIN_FORMAT_CHANGED, GUI::EditDistanceCtrlC::DF_Station1);
    EXPECT_EQ(before, m_method->Count(EV_NEW_POSITION));
    m_project->SetGradeSignConvention(0);
    m_project->GetSubject()->NotifySync(EV_GRADE_SIGN_CONVENTION_CHANGED, 0);
    EXPECT_EQ(before + 1, m_method->Count(EV_NEW_POSITION));
}

TEST_F(LayerQuestionsTest, SeveralSectionsAreChosenOnTheSoftKeys)
{
    // Chainage 190 lies in scope 1 (150..200) and scope 2 (180..).
    struct CaseT {
        long key;
        CheckChainageResultT result;
    } const cases[] = {{0, CC_USABLE}, {3, CC_CHOOSE_SECTION}, {5, CC_DECLINED}};
    for (const CaseT& c : cases) {
        ABL::MessageAnswersC::Push(c.key);
        ChainageC chainage(190.0, 1);
        EXPECT_EQ(c.result, m_layer->CheckChainage(chainage)) << "F" << c.key + 1;
        EXPECT_EQ(0, Remaining());
    }
    // A scope that is none of them: the choice is opened.
    ChainageC foreign(190.0, 0);
    EXPECT_EQ(CC_CHOOSE_SECTION, m_layer->CheckChainage(foreign));
    // In no section: told, and no scope.
    ChainageC between(120.0, 0);
    EXPECT_EQ(CC_NO_SECTION, m_layer->CheckChainage(between));
    EXPECT_FALSE(between.IsScopeIdValid());
    ChainageC plain(50.0, 7);
    EXPECT_EQ(CC_USABLE, m_layer->CheckChainage(plain));
    EXPECT_EQ(0, plain.GetScopeId());
}

TEST_F(LayerQuestionsTest, TheStepToTheNextStationMayStopAtATangentPoint)
{
    Model().SetChainage(SV_START_CHAINAGE, ChainageC(0.0, 0));
    // Grid of 25 m: from 45 the next station is 50, before the tangent point at 60.
    ChainageC chainage;
    ASSERT_TRUE(m_layer->GetChainage(chainage, 45));
    ASSERT_TRUE(m_layer->IncrementStation(chainage, DoubleC(25, true)));
    EXPECT_NEAR(50, chainage.GetDistance().GetDbl(), 1e-9);
    EXPECT_EQ(0, Remaining());
    // From 55 the tangent point at 60 comes first: yes stops short of it, no goes on to 75.
    ASSERT_TRUE(m_layer->GetChainage(chainage, 55));
    ABL::MessageAnswersC::Push(4);
    ASSERT_TRUE(m_layer->IncrementStation(chainage, DoubleC(25, true)));
    EXPECT_NEAR(59.9999, chainage.GetDistance().GetDbl(), 1e-9);
    ASSERT_TRUE(m_layer->GetChainage(chainage, 55));
    ABL::MessageAnswersC::Push(8);
    ASSERT_TRUE(m_layer->IncrementStation(chainage, DoubleC(25, true)));
    EXPECT_NEAR(75, chainage.GetDistance().GetDbl(), 1e-9);
    // Backwards on a 10 m grid: 25 to 20, 20 to 10 (past the tangent point,
    // headless: no).
    const struct {
        double from, to;
    } back[] = {{85, 80}, {80, 70}};
    for (const auto& c : back) {
        ASSERT_TRUE(m_layer->GetChainage(chainage, c.from));
        ASSERT_TRUE(m_layer->IncrementStation(chainage, DoubleC(-10, true)));
        EXPECT_NEAR(c.to, chainage.GetDistance().GetDbl(), 1e-9) << c.from;
    }
}

TEST_F(LayerQuestionsTest, BeyondTheEndsIsAskedOncePerRunOfFailures)
{
    const auto project = [&](double e) {
        SetoutCentrelineDataC block;
        block.SetPt3D(SV_PROJ_POINT, Pt3DC(e, 1.0, nullptr));
        return m_layer->ProjectPointToCentreline(block, false, false, true);
    };
    ABL::MessageAnswersC::Push(8);
    ABL::MessageAnswersC::Push(8);
    EXPECT_NE(LR_OK, project(350));
    EXPECT_NE(LR_OK, project(351));
    long answer = 0;
    EXPECT_TRUE(ABL::MessageAnswersC::Take(answer)) << "the second failure was not asked";
    ABL::MessageAnswersC::Push(8);
    EXPECT_EQ(LR_OK, project(100));
    EXPECT_NE(LR_OK, project(352));
    EXPECT_EQ(0, Remaining()) << "a success re-arms the question";
}

// The best projection onto a polyline with a corner.
class CornerProbeC : public StringlineC {
public:
    using StringlineC::BestProjToPoly;
};

TEST(Stringline, APointOutsideACornerProjectsOntoTheCorner)
{
    const double nan = std::nan("");
    GMP::RefCountPtrC<GMP::Polyline3DC> polyline(new GMP::Polyline3DC());
    ASSERT_EQ(0, polyline->AddSegment(GMP::LineC(GMP::Point3DC(0, 0, nan), GMP::Point3DC(10, 0, nan))));
    ASSERT_EQ(0, polyline->AddSegment(GMP::LineC(GMP::Point3DC(10, 0, nan), GMP::Point3DC(10, 10, nan))));
    CornerProbeC string;
    string.SetPolyline(polyline);
    GMP::Point3DC projected;
    double distance = 0, offset = 0, direction = 0;
    short candidates = 0;
    ASSERT_EQ(SL_CORNER, string.BestProjToPoly(GMP::Point3DC(13, -4, nan), projected, distance, offset, direction,
                                               candidates));
    EXPECT_DOUBLE_EQ(10, distance);
    EXPECT_DOUBLE_EQ(5, std::fabs(offset));
    EXPECT_DOUBLE_EQ(10, projected.GetX());
    EXPECT_DOUBLE_EQ(0, projected.GetY());
    // Square to the corner-to-point line.
    const double toPoint = std::atan2(-4, 3);
    EXPECT_NEAR(0, std::cos(direction - toPoint), 1e-12);
}

TEST(Stringline, AMultipointCurveIsCutChordByChord)
{
    const double nan = std::nan("");
    GMP::MultipointCurveC curve;
    ASSERT_EQ(0, curve.SetFromPoint(GMP::Point3DC(0, -5, nan)));
    ASSERT_EQ(0, curve.SetToPoint(GMP::Point3DC(10, -4, nan)));
    const GMP::Point3DC inner[] = {GMP::Point3DC(3, -5, nan), GMP::Point3DC(6, -4, nan)};
    ASSERT_EQ(0, curve.AddPoints(2, inner));
    GMP::RefCountPtrC<GMP::Polyline3DC> polyline(new GMP::Polyline3DC());
    ASSERT_EQ(0, polyline->AddSegment(curve));
    StringlineC string;
    string.SetPolyline(polyline);
    ASSERT_EQ(SL_OK, string.GetHzSegment(0));
    // Chord lengths 3, sqrt(10) and 4: the cuts at x = 4.5, 8 and 1 by hand.
    const struct {
        double x, y, distance;
    } cases[] = {{4.5, -4.5, 3 + std::sqrt(10.0) / 2}, {8, -4, 3 + std::sqrt(10.0) + 2}, {1, -5, 1}};
    for (const auto& c : cases) {
        GMP::Point3DCollectionC points;
        DoubleC distance;
        ASSERT_EQ(SL_OK, string.Intersect(GMP::LineC(GMP::Point3DC(c.x, -100, nan), GMP::Point3DC(c.x, 100, nan)), points,
                                          GMP::CurveC::eExtNone, nullptr, nullptr, &distance))
            << c.x;
        ASSERT_EQ(1u, points.GetPointCount());
        EXPECT_NEAR(c.y, points.GetPoint(0)->GetY(), 1e-9) << c.x;
        EXPECT_NEAR(c.distance, distance.GetDbl(), 1e-9) << c.x;
    }
}


// A surveyor walks along the right edge with the stake stringline task
// while the survey model tells a position every 0.1 s: the method computes
// at most every 0.25 s, and in between the table keeps the last computed
// position's values; setout_expected.py walks the same positions itself.
class SurveyWalkTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        m_method = new StakeStringlineSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
        m_method->Init();
        ASSERT_TRUE(m_method->Activate());
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], 1));
        m_survey = new GBL::SurveyModelC();
        ASSERT_TRUE(m_road->SetSurveyModel(m_survey));
        m_survey->SetStaticAntHeight(antenna(1.5f));
        m_survey->SetMovingAntHeight(antenna(1.5f));
        m_road->AttachPositionObserver();
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(utm32());
    }
    void TearDown() override
    {
        CVT::ActiveCoordSysC().Uninitialize();
        StraightRoadFixture::TearDown();
    }
    // The survey model tells a local grid position (northing first).
    void Tell(double distance, double offset, double h)
    {
        using CrsT = SDI::CoordinateReferenceSystemC;
        const GMP::Point3DC p = At(distance, offset);
        SDI::PositionC position;
        position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
        position.SetCoords(SDI::CoordinatePointC(p.GetY(), p.GetX(), h));
        m_survey->SetPosition(position);
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }

    StringlineSetoutMethodC* m_method = nullptr;
    GBL::SurveyModelC* m_survey = nullptr;
};

TEST_F(SurveyWalkTest, AtTenHertzTheMethodComputesEveryQuarterSecondAndTheValuesFollowTheWalk)
{
    // 3 s from distance 20, 2 m right of the centreline, 1.5 m/s along,
    // 0.1 m/s outwards and 0.02 m/s up.
    const double d0 = 20, o0 = 2, h0 = 101, vd = 1.5, vo = 0.1, vh = 0.02, dt = 0.1;
    const int n = 30;
    std::ostringstream query;
    query.precision(17);
    query << "walk " << d0 << ' ' << o0 << ' ' << h0 << ' ' << vd << ' ' << vo << ' ' << vh << ' ' << n << ' ' << dt
          << ' ' << RoadModelC::MIN_UPDATE_INTERVAL << " 3\n";
    const std::vector<std::vector<double>> expected = Peer(query.str());
    ASSERT_EQ(static_cast<std::size_t>(n), expected.size());
    // The walk begins a second after the task was started.
    Wait(1.0 - dt);
    int computed = 0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const std::vector<double>& e = expected[i];
        ASSERT_EQ(6u, e.size());
        Wait(dt);
        const double t = i * dt;
        const double h = h0 + vh * t;
        Tell(d0 + vd * t, o0 + vo * t, h);
        computed += static_cast<int>(e[0]);
        EXPECT_NEAR(e[1], Model().GetChainage(SV_CUR_CHAINAGE).GetDistance().GetDbl(), 1e-6);
        EXPECT_NEAR(e[2], Model().GetDouble(SV_CTL_OFFSET).GetDbl(), 1e-6);
        EXPECT_NEAR(e[3], Model().GetDouble(SV_CTL_HDIFF).GetDbl(), 1e-6);
        EXPECT_NEAR(e[4], Model().GetDouble(SV_SL_CUT_OFFSET).GetDbl(), 1e-6);
        EXPECT_NEAR(e[5], Model().GetDouble(SV_SL_CUT_HEIGHT).GetDbl(), 1e-6);
        EXPECT_NEAR(e[2] - e[4], Model().GetDouble(SV_SL_OFFSET).GetDbl(), 1e-6);
    }
    EXPECT_EQ(10, computed) << "every third position of thirty";
}

} // namespace WymRoadModelTests
