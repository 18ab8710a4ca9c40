#pragma once
// The fixture of the end-to-end tests on the replayed baseline (rover 3040,
// base 0759) that run a stake-out or a survey screen in a UTM 54 job: the
// screens, the jobs, the coordinate system the job made current and the
// begin panel's setting left as found, and the independent solution in that
// grid.
#include "StoUtmOfCartesian.h"
#include "SurveyReplayFixture.h"

#include "CVT_ActiveCoordSys.h"
#include "GMP_CoordSysDef.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Result.h"

#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/tests/AblJobFixture.h"
#include "uikit/GUI_AppMgnt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace STO::TEST {

class ReplayTest : public GBL::TEST::SurveyReplayTest {
protected:
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        // The job's UTM 54 (makeUtm54Job) stays the process's active system
        // in both libraries: it ends with the test, so that later tests of
        // the process lay their grids where they stand.
        CVT::ActiveCoordSysC().Uninitialize();
        EXPECT_EQ(GMP::GetActiveCoordSysDef()->SetGeoTransformationSet(GMP::GeoTransformationSetC()), GMP::S_OK);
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

    UtmOfCartesianC m_utm;
};

} // namespace STO::TEST
