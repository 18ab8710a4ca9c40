// An auxiliary point of the hidden point measured on the spot, on the
// replayed baseline (SurveyReplayFixture.h): F5 on point A opens the survey
// screen, F1 occupies, the occupation stops by itself after five positions,
// F1 stores and the screen closes by itself; the stored point becomes
// point A of the measurement.
#include "GBL_HPntMeasurement.h"
#include "GblHiddenPointRun.h"
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Qcf/QCF_OccupationConfig.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace {

using GBL::HPntMeasurementDlgC;

class GblHPntPointSurveyTest : public GBL::TEST::SurveyReplayTest {
protected:
    void SetUp() override
    {
        GBL::TEST::SurveyReplayTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::SystemStateC::Instance()->SetSensorActivated(m_sensorWas);
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    bool m_sensorWas = ABL::SystemStateC::Instance()->IsSensorActivated();
};

TEST_F(GblHPntPointSurveyTest, TheStoredPointBecomesPointA)
{
    ASSERT_TRUE(startOrbits());
    constexpr unsigned long STOP_POSITIONS = 5;
    QCF::OccupationConfigC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.get());
    occupation.m_bAutoStop = true;
    occupation.m_ucRealtimeStop = QCF::NUM_POS_INDICATOR;
    occupation.m_usNumberOfPositions = STOP_POSITIONS;
    ASSERT_EQ(CPI::RC_OK, occupation.activate(false));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("AUXILIARY"));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::surveyApplicationProposing(u"HPS"));
    GBL::HiddenPtApplicationC* app = GBL::TEST::runHiddenPoint();
    ASSERT_NE(app, nullptr);
    GBL::HPntMeasurementCtrlC& measurement = *app->GetMeasurement();
    HPntMeasurementDlgC& dialog = *measurement.GetMeasurementDialog();

    dialog.FocusLine(HPntMeasurementDlgC::LINE_POINT_A);
    GBL::TEST::pressKeys({GUI::KEY_F5});
    auto* survey = dynamic_cast<GBL::SurveyControllerC*>(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SURVEY_A));
    ASSERT_NE(survey, nullptr);
    survey->GetModel()->SetPointId(u"AUX1", true);

    // The epochs before the solution fixed, then F1 and epoch by epoch
    // until the occupation stopped by itself.
    constexpr std::size_t START_EPOCH = 10;
    for (std::size_t k = 0; k < START_EPOCH; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    GUI::PresentationLoopC::ProcessPending();
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Occupying);
    unsigned long occupied = 0;
    for (std::size_t k = START_EPOCH; k < m_rover.epochs.size() && survey->GetSurveyState() == GBL::SS_Occupying; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        ++occupied;
        // The epoch's position reached the screen, or the stop did.
        const auto counted = [&](unsigned long epochs) {
            return survey->GetSurveyState() != GBL::SS_Occupying || survey->GetModel()->GetStaticEpochs() >= epochs;
        };
        deliverUntil([&] { return counted(occupied); });
        if (counted(STOP_POSITIONS)) {
            deliverUntil([&] { return survey->GetSurveyState() != GBL::SS_Occupying; });
        }
    }
    ASSERT_EQ(survey->GetSurveyState(), GBL::SS_Stopped);
    const SDI::PositionC measured = survey->GetModel()->GetPosition();

    GBL::TEST::pressKeys({GUI::KEY_F1}); // store: the screen closes by itself
    EXPECT_EQ(measurement.GetController(GBL::HPntMeasurementCtrlC::CTRL_SURVEY_A), nullptr)
        << ::testing::PrintToString(loggedTexts());
    ABL::DataManagementPointCtrlC* line = dialog.GetPointLine(HPntMeasurementDlgC::LINE_POINT_A);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSelectedPointStr(false), StringC(u"AUX1"));
    GBL::HiddenPtModelC& model = *app->GetHiddenPtModel();
    EXPECT_EQ(model.GetPointId(GBL::HiddenPtModelC::PT_AuxA), StringC(u"AUX1"));
    EXPECT_FALSE(model.GetPointRef(GBL::HiddenPtModelC::PT_AuxA).IsNull());
    StringC id;
    SDI::PositionC a;
    model.GetPoint(GBL::HiddenPtModelC::PT_AuxA, id, a);
    // The stored point is where the screen measured (its latitude and
    // longitude; the height is less the antenna's).
    EXPECT_NEAR(a.GetCoords().GetOrd1(), measured.GetCoords().GetOrd1(), 1e-8);
    EXPECT_NEAR(a.GetCoords().GetOrd2(), measured.GetCoords().GetOrd2(), 1e-8);
}

} // namespace
