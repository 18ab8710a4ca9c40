// Measured points stored through the framework's results into a real job
// of the system: the technical point, its point result and, measured a
// second time, the id's average point, read back after the job was
// reopened; a store that fails leaves the job as it was and says why.
#include "appframe/ABL_MeasResults.h"

#include "AblPointStore.h"
#include "AblSurveyJobFixture.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointGenResultAccessor.h"
#include "appframe/ABL_SurveyModel.h"

#include "KillSweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using ABL::SurveyModelC;
using ABL::TEST::measuredAt;
using ABL::TEST::pointsOf;

constexpr double c_storeLatitude = 0.8;
constexpr double c_storeLongitude = 0.12;
constexpr double c_storeTime = 46000.25;
constexpr long c_surveySource = 50;
constexpr unsigned long c_class30 = 16;
constexpr unsigned long c_class35 = 32;

// The results of a sensor: its own measurement data and seismic line, and
// a refusal on request.
class SensorResultsC : public ABL::MeasResultsC {
public:
    SurveyModelC* GetSurveyModel() override { return model; }
    bool WriteSeismicRecord(StringC& record) override
    {
        record = StringC(u"@GSE12 1.2 0.9 0.7 0.5  1.800 9 10 1Alder  001234");
        return true;
    }

    SurveyModelC* model = nullptr;
    bool refuseMeasData = false;
    std::vector<bool> measDataCalls;

protected:
    bool StoreMeasData(ODM::DbTechnicalPointC* point, bool noAtmosphere) override
    {
        EXPECT_NE(point, nullptr);
        measDataCalls.push_back(noAtmosphere);
        return !refuseMeasData;
    }
};

class MeasResultsTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        m_results.model = &m_model;
        m_results.SetTimeStamp(c_storeTime);
        m_results.SetApplicationSource(c_surveySource);
        m_applicationId = createApplication(m_database);
        activate();
    }
    // The job measured into again, with the application of the test's run
    // (a reference belongs to the open job it was made in).
    void activate()
    {
        ASSERT_TRUE(system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        m_results.SetApplication(applicationOf(system().GetMeasJobDatabase(false), m_applicationId));
    }
    static ODM::DbApplicationRefC applicationOf(ODM::DbDatabaseC* database, unsigned long uniqueId)
    {
        return ODM::DbApplicationExtentC(database, false).CreateRefForUniqueId(uniqueId);
    }

    // A new application record's unique id.
    static unsigned long createApplication(ODM::DbDatabaseC* database)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbApplicationC source(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{3}, 10001);
        const ODM::DbApplicationC* made = ODM::DbApplicationC::CreateApplication(database, &source);
        transaction.Checkpoint();
        const unsigned long uniqueId = made->GetUniqueId();
        transaction.Commit();
        return uniqueId;
    }

    // The model measured `id` at `dLatitude` from the test's place.
    void measure(const char16_t* id, double dLatitude)
    {
        m_model.SetPointId(id, true);
        m_model.SetPosition(measuredAt(c_storeLatitude + dLatitude, c_storeLongitude, 410.0));
    }

    // The system lets the job go and the test's own use opens it again:
    // what follows reads what the job file holds.
    void reopenAll()
    {
        system().ClearJobs();
        reopen();
    }

    std::vector<ODM::DbPointResultRefC> pointResults()
    {
        ODM::DbPointResultIteratorC iterator;
        ODM::DbPointResultExtentC(m_database, false).Select(nullptr, nullptr, iterator, nullptr);
        std::vector<ODM::DbPointResultRefC> found;
        ODM::DbPointResultRefC element;
        while (iterator.Next(element)) {
            found.push_back(element);
        }
        return found;
    }

    SurveyModelC m_model;
    SensorResultsC m_results;
    unsigned long m_applicationId = 0;
};

TEST_F(MeasResultsTest, APointIsStoredWithItsResultAndASecondMeasurementMakesTheAveragePoint)
{
    m_results.SetPointAveragingAllowed(true);
    measure(u"P7", 0.0);
    ASSERT_TRUE(m_results.Store());
    EXPECT_FALSE(m_results.IsStoreBusy());
    EXPECT_EQ(m_results.measDataCalls, std::vector<bool>{false});
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 0u) << "measured once";
    unsigned long firstId = 0;
    unsigned long resultId = 0;
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        firstId = m_results.GetTechPointRef()->GetUniqueId();
        resultId = m_results.GetPointResultRef()->GetUniqueId();
        EXPECT_EQ(m_model.GetPointRef()->GetUniqueId(), firstId);
        EXPECT_EQ(m_model.GetPointResult()->GetUniqueId(), resultId);
        transaction.Commit();
    }

    reopenAll();
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const auto measured = pointsOf(m_database, u"P7", c_class35);
        ASSERT_EQ(measured.size(), 1u);
        const ODM::DbTechnicalPointC* point = measured[0].Ptr();
        EXPECT_EQ(point->GetUniqueId(), firstId);
        EXPECT_EQ(point->GetTimeStamp(), c_storeTime);
        EXPECT_EQ(point->GetPosition().GetCoordinateSourcePos(), SDI::PositionC::CoordinateSourceEnumT{c_surveySource});
        EXPECT_NEAR(point->GetPosition().GetCoords().GetOrd1(), c_storeLatitude, 1e-12);
        EXPECT_EQ(std::u16string(point->GetCreatorApplication()->GetApplId()), u"ApplSurvey");
        const auto results = pointResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->GetUniqueId(), resultId);
        EXPECT_EQ(results[0]->GetTechnicalPoint()->GetUniqueId(), firstId);
        EXPECT_EQ(std::string(results[0]->GetRoleName()), ABL::MeasResultsC::c_roleName);
        EXPECT_EQ(results[0]->GetTimeStamp(), c_storeTime);
        EXPECT_EQ(results[0]->GetApplication()->GetApplType(), 10001u);
        EXPECT_TRUE(pointsOf(m_database, u"P7", c_class30).empty());
        transaction.Commit();
    }

    activate();
    measure(u"P7", 2e-9);
    ASSERT_TRUE(m_results.Store());
    EXPECT_EQ(m_results.GetPointAveragingState(), 0);
    EXPECT_FALSE(m_results.IsPointAveragingOutOfLimit());
    EXPECT_EQ(m_results.GetAverageHelper()->GetNumOfPoints(), 2u);
    ASSERT_FALSE(m_results.GetAverageHelper()->GetAveragePoint().IsNull());

    reopenAll();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(pointsOf(m_database, u"P7", c_class35).size(), 2u);
    const auto averages = pointsOf(m_database, u"P7", c_class30);
    ASSERT_EQ(averages.size(), 1u);
    EXPECT_NEAR(averages[0]->GetPosition().GetCoords().GetOrd1(), c_storeLatitude + 1e-9, 1e-12);
    EXPECT_EQ(pointResults().size(), 2u);
    transaction.Commit();
}

// A screen's point result template gives the stored results their role
// name and flags, for every point stored while it is set; the point, the
// application and the time stamp stay the store's own.
TEST_F(MeasResultsTest, ThePointResultTemplateGivesTheStoredResultsTheirRoleAndFlags)
{
    ODM::DbPointResultC prepared;
    prepared.SetRoleName("staked");
    prepared.ModifyPointResultFlag(2, 0);
    m_model.SetPointResultTemplate(prepared);
    prepared.SetRoleName("changed after"); // the model keeps its own copy
    for (const double dLatitude : {0.0, 2e-9}) {
        measure(u"S1", dLatitude);
        ASSERT_TRUE(m_results.Store());
    }

    reopenAll();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const auto results = pointResults();
    ASSERT_EQ(results.size(), 2u);
    for (const ODM::DbPointResultRefC& result : results) {
        EXPECT_EQ(std::string(result->GetRoleName()), "staked");
        EXPECT_EQ(result->GetPointResultFlag(), 2u);
        EXPECT_EQ(result->GetTimeStamp(), c_storeTime);
        EXPECT_EQ(result->GetApplication()->GetApplType(), 10001u);
        EXPECT_EQ(std::u16string(result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId()), u"S1");
    }
    transaction.Commit();
}

// Active annotations go with the point as its annotations 1 to 4 (the
// seismic one carrying the sensor's record line, a long one cut to what
// the job keeps) and become the model's last annotations.
TEST_F(MeasResultsTest, ActiveAnnotationsAndTheSeismicRecordAreStoredWithThePoint)
{
    const std::u16string longText(200, u'x');
    m_model.SetAnnotation1({u"north wall", SurveyModelC::AC_ACTIVE});
    m_model.SetAnnotation2({u"not active", 0});
    m_model.SetAnnotation3({StringC(longText), SurveyModelC::AC_ACTIVE | SurveyModelC::AC_EXTERNAL_INPUT});
    m_model.SetAnnotation4({u"", SurveyModelC::AC_ACTIVE | SurveyModelC::AC_SEISMIC});
    measure(u"S1", 0.0);
    ASSERT_TRUE(m_results.Store());
    EXPECT_EQ(m_model.GetLastAnnotation1().text, StringC(u"north wall"));
    EXPECT_EQ(m_model.GetLastAnnotation4().text.GetLength(), 49u);
    EXPECT_EQ(m_model.GetAnnotation4().text, StringC()) << "the model's own stays";

    reopenAll();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const auto measured = pointsOf(m_database, u"S1", c_class35);
    ASSERT_EQ(measured.size(), 1u);
    ODM::DbTechnicalPointGenResultAccessorC accessor;
    accessor.AttachTechPointGenResult(measured[0].Ptr());
    struct ExpectedT {
        unsigned long number;
        std::u16string text;
    };
    const ExpectedT expected[] = {{1, u"north wall"}, {3, longText.substr(0, 128)},
                                  {4, u"@GSE12 1.2 0.9 0.7 0.5  1.800 9 10 1Alder  001234"}};
    for (const ExpectedT& e : expected) {
        char16_t buffer[ODM::DbTechnicalPointGenResultAccessorC::ANNOTATION_BUFFER_SIZE] = {};
        ASSERT_EQ(accessor.GetPointAnnotation(e.number, buffer, nullptr), ODM::DbTechnicalPointGenResultAccessorC::RC_Done)
            << e.number;
        EXPECT_EQ(std::u16string(buffer), e.text) << e.number;
    }
    char16_t buffer[ODM::DbTechnicalPointGenResultAccessorC::ANNOTATION_BUFFER_SIZE] = {};
    EXPECT_EQ(accessor.GetPointAnnotation(2, buffer, nullptr), ODM::DbTechnicalPointGenResultAccessorC::RC_NoAnnotation);
    (void)accessor.Detach(); // the block stays the point's
    transaction.Commit();
}

// Whatever fails, nothing of the store reaches the job, and the reason is
// in the message log: its own text, or the job-database error's in the
// error box.
TEST_F(MeasResultsTest, AFailedStoreLeavesTheJobUnchangedAndSaysWhy)
{
    ODM::DbDatabaseC* other =
        system().AcquireJob(createJob("OTHER", ABL::AppSystemInfoC::DEVICE_CF_CARD), ABL::AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_NE(other, nullptr);
    const ODM::DbApplicationRefC foreign = applicationOf(other, createApplication(other));
    struct CaseT {
        const char* name;
        std::function<void()> arrange;
        const char* logged; // null: nothing logged
        bool boxShown;      // the job-database error box
    };
    const auto tooLongId = [this] { m_model.SetPointId(u"P23456789012345678", true); };
    const CaseT cases[] = {
        {"no measurement job", [] { system().ClearJobs(); }, "Point not stored: no measurement job", false},
        {"measurement data refused", [this] { m_results.refuseMeasData = true; },
         "Point not stored: the measurement data was refused", false},
        {"application of another job", [&] { m_results.SetApplication(foreign); }, "Message 9997: ", true},
        {"point id too long", tooLongId, "Message 9997: ", true},
        {"point id too long, not reported",
         [&] {
             tooLongId();
             m_results.SetReportDbErrors(false);
         },
         nullptr, false},
    };
    ABL::MessageAnswersC::SetHeadless(true);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        measure(u"F1", 0.0);
        const std::size_t before = m_system.LoggedTexts().size();
        c.arrange();
        EXPECT_FALSE(m_results.Store());
        EXPECT_FALSE(m_results.IsStoreBusy());
        EXPECT_EQ(m_results.IsDbErrorShown(), c.boxShown);
        EXPECT_TRUE(m_model.GetPointRef().IsNull());
        const std::vector<std::string> logged = m_system.LoggedTexts();
        if (c.logged == nullptr) {
            EXPECT_EQ(logged.size(), before);
        } else {
            ASSERT_EQ(logged.size(), before + 1);
            EXPECT_EQ(logged.back().rfind(c.logged, 0), 0u) << logged.back();
        }

        reopenAll();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            EXPECT_TRUE(pointsOf(m_database, u"F1", c_class35).empty());
            EXPECT_TRUE(pointResults().empty());
            EXPECT_TRUE(ABL::DBCommonFunctionsC::GetAbstractPoint(u"F1", m_database).IsNull());
            transaction.Commit();
        }
        activate();
        m_results.refuseMeasData = false;
        m_results.SetReportDbErrors(true);
    }
    ABL::MessageAnswersC::SetHeadless(false);
    system().ReleaseJob(other);
}

// A store joined to the caller's transaction is the caller's work: written
// with its commit, and nothing of it when the caller aborts instead.
TEST_F(MeasResultsTest, AStoreJoinedToACallersTransactionIsWrittenOnlyWithItsCommit)
{
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "aborted");
        const char16_t* id = commit ? u"J2" : u"J1";
        measure(id, 0.0);
        unsigned long stored = 0;
        {
            ABL::TransactionManagerC outer;
            outer.Begin(true, false);
            ASSERT_TRUE(m_results.Store());
            if (commit) {
                outer.Commit();
                ABL::TransactionManagerC read;
                read.Begin(false, true);
                stored = m_results.GetTechPointRef()->GetUniqueId();
                EXPECT_EQ(m_results.GetPointResultRef()->GetTechnicalPoint()->GetUniqueId(), stored);
                read.Commit();
            }
        }
        reopenAll();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const auto measured = pointsOf(m_database, id, c_class35);
            const auto results = pointResults();
            ASSERT_EQ(measured.size(), commit ? 1u : 0u);
            ASSERT_EQ(results.size(), commit ? 1u : 0u);
            if (commit) {
                EXPECT_NE(stored, 0u);
                EXPECT_EQ(measured[0]->GetUniqueId(), stored);
                EXPECT_EQ(results[0]->GetTechnicalPoint()->GetUniqueId(), stored);
            } else {
                EXPECT_TRUE(ABL::DBCommonFunctionsC::GetAbstractPoint(id, m_database).IsNull());
            }
            transaction.Commit();
        }
        activate();
    }
}

// Store killed before each of its file-changing calls: the job opens again
// with the earlier measurement kept, never with a point result whose point
// is missing nor an average point of one measurement; once Store answered,
// with the new point and its result. (The job database writes each of its
// record files on its own: a commit cut between the file of the points and
// that of the point results leaves the new point without its result.)
TEST_F(MeasResultsTest, AStoreKilledAnywhereKeepsWhatWasStoredAndNoResultWithoutItsPoint)
{
    constexpr std::int32_t kStored = 1;
    const ABL::AppSystemInfoC::eDevicesT device = ABL::AppSystemInfoC::DEVICE_CF_CARD;
    const std::filesystem::path work = system().GetDatabasePath(device, 0);
    system().ClearJobs();
    system().ReleaseJob(m_database);
    m_database = nullptr;
    unsigned long earlier = 0;
    std::size_t leftBefore = 0;
    std::size_t leftAfter = 0;
    const auto prepare = [&] {
        system().ClearJobs();
        std::filesystem::remove_all(work);
        m_info = createJob("KILL", device);
        reopen();
        setAveragingMode(0);
        m_applicationId = createApplication(m_database);
        earlier = ABL::TEST::storeMeasurement(m_database, u"K1", measuredAt(c_storeLatitude, c_storeLongitude, 410.0), 1.0);
        system().ReleaseJob(m_database);
        m_database = nullptr;
    };
    const auto writer = [&] {
        activate();
        m_results.SetPointAveragingAllowed(true);
        measure(u"K1", 2e-9);
        if (m_results.Store()) {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            TestSupport::KillSweep::note(kStored, m_results.GetTechPointRef()->GetUniqueId());
            transaction.Commit();
        }
        system().ClearJobs();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        reopen();
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            const auto measured = pointsOf(m_database, u"K1", c_class35);
            const auto results = pointResults();
            EXPECT_TRUE(!measured.empty() && measured.front()->GetUniqueId() == earlier) << "the earlier one lost";
            EXPECT_LE(measured.size(), 2u);
            EXPECT_LE(results.size() + 1, measured.size()) << "a point result without its point";
            EXPECT_LE(pointsOf(m_database, u"K1", c_class30).size() + 1, measured.size());
            if (results.size() == 1 && !measured.empty()) {
                EXPECT_EQ(results[0]->GetTechnicalPoint()->GetUniqueId(), measured.back()->GetUniqueId());
            }
            ++(measured.size() <= 1 ? leftBefore : leftAfter);
            const std::int64_t stored = run.last(kStored, 0);
            if (stored != 0) {
                EXPECT_EQ(measured.size(), 2u) << "Store answered true";
                EXPECT_EQ(results.size(), 1u) << "Store answered true";
            }
            transaction.Commit();
        }
        system().ReleaseJob(m_database);
        m_database = nullptr;
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(prepare).budget(24).sweep(writer, check);
    EXPECT_NE(whole.last(kStored, 0), 0) << "the unkilled run stored the point";
    EXPECT_GT(leftBefore, 0u) << "no kill came before the point was stored";
    EXPECT_GT(leftAfter, 0u) << "no kill came after the point was stored";
    reopen();
}

} // namespace

// A refused store leaves the open job usable: the next measurement is
// stored into the same open job (no reopen in between) and reads back after
// the job was reopened; the refusal said why.
TEST_F(MeasResultsTest, ARefusedStoreLeavesTheOpenJobForTheNextStore)
{
    const struct {
        const char* name;
        const char16_t* refusedId;
        const char16_t* nextId;
    } cases[] = {
        {"point id too long", u"P23456789012345678", u"N1"},
        {"point id too long, then the same id cut", u"Q234567890123456X", u"Q234567890123456"},
    };
    ABL::MessageAnswersC::SetHeadless(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        measure(c.refusedId, 0.0);
        const std::size_t before = m_system.LoggedTexts().size();
        EXPECT_FALSE(m_results.Store());
        const std::vector<std::string> logged = m_system.LoggedTexts();
        ASSERT_EQ(logged.size(), before + 1);
        EXPECT_NE(logged.back().find("String value exceed the specified max size"), std::string::npos)
            << logged.back();

        measure(c.nextId, 1e-9);
        EXPECT_TRUE(m_results.Store()) << m_system.LoggedTexts().back();
    }
    ABL::MessageAnswersC::SetHeadless(false);

    reopenAll();
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    for (const auto& c : cases) {
        EXPECT_EQ(pointsOf(m_database, c.nextId, c_class35).size(), 1u);
    }
    EXPECT_EQ(pointResults().size(), std::size(cases));
    transaction.Commit();
}
