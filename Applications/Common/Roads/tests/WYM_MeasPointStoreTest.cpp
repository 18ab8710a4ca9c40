// A point staked on the roads measuring screen reaches a real job of the
// system as one unit: the measured point, its "staked" point result under
// the run's application record and the stringline's "WYMStringlinePoints"
// block on that result, or none of them. A set-out whose records are
// refused, a write the disk refuses at any file call leave nothing and the
// retry stores the point once; killed before any file call, the job reopens
// usable and a store that returned is whole. With averaging allowed a
// second point of the id is averaged once committed.
#include "WYM_SetoutValueIds.h"
#include "WYM_StringlineModel.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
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
#include <map>
#include <string>

namespace WymMeasPointStoreTests {

using namespace WYM;
using ABL::TEST::measuredAt;

constexpr unsigned long kClass35 = 32;
constexpr unsigned long kClass30Average = 16;
constexpr double kLatitude = 0.8;
constexpr double kLongitude = 0.12;

// The measured point's results, its survey model holding the point result
// template the measuring screen gives it.
class RoadPointResultsC : public ABL::MeasResultsC {
public:
    RoadPointResultsC()
    {
        ODM::DbPointResultC staked;
        staked.SetRoleName("staked");
        staked.ModifyPointResultFlag(0x2, 0);
        model.SetPointResultTemplate(staked);
    }
    ABL::SurveyModelC* GetSurveyModel() override { return &model; }
    ABL::SurveyModelC model;

protected:
    bool StoreMeasData(ODM::DbTechnicalPointC* /*point*/, bool /*noAtmosphere*/) override { return true; }
};

// A stringline whose records are written and then refused, as a set-out
// failing after its first writes.
class RefusingStringlineC : public StringlineModelC {
public:
    bool StorePointResult(const ODM::DbPointResultRefC& point) override
    {
        (void)StringlineModelC::StorePointResult(point);
        return false;
    }
};

// What the reopened job holds of R1.
struct StoredT {
    std::size_t points = 0;
    std::size_t results = 0;
    std::string role;
    unsigned long applicationType = 0;
    std::map<std::string, double> record;
    std::u16string stringline;
};

class MeasPointStoreTest : public ABL::TEST::SurveyJobFixture {
public:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        m_application = ABL::TEST::storeApplication(m_database, u"ApplWaymaker", 10041);
        Fill(m_stringline);
        Fill(m_refusing);
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        SurveyJobFixture::TearDown();
    }

    static void Fill(SetoutModelC& model)
    {
        model.SetDouble(SV_SL_HDIFF, DoubleC(0.125, true));
        model.SetDouble(SV_SL_OFFSET, DoubleC(-0.25, true));
        model.SetStr(SV_SL_NAME, StrC(StringC(u"RE"), true));
        model.SetDouble(SV_DESIGN_E, DoubleC(7, true));
        model.SetDouble(SV_DESIGN_N, DoubleC(16, true));
    }

    // The system measures into the test's job, the run's application record named.
    bool activate()
    {
        if (!system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD)) {
            return false;
        }
        m_results.SetApplication(ABL::TEST::applicationOf(system().GetMeasJobDatabase(false), m_application));
        m_results.model.SetPointId(u"R1", true);
        m_results.model.SetPosition(measuredAt(kLatitude, kLongitude, 411.0));
        return true;
    }
    bool storeOnce(SetoutModelC& setout) { return activate() && setout.StoreMeasuredPoint(m_results); }

    StoredT stored()
    {
        system().ClearJobs();
        reopen();
        StoredT found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        found.points = ABL::TEST::pointsOf(m_database, u"R1", kClass35).size();
        const std::vector<ODM::DbPointResultRefC> results = ABL::TEST::pointResultsOf(m_database);
        found.results = results.size();
        for (const ODM::DbPointResultRefC& result : results) {
            found.role = result->GetRoleName();
            found.applicationType = result->GetApplication()->GetApplType();
            const ODM::DbGenericResultC* block = result->PeekGenericPointResData();
            if (block == nullptr) {
                continue;
            }
            for (const char* key : {"_HDiffStrline", "_OffsetStrline", "_DesignPtEasting", "_DesPtNorthing"}) {
                ODM::DbVariantC value;
                if (block->GetVariant(key, value)) {
                    found.record[key] = value.GetDoubleVal();
                }
            }
            ODM::DbVariantC name;
            if (block->GetVariant("_StrlineName", name)) {
                unsigned length = 0;
                const char16_t* text = name.GetWStringVal(&length);
                found.stringline.assign(text, length);
            }
        }
        transaction.Commit();
        return found;
    }
    StoredT reopened()
    {
        const StoredT job = stored();
        closeJob();
        return job;
    }

    static void expectWhole(const StoredT& job)
    {
        EXPECT_EQ(job.points, 1u);
        EXPECT_EQ(job.results, 1u);
        EXPECT_EQ(job.role, "staked");
        EXPECT_EQ(job.applicationType, 10041u);
        const std::map<std::string, double> record = {
            {"_HDiffStrline", 0.125}, {"_OffsetStrline", -0.25}, {"_DesignPtEasting", 7}, {"_DesPtNorthing", 16}};
        EXPECT_EQ(job.record, record);
        EXPECT_EQ(job.stringline, u"RE");
    }
    static void expectNothing(const StoredT& job)
    {
        EXPECT_EQ(job.points, 0u);
        EXPECT_EQ(job.results, 0u);
    }

    RoadPointResultsC m_results;
    StringlineModelC m_stringline;
    RefusingStringlineC m_refusing;
    unsigned long m_application = 0;
};

TEST_F(MeasPointStoreTest, ThePointItsStakedResultAndTheStringlineRecordReachTheJobTogether)
{
    ASSERT_TRUE(storeOnce(m_stringline)) << ::testing::PrintToString(m_system.LoggedTexts());
    expectWhole(stored());
}

TEST_F(MeasPointStoreTest, RecordsTheSetoutRefusesLeaveNothingOfThePointAndTheRetryStoresOnce)
{
    EXPECT_FALSE(storeOnce(m_refusing));
    expectNothing(stored());
    ASSERT_TRUE(storeOnce(m_stringline));
    expectWhole(stored());
}

// Averaging follows the commit: the second point of R1, 1.3 cm north, gives
// the job its average point half way.
TEST_F(MeasPointStoreTest, ASecondPointOfTheIdIsAveragedOnceCommitted)
{
    m_results.SetPointAveragingAllowed(true);
    ASSERT_TRUE(storeOnce(m_stringline));
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 0u) << "one measurement: nothing to average";
    ASSERT_TRUE(activate());
    m_results.model.SetPosition(measuredAt(kLatitude + 2e-9, kLongitude, 411.0));
    ASSERT_TRUE(m_stringline.StoreMeasuredPoint(m_results));
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 2u);

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(ABL::TEST::pointsOf(m_database, u"R1", kClass35).size(), 2u);
    const std::vector<ODM::DbTechnicalPointRefC> average = ABL::TEST::pointsOf(m_database, u"R1", kClass30Average);
    ASSERT_EQ(average.size(), 1u);
    EXPECT_NEAR(average[0]->GetPosition().GetCoords().GetOrd1(), kLatitude + 1e-9, 1e-12);
    transaction.Commit();
}

class MeasPointStoreSweep : public MeasPointStoreTest {
public:
    void SetUp() override
    {
        MeasPointStoreTest::SetUp();
        closeJob();
    }
    // A new job with the application record, closed.
    void prepare()
    {
        freshJob("SWEEP");
        m_application = ABL::TEST::storeApplication(m_database, u"ApplWaymaker", 10041);
        closeJob();
    }
    // Stores R1; when that fails, once more.
    void storeAndRetry()
    {
        TestSupport::storeNotingRetry([this] { return storeOnce(m_stringline); });
        system().ClearJobs();
    }
};

TEST_F(MeasPointStoreSweep, ARefusedWriteAnywhereLeavesNothingAndTheRetryStoresOnce)
{
    ASSERT_NO_FATAL_FAILURE(TestSupport::sweepRefusedPointWrites(TestSupport::pointStoreSweepOf(*this, work())));
    reopen();
}

TEST_F(MeasPointStoreSweep, AStoreKilledAnywhereReopensUsableAndAReturnedStoreIsWhole)
{
    TestSupport::sweepKilledPointStores(TestSupport::pointStoreSweepOf(*this, work()));
    reopen();
}

} // namespace WymMeasPointStoreTests
