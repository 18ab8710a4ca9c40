// Staking relative to a reference: the stake point of a station and offset
// on an inclined line and on an arc (grid rows along the normal at the
// arc's start), its height by the height setting, the grid walked by its
// patterns with its ids, and the measured position related to the
// reference; numbers against numpy.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_RefLineModel.h"
#include "REF_StakeoutController.h"
#include "REF_StakeoutResultRecord.h"

#include "STO_CrsKinds.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "Api/ODM_DbVariant.h"
#include "SDI_Position.h"
#include "utilkit/UTL_Format.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace RefStakeoutPointTests {

using REF::ConfigModelC;
using Model = REF::RefLineModelC;

// Marks a missing height in two places: as an end height put into the line, and as an expected
// value meaning that no height must come out.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes east before north, the order GMP points use. The check on SetSpatialReference is an EXPECT
// because GoogleTest's ASSERT macros return without a value and so do not compile in a function
// that returns one.
GMP::Point3DC gridPoint(double east, double north, double height)
{
    GMP::Point3DC point(east, north, height);
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> grid(new GMP::ProjectedCoordinateSystemC); // kinds 3, 1, 2
    EXPECT_EQ(point.SetSpatialReference(grid), GMP::S_OK);
    return point;
}

// Arguments are east, north as in gridPoint, but the SDI coordinate triple is stored north first.
// That is why the tests read east from GetOrd2 and north from GetOrd1; swapping them here would
// mirror the rover about the diagonal.
SDI::PositionC measured(double east, double north, double height)
{
    SDI::PositionC position;
    position.SetCoords(SDI::CoordinatePointC(north, east, height));
    position.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_ORTHOMETRIC));
    return position;
}

std::string text(const StringC& s)
{
    return UTL::NarrowToUtf8(s.View());
}

// The stake-out part with what it shows: the title and the point id.
class StakerC : public REF::StakeoutControllerC {
public:
    // The one model is passed for both base parameters, so whatever the controller computes can be
    // read back through the fixture's m_model.
    explicit StakerC(REF::GPS::StakeoutModelC& model) : REF::StakeoutControllerC(&model, &model) {}
    std::string title;
    std::string pointId;

protected:
    // Both overrides only keep the latest text and do not call the base, so a test sees what the
    // last step set and no screen is needed.
    void SetGridTitle(const StringC& t) override { title = text(t); }
    void SetSurveyPointId(const StringC& id) override { pointId = text(id); }
};

// Builds the chain settings, reference, stake-out model, each made from the one before. A test
// fills the reference and the model, lets a StakerC compute, and reads the results from the model
// again.
class StakeoutPointTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The computations' log lines go to a drive of the test's own.
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_root.slashed() + "ata0a/").c_str());
        // Each object is held by a raw pointer, so AddRef takes the fixture's own reference, and
        // the matching Release in TearDown gives it back.
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
        m_reference = new Model(m_settings);
        m_reference->AddRef();
        m_model = new REF::GPS::StakeoutModelC(m_reference);
        m_model->AddRef();
    }
    void TearDown() override
    {
        // The paths are static state that outlasts the fixture, so they are cleared here;
        // otherwise a later test would still point into this test's directory. The objects are
        // then released in the reverse order of their creation.
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
        (void)m_model->Release();
        (void)m_reference->Release();
        (void)m_settings->Release();
    }

    // The line from (E 1000, N 2000, H 100) to (E 1060, N 2080, H 110).
    void useLine(int32_t task, double endHeight = 110.0)
    {
        // The plan length is 100 (60, 80, 100), so a station is also a percentage of the way
        // along. A NaN endHeight gives a line whose end has no height while its plan position
        // stays the same.
        m_reference->SetTask(task);
        m_reference->SetDefinedLine(GMP::LineC(gridPoint(1000.0, 2000.0, 100.0), gridPoint(1060.0, 2080.0, endHeight)));
    }
    // The arc about (E 500, N 500), radius 50, clockwise from (500, 550,
    // H 10) to (550, 500, H 20).
    void useArc(int32_t task)
    {
        // The middle point lies at 45 degrees, 500 + 35.355 = 535.355 in both axes, which makes
        // the three points a quarter circle of length 25 pi, about 78.54. A failing ASSERT leaves
        // only this helper, and the calling test goes on without an arc.
        const double diagonal = 500.0 + 50.0 * std::numbers::sqrt2 / 2;
        GMP::CircularArcC arc;
        ASSERT_EQ(arc.Create(gridPoint(500.0, 550.0, 10.0), gridPoint(diagonal, diagonal, 15.0),
                             gridPoint(550.0, 500.0, 20.0)),
                  GMP::S_OK);
        m_reference->SetTask(task);
        m_reference->SetDefinedArc(arc);
    }
    const SDI::PositionC& stake() const { return m_model->GetStakePos(); }

    // As a member it outlives TearDown, so the directory is still there while the models are being
    // released.
    TestSupport::TempDir m_root{"refline"};
    REF::GPS::ConfigModelC* m_settings = nullptr;
    Model* m_reference = nullptr;
    REF::GPS::StakeoutModelC* m_model = nullptr;
};

// numpy 1.24.2 (/usr/bin/python3): u = (0.6, 0.8), r = (0.8, -0.6),
// P = A + 40 u - 2 r; the height 100 + 10 x 40/100 (setting 0) or 100
// (setting 1), plus the height difference 0.5.
TEST_F(StakeoutPointTest, ASinglePointOnTheLineAndItsHeightBySetting)
{
    // A NaN stakeHeight selects the branch that expects no height at all. The reference height
    // leaves out the height difference, hence 104.0 beside 104.5.
    struct CaseT {
        const char* name;
        int setting;
        bool heightGiven;
        double endHeight;
        double stakeHeight; // NaN: none
        double referenceHeight;
    };
    // The end's height matters only when heights run along the line: with it missing, the
    // interpolated case has no height, while the start's height still gives 100.5. Without an
    // entered height there is none, although both ends have one.
    const CaseT cases[] = {
        {"heights along the line", ConfigModelC::HS_INTERPOLATED, true, 110.0, 104.5, 104.0},
        {"the start's height", ConfigModelC::HS_START_POINT, true, 110.0, 100.5, 100.0},
        {"an end without height", ConfigModelC::HS_INTERPOLATED, true, kNaN, kNaN, kNaN},
        {"the start's height, the end without", ConfigModelC::HS_START_POINT, true, kNaN, 100.5, 100.0},
        {"no height entered", ConfigModelC::HS_INTERPOLATED, false, 110.0, kNaN, kNaN},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        m_settings->SetHeightSetting(static_cast<ConfigModelC::HeightSettingT>(c.setting));
        useLine(Model::TASK_STAKE_LINE, c.endHeight);
        m_model->SetStation(40.0);
        m_model->SetOffset(-2.0);
        m_model->SetHeightDifference(0.5);
        // Set anew for each case, since the flag can change: in the third case it goes in as true
        // and is expected to read false after InitStakeout, because no height could be found.
        m_model->SetHeightGiven(c.heightGiven);
        StakerC staker(*m_model);
        // The station, offset, height difference and height flag must be in the model by now, as
        // the stake point is worked out from them here.
        staker.InitStakeout();
        // East is 1000 + 40 x 0.6 - 2 x 0.8 = 1022.4 and north 2000 + 40 x 0.8 + 2 x 0.6 = 2033.2;
        // a negative offset lies to the left of the line.
        EXPECT_NEAR(stake().GetCoords().GetOrd2(), 1022.4, 1e-9);
        EXPECT_NEAR(stake().GetCoords().GetOrd1(), 2033.2, 1e-9);
        EXPECT_EQ(stake().GetCRS().GetSystemKind(), STO::SYSTEM_GRID);
        EXPECT_EQ(stake().GetCRS().GetDatumKind(), STO::DATUM_LOCAL);
        // The plan position is still expected in these cases; only the height kind, the flag and
        // the reference height tell that the height is absent.
        if (std::isnan(c.stakeHeight)) {
            EXPECT_EQ(stake().GetCRS().GetHeightKind(), STO::HEIGHT_NONE);
            EXPECT_FALSE(m_model->IsHeightGiven());
            EXPECT_FALSE(m_model->GetReferenceHeight().IsValid());
        } else {
            EXPECT_EQ(stake().GetCRS().GetHeightKind(), STO::HEIGHT_ORTHOMETRIC);
            EXPECT_NEAR(stake().GetCoords().GetOrd3(), c.stakeHeight, 1e-9);
            EXPECT_TRUE(m_model->IsHeightGiven());
            EXPECT_NEAR(m_model->GetReferenceHeight().GetValue(), c.referenceHeight, 1e-9);
        }
        EXPECT_NEAR(m_model->GetStakeOffset().GetValue(), -2.0, 1e-12);
        EXPECT_NEAR(m_model->GetStakeStation().GetValue(), 40.0, 1e-12);
        EXPECT_NEAR(m_model->GetStakeRemaining().GetValue(), 60.0, 1e-9);
        EXPECT_NEAR(m_model->GetStakeHeightOffset().GetValue(), 0.5, 1e-12);
        // Bearing of (60, 80): atan2(60, 80).
        EXPECT_NEAR(m_model->GetReferenceDirection().GetValue(), std::atan2(60.0, 80.0), 1e-12);
    }
}

TEST_F(StakeoutPointTest, AnEmptyReferenceGivesNoStakePoint)
{
    // Only the task is set and no line is defined, so the task alone must not be taken for a
    // usable reference.
    m_reference->SetTask(Model::TASK_STAKE_LINE);
    StakerC staker(*m_model);
    staker.InitStakeout();
    EXPECT_EQ(stake().GetCRS().GetSystemKind(), STO::SYSTEM_NONE);
    // The values have to be invalid rather than zero, because zero would read as a real station or
    // offset.
    for (const STO::ValueC& v : {m_model->GetStakeOffset(), m_model->GetStakeStation(), m_model->GetStakeRemaining(),
                                 m_model->GetReferenceDirection()}) {
        EXPECT_FALSE(v.IsValid());
    }
}

// numpy 1.24.2: A(s) = C + 50 (cos t, sin t), t = pi/2 - s/50; a grid
// point is A(s) + offset x (0, -1) (the normal at the start points south);
// its station 50 (pi/2 - arctan2(P - C)), offset 50 - |P - C|, bearing of
// the tangent there.
TEST_F(StakeoutPointTest, ArcGridRowsRunAlongTheNormalAtTheStart)
{
    struct RowT {
        int16_t stationIndex, offsetIndex;
        double east, north, station, offset, bearing;
    };
    // Row {1, 1}: the arc at 10 is (509.933, 549.003), and 10 further south is (509.933, 539.003).
    // That is 40.248 from the centre, so the true offset is 50 - 40.248 = 9.752. The rows must
    // stay in ascending order, since the loops below only walk forwards.
    const RowT rows[] = {
        {0, 0, 500.0, 550.0, 0.0, 0.0, 1.5707963267948966},
        {1, 0, 509.93346653975306, 549.0033288920621, 9.999999999999998, 0.0, 1.7707963267948965},
        {1, 1, 509.93346653975306, 539.0033288920621, 12.469043645539536, 9.751603483383853, 1.8201771997056873},
        {3, 1, 528.2321236697518, 531.2667807454839, 36.7219370869583, 7.873234338602266, 2.3052350685340626},
    };
    m_settings->SetHeightSetting(ConfigModelC::HS_INTERPOLATED);
    useArc(Model::TASK_GRID_ARC);
    m_model->SetGridPattern(REF::StakeoutModelC::GP_RESTART);
    StakerC staker(*m_model);
    staker.InitStakeout();
    for (const RowT& r : rows) {
        SCOPED_TRACE(testing::Message() << "station " << r.stationIndex << " row " << r.offsetIndex);
        // The row is advanced before the station because, with the restart pattern, a new row
        // begins at station 0 again. The other way round, the station reached would be lost.
        while (staker.GetGridOffsetIndex() < r.offsetIndex) {
            staker.NextGridRow();
        }
        while (staker.GetGridStationIndex() < r.stationIndex) {
            staker.NextGridPoint(true);
        }
        EXPECT_NEAR(stake().GetCoords().GetOrd2(), r.east, 1e-6);
        EXPECT_NEAR(stake().GetCoords().GetOrd1(), r.north, 1e-6);
        // Off the start the grid's normal no longer points at the centre, so the projected offset
        // falls short of the nominal one: 7.873 against 10 in the last row.
        EXPECT_NEAR(m_model->GetStakeOffset().GetValue(), r.offset, 1e-6) << "projected";
        EXPECT_NEAR(m_model->GetGridOffset().GetValue(), 10.0 * r.offsetIndex, 1e-12) << "nominal";
        EXPECT_NEAR(m_model->GetStakeStation().GetValue(), 10.0 * r.stationIndex, 1e-12);
        // The direction belongs to the foot of the point on the arc, not to its grid station: for
        // row {1, 1} it is 1.8202, where the tangent at station 10 would give 1.7708.
        EXPECT_NEAR(m_model->GetReferenceDirection().GetValue(), r.bearing, 1e-6);
        EXPECT_NEAR(m_model->GetArcRadius().GetValue(), 50.0, 1e-9);
        // A grid point's height: between the arc's end heights at its station.
        EXPECT_NEAR(stake().GetCoords().GetOrd3(), 10.0 + 10.0 * 10.0 * r.stationIndex / (25.0 * std::numbers::pi),
                    1e-6);
    }
    // The record keeps the nominal row offset and the projected station's
    // design values.
    REF::DbStakeoutResultAccessorC record;
    record.Create();
    staker.WriteStakeoutResult(record);
    // Names the key when a field is missing, so a failed lookup can be told from a wrong number.
    const auto number = [&record](const char* key) {
        ODM::DbVariantC value;
        EXPECT_TRUE(record.GetVariant(key, value)) << key;
        return value.GetDoubleVal();
    };
    // The walk ended at station index 3 in row 1, so the record holds offset 10, distance 30 from
    // the start and 78.54 - 30 = 48.54 to the end.
    EXPECT_NEAR(number("_DesignOffset"), 10.0, 1e-12);
    EXPECT_NEAR(number("_DesignDistStart"), 30.0, 1e-12);
    EXPECT_NEAR(number("_DesignDistEnd"), 25.0 * std::numbers::pi - 30.0, 1e-9);
}

// Start 0, intervals 10 and 10: the ids and the walk by pattern.
TEST_F(StakeoutPointTest, TheGridIsWalkedByItsPattern)
{
    // The id is the one expected after the action, station first and offset second.
    struct StepT {
        char action; // s store, 4 next station, 5 next row
        const char* id;
    };
    struct CaseT {
        int32_t pattern;
        std::vector<StepT> steps;
    };
    // Back and forth, a new row begins at the last stored station and runs the other way. In the
    // first case 0, 10 and 20 are stored and 30 is only reached, so the next row starts at 20 and
    // goes down, even past 0 to -10. With restart, each new row begins at 0 and runs forwards.
    const CaseT cases[] = {
        {REF::StakeoutModelC::GP_BACK_AND_FORTH,
         {{'s', "+10.00 +0.00"}, {'s', "+20.00 +0.00"}, {'s', "+30.00 +0.00"}, {'5', "+20.00 +10.00"},
          {'s', "+10.00 +10.00"}, {'s', "+0.00 +10.00"}, {'s', "-10.00 +10.00"}, {'5', "+0.00 +20.00"},
          {'s', "+10.00 +20.00"}}},
        {REF::StakeoutModelC::GP_RESTART,
         {{'s', "+10.00 +0.00"}, {'s', "+20.00 +0.00"}, {'5', "+0.00 +10.00"}, {'s', "+10.00 +10.00"}}},
        // F4 skips a station without moving where the next row begins.
        {REF::StakeoutModelC::GP_BACK_AND_FORTH,
         {{'s', "+10.00 +0.00"}, {'4', "+20.00 +0.00"}, {'4', "+30.00 +0.00"}, {'5', "+0.00 +10.00"},
          {'s', "-10.00 +10.00"}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " with " << c.steps.size() << " steps");
        useLine(Model::TASK_GRID_LINE);
        m_model->SetGridPattern(c.pattern);
        StakerC staker(*m_model);
        staker.InitStakeout();
        EXPECT_EQ(staker.pointId, "+0.00 +0.00");
        EXPECT_EQ(text(m_model->GetStakePtId()), "+0.00 +0.00");
        for (const StepT& step : c.steps) {
            if (step.action == 's') {
                // The argument tells a skip from a store: false means the point just left was
                // stored, and a back and forth row starts from that one.
                staker.NextGridPoint(false);
                staker.SetGridPointId();
            } else if (step.action == '4') {
                staker.NextGridPoint(true);
                staker.SetGridPointId();
            } else {
                // No SetGridPointId follows here, yet the same checks apply: a new row has to
                // bring its id and title with it.
                staker.NextGridRow();
            }
            EXPECT_EQ(staker.pointId, step.id);
            // Guards the subtraction below: with a title shorter than the id the unsigned
            // difference would wrap and substr would throw. Only the title's ending is compared.
            ASSERT_GE(staker.title.size(), std::string(step.id).size());
            EXPECT_EQ(staker.title.substr(staker.title.size() - std::string(step.id).size()), step.id);
        }
    }
}

// The measured position relative to the line (numpy as for the survey),
// and the height differences of the two sources.
TEST_F(StakeoutPointTest, TheMeasuredPositionRelatedToTheReference)
{
    m_settings->SetHeightSetting(ConfigModelC::HS_INTERPOLATED);
    useLine(Model::TASK_STAKE_LINE);
    m_model->SetStation(50.0);
    m_model->SetOffset(10.0);
    m_model->SetHeightDifference(1.0);
    m_model->SetHeightGiven(true);
    // Has no effect on the first height results; it counts once the height source is set to
    // manual.
    m_model->SetDesignHeight(120.0);
    StakerC staker(*m_model);
    staker.InitStakeout();
    // From the line's start this is (-6.317, 27.024). Along the line that is -3.790 + 21.619 =
    // 17.829, and across it -5.054 - 16.214 = -21.268, to the left; 100 - 17.829 = 82.171 remains.
    const SDI::PositionC here = measured(993.683, 2027.024, 99.846);
    staker.CalcLineResults(here, stake());
    EXPECT_NEAR(m_model->GetCurrentStation().GetValue(), 17.82899999999991, 1e-6);
    EXPECT_NEAR(m_model->GetCurrentOffset().GetValue(), -21.267999999999937, 1e-6);
    EXPECT_NEAR(m_model->GetCurrentRemaining().GetValue(), 82.17100000000009, 1e-6);
    staker.CalcHeightResults(here, stake());
    // The stake point: 105 + 1 at station 50.
    EXPECT_NEAR(m_model->GetDeltaHt().GetValue(), 106.0 - 99.846, 1e-9);
    // Taken to the reference height at the stake point's station 50, which is 105, not to the
    // 101.78 at the rover's own station, and without the height difference of 1.
    EXPECT_NEAR(m_model->GetCurrentHeightAboveRef().GetValue(), 99.846 - 105.0, 1e-9);
    staker.SetHeightSource(REF::StakeoutControllerC::HS_MANUAL);
    staker.CalcHeightResults(here, stake());
    EXPECT_NEAR(m_model->GetDeltaHt().GetValue(), 120.0 - 99.846, 1e-9);
    // The difference from the manual height must be cleared, not left standing at 20.154.
    staker.SetHeightSource(REF::StakeoutControllerC::HS_NONE);
    staker.CalcHeightResults(here, stake());
    EXPECT_FALSE(m_model->GetDeltaHt().IsValid());

    // A default position has no grid system. The station and offset of the earlier call must
    // become invalid, so old results are not shown for a rover whose place is unknown.
    staker.CalcLineResults(SDI::PositionC(), stake());
    EXPECT_FALSE(m_model->GetCurrentStation().IsValid()) << "no grid position";
    EXPECT_FALSE(m_model->GetCurrentOffset().IsValid());
}

} // namespace RefStakeoutPointTests
