#pragma once
// The end-to-end tests of the reference line application on the replayed
// baseline (rover 3040, base 0759): the job "REFLINE" on the survey device
// with UTM zone 54 as its current coordinate system, and the fixture of
// its tests.
#include "StoReplayTest.h"
#include "StoUtm54Job.h"

#include "appframe/ABL_MessageAnswers.h"

namespace REF::TEST {

inline constexpr const char* c_refReplayJob = "REFLINE";

// Job "REFLINE" on the survey device as measurement job with UTM 54 current.
inline void MakeReplayJob()
{
    STO::TEST::makeUtm54Job(c_refReplayJob, u"REFLINE", false);
}

// Message boxes answered headless, as the stake-out's fixture otherwise.
class ReplayTest : public STO::TEST::ReplayTest {
protected:
    void SetUp() override
    {
        STO::TEST::ReplayTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        STO::TEST::ReplayTest::TearDown();
    }
};

} // namespace REF::TEST
