// The hidden-point computation in a UTM zone and in a coordinate system
// without a projection, every method held against GeographicLib's
// TransverseMercatorProj (the exact transverse Mercator): the reference
// projects the auxiliary points, turns the true bearings to grid north by
// the convergence it reports, solves the plane figure and projects the
// result back (the command of each row is named beside it). The refusals
// name their messages and the lines they point at.
#include "GBL_HPntCalculation.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_LocalGrid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;
using GBL::HPntCalculationC;
using GBL::HiddenPtModelC;

constexpr double kHpDeg = std::numbers::pi / 180.0;
// 1 mm in degrees of latitude and, at 48 N, of longitude.
constexpr double kHpMmLat = 0.001 / 111200.0 * 1.0;
constexpr double kHpMmLon = 0.001 / 74400.0 * 1.0;

SDI::PositionC hpWgs84(double latDeg, double lonDeg, double height, bool withHeight = true)
{
    SDI::PositionC p;
    p.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{withHeight ? 1 : 0}));
    p.SetCoords(SDI::CoordinatePointC(latDeg * kHpDeg, lonDeg * kHpDeg, withHeight ? height : 0.0));
    return p;
}

// UTM zone 32 on WGS84 without a datum shift.
CVT::TransformationSetC hpUtm32()
{
    const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                              CVT::EllipsoidShapeC::kWgs84Flattening);
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(9 * kHpDeg);
    tm.SetScale0(0.9996);
    tm.SetFalseE(500000);
    tm.SetFalseN(0);
    tm.SetZoneWidth(6 * kHpDeg);
    const CVT::ProjectionC projection(u"UTM32", &tm);
    CVT::Helmert3dTrfParamC none;
    none.SetScale(1);
    none.SetModelKind(CVT::TrfModelAboutCoordinateOrigin);
    CVT::ControlPointPairSetC points;
    const CVT::TransformationC datum(u"datum", &none, points);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(2), &wgs, nullptr, nullptr, &projection, &datum,
                                   nullptr, nullptr, u"UTM32", CVT::TransformationSetC::GeodeticDatumKindT(1),
                                   CVT::ResDistNone);
}

// A system stored without a projection (kind 1).
CVT::TransformationSetC hpStoredWithoutProjection()
{
    const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                              CVT::EllipsoidShapeC::kWgs84Flattening);
    return CVT::TransformationSetC(CVT::TransformationSetC::KindT(1), &wgs, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, u"plain", CVT::TransformationSetC::GeodeticDatumKindT(0),
                                   CVT::ResDistNone);
}

// The auxiliary points of every case.
const SDI::PositionC& hpPointA()
{
    static const SDI::PositionC a = hpWgs84(48.10, 11.50, 520.0);
    return a;
}
const SDI::PositionC& hpPointB()
{
    static const SDI::PositionC b = hpWgs84(48.1012, 11.5031, 515.0);
    return b;
}

class GblHPntCalculationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(hpUtm32());
        ABL::MessageAnswersC::Clear();
        m_model = new HiddenPtModelC(nullptr);
        m_model->AddRef();
        m_model->SetPoint(HiddenPtModelC::PT_AuxA, u"A", hpPointA());
        m_model->SetPoint(HiddenPtModelC::PT_AuxB, u"B", hpPointB());
    }
    void TearDown() override
    {
        (void)m_model->Release(); // the test's own reference: the model goes
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::MessageAnswersC::Clear();
    }

    GBL::HiddenPtConfigModelC& Config() { return *m_model->GetConfigModel(); }
    GBL::HiddenPtSetT& Set(long index) { return m_model->GetSet(index); }

    void ExpectAt(double latDeg, double lonDeg)
    {
        const SDI::PositionC& p = m_model->GetHiddenPoint();
        EXPECT_EQ(p.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{2});
        EXPECT_EQ(p.GetCRS().GetDatumKind(), CrsT::GeodeticDatumKindT{0});
        EXPECT_NEAR(p.GetCoords().GetOrd1() / kHpDeg, latDeg, kHpMmLat);
        EXPECT_NEAR(p.GetCoords().GetOrd2() / kHpDeg, lonDeg, kHpMmLon);
    }

    HiddenPtModelC* m_model = nullptr;
};

// Reference: python3 over "TransverseMercatorProj -p 10 -l 9 -k 0.9996"
// (forward for A, B and the convergence gamma_A = 1.8613103670 deg,
// gamma_B = 1.8636547081 deg; "-r" for the result). In the grid, T =
// A + (120 m N, 210 m E) is the point the two-point methods aim at.
struct HpUtmCaseT {
    const char* name;
    GBL::HiddenPtMethodT method;
    double bearing1, bearing2; // true azimuths
    double dist1, dist2;
    double chainage, offset;
    long lineSide, chainageOrigin;
    double latDeg, lonDeg;
    long source;
};

const HpUtmCaseT kHpUtmCases[] = {
    // P = A + 35 m along (0.7 - gamma_A).
    {"bearing and distance", GBL::HPM_BearingDistance, 0.7, 0, 35.0, 0, 0, 0, 0, 0, 48.100240742836505,
     11.50030272337464, 60},
    // P = A + 40 m along (2.3 - gamma_A + pi).
    {"backward bearing and distance", GBL::HPM_BackwardBearingDistance, 2.3, 0, 40.0, 0, 0, 0, 0, 0,
     48.100239677478754, 11.499599527752434, 64},
    // Bearings: grid azimuths A->T and B->T plus gamma_A and gamma_B.
    {"double bearing", GBL::HPM_DoubleBearing, 1.084136206854, 3.841260128414, 0, 0, 0, 0, 0, 0, 48.1010172363317,
     11.50287033511761, 61},
    // |AT| and |BT|; T lies 9.037 m right of A->B.
    {"double distance, right", GBL::HPM_DoubleDistance, 0, 0, 241.867732, 26.563306, 0, 0, 0, 0, 48.1010172363317,
     11.50287033511761, 62},
    // T mirrored at the line A->B.
    {"double distance, left", GBL::HPM_DoubleDistance, 0, 0, 241.867732, 26.563306, 0, 0, 1, 0, 48.101157970901255,
     11.502748919112339, 62},
    // A + 60 m along A->B and 25 m to its right (line side 0) or left (1).
    {"chainage and offset, right", GBL::HPM_ChainageOffset, 0, 0, 0, 0, 60.0, 25.0, 0, 0, 48.100075335569876,
     11.500865406076846, 63},
    {"chainage and offset, left", GBL::HPM_ChainageOffset, 0, 0, 0, 0, 60.0, 25.0, 1, 0, 48.10046465701158,
     11.500529510354745, 63},
    // 30 m counted back from B on the 266.678 m line: 236.678 m from A.
    {"chainage from B", GBL::HPM_ChainageOffset, 0, 0, 0, 0, 30.0, 12.0, 0, 1, 48.100971571323115,
     11.502831869514317, 63},
};

TEST_F(GblHPntCalculationTest, EveryMethodInAUtmZone)
{
    for (const HpUtmCaseT& c : kHpUtmCases) {
        SCOPED_TRACE(c.name);
        m_model->SetMethod(c.method);
        Set(0).bearing = c.bearing1;
        Set(1).bearing = c.bearing2;
        Set(0).horizDistance = c.dist1;
        Set(1).horizDistance = c.dist2;
        m_model->SetChainage(c.chainage);
        m_model->SetOffset(c.offset);
        Config().SetLineSide(c.lineSide);
        Config().SetChainageOrigin(c.chainageOrigin);
        HPntCalculationC calculation(*m_model);
        ASSERT_TRUE(calculation.CalculateHiddenPoint()) << calculation.GetMessage();
        EXPECT_EQ(calculation.GetMessage(), 0U);
        ExpectAt(c.latDeg, c.lonDeg);
        const SDI::PositionC& p = m_model->GetHiddenPoint();
        EXPECT_EQ(p.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{35});
        EXPECT_EQ(p.GetCoordinateSubClass(), SDI::PositionC::CoordinateSubClassEnumT{6});
        EXPECT_EQ(p.GetInstrumentGroup(), SDI::PositionC::InstrumentGroupKindT{3});
        EXPECT_EQ(p.GetCoordinateSourcePos(), SDI::PositionC::CoordinateSourceEnumT{static_cast<int32_t>(c.source)});
        EXPECT_EQ(p.GetCoordinateSourceHgt(), SDI::PositionC::CoordinateSourceEnumT{static_cast<int32_t>(c.source)});
        // Heights are not computed: a plane result with the plane quality.
        EXPECT_EQ(p.GetCRS().GetHeightKind(), CrsT::HeightKindT{0});
        EXPECT_EQ(p.GetQuality().GetStatus(), 3U);
        EXPECT_FLOAT_EQ(p.GetQuality().GetQMatrix().GetElem11(), 0.045F);
        EXPECT_FLOAT_EQ(p.GetQuality().GetQMatrix().GetElem22(), 0.045F);
    }
}

TEST_F(GblHPntCalculationTest, CheckValuesOfTheTwoPointMethods)
{
    // Double bearing: |AB|, |AT|, |BT| and the azimuth A->B back on true
    // north (grid azimuth + gamma_A, from the reference above).
    m_model->SetMethod(GBL::HPM_DoubleBearing);
    Set(0).bearing = 1.084136206854;
    Set(1).bearing = 3.841260128414;
    HPntCalculationC calculation(*m_model);
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_NEAR(m_model->GetChecks().distanceAB, 266.677662, 1e-5);
    EXPECT_NEAR(m_model->GetChecks().distanceA, 241.867732, 1e-5);
    EXPECT_NEAR(m_model->GetChecks().distanceB, 26.563306, 1e-5);
    EXPECT_NEAR(m_model->GetChecks().angle, 1.046763976788, 1e-8);
    // Double distance: T's chainage from A and from B and its offset.
    m_model->SetMethod(GBL::HPM_DoubleDistance);
    Set(0).horizDistance = 241.867732;
    Set(1).horizDistance = 26.563306;
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_NEAR(m_model->GetChecks().chainageA, 241.698846, 1e-4);
    EXPECT_NEAR(m_model->GetChecks().chainageB, 241.698846 - 266.677662, 1e-4);
    EXPECT_NEAR(m_model->GetChecks().offset, 9.037033, 1e-4);
    // Chainage and offset: the base point is the foot on A->B, in WGS84.
    m_model->SetMethod(GBL::HPM_ChainageOffset);
    m_model->SetChainage(60.0);
    m_model->SetOffset(0.0);
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    const SDI::PositionC foot = m_model->GetBasePoint();
    EXPECT_NEAR(foot.GetCoords().GetOrd1(), m_model->GetHiddenPoint().GetCoords().GetOrd1(), 1e-10);
    EXPECT_NEAR(foot.GetCoords().GetOrd2(), m_model->GetHiddenPoint().GetCoords().GetOrd2(), 1e-10);
    EXPECT_NEAR(m_model->GetChecks().distanceA, 60.0, 1e-6);
    EXPECT_NEAR(m_model->GetChecks().distanceB, 266.677662 - 60.0, 1e-5);
}

TEST_F(GblHPntCalculationTest, HeightRules)
{
    Config().SetComputeHeights(true);
    Config().SetHeightOffsetKind(2);
    Config().SetHgtStdDeviation(0.3);
    // Bearing and distance: H = H_A + i + dh - t = 520 + 1.5 + 1.2 - 1.8.
    m_model->SetMethod(GBL::HPM_BearingDistance);
    Set(0).bearing = 0.7;
    Set(0).horizDistance = 35.0;
    Set(0).heightDiff = 1.2;
    Set(0).heightDiffValid = true;
    Set(0).instrumentHeight = 1.5;
    Set(0).targetHeight = 1.8;
    HPntCalculationC calculation(*m_model);
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_NEAR(m_model->GetHiddenPoint().GetCoords().GetOrd3(), 520.9, 1e-6);
    EXPECT_TRUE(Set(0).useHeight);
    EXPECT_EQ(m_model->GetHiddenPoint().GetQuality().GetStatus(), 7U);
    EXPECT_FLOAT_EQ(m_model->GetHiddenPoint().GetQuality().GetQMatrix().GetElem33(), 0.09F);
    // Without a height difference the position comes without a height.
    Set(0).heightDiffValid = false;
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_EQ(m_model->GetHiddenPoint().GetCRS().GetHeightKind(), CrsT::HeightKindT{0});
    ExpectAt(48.100240742836505, 11.50030272337464);

    // Double bearing with a height difference on A only: A's height alone.
    m_model->SetMethod(GBL::HPM_DoubleBearing);
    Set(0).bearing = 1.084136206854;
    Set(1).bearing = 3.841260128414;
    Set(0).heightDiff = -3.0;
    Set(0).heightDiffValid = true;
    Set(1).heightDiffValid = false;
    Set(0).instrumentHeight = Set(1).instrumentHeight = 0.0;
    Set(0).targetHeight = Set(1).targetHeight = 0.0;
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_TRUE(Set(0).useHeight);
    EXPECT_FALSE(Set(1).useHeight);
    EXPECT_NEAR(m_model->GetHiddenPoint().GetCoords().GetOrd3(), 517.0, 1e-6);
    // Both: the mean of 517.0 and 515 + 2.4.
    Set(1).heightDiff = 2.4;
    Set(1).heightDiffValid = true;
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_NEAR(m_model->GetHiddenPoint().GetCoords().GetOrd3(), 517.2, 1e-6);
    // Heights 10 m apart: the user is asked (6201); no cancels on the
    // method line and keeps the previous point, yes takes the mean.
    Set(1).heightDiff = 12.0;
    const SDI::PositionC before = m_model->GetHiddenPoint();
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    EXPECT_FALSE(calculation.CalculateHiddenPoint());
    EXPECT_EQ(calculation.GetMessage(), HPntCalculationC::MSG_QUESTIONABLE);
    EXPECT_EQ(calculation.GetFocusLine(), HPntCalculationC::LINE_METHOD);
    EXPECT_TRUE(m_model->GetHiddenPoint().IsEqual(before));
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    EXPECT_NEAR(m_model->GetHiddenPoint().GetCoords().GetOrd3(), (517.0 + 527.0) / 2, 1e-6);

    // A height difference on a point without a height is refused (6203).
    m_model->SetPoint(HiddenPtModelC::PT_AuxB, u"B", hpWgs84(48.1012, 11.5031, 0.0, false));
    EXPECT_FALSE(calculation.CalculateHiddenPoint());
    EXPECT_EQ(calculation.GetMessage(), HPntCalculationC::MSG_HEIGHT_MISSING);
}

TEST_F(GblHPntCalculationTest, RefusalsNameTheirMessages)
{
    struct CaseT {
        const char* name;
        void (*arrange)(HiddenPtModelC&);
        unsigned long message;
        long line;
    };
    const CaseT cases[] = {
        {"no point A", [](HiddenPtModelC& m) { m.SetPoint(HiddenPtModelC::PT_AuxA, u"", SDI::PositionC()); },
         HPntCalculationC::MSG_POINT_MISSING, HPntCalculationC::LINE_POINT_A},
        {"no point B", [](HiddenPtModelC& m) {
             m.SetMethod(GBL::HPM_DoubleBearing);
             m.SetPoint(HiddenPtModelC::PT_AuxB, u"", SDI::PositionC());
         }, HPntCalculationC::MSG_POINT_MISSING, HPntCalculationC::LINE_POINT_B},
        {"A and B at one place", [](HiddenPtModelC& m) {
             m.SetMethod(GBL::HPM_DoubleBearing);
             m.SetPoint(HiddenPtModelC::PT_AuxB, u"B", hpPointA());
         }, HPntCalculationC::MSG_SAME_POSITION, HPntCalculationC::LINE_NONE},
        // True bearings whose grid bearings (less gamma_A, gamma_B) agree.
        {"bearings parallel in the grid", [](HiddenPtModelC& m) {
             m.SetMethod(GBL::HPM_DoubleBearing);
             m.GetSet(0).bearing = 0.3 + 1.8613103669942919 * kHpDeg;
             m.GetSet(1).bearing = 0.3 + 1.8636547080565462 * kHpDeg;
         }, HPntCalculationC::MSG_NO_SOLUTION, HPntCalculationC::LINE_NONE},
        {"circles apart", [](HiddenPtModelC& m) {
             m.SetMethod(GBL::HPM_DoubleDistance);
             m.GetSet(0).horizDistance = m.GetSet(1).horizDistance = 100.0;
         }, HPntCalculationC::MSG_NO_SOLUTION, HPntCalculationC::LINE_NONE},
        {"A outside the zone", [](HiddenPtModelC& m) {
             m.SetPoint(HiddenPtModelC::PT_AuxA, u"A", hpWgs84(48.1, 60.0, 0.0));
         }, HPntCalculationC::MSG_OUTSIDE_PROJECTION, HPntCalculationC::LINE_POINT_A},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        m_model->SetMethod(GBL::HPM_BearingDistance);
        m_model->SetPoint(HiddenPtModelC::PT_AuxA, u"A", hpPointA());
        m_model->SetPoint(HiddenPtModelC::PT_AuxB, u"B", hpPointB());
        Set(0) = GBL::HiddenPtSetT{};
        Set(1) = GBL::HiddenPtSetT{};
        Set(0).horizDistance = 10.0;
        c.arrange(*m_model);
        const SDI::PositionC before = m_model->GetHiddenPoint();
        HPntCalculationC calculation(*m_model);
        EXPECT_FALSE(calculation.CalculateHiddenPoint());
        EXPECT_EQ(calculation.GetMessage(), c.message);
        EXPECT_EQ(calculation.GetFocusLine(), c.line);
        EXPECT_TRUE(m_model->GetHiddenPoint().IsEqual(before));
    }
}

TEST_F(GblHPntCalculationTest, CirclesApartOnPointsAwaitingPostProcessingKeepThePointUnsolved)
{
    SDI::PositionC a = hpPointA(), b = hpPointB();
    a.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{40});
    b.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{40});
    m_model->SetPoint(HiddenPtModelC::PT_AuxA, u"A", a);
    m_model->SetPoint(HiddenPtModelC::PT_AuxB, u"B", b);
    m_model->SetMethod(GBL::HPM_DoubleDistance);
    Set(0).horizDistance = Set(1).horizDistance = 100.0;
    HPntCalculationC calculation(*m_model);
    ASSERT_TRUE(calculation.CalculateHiddenPoint());
    const SDI::PositionC& p = m_model->GetHiddenPoint();
    EXPECT_EQ(p.GetCoordinateClass(), SDI::PositionC::CoordinateClassEnumT{35});
    EXPECT_EQ(p.GetCoordinateSourcePos(), SDI::PositionC::CoordinateSourceEnumT{62});
    EXPECT_EQ(p.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{0});
}

// Reference: the local grid of the origin O = 48.0995 N, 11.4990 E,
// "TransverseMercatorProj -p 10 -l 11.499 -k 1" less O's own northing; no
// convergence is applied on a local grid.
TEST_F(GblHPntCalculationTest, WithoutAProjectionOnTheLocalGrid)
{
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(hpStoredWithoutProjection());
    m_model->SetMethod(GBL::HPM_BearingDistance);
    Set(0).bearing = 0.7;
    Set(0).horizDistance = 35.0;
    // No receiver position: no local grid, refused before any solution.
    HPntCalculationC calculation(*m_model);
    EXPECT_FALSE(calculation.CalculateHiddenPoint());
    EXPECT_EQ(calculation.GetMessage(), HPntCalculationC::MSG_NO_LOCAL_GRID);
    EXPECT_EQ(calculation.GetFocusLine(), HPntCalculationC::LINE_POINT_A);
    EXPECT_EQ(m_model->GetLocalConverter(), nullptr);

    const CVT::EllipsoidC wgs(u"WGS84", CVT::EllipsoidShapeC::kWgs84SemiMajorAxis,
                              CVT::EllipsoidShapeC::kWgs84Flattening);
    CVT::ConverterC origin;
    origin.InitializeFromTransformationSet(CVT::LocalGridSystem(wgs, 48.0995 * kHpDeg, 11.4990 * kHpDeg, 6 * kHpDeg));
    m_model->SetLocalConverter(&origin);
    ASSERT_TRUE(calculation.CalculateHiddenPoint()) << calculation.GetMessage();
    ExpectAt(48.100240746405696, 11.500302735805647);

    m_model->SetMethod(GBL::HPM_DoubleBearing);
    Set(0).bearing = 1.051650212548;
    Set(1).bearing = 4.140614001633;
    ASSERT_TRUE(calculation.CalculateHiddenPoint()) << calculation.GetMessage();
    ExpectAt(48.10107915250946, 11.50281959013879);

    m_model->SetMethod(GBL::HPM_DoubleDistance);
    Set(0).horizDistance = 241.867732;
    Set(1).horizDistance = 24.834132;
    ASSERT_TRUE(calculation.CalculateHiddenPoint()) << calculation.GetMessage();
    ExpectAt(48.10107915250946, 11.50281959013879);

    // A point of a local datum cannot reach the local grid.
    SDI::PositionC local = hpPointA();
    local.GetCRS().SetDatumKind(CrsT::GeodeticDatumKindT{1});
    m_model->SetPoint(HiddenPtModelC::PT_AuxA, u"A", local);
    EXPECT_FALSE(calculation.CalculateHiddenPoint());
    EXPECT_EQ(calculation.GetMessage(), HPntCalculationC::MSG_NO_LOCAL_GRID);
}

} // namespace
