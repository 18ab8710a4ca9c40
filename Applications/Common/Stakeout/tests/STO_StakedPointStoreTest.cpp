// A staked point stored as one unit into a real job of the system: the
// measured point, its point result with the "StakeOutPointResult" record
// and the staked mark of the design point are there together after the job
// was reopened, or none of them: a store refused by the results, a design
// point that cannot be marked, a write the disk refused at any file call of
// the unit leave the job without the point and the design point unstaked,
// and storing again stores the point once. Killed before any file call, the
// job reopens usable, and a store that returned is whole.
#include "STO_ConfigModel.h"
#include "STO_StakedPointStore.h"
#include "STO_StakeoutModel.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "KillSweep.h"
#include "StoreSweep.h"
#include "appframe/ABL_MeasResults.h"
#include "appframe/ABL_SurveyModel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

using ABL::TEST::measuredAt;
using ABL::TEST::pointsOf;
using ABL::TEST::pointResultsOf;
using STO::ValueC;

constexpr unsigned long kStoClass35 = 32;
constexpr double kStoLatitude = 0.8;
constexpr double kStoLongitude = 0.12;

// The measured point's results, refusing on request as a sensor may.
class StoPointResultsC : public ABL::MeasResultsC {
public:
    ABL::SurveyModelC* GetSurveyModel() override { return &model; }
    ABL::SurveyModelC model;
    bool refuse = false;

protected:
    bool StoreMeasData(ODM::DbTechnicalPointC* /*point*/, bool /*noAtmosphere*/) override { return !refuse; }
};

// What the job holds of the staked point S1 and the design point D1.
struct StoStoredT {
    std::size_t points = 0;
    std::size_t results = 0;
    std::map<std::string, double> record; // the record's differences by key
    unsigned long designStatus = 0;
};

class StakedPointStoreTest : public ABL::TEST::SurveyJobFixture {
public:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        makeDesignPoint();
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        SurveyJobFixture::TearDown();
    }

    // D1 in the job, marked 0x4 (the mark clears it when it stakes).
    void makeDesignPoint()
    {
        m_design = ABL::TEST::storeMeasurement(m_database, u"D1", measuredAt(kStoLatitude, kStoLongitude, 410.0), 1.0);
        m_application = ABL::TEST::storeApplication(m_database, u"ApplStakeout", 10005);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ABL::TEST::pointOf(m_database, m_design)->ModifyStatus(0x4, 0);
        transaction.Commit();
    }
    // The system measures into the test's job, for the stake-out's application record.
    void activate()
    {
        ASSERT_TRUE(system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD)) << system().GetLastJobError();
        m_results.SetApplication(ABL::TEST::applicationOf(system().GetMeasJobDatabase(false), m_application));
    }

    // The unit of S1 measured 2 m north of D1, with the differences of the model.
    STO::StakedPointStoreC::UnitT unit()
    {
        m_results.model.SetPointId(u"S1", true);
        m_results.model.SetPosition(measuredAt(kStoLatitude + 3e-7, kStoLongitude, 411.0));
        m_model.SetDeltaNorthing(ValueC::Of(-1.9));
        m_model.SetDeltaEasting(ValueC::Of(0.0));
        m_model.SetDeltaHt(ValueC::Of(-1.0));
        STO::StakedPointStoreC::UnitT unit;
        unit.results = &m_results;
        unit.model = &m_model;
        unit.design = {StringC(u"D1"), std::nullopt, true};
        unit.designPoint = ABL::TEST::pointOf(system().GetMeasJobDatabase(false), m_design);
        return unit;
    }

    // What the job holds, read through a fresh connection; the job closed again.
    StoStoredT reopened()
    {
        const StoStoredT job = stored();
        closeJob();
        return job;
    }

    // What the reopened job holds.
    StoStoredT stored()
    {
        system().ClearJobs();
        reopen();
        StoStoredT found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        found.points = pointsOf(m_database, u"S1", kStoClass35).size();
        const std::vector<ODM::DbPointResultRefC> results = pointResultsOf(m_database);
        found.results = results.size();
        for (const ODM::DbPointResultRefC& result : results) {
            const ODM::DbGenericResultC* block = result->PeekGenericPointResData();
            if (block == nullptr) {
                continue;
            }
            for (const char* key : {"_StakeDiffEast", "_StakeDiffNorth", "_1dCoordDiff", "_2dCoordDiff"}) {
                ODM::DbVariantC value;
                if (block->GetVariant(key, value)) {
                    found.record[key] = value.GetDoubleVal();
                }
            }
        }
        found.designStatus = ABL::TEST::pointOf(m_database, m_design)->GetStatus();
        transaction.Commit();
        return found;
    }

    // The unit's whole result, or nothing of it.
    static void expectWhole(const StoStoredT& job)
    {
        EXPECT_EQ(job.points, 1u);
        EXPECT_EQ(job.results, 1u);
        const std::map<std::string, double> expected = {
            {"_StakeDiffEast", -1.9}, {"_StakeDiffNorth", 0.0}, {"_1dCoordDiff", -1.0}, {"_2dCoordDiff", 1.9}};
        EXPECT_EQ(job.record, expected);
        EXPECT_EQ(job.designStatus & 0xC, 0x8u) << "staked, the 0x4 bit cleared";
    }
    static void expectNothing(const StoStoredT& job)
    {
        EXPECT_EQ(job.points, 0u);
        EXPECT_EQ(job.results, 0u);
        EXPECT_EQ(job.designStatus & 0xC, 0x4u) << "not staked";
    }

    StoPointResultsC m_results;
    STO::StakeoutModelC m_model{new STO::ConfigModelC};
    unsigned long m_design = 0;
    unsigned long m_application = 0;
};

TEST_F(StakedPointStoreTest, PointResultRecordAndStakedMarkReachTheJobTogether)
{
    activate();
    ASSERT_TRUE(STO::StakedPointStoreC::Store(unit())) << ::testing::PrintToString(m_system.LoggedTexts());
    expectWhole(stored());
}

// With averaging allowed, a point staked twice under its id is averaged
// once each unit is committed: the job keeps one average point (class 30)
// half way between the two measurements.
TEST_F(StakedPointStoreTest, APointStakedTwiceWithAveragingAllowedIsAveraged)
{
    activate();
    m_results.SetPointAveragingAllowed(true);
    ASSERT_TRUE(STO::StakedPointStoreC::Store(unit())) << ::testing::PrintToString(m_system.LoggedTexts());
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 0u) << "one measurement: nothing to average";
    STO::StakedPointStoreC::UnitT again = unit();
    m_results.model.SetPosition(measuredAt(kStoLatitude + 3.02e-7, kStoLongitude, 411.0));
    ASSERT_TRUE(STO::StakedPointStoreC::Store(again)) << ::testing::PrintToString(m_system.LoggedTexts());
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 2u);
    EXPECT_EQ(m_results.GetPointAveragingState(), 0);
    EXPECT_FALSE(m_results.IsPointAveragingOutOfLimit());

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(pointsOf(m_database, u"S1", kStoClass35).size(), 2u);
    constexpr unsigned long CLASS_30_AVERAGE = 16;
    const std::vector<ODM::DbTechnicalPointRefC> average = pointsOf(m_database, u"S1", CLASS_30_AVERAGE);
    ASSERT_EQ(average.size(), 1u);
    EXPECT_NEAR(average[0]->GetPosition().GetCoords().GetOrd1(), kStoLatitude + 3.01e-7, 1e-12);
    transaction.Commit();
    closeJob();
}

// Each failing step leaves nothing, and the next store stores once.
TEST_F(StakedPointStoreTest, AFailingStepLeavesNothingAndTheRetryStoresOnce)
{
    struct CaseT {
        const char* name;
        std::function<void(STO::StakedPointStoreC::UnitT&)> fail;
        const char* logged; // how the failure was told
    };
    const CaseT cases[] = {
        {"the results refuse the point", [this](auto&) { m_results.refuse = true; },
         "Point not stored: the measurement data was refused"},
        {"the design point is gone",
         [this](STO::StakedPointStoreC::UnitT& u) {
             u.designPoint = ABL::TEST::pointOf(system().GetMeasJobDatabase(false), m_design + 1000);
         },
         "Message 10005014"},
        {"the application's own record fails",
         [](STO::StakedPointStoreC::UnitT& u) {
             u.moreRecords = [](ODM::DbPointResultC&) {
                 ODM::DbErrorC::throwSpecializedError(20003, "No generic result block is attached.", "", __FILE__,
                                                      __LINE__);
             };
             u.moreRecordsMessage = static_cast<STO::DbMessageT>(10010010);
         },
         "Message 10010010"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        activate();
        STO::StakedPointStoreC::UnitT failing = unit();
        c.fail(failing);
        const std::size_t before = m_system.LoggedTexts().size();
        EXPECT_FALSE(STO::StakedPointStoreC::Store(failing));
        const std::vector<std::string> logged = m_system.LoggedTexts();
        ASSERT_GT(logged.size(), before);
        EXPECT_EQ(logged[before].rfind(c.logged, 0), 0u) << logged[before];
        expectNothing(stored());

        m_results.refuse = false;
        activate();
        ASSERT_TRUE(STO::StakedPointStoreC::Store(unit()));
        expectWhole(stored());

        // A job of its own for the next case: D1 unstaked, no S1.
        closeJob();
        m_info = createJob(("CASE" + std::to_string(&c - cases)).c_str(), ABL::AppSystemInfoC::DEVICE_CF_CARD);
        reopen();
        makeDesignPoint();
    }
}

class StakedPointStoreSweep : public StakedPointStoreTest {
public:
    void SetUp() override
    {
        StakedPointStoreTest::SetUp();
        closeJob();
    }
    // The job with D1 alone, closed: the writer opens it as the system does.
    void prepare()
    {
        freshJob("SWEEP");
        makeDesignPoint();
        closeJob();
    }
    // Stores S1; when that fails, once more.
    void storeAndRetry()
    {
        TestSupport::storeNotingRetry([this] {
            activate();
            return STO::StakedPointStoreC::Store(unit());
        });
        system().ClearJobs();
    }
};

// A write the disk refuses, at each file call of the unit in turn.
TEST_F(StakedPointStoreSweep, ARefusedWriteAnywhereLeavesNothingAndTheRetryStoresOnce)
{
    ASSERT_NO_FATAL_FAILURE(TestSupport::sweepRefusedPointWrites(TestSupport::pointStoreSweepOf(*this, work())));
    reopen();
}

// Killed before each file call of the store: the job reopens with D1, and
// once the store returned, with the whole unit.
TEST_F(StakedPointStoreSweep, AStoreKilledAnywhereReopensUsableAndAReturnedStoreIsWhole)
{
    TestSupport::sweepKilledPointStores(TestSupport::pointStoreSweepOf(*this, work()));
    reopen();
}

} // namespace
