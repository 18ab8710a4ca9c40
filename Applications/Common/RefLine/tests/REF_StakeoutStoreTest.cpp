// A point stored relative to a reference reaches a real job of the system
// with its reference line record or not at all: a staked point with its
// stake-out record and "RefLineStakeoutResult", a measured point with
// "RefLineSurveyResult". A write the disk refuses at any file call leaves
// nothing and the retry stores the point once; killed before any file call,
// the job reopens usable and a store that returned is whole.
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_RefLineModel.h"
#include "REF_StakeoutController.h"
#include "REF_StakeoutResultRecord.h"
#include "REF_SurveyModel.h"
#include "REF_SurveyPointStore.h"

#include "STO_StakedPointStore.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbPointResult.h"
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

namespace RefStakeoutStoreTests {

using ABL::TEST::measuredAt;
using STO::ValueC;

// Each run builds a job holding the application record, closes it, and then makes a store that
// must open the job for itself, so the file calls of opening are swept together with those of
// writing. The fixture keeps one reference, one stakeout model and one survey model with fixed
// values, and the test parameter chooses which of the two store paths uses them. Afterwards the
// job is read back through a new connection and reduced to two counts and a map of record values.
// The sweeps in the support headers receive the fixture and its steps through pointStoreSweepOf.
constexpr unsigned long kRefClass35 = 32;
constexpr double kRefLatitude = 0.8;
constexpr double kRefLongitude = 0.12;

class RefPointResultsC : public ABL::MeasResultsC {
public:
    // Hands out the member below, so the id and position that storeOnce sets on m_results.model
    // are what a caller of GetSurveyModel sees.
    ABL::SurveyModelC* GetSurveyModel() override { return &model; }
    ABL::SurveyModelC model;

protected:
    // Reports success without writing anything, so no measurement data takes part in what the
    // sweep stores.
    bool StoreMeasData(ODM::DbTechnicalPointC* /*point*/, bool /*noAtmosphere*/) override { return true; }
};

// Gives access to WriteStakeoutResult without a screen: the one model serves as both constructor
// arguments, and the two setters that would show a title or an id do nothing.
class RecordWriterC : public REF::StakeoutControllerC {
public:
    explicit RecordWriterC(REF::GPS::StakeoutModelC& model) : REF::StakeoutControllerC(&model, &model) {}

protected:
    void SetGridTitle(const StringC&) override {}
    void SetSurveyPointId(const StringC&) override {}
};

// What the reopened job holds of P1.
struct RefStoredT {
    std::size_t points = 0;
    std::size_t results = 0;
    // Merged over all point results by key, so a second result with the same key would overwrite
    // the first; the results count is what reveals a duplicate.
    std::map<std::string, double> record;
};

// The two ways a point is stored relative to a reference.
enum class KindT { STAKED, SURVEYED };

class RefStakeoutStoreSweep : public ABL::TEST::SurveyJobFixture, public testing::WithParamInterface<KindT> {
public:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
        m_reference = new REF::RefLineModelC(m_settings);
        m_reference->AddRef();
        m_model = new REF::GPS::StakeoutModelC(m_reference);
        m_model->AddRef();
        m_survey = std::make_unique<REF::SurveyModelC>(m_reference);
        // Every value differs from the others within its model, so a record that mixes up two
        // fields cannot compare equal in expectWhole.
        m_model->SetStakeOffset(ValueC::Of(-2.0));
        m_model->SetStakeStation(ValueC::Of(40.0));
        m_model->SetStakeRemaining(ValueC::Of(60.0));
        m_model->SetStakeHeightOffset(ValueC::Of(0.5));
        m_model->SetCurrentOffset(ValueC::Of(-2.1));
        m_model->SetCurrentStation(ValueC::Of(39.9));
        m_model->SetCurrentRemaining(ValueC::Of(60.1));
        m_model->SetDeltaNorthing(ValueC::Of(0.1));
        m_survey->SetOffset(ValueC::Of(3.5));
        m_survey->SetStation(ValueC::Of(12.25));
        m_survey->SetRemaining(ValueC::Of(87.75));
        m_survey->SetHeightDifference(ValueC::Of(-0.75));
        // The job opened by the base SetUp is given back and the pointer cleared, because each run
        // makes its own through prepare.
        system().ReleaseJob(m_database);
        m_database = nullptr;
    }
    void TearDown() override
    {
        (void)m_model->Release();
        (void)m_reference->Release();
        (void)m_settings->Release();
        ABL::MessageAnswersC::SetHeadless(false);
        SurveyJobFixture::TearDown();
    }

    // A new job with the application record, closed.
    void prepare()
    {
        freshJob("SWEEP");
        m_application = ABL::TEST::storeApplication(m_database, u"ApplRefLine", 10012);
        closeJob();
    }

    // Returns false both when the job cannot be activated and when the store refuses, so the
    // caller can treat either as a failed attempt and call again. It sets up id, position and
    // application anew each time and relies on nothing from an earlier attempt except the
    // application's id.
    bool storeOnce()
    {
        if (!system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD)) {
            return false;
        }
        // Looked up by id in the database just activated, since prepare closed the connection
        // through which the application was stored.
        m_results.SetApplication(ABL::TEST::applicationOf(system().GetMeasJobDatabase(false), m_application));
        m_results.model.SetPointId(u"P1", true);
        m_results.model.SetPosition(measuredAt(kRefLatitude, kRefLongitude, 411.0));
        if (GetParam() == KindT::SURVEYED) {
            return REF::SurveyPointStoreC::Store(m_results, *m_survey);
        }
        RecordWriterC writer(*m_model);
        STO::StakedPointStoreC::UnitT unit;
        unit.results = &m_results;
        unit.model = m_model;
        unit.design = {StringC(u"P1"), std::nullopt, false};
        // Supplies the stake-out record for the point result the store passes in. The writer is
        // captured by reference and must outlive the call to Store; both are locals of this
        // function.
        unit.moreRecords = [&writer](ODM::DbPointResultC& result) {
            REF::DbStakeoutResultAccessorC record;
            record.AttachPointResult(&result);
            writer.WriteStakeoutResult(record);
        };
        return STO::StakedPointStoreC::Store(unit);
    }
    void storeAndRetry()
    {
        TestSupport::storeNotingRetry([this] { return storeOnce(); });
        system().ClearJobs();
    }

    // Drops all open jobs before reopening, so the values come from what was written and not from
    // a connection the store left behind. The job stays open on return; reopened() is the variant
    // that closes it.
    RefStoredT stored()
    {
        system().ClearJobs();
        reopen();
        RefStoredT found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        found.points = ABL::TEST::pointsOf(m_database, u"P1", kRefClass35).size();
        const std::vector<ODM::DbPointResultRefC> results = ABL::TEST::pointResultsOf(m_database);
        found.results = results.size();
        for (const ODM::DbPointResultRefC& result : results) {
            // A result without a record still counts in results but adds no keys, so a point
            // stored without its record fails the map comparison.
            const ODM::DbGenericResultC* block = result->PeekGenericPointResData();
            if (block == nullptr) {
                continue;
            }
            // The union of the keys of both kinds. A key that is absent gets no map entry instead
            // of a zero, so a missing value and a stored 0.0 stay distinct.
            for (const char* key : {"_DesignOffset", "_DesignDistStart", "_DesignDistEnd", "_DesignHtOffset",
                                    "_StakedOffset", "_StakedDistStart", "_StakedDistEnd", "_StakedHtOffset",
                                    "_StakeDiffEast"}) {
                ODM::DbVariantC value;
                if (block->GetVariant(key, value)) {
                    found.record[key] = value.GetDoubleVal();
                }
            }
        }
        transaction.Commit();
        return found;
    }

    // What a run left, read through a fresh connection; the job closed again.
    RefStoredT reopened()
    {
        const RefStoredT job = stored();
        closeJob();
        return job;
    }

    // The maps must match exactly, in keys and in values without tolerance. For a staked point the
    // stake offset -2.0 from SetUp must come back as "_DesignOffset" and the current offset -2.1
    // as "_StakedOffset"; for a surveyed one the offset 3.5 is under "_StakedOffset", and any
    // "_Design" key would fail.
    void expectWhole(const RefStoredT& job) const
    {
        EXPECT_EQ(job.points, 1u);
        EXPECT_EQ(job.results, 1u);
        const std::map<std::string, double> staked = {
            {"_DesignOffset", -2.0},   {"_DesignDistStart", 40.0}, {"_DesignDistEnd", 60.0},
            {"_DesignHtOffset", 0.5},  {"_StakedOffset", -2.1},    {"_StakedDistStart", 39.9},
            {"_StakedDistEnd", 60.1},  {"_StakeDiffEast", 0.1}};
        // The current height above the reference was not computed: not written.
        const std::map<std::string, double> surveyed = {
            {"_StakedOffset", 3.5}, {"_StakedDistStart", 12.25}, {"_StakedDistEnd", 87.75}, {"_StakedHtOffset", -0.75}};
        EXPECT_EQ(job.record, GetParam() == KindT::STAKED ? staked : surveyed);
    }

    // The record needs no check of its own: with no results the loop in stored() never fills it.
    static void expectNothing(const RefStoredT& job)
    {
        EXPECT_EQ(job.points, 0u);
        EXPECT_EQ(job.results, 0u);
    }

    // The fixture holds one counted reference to each of these three, taken in SetUp and released
    // in TearDown in reverse order of creation.
    REF::GPS::ConfigModelC* m_settings = nullptr;
    REF::RefLineModelC* m_reference = nullptr;
    REF::GPS::StakeoutModelC* m_model = nullptr;
    std::unique_ptr<REF::SurveyModelC> m_survey;
    RefPointResultsC m_results;
    // Set by prepare and kept as a plain id because it stays usable after the job is closed.
    unsigned long m_application = 0;
};

// The final reopen leaves a job open for the base TearDown, as the base SetUp had done; a fatal
// failure in the sweep returns before it.
TEST_P(RefStakeoutStoreSweep, ARefusedWriteAnywhereLeavesNothingAndTheRetryStoresOnce)
{
    ASSERT_NO_FATAL_FAILURE(TestSupport::sweepRefusedPointWrites(TestSupport::pointStoreSweepOf(*this, work())));
    reopen();
}

TEST_P(RefStakeoutStoreSweep, AStoreKilledAnywhereReopensUsableAndAReturnedStoreIsWhole)
{
    TestSupport::sweepKilledPointStores(TestSupport::pointStoreSweepOf(*this, work()));
    reopen();
}

// Runs both tests for both kinds, four in all. The lambda's names become the test name suffixes
// and must be unique and free of punctuation, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(StakedAndSurveyed, RefStakeoutStoreSweep, testing::Values(KindT::STAKED, KindT::SURVEYED),
                         [](const testing::TestParamInfo<KindT>& info) {
                             return info.param == KindT::STAKED ? std::string("Staked") : std::string("Surveyed");
                         });

} // namespace RefStakeoutStoreTests
