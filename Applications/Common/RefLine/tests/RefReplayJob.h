#pragma once
// The job of the reference line's end-to-end tests on the replayed
// baseline (rover 3040, base 0759): "REFLINE" on the survey device with
// UTM zone 54 as its current coordinate system (StoUtmOfCartesian.h gives
// the independent solution in it).
#include "GblSurveyScreen.h"

#include "Api/ODM_DbTransformationSetExtent.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobSystem.h"

#include <gtest/gtest.h>

#include <numbers>

namespace REF::TEST {

inline constexpr const char* c_refReplayJob = "REFLINE";

// Job "REFLINE" on the survey device as measurement job with UTM 54 current.
inline void MakeReplayJob()
{
    constexpr double deg = std::numbers::pi / 180.0;
    auto& jobs = ABL::TEST::JobFixture::system();
    const ODM::DbDatabaseInfoC info =
        ABL::TEST::JobFixture::createJob(c_refReplayJob, GBL::TEST::SURVEY_JOB_DEVICE, u"REFLINE");
    ASSERT_TRUE(jobs.ActivateMeasJob(info, GBL::TEST::SURVEY_JOB_DEVICE));
    ODM::DbDatabaseC* database = jobs.GetMeasJobDatabase(false);
    ASSERT_NE(database, nullptr);
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    ABL::TEST::storeTransverseMercatorSystem(
        database, {u"UTM54", u"WGS84", 6378137.0, 298.257223563, u"UTM 54", 141.0 * deg, 0.9996, 500000.0, 6.0 * deg});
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

} // namespace REF::TEST
