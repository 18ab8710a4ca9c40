// F4 of the hidden point's chainage and offset method on the running
// firmware replaying rover 3040 (RoverReplayFixture.h): the receiver's last
// position on the line between two job points, in a transverse Mercator
// grid, held against the same grid by PROJ and plain plane geometry.
#include "GBL_HPntMeasurement.h"
#include "GblHiddenPointRun.h"
#include "GblSurveyScreen.h"
#include "RoverReplayFixture.h"

#include "CVT_ActiveCoordSys.h"
#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

namespace {

using GBL::HPntMeasurementDlgC;

constexpr double kHpcDeg = std::numbers::pi / 180.0;

// The grid of the test by PROJ: easting and northing of a latitude and
// longitude (degrees) and back.
class HpcGridC {
public:
    explicit HpcGridC(double lon0Deg)
        : m_pj(proj_create(PJ_DEFAULT_CTX, ("+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(lon0Deg) +
                                            " +k=0.9996 +x_0=500000 +y_0=0 +ellps=WGS84")
                                               .c_str()))
    {
    }
    ~HpcGridC() { proj_destroy(m_pj); }
    HpcGridC(const HpcGridC&) = delete;
    HpcGridC& operator=(const HpcGridC&) = delete;

    bool valid() const { return m_pj != nullptr; }
    std::pair<double, double> toGrid(double latDeg, double lonDeg) const
    {
        const PJ_COORD out = proj_trans(m_pj, PJ_FWD, proj_coord(proj_torad(lonDeg), proj_torad(latDeg), 0, 0));
        return {out.enu.e, out.enu.n};
    }
    std::pair<double, double> toLatLonDeg(double e, double n) const
    {
        const PJ_COORD out = proj_trans(m_pj, PJ_INV, proj_coord(e, n, 0, 0));
        return {proj_todeg(out.lp.phi), proj_todeg(out.lp.lam)};
    }

private:
    PJ* m_pj;
};

class GblHPntChainageOffsetTest : public GBL::TEST::RoverReplayTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        CVT::ActiveCoordSysC().Uninitialize();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::RoverReplayTest::TearDown();
    }

    bool m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
};

TEST_F(GblHPntChainageOffsetTest, F4TakesTheReceiversChainageAndOffsetOnTheLine)
{
    ASSERT_TRUE(startOrbits()) << "the orbits of the first epoch's satellites were not fitted";
    ASSERT_TRUE(replayUpTo(2)) << "the rover's epochs did not reach the rover store";
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ODM::PositionC last;
    ASSERT_TRUE(deliverUntil([&] {
        return status->getPosition(status->getPositionHandleLast(0), &last, nullptr) == CPI::RC_OK;
    })) << "the receiver has no position";
    const auto [latDeg, lonDeg] = GBL::TEST::receiverLatLonDeg(last);

    // A grid whose central meridian lies 1 degree west of the receiver, so
    // that the convergence is not negligible; A and B placed in it around
    // the receiver's grid point R.
    const double lon0Deg = std::round(lonDeg) - 1.0;
    const HpcGridC grid(lon0Deg);
    ASSERT_TRUE(grid.valid());
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(GBL::TEST::transverseMercatorSystem(lon0Deg * kHpcDeg));
    const auto [re, rn] = grid.toGrid(latDeg, lonDeg);
    const double ae = re - 30.0, an = rn - 20.0, be = re + 40.0, bn = rn + 35.0;
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("CHAINAGE"));
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
    for (const auto& [id, e, n] : {std::tuple{u"A", ae, an}, std::tuple{u"B", be, bn}}) {
        const auto [pointLat, pointLon] = grid.toLatLonDeg(e, n);
        (void)ABL::TEST::storeMeasurement(job, id, ABL::TEST::measuredAt(pointLat * kHpcDeg, pointLon * kHpcDeg, 500.0),
                                          1.0);
    }
    // R on the line A-B: the station from A, the distance from the line
    // (to the left of A->B: line side 1) and the line's length.
    const double de = be - ae, dn = bn - an, length = std::hypot(de, dn);
    const double along = ((re - ae) * de + (rn - an) * dn) / length;
    const double cross = (de * (rn - an) - dn * (re - ae)) / length; // positive to the left
    ASSERT_GT(std::fabs(cross), 1.0) << "R lies off the line";

    ASSERT_NO_FATAL_FAILURE(GBL::TEST::surveyApplicationProposing(u"HPC"));
    GBL::HiddenPtApplicationC* app = GBL::TEST::runHiddenPoint();
    ASSERT_NE(app, nullptr);
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    HPntMeasurementDlgC& dialog = *app->GetMeasurement()->GetMeasurementDialog();
    model.SetMethod(GBL::HPM_ChainageOffset);
    dialog.RebuildLines();
    dialog.FillFromModel();
    ASSERT_TRUE(dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_A)->SelectedPoint(u"A", false));
    ASSERT_TRUE(dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_B)->SelectedPoint(u"B", false));

    struct CaseT {
        long origin; // 0 from A, 1 back from B
        double chainage;
    };
    for (const CaseT& c : {CaseT{0, along}, CaseT{1, length - along}}) {
        SCOPED_TRACE(c.origin);
        ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_CHAINAGE_ORIGIN), c.origin);
        ABL::SelectChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_LINE_SIDE), cross > 0.0 ? 0 : 1); // the wrong side
        ABL::ShowValue(dialog.GetLine(HPntMeasurementDlgC::LINE_CHAINAGE), 1.0);
        dialog.FocusLine(HPntMeasurementDlgC::LINE_CHAINAGE);
        GBL::TEST::pressKeys({GUI::KEY_F4});
        EXPECT_NEAR(model.GetChainage(), c.chainage, 1e-3);
        EXPECT_NEAR(model.GetOffset(), std::fabs(cross), 1e-3);
        EXPECT_EQ(model.GetConfigModel()->GetLineSide(), cross > 0.0 ? 1 : 0);
        EXPECT_NEAR(ABL::ValueOf(dialog.GetLine(HPntMeasurementDlgC::LINE_CHAINAGE)), c.chainage, 1e-3)
            << "the line shows it";
        EXPECT_NEAR(ABL::ValueOf(dialog.GetLine(HPntMeasurementDlgC::LINE_OFFSET)), std::fabs(cross), 1e-3);
        EXPECT_EQ(ABL::SelectedChoice(dialog.GetLine(HPntMeasurementDlgC::LINE_LINE_SIDE)), cross > 0.0 ? 1 : 0);
    }
}

} // namespace
