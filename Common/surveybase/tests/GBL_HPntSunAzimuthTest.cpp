// The hidden point's sun azimuth on the running firmware replaying rover
// 3040 (RoverReplayFixture.h): F3 on a bearing line takes the sun's true
// azimuth at the receiver's last position, or its opposite when the user
// says so, held against astropy's sun at the moments bracketing the call
// (Platform/mathkit/tests/MatSunPeer.h).
#include "GBL_HPntMeasurement.h"
#include "GBL_HiddenPtApplication.h"
#include "GBL_SurveyModel.h"
#include "GblHiddenPointRun.h"
#include "GblSurveyScreen.h"
#include "RoverReplayFixture.h"

#include "Csc/CSC_CommonStatusController.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_ValueLine.h"
#include "mathkit/tests/MatSunPeer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using GBL::HiddenPtApplicationC;
using GBL::HPntMeasurementDlgC;

// Bearings in the model are radians, astropy's azimuths and the limits below are degrees.
// Multiplying by this factor gives radians and dividing gives degrees, so a bearing of pi / 2
// divided by it is 90.
constexpr double kHpsDeg = std::numbers::pi / 180.0;

class GblHPntSunAzimuthTest : public GBL::TEST::RoverReplayTest {
protected:
    // The screens go first and their pending work is run while the job they were opened on is
    // still there. The jobs are let go after that and the base class cleans up last. Answers left
    // over are dropped so that no later test receives them.
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::RoverReplayTest::TearDown();
    }

    // Read when the fixture is constructed, before the test body can start an application, so
    // TearDown puts back the value from before the test.
    bool m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
};

TEST_F(GblHPntSunAzimuthTest, TheSunsAzimuthAtTheReceiverOrItsOpposite)
{
    ASSERT_TRUE(startOrbits()) << "the orbits of the first epoch's satellites were not fitted";
    ASSERT_TRUE(replayUpTo(2)) << "the rover's epochs did not reach the rover store";
    CSC::CommonStatusControllerC* status = GBL::StatusController();
    ODM::PositionC last;
    // The position may arrive later than the epochs do, so the status is asked again until it has
    // one. Its latitude and longitude are then used for both astropy queries.
    ASSERT_TRUE(deliverUntil([&] {
        return status->getPosition(status->getPositionHandleLast(1), &last, nullptr) == CPI::RC_OK;
    })) << "the receiver has no position";
    const auto [latDeg, lonDeg] = GBL::TEST::receiverLatLonDeg(last);

    // The hidden point run from its command beside the survey screen.
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("SUN"));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::surveyApplicationProposing(u"HP1"));
    HiddenPtApplicationC* app = GBL::TEST::runHiddenPoint();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();
    app->GetHiddenPtModel()->SetMethod(GBL::HPM_DoubleBearing); // both bearing lines
    dialog.RebuildLines();
    dialog.FillFromModel();

    // F3 on bearing 1 with "keep" and on bearing 2 with "opposite".
    struct CaseT {
        const char* what;
        long line, set;
        long answer;
        double turnDeg;
    };
    const CaseT cases[] = {
        {"bearing 1, the sun's direction", HPntMeasurementDlgC::LINE_BEARING_A, 0, GUI::MessageDialogC::MBR_YES, 0.0},
        {"bearing 2, the opposite", HPntMeasurementDlgC::LINE_BEARING_B, 1, GUI::MessageDialogC::MBR_NO, 180.0},
    };
    // One query for each case, in the order of the cases, because the results are matched to them
    // by index further down.
    std::vector<MatTest::SunQueryT> queries;
    for (const CaseT& c : cases) {
        dialog.FocusLine(c.line);
        ASSERT_EQ(dialog.GetFocusedLine(), c.line);
        // The answer has to be waiting before F3 is pressed, since the question comes up while the
        // key is handled.
        ABL::MessageAnswersC::Push(c.answer);
        queries.push_back({latDeg, lonDeg, MatTest::aroundCall([] { GBL::TEST::pressKeys({GUI::KEY_F3}); })});
    }
    std::string failure;
    const std::vector<MatTest::SunAzimuthsT> astropy = MatTest::astropySunAzimuths(queries, failure);
    ASSERT_EQ(astropy.size(), queries.size()) << failure;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        const CaseT& c = cases[k];
        SCOPED_TRACE(c.what);
        const double bearingDeg = app->GetHiddenPtModel()->GetSet(c.set).bearing / kHpsDeg;
        // The opposite is formed by adding 180 without bringing the sum back into one turn: 250
        // becomes 430, while the bearing in the model would be 70. The comparison has to treat
        // such angles as the same direction.
        const MatTest::SunAzimuthsT turned{astropy[k].first + c.turnDeg, astropy[k].last + c.turnDeg,
                                           astropy[k].elevation};
        EXPECT_LE(MatTest::outsideBracketOnTheSkyDeg(bearingDeg, turned), MatTest::SUN_ON_THE_SKY_DEG)
            << bearingDeg << " deg at " << latDeg << ", " << lonDeg << "; astropy " << turned.first << " to "
            << turned.last << " at elevation " << turned.elevation;
        EXPECT_GE(bearingDeg, 0.0);
        EXPECT_LT(bearingDeg, 360.0);
    }
}

} // namespace
