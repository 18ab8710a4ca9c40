// Point averaging over a real job: an id measured twice gets one average
// point of class 30, kept by the job after it is reopened; a measurement
// beyond the job's limits is told; a mode that does not average and a task
// inside a transaction store nothing, the latter saying why.
#include "appframe/ABL_AverageHelper.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ABL::AverageHelperC;
using ABL::TEST::measuredAt;
using ABL::TEST::pointOf;
using ABL::TEST::pointsOf;
using ABL::TEST::storeMeasurement;

// In radians, like the latitude offsets below that are added to it.
constexpr double c_placeLatitude = 0.82;
constexpr double c_placeLongitude = 0.15;
constexpr unsigned long c_class30 = 16;
constexpr unsigned long c_class35 = 32;
// About 1.3 cm and 6.4 m of latitude: within and beyond the job's limit.
constexpr double c_nearBy = 2e-9;
constexpr double c_farOff = 1e-6;

class AverageHelperTest : public ABL::TEST::SurveyJobFixture {
protected:
    // Only the latitude varies between measurements, so the expected average follows from the
    // latitudes alone. The unique id returned is what helperFor needs to find the point again.
    unsigned long store(const char16_t* id, double dLatitude, double timeStamp)
    {
        return storeMeasurement(m_database, id, measuredAt(c_placeLatitude + dLatitude, c_placeLongitude, 400.0), timeStamp);
    }
    AverageHelperC helperFor(const char16_t* id, unsigned long uniqueId)
    {
        const ODM::DbTechnicalPointRefC point = pointOf(m_database, uniqueId);
        return AverageHelperC(m_database, StringC(id), point, point);
    }
    // Reopens the job before counting, so only averages the job really kept are found, not ones
    // held in memory. The points are read inside a transaction of its own.
    std::size_t averagePointsAfterReopen(const char16_t* id)
    {
        reopen();
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const std::size_t count = pointsOf(m_database, id, c_class30).size();
        transaction.Commit();
        return count;
    }
};

TEST_F(AverageHelperTest, AnIdMeasuredTwiceGetsOneAveragePointThatTheReopenedJobKeeps)
{
    const unsigned long first = store(u"P1", 0.0, 1.0);
    AverageHelperC once = helperFor(u"P1", first);
    EXPECT_FALSE(once.EnoughPointsForAveraging());
    // Starts as true so that the false expected below proves CalculateAverage writes the flag even
    // when it averages nothing.
    bool outOfLimit = true;
    EXPECT_FALSE(once.CalculateAverage(outOfLimit));
    EXPECT_FALSE(outOfLimit);
    EXPECT_TRUE(once.GetAveragePoint().IsNull());

    const unsigned long second = store(u"P1", c_nearBy, 2.0);
    AverageHelperC twice = helperFor(u"P1", second);
    EXPECT_TRUE(twice.EnoughPointsForAveraging());
    ASSERT_TRUE(twice.CalculateAverage(outOfLimit));
    EXPECT_FALSE(outOfLimit);
    EXPECT_EQ(twice.GetAverageMode(), 0);
    EXPECT_EQ(twice.GetNumOfPoints(), 2u);
    ABL::TransactionManagerC transaction;
    // Begun only after CalculateAverage, which refuses to work inside a caller's transaction. It
    // is committed before the job is reopened.
    transaction.Begin(false, true);
    ASSERT_FALSE(twice.GetAveragePoint().IsNull());
    const unsigned long averageId = twice.GetAveragePoint()->GetUniqueId();
    transaction.Commit();

    reopen();
    transaction.Begin(false, true);
    const auto averages = pointsOf(m_database, u"P1", c_class30);
    ASSERT_EQ(averages.size(), 1u);
    EXPECT_EQ(averages[0]->GetUniqueId(), averageId);
    // The mean of 0.82 and 0.82 + 2e-9 lies 1e-9 from either measurement, a thousand times the
    // tolerance, so one measurement taken alone would fail here.
    EXPECT_NEAR(averages[0]->GetPosition().GetCoords().GetOrd1(), c_placeLatitude + c_nearBy / 2, 1e-12);
    // Averaging leaves both measurements in the job beside the average.
    EXPECT_EQ(pointsOf(m_database, u"P1", c_class35).size(), 2u);
    transaction.Commit();
}

TEST_F(AverageHelperTest, AMeasurementBeyondTheLimitIsToldAndTheAverageMovesWithIt)
{
    (void)store(u"Q", 0.0, 1.0);
    (void)store(u"Q", c_nearBy, 2.0);
    const unsigned long far = store(u"Q", c_farOff, 3.0);
    AverageHelperC helper = helperFor(u"Q", far);
    bool outOfLimit = false;
    ASSERT_TRUE(helper.CalculateAverage(outOfLimit));
    // The limit only warns: the call still succeeds and the far measurement is counted among the
    // three.
    EXPECT_TRUE(outOfLimit);
    EXPECT_EQ(helper.GetNumOfPoints(), 3u);
    EXPECT_EQ(averagePointsAfterReopen(u"Q"), 1u);
}

// Averaging mode 2 averages nothing; a task already in a transaction cannot
// have the average kept: nothing is stored and the error box says why.
TEST_F(AverageHelperTest, NoAverageIsKeptWhenTheModeIsOffOrTheTaskIsInATransaction)
{
    (void)store(u"R", 0.0, 1.0);
    const unsigned long second = store(u"R", c_nearBy, 2.0);

    // Set before the helper is made, and set back to 0 below, so that the second refusal can only
    // come from the transaction.
    setAveragingMode(2);
    AverageHelperC off = helperFor(u"R", second);
    bool outOfLimit = true;
    EXPECT_FALSE(off.CalculateAverage(outOfLimit));
    EXPECT_FALSE(outOfLimit);
    EXPECT_EQ(off.GetAverageMode(), 2);

    setAveragingMode(0);
    // Lets the error box be answered without a key; its text is then found in the system's log.
    ABL::MessageAnswersC::SetHeadless(true);
    {
        ABL::TransactionManagerC caller;
        caller.Begin(false, true);
        AverageHelperC inside = helperFor(u"R", second);
        EXPECT_FALSE(inside.CalculateAverage(outOfLimit));
        EXPECT_TRUE(inside.GetAveragePoint().IsNull());
        // Committed, not rolled back, so an average stored by mistake would survive and show in
        // the count at the end.
        caller.Commit();
    }
    ABL::MessageAnswersC::SetHeadless(false);
    const std::vector<std::string> logged = m_system.LoggedTexts();
    // One text in all: the mode that is off refuses silently.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Message 9997: "), std::string::npos) << logged[0];
    // The first letter is left out so that either case matches.
    EXPECT_NE(logged[0].find("ransaction"), std::string::npos) << logged[0];
    EXPECT_EQ(averagePointsAfterReopen(u"R"), 0u);
}

TEST_F(AverageHelperTest, WithoutJobOrPointNothingIsAveraged)
{
    AverageHelperC empty;
    bool outOfLimit = true;
    EXPECT_FALSE(empty.EnoughPointsForAveraging());
    EXPECT_FALSE(empty.CalculateAverage(outOfLimit));
    EXPECT_FALSE(outOfLimit);
    // Now there is a job, but no point in it has this id; the result must be the same as without a
    // job.
    empty.SetDatabase(m_database);
    empty.SetPointId(u"none");
    EXPECT_FALSE(empty.EnoughPointsForAveraging());
    EXPECT_FALSE(empty.CalculateAverage(outOfLimit));
}

} // namespace
