// Storing a hidden point in a real job on the CF card: the technical point,
// its application record, the point result and the method's generic result
// read back from the reopened job; a store without the survey screen's
// point id refused; a second point of an id averaged. The store killed
// before each of its file calls, or refused one write at a time, leaves the
// job usable with the point whole or not there at all. A line open in the
// job takes the point.
#include "GBL_HPntResultStore.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbHPntBrngDistResultAccessor.h"
#include "Api/ODM_DbHPntCngeOffsetResultAccessor.h"
#include "Api/ODM_DbHPntDblBrngResultAccessor.h"
#include "Api/ODM_DbHPntDblDistResultAccessor.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "KillSweep.h"
#include "StoreSweep.h"
#include "SDI_NexoMdbInterface.h"
#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblLineStore.h"
#include "appframe/tests/AblPointStore.h"
#include "appframe/tests/AblSurveyJobFixture.h"
#include "GMP_Polyline2D.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using ABL::TEST::measuredAt;
using GBL::HiddenPtModelC;
using GBL::HPntResultStoreC;

constexpr unsigned long kHpsClass35 = 32;
constexpr double kHpsLatitude = 0.84;
constexpr double kHpsLongitude = 0.2;

// What the reopened job holds of the hidden point `id`.
struct HpsStoredT {
    std::size_t points = 0;
    std::size_t results = 0; // point results of role "HiddenPoint"
    long coordClass = 0;
    std::u16string application;
    unsigned long applicationType = 0;
    long domain = 0;
    bool resultOfThePoint = false; // the point result names the point and its application
    unsigned short resultFlag = 0;
    std::function<void(const ODM::DbGenericResultC*)> inspect;
};

class GblHPntResultStoreTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        // A point of sub-class 6 asks the receiver's raw-data log for a
        // record; without a log running the receiver keeps none and says so.
        m_savedSave = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfSaveMdbPointRecord();
        SDI::NexoMdbInterface::getNexoMdbInterface()->set_pfSaveMdbPointRecord(
            [](const ODM::PositionC*, const SDI::GPSMeasDataImplC*, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA&) {
                return 0;
            });
        makeAuxiliaryPoints();
        m_model = new HiddenPtModelC(nullptr);
        m_model->AddRef();
        fillModel(*m_model);
    }
    void TearDown() override
    {
        (void)m_model->Release(); // the test's reference: the model goes
        SDI::NexoMdbInterface::getNexoMdbInterface()->set_pfSaveMdbPointRecord(m_savedSave);
        ABL::MessageAnswersC::SetHeadless(false);
        SurveyJobFixture::TearDown();
    }

    void makeAuxiliaryPoints()
    {
        m_a = ABL::TEST::storeMeasurement(m_database, u"A", measuredAt(kHpsLatitude, kHpsLongitude, 300.0), 1.0);
        m_b = ABL::TEST::storeMeasurement(m_database, u"B", measuredAt(kHpsLatitude + 2e-5, kHpsLongitude, 302.0), 2.0);
    }
    // The inputs of a double-bearing point between A and B.
    void fillModel(HiddenPtModelC& model)
    {
        model.SetPoint(HiddenPtModelC::PT_AuxA, u"A", measuredAt(kHpsLatitude, kHpsLongitude, 300.0));
        model.SetPointRef(HiddenPtModelC::PT_AuxA, ABL::TEST::pointOf(m_database, m_a));
        model.SetPoint(HiddenPtModelC::PT_AuxB, u"B", measuredAt(kHpsLatitude + 2e-5, kHpsLongitude, 302.0));
        model.SetPointRef(HiddenPtModelC::PT_AuxB, ABL::TEST::pointOf(m_database, m_b));
        model.SetMethod(GBL::HPM_DoubleBearing);
        model.GetSet(0).bearing = 0.5;
        model.GetSet(0).horizDistance = 12.5;
        model.GetSet(1).bearing = 2.5;
        model.GetSet(1).horizDistance = 17.25;
        model.SetChainage(30.0);
        model.SetOffset(4.0);
        SDI::PositionC p = measuredAt(kHpsLatitude + 1e-5, kHpsLongitude + 1e-5, 301.0);
        p.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT{6});
        model.SetHiddenPoint(p);
    }

    HpsStoredT stored(const char16_t* id)
    {
        system().ClearJobs();
        reopen();
        HpsStoredT found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(m_database, id, kHpsClass35);
        found.points = points.size();
        if (points.size() == 1) {
            const ODM::DbTechnicalPointRefC& point = points.front();
            found.coordClass = point->GetPosition().GetCoordinateClass();
            const ODM::DbApplicationRefC application = point->GetCreatorApplication();
            if (!application.IsNull()) {
                found.application = application->GetApplId();
                found.applicationType = application->GetApplType();
                found.domain = application->GetApplDomainKind();
                if (m_inspect) {
                    m_inspect(application->PeekGenericResult());
                }
            }
            for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_database)) {
                if (std::string(result->GetRoleName()) != "HiddenPoint") {
                    continue;
                }
                ++found.results;
                found.resultFlag = result->GetPointResultFlag();
                found.resultOfThePoint = result->GetTechnicalPoint()->GetUniqueId() == point->GetUniqueId() &&
                                         result->GetApplication()->GetUniqueId() == application->GetUniqueId();
            }
        } else {
            found.results = ABL::TEST::pointResultsOf(m_database).size();
        }
        transaction.Commit();
        return found;
    }

    HiddenPtModelC* m_model = nullptr;
    SDI::NexoMdbInterface::SaveFn m_savedSave = nullptr;
    unsigned long m_a = 0;
    unsigned long m_b = 0;
    std::function<void(const ODM::DbGenericResultC*)> m_inspect;
};

// A block's value of `key`, or nothing.
bool hpsHasKey(const ODM::DbGenericResultC* block, const char* key)
{
    ODM::DbVariantC value;
    return block != nullptr && block->GetVariant(key, value);
}

TEST_F(GblHPntResultStoreTest, EachMethodStoresItsPointRecordsAndInputs)
{
    struct CaseT {
        const char16_t* id;
        GBL::HiddenPtMethodT method;
        long lineSide, chainageOrigin;
        bool heights;
        std::function<void(const ODM::DbGenericResultC*, unsigned long a, unsigned long b)> check;
    };
    const CaseT cases[] = {
        {u"H0", GBL::HPM_BearingDistance, 0, 0, false,
         [](const ODM::DbGenericResultC* block, unsigned long a, unsigned long) {
             ODM::DbHPntBrngDistResultAccessorC r(const_cast<ODM::DbGenericResultC*>(block));
             EXPECT_EQ(r.GetAuxPoint()->GetUniqueId(), a);
             EXPECT_DOUBLE_EQ(r.GetBearing(), 0.5); // typed: kept as typed
             EXPECT_DOUBLE_EQ(r.GetHorizDist(), 12.5);
             EXPECT_TRUE(r.GetBrngPoint().IsNull());
             // Heights not computed: not even the height kind is written.
             EXPECT_FALSE(hpsHasKey(block, "_HeightKind"));
             EXPECT_FALSE(hpsHasKey(block, "_Hgt_Point1"));
         }},
        {u"H1", GBL::HPM_DoubleBearing, 0, 0, true,
         [](const ODM::DbGenericResultC* block, unsigned long a, unsigned long b) {
             ODM::DbHPntDblBrngResultAccessorC r(const_cast<ODM::DbGenericResultC*>(block));
             EXPECT_EQ(r.GetAuxPoint1()->GetUniqueId(), a);
             EXPECT_EQ(r.GetAuxPoint2()->GetUniqueId(), b);
             EXPECT_DOUBLE_EQ(r.GetBearing1(), 0.5);
             EXPECT_DOUBLE_EQ(r.GetBearing2(), 2.5);
             EXPECT_EQ(r.GetHgtPoint1()->GetUniqueId(), a);
             EXPECT_EQ(r.GetHgtPoint2()->GetUniqueId(), b);
             EXPECT_EQ(r.GetHeightKind(), ODM::HeightKindT{3}); // A (1) + B (2)
             EXPECT_EQ(r.GetHeightOffsetKind(), ODM::HeightOffsetKindT{3});
             EXPECT_DOUBLE_EQ(r.GetDiffHeight1(), 1.25);
             EXPECT_DOUBLE_EQ(r.GetInstHeight1(), 1.6);
             EXPECT_DOUBLE_EQ(r.GetTrgtHeight2(), 0.4);
         }},
        {u"H2", GBL::HPM_DoubleDistance, 2, 0, false,
         [](const ODM::DbGenericResultC* block, unsigned long a, unsigned long b) {
             ODM::DbHPntDblDistResultAccessorC r(const_cast<ODM::DbGenericResultC*>(block));
             EXPECT_EQ(r.GetAuxPoint1()->GetUniqueId(), a);
             EXPECT_EQ(r.GetAuxPoint2()->GetUniqueId(), b);
             EXPECT_DOUBLE_EQ(r.GetHorizDist1(), 12.5);
             EXPECT_DOUBLE_EQ(r.GetHorizDist2(), 17.25);
             EXPECT_EQ(r.GetLocation(), ODM::PosLineSideKindT{1}); // any side but 0
         }},
        {u"H3", GBL::HPM_ChainageOffset, 1, 1, false,
         [](const ODM::DbGenericResultC* block, unsigned long a, unsigned long b) {
             ODM::DbHPntCngeOffsetResultAccessorC r(const_cast<ODM::DbGenericResultC*>(block));
             EXPECT_EQ(r.GetAuxPoint1()->GetUniqueId(), a);
             EXPECT_EQ(r.GetAuxPoint2()->GetUniqueId(), b);
             EXPECT_DOUBLE_EQ(r.GetChainage(), 30.0);
             EXPECT_DOUBLE_EQ(r.GetOffset(), 4.0); // as entered
             EXPECT_EQ(r.GetLocation(), ODM::PosLineSideKindT{1});
             EXPECT_EQ(r.GetChainageFrom(), ODM::ChngFromKindT{1});
         }},
        {u"H4", GBL::HPM_BackwardBearingDistance, 0, 0, false,
         [](const ODM::DbGenericResultC* block, unsigned long a, unsigned long) {
             ODM::DbHPntBrngDistResultAccessorC r(const_cast<ODM::DbGenericResultC*>(block));
             EXPECT_EQ(r.GetAuxPoint()->GetUniqueId(), a);
             EXPECT_DOUBLE_EQ(r.GetHorizDist(), 12.5);
         }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        m_model->SetMethod(c.method);
        GBL::HiddenPtConfigModelC& config = *m_model->GetConfigModel();
        config.SetLineSide(c.lineSide);
        config.SetChainageOrigin(c.chainageOrigin);
        config.SetComputeHeights(c.heights);
        config.SetHeightOffsetKind(c.heights ? 2 : 0);
        m_model->GetSet(0).useHeight = m_model->GetSet(1).useHeight = c.heights;
        m_model->GetSet(0).heightDiff = 1.25;
        m_model->GetSet(0).instrumentHeight = 1.6;
        m_model->GetSet(1).targetHeight = 0.4;
        HPntResultStoreC store(*m_model);
        ASSERT_TRUE(store.Store(c.id, m_database)) << ::testing::PrintToString(m_system.LoggedTexts());
        EXPECT_FALSE(store.HasAveraged());
        m_inspect = [&](const ODM::DbGenericResultC* block) {
            ASSERT_NE(block, nullptr);
            c.check(block, m_a, m_b);
        };
        const HpsStoredT job = stored(c.id);
        m_inspect = nullptr;
        EXPECT_EQ(job.points, 1u);
        EXPECT_EQ(job.coordClass, 35);
        EXPECT_EQ(job.application, u"HiddenPoint");
        EXPECT_EQ(job.applicationType, 10061u + static_cast<unsigned long>(c.method));
        EXPECT_EQ(job.domain, 3);
        EXPECT_EQ(job.results, static_cast<std::size_t>(&c - cases) + 1) << "one point result per stored point";
        EXPECT_TRUE(job.resultOfThePoint);
        EXPECT_EQ(job.resultFlag & 2u, 2u);
        fillModel(*m_model); // references of the reopened job
    }
}

TEST_F(GblHPntResultStoreTest, WithoutTheSurveyScreenTheStoreIsRefusedAndWritesNothing)
{
    HPntResultStoreC store(*m_model);
    const std::size_t before = m_system.LoggedTexts().size();
    EXPECT_FALSE(store.StoreHiddenPoint());
    const std::vector<std::string> logged = m_system.LoggedTexts();
    ASSERT_GT(logged.size(), before);
    EXPECT_EQ(logged[before].rfind("Message 66", 0), 0u) << logged[before];
    const HpsStoredT job = stored(u"H1");
    EXPECT_EQ(job.points, 0u);
    EXPECT_EQ(job.results, 0u);
}

TEST_F(GblHPntResultStoreTest, ASecondPointOfAnIdIsAveraged)
{
    HPntResultStoreC store(*m_model);
    ASSERT_TRUE(store.Store(u"A", m_database));
    EXPECT_TRUE(store.HasAveraged());
    EXPECT_EQ(store.GetAverageHelper().GetNumOfPoints(), 2u);
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(ABL::TEST::pointsOf(m_database, u"A", kHpsClass35).size(), 2u) << "one id, two measurements";
    transaction.Commit();
}

// With a line of the code FENCE open in the measurement job, the stored
// hidden point is the line's point once the job is reopened.
TEST_F(GblHPntResultStoreTest, AStoredPointJoinsTheOpenLine)
{
    ABL::LinesAreasManagerC::CloseAll();
    (void)ABL::TEST::makeCodeList(m_database);
    ASSERT_TRUE(system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    ASSERT_TRUE(ABL::LinesAreasManagerC::OpenLine(u"FENCE"));
    HPntResultStoreC store(*m_model);
    ASSERT_TRUE(store.Store(u"H1", system().GetMeasJobDatabase(false)));
    ABL::LinesAreasManagerC::CloseAll();

    system().ClearJobs();
    reopen();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(m_database, u"H1", kHpsClass35);
    ASSERT_EQ(points.size(), 1u);
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", m_database, false);
    ASSERT_FALSE(line.IsNull());
    const std::vector<ODM::DbTechnicalPointRefC> held = ABL::LinesAreasManagerC::GetPoints(line);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetUniqueId(), points[0]->GetUniqueId());
    transaction.Commit();
}

class GblHPntResultStoreSweep : public GblHPntResultStoreTest {
public:
    void prepare(bool codes = false)
    {
        freshJob("SWEEP");
        makeAuxiliaryPoints();
        if (codes) {
            (void)ABL::TEST::makeCodeList(m_database);
        }
        closeJob();
    }
    // Opens the job as the system does and stores H1; when that fails, once more.
    void storeAndRetry()
    {
        reopen();
        fillModel(*m_model);
        HPntResultStoreC store(*m_model);
        TestSupport::storeNotingRetry([&] { return store.Store(u"H1", m_database); });
        system().ClearJobs();
    }
    static void expectWhole(const HpsStoredT& job)
    {
        EXPECT_EQ(job.points, 1u);
        EXPECT_EQ(job.results, 1u);
        EXPECT_TRUE(job.resultOfThePoint);
        EXPECT_EQ(job.application, u"HiddenPoint");
    }
    static void expectNothing(const HpsStoredT& job)
    {
        EXPECT_EQ(job.points, 0u);
        EXPECT_EQ(job.results, 0u);
    }
    // H1 as the job holds it, A and B still there to use; the job let go.
    HpsStoredT reopened()
    {
        reopen();
        const HpsStoredT job = stored(u"H1");
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            EXPECT_EQ(ABL::TEST::pointsOf(m_database, u"A", kHpsClass35).size(), 1u) << "the job is usable";
            transaction.Commit();
        }
        closeJob();
        return job;
    }
};

// A write the disk refuses, at calls spread over the store: the store
// fails with nothing written, and the retry stores the point once.
TEST_F(GblHPntResultStoreSweep, ARefusedWriteAnywhereLeavesNothingAndTheRetryStoresOnce)
{
    closeJob();
    ASSERT_NO_FATAL_FAILURE(TestSupport::sweepRefusedPointWrites(TestSupport::pointStoreSweepOf(*this, work(), 16)));
    reopen();
}

// Killed before each file call of the store: the job reopens with A and B,
// and once the store returned, with the whole point.
TEST_F(GblHPntResultStoreSweep, AStoreKilledAnywhereReopensUsableAndAReturnedStoreIsWhole)
{
    closeJob();
    TestSupport::sweepKilledPointStores(TestSupport::pointStoreSweepOf(*this, work(), 16));
    reopen();
}

// A line opened and two hidden points stored into it, killed before each
// file call: the first store also makes the job's first point result, the
// second gives the line its geometry. Whatever is left is whole: a stored
// point is the line's point, in order, and the line's geometry is that of
// the points it holds; an acknowledged store is there.
TEST_F(GblHPntResultStoreSweep, APointStoredIntoALineKilledAnywhereLeavesPointAndLineWholeOrAbsent)
{
    constexpr std::int32_t kStored = 3;
    closeJob();
    std::size_t withoutSecond = 0;
    std::size_t withGeometry = 0;
    const auto writer = [this] {
        ABL::LinesAreasManagerC::CloseAll();
        if (!system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD)) {
            return;
        }
        ODM::DbDatabaseC* job = system().GetMeasJobDatabase(false);
        m_database = job;
        if (!ABL::LinesAreasManagerC::OpenLine(u"FENCE")) {
            return;
        }
        for (const char16_t* id : {u"H1", u"H2"}) {
            fillModel(*m_model);
            SDI::PositionC p = measuredAt(kHpsLatitude + (id[1] == u'1' ? 1e-5 : 3e-5), kHpsLongitude + 1e-5, 301.0);
            p.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT{6});
            m_model->SetHiddenPoint(p);
            HPntResultStoreC store(*m_model);
            if (store.Store(id, job)) {
                TestSupport::KillSweep::note(kStored, id[1] - u'0');
            }
        }
        ABL::LinesAreasManagerC::CloseAll();
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            std::vector<unsigned long> stored;
            for (const char16_t* id : {u"H1", u"H2"}) {
                const std::vector<ODM::DbTechnicalPointRefC> points = ABL::TEST::pointsOf(m_database, id, kHpsClass35);
                EXPECT_LE(points.size(), 1u);
                if (!points.empty()) {
                    stored.push_back(points.front()->GetUniqueId());
                }
            }
            EXPECT_GE(stored.size(), static_cast<std::size_t>(run.last(kStored, 0))) << "an acknowledged store";
            EXPECT_EQ(ABL::TEST::pointResultsOf(m_database).size(), stored.size()) << "a point without its result";
            switch (ABL::TEST::checkLineHolds(m_database, u"FENCE1", stored)) {
            case ABL::TEST::LineHeldT::OnePoint: ++withoutSecond; break;
            case ABL::TEST::LineHeldT::Segment: ++withGeometry; break;
            default: break;
            }
            transaction.Commit();
        }
        closeJob();
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work())
                                                  .before([this] { prepare(true); })
                                                  .budget(24)
                                                  .sweep(writer, check);
    EXPECT_EQ(whole.last(kStored, 0), 2) << "the unkilled run stored both points";
    EXPECT_GT(withoutSecond, 0u);
    EXPECT_GT(withGeometry, 0u);
    reopen();
}

} // namespace
