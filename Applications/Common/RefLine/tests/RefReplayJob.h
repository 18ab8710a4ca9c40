#pragma once
// The end-to-end tests of the reference line application on the replayed
// baseline (rover 3040, base 0759): the job "REFLINE" on the survey device
// with UTM zone 54 as its current coordinate system, and the fixture that
// gives the independent solution in that grid.
#include "StoUtm54Job.h"
#include "StoUtmOfCartesian.h"
#include "SurveyReplayFixture.h"

#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

#include <array>

namespace REF::TEST {

inline constexpr const char* c_refReplayJob = "REFLINE";

// Job "REFLINE" on the survey device as measurement job with UTM 54 current.
inline void MakeReplayJob()
{
    STO::TEST::makeUtm54Job(c_refReplayJob, u"REFLINE", false);
}

// Message boxes answered headless; the screens, the jobs and the begin
// panel's setting left as found.
class ReplayTest : public GBL::TEST::SurveyReplayTest {
protected:
    void SetUp() override
    {
        GBL::TEST::SurveyReplayTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        ABL::MessageAnswersC::Clear();
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    // The independent solution at rover epoch k in the grid: northing,
    // easting, ellipsoidal height.
    std::array<double, 3> truthAt(std::size_t k) const
    {
        const double* truth = RealBaseline::roverTruth(m_rover.epochs[k].time.getTotalMs() -
                                                       m_rover.epochs.front().time.getTotalMs());
        EXPECT_NE(truth, nullptr) << "epoch " << k;
        return truth != nullptr ? m_utm.of(truth) : std::array<double, 3>{};
    }

    STO::TEST::UtmOfCartesianC m_utm;
};

} // namespace REF::TEST
