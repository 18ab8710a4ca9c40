#pragma once
// The job of the end-to-end tests on the replayed baseline: made on the
// survey device as the measurement job (and the data job when asked) with
// UTM zone 54 as its current coordinate system, the grid
// StoUtmOfCartesian.h gives the independent solution in. The system stays
// the process's active one until ReplayTest's tear-down ends it.
#include "GblSurveyScreen.h"

#include "Api/ODM_DbTransformationSetExtent.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace STO::TEST {

// Job `name` as described; `fill` adds what the test needs to it in the
// write transaction that stores the coordinate system.
inline void makeUtm54Job(const char* name, const char16_t* jobName, bool alsoDataJob,
                         const std::function<void(ODM::DbDatabaseC*)>& fill = {})
{
    constexpr double deg = std::numbers::pi / 180.0;
    auto& jobs = ABL::TEST::JobFixture::system();
    const ODM::DbDatabaseInfoC info = ABL::TEST::JobFixture::createJob(name, GBL::TEST::SURVEY_JOB_DEVICE, jobName);
    ASSERT_TRUE(jobs.ActivateMeasJob(info, GBL::TEST::SURVEY_JOB_DEVICE));
    if (alsoDataJob) {
        ASSERT_TRUE(jobs.ActivateDataJob(info, GBL::TEST::SURVEY_JOB_DEVICE));
    }
    ODM::DbDatabaseC* database = jobs.GetMeasJobDatabase(false);
    ASSERT_NE(database, nullptr);
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    ABL::TEST::storeTransverseMercatorSystem(
        database, {u"UTM54", u"WGS84", 6378137.0, 298.257223563, u"UTM 54", 141.0 * deg, 0.9996, 500000.0, 6.0 * deg});
    if (fill) {
        fill(database);
    }
    transaction.Commit();
    transaction.Begin(false, true);
    ODM::DbTransformationSetIteratorC sets;
    ODM::DbTransformationSetExtentC(database, false).SetupIterator(nullptr, sets);
    ODM::DbTransformationSetRefC set;
    ASSERT_TRUE(sets.Next(set));
    const ODM::DbTransformationSetC current(*set.Ptr());
    transaction.Commit();
    ASSERT_TRUE(jobs.SetCurrentTransformationSet(current, true)) << jobs.GetLastJobError();
}

} // namespace STO::TEST
