/*
 * Checks what a job object accepts and refuses: its default values, the lengths of its texts, the
 * codes of refused changes, the mark a change leaves, and how assignment, copying and cloning
 * treat its values and id. Tests of stored jobs start from storedJob() and change the job between
 * begin() and abort(), because a stored job refuses changes outside a transaction. dbErrorOf turns
 * a raised error into its code, with 0 for none, and jobSummary gives one text to compare before
 * and after.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

class JobTest : public OdmTest::TwoJobsFixture {
protected:
    // Builds the job directly from an id and values, without a read through the storage. Each call
    // gives a new object with unique id 1, so a change in one case cannot reach the next.
    std::unique_ptr<JobC> storedJob() const
    {
        JobC::TextsT texts;
        texts.name = u"Site";
        texts.comment = u"first";
        JobC::ValuesT values;
        values.creationTime = 10.0;
        // Differs from the false of a new job, so a copy that loses the flag is noticed.
        values.versionFailure = true;
        return std::make_unique<JobC>(ObjectIdC(m_database->get_database_ref(), DCI_Job, 1), texts, values);
    }
};

// The texts and numbers of a job, one line, for "unchanged" checks.
std::string jobSummary(const JobC& job)
{
    std::string text;
    for (const char16_t* value : {job.getName(), job.getCreator(), job.getFieldParty(), job.getClient(),
                                  job.getStreet(), job.getMapReference(), job.getComment(), job.getCodelistName()}) {
        // Narrows each char16_t to a char, which keeps the text readable only for plain ASCII such
        // as the names used here. The getters must not return null, since a string cannot be built
        // from it.
        const std::u16string wide(value);
        text += std::string(wide.begin(), wide.end()) + "|";
    }
    // std::to_string writes six decimals, so a smaller difference in a time or limit does not
    // show. Flags and the other limits are not part of the summary and need checks of their own.
    return text + std::to_string(job.getCreationTime()) + "|" + std::to_string(job.getLastModificationTime()) + "|" +
           std::to_string(job.getTimeZone()) + "|" + std::to_string(job.getStatusFlag()) + "|" +
           std::to_string(job.getAbsDiffLimitHeight());
}

TEST_F(JobTest, ANewJobHasItsDefaultLimits)
{
    const JobC job;
    EXPECT_EQ(job.get_object_id().get_class_id(), DCI_Job);
    EXPECT_EQ(job.getAvgLimitPos(), 0.05f);
    EXPECT_EQ(job.getAvgLimitHgt(), 0.05f);
    for (float limit : {job.getAbsDiffLimitEasting(), job.getAbsDiffLimitNorthing(), job.getAbsDiffLimitHeight(),
                        job.getAbsDiffLimitCartesian_X(), job.getAbsDiffLimitCartesian_Y(),
                        job.getAbsDiffLimitCartesian_Z()}) {
        EXPECT_EQ(limit, 0.07f);
    }
    // Eight empty texts give the eight bars, then come the two times, the time zone, the status
    // flag and the height limit.
    EXPECT_EQ(jobSummary(job), "||||||||0.000000|0.000000|0.000000|0|0.070000");
    EXPECT_EQ(job.getLeapSeconds(), 0);
    EXPECT_EQ(job.getInterseptionCircle(), 0.0);
    EXPECT_EQ(job.getKind(), 0);
    EXPECT_EQ(job.getSubKind(), 0);
    EXPECT_EQ(job.getCodelistManagerTemplateId(), 0u);
    EXPECT_EQ(job.getAveragingMode(), 0);
    EXPECT_EQ(job.getDatumForAveraging(), 0u);
    EXPECT_EQ(job.getCodeDescriptorSorting(), 0);
    EXPECT_FALSE(job.getVersionFailureFlag());
    EXPECT_FALSE(job.getSemanticFailureFlag());
}

// Each text takes its limit and refuses one more (the name also refuses
// empty), the stored job left unchanged and unmarked; so does any change
// without a transaction.
TEST_F(JobTest, RefusedChangesLeaveTheJobUnchangedAndUnmarked)
{
    using SetterT = void (JobC::*)(const char16_t*);
    // One row per text setter: the longest text it takes and whether it takes an empty one.
    struct TextCaseT {
        const char* name;
        SetterT setter;
        std::size_t limit;
        bool emptyAllowed;
    };
    const TextCaseT texts[] = {
        {"name", &JobC::setName, 32, false},
        {"creator", &JobC::setCreator, 32, true},
        {"field party", &JobC::setFieldParty, 32, true},
        {"client", &JobC::setClient, 32, true},
        {"street", &JobC::setStreet, 32, true},
        {"map reference", &JobC::setMapReference, 32, true},
        {"comment", &JobC::setComment, 64, true},
        {"code list name", &JobC::setCodelistName, 32, true},
    };
    struct RefusalT {
        std::u16string value;
        unsigned long error;
    };
    for (const TextCaseT& c : texts) {
        SCOPED_TRACE(c.name);
        // One character over the limit tests the exact boundary, 33 for a limit of 32 and 65 for
        // 64. The 300 characters test a text far beyond it.
        std::vector<RefusalT> refusals = {{std::u16string(c.limit + 1, u'x'), 20027},
                                          {std::u16string(300, u'x'), 20027}};
        if (!c.emptyAllowed) {
            refusals.push_back({u"", 20028});
        }
        for (const RefusalT& refusal : refusals) {
            std::unique_ptr<JobC> job = storedJob();
            const std::string before = jobSummary(*job);
            d_TransactionC transaction;
            // The transaction is begun so that the refusal comes from the text itself; without one
            // the code would be 20047.
            transaction.begin();
            EXPECT_EQ(dbErrorOf([&] { ((*job).*c.setter)(refusal.value.c_str()); }), refusal.error);
            EXPECT_EQ(jobSummary(*job), before);
            EXPECT_EQ(job->get_state(), d_ObjectC::Stored);
            transaction.abort();
        }
        const std::u16string atLimit(c.limit, u'y');
        // Both arms must be strings, so for the name, which refuses empty, the text at the limit
        // simply runs twice.
        for (const std::u16string& accepted : {atLimit, c.emptyAllowed ? std::u16string() : atLimit}) {
            std::unique_ptr<JobC> job = storedJob();
            d_TransactionC transaction;
            transaction.begin();
            EXPECT_EQ(dbErrorOf([&] { ((*job).*c.setter)(accepted.c_str()); }), 0u);
            // The mark does not depend on a different value: storedJob() leaves the creator empty,
            // and setting it to empty again must still give Modified.
            EXPECT_EQ(job->get_state(), d_ObjectC::Modified);
            transaction.abort();
        }
    }
    // Null is refused with the same code as an empty name. This job has no stored id, so no
    // transaction is needed to reach the text check.
    EXPECT_EQ(dbErrorOf([] { JobC().setName(nullptr); }), 20028u);

    // From here on no transaction is active, so changes with valid values must fail with 20047.
    std::unique_ptr<JobC> job = storedJob();
    const std::string before = jobSummary(*job);
    EXPECT_EQ(dbErrorOf([&] { job->setTimeZone(2.0f); }), 20047u);
    EXPECT_EQ(dbErrorOf([&] { job->setCreationTime(20.0); }), 20047u);
    EXPECT_EQ(dbErrorOf([&] { job->modifyStatusFlag(1, 0); }), 20047u);
    // Assignment has to be refused before it copies anything, or the summary below would show the
    // empty texts of the new job.
    EXPECT_EQ(dbErrorOf([&] { *job = JobC(); }), 20047u);
    EXPECT_EQ(jobSummary(*job), before);
    EXPECT_EQ(job->get_state(), d_ObjectC::Stored);
}

// A changed time is a change of the job: without the mark the storage
// would never write it.
TEST_F(JobTest, EverySetterMarksTheStoredJobTheTimesIncluded)
{
    const std::function<void(JobC&)> setters[] = {
        [](JobC& job) { job.setCreationTime(11.0); },
        [](JobC& job) { job.setLastModificationTime(12.0); },
        [](JobC& job) { job.setTimeZone(1.0f); },
        [](JobC& job) { job.setLeapSeconds(int8_t{-18}); },
        [](JobC& job) { job.setAvgLimitPos(0.1f); },
        [](JobC& job) { job.setAbsDiffLimitCartesian_Z(0.2f); },
        [](JobC& job) { job.modifyDatumForAveraging(0x3, 0); },
        [](JobC& job) { job.setInitialRectangleLocal2(RectangleC()); },
    };
    for (const auto& set : setters) {
        // A new job for each setter, so that the Modified state can only come from the setter
        // under test.
        std::unique_ptr<JobC> job = storedJob();
        d_TransactionC transaction;
        transaction.begin();
        set(*job);
        EXPECT_EQ(job->get_state(), d_ObjectC::Modified);
        transaction.abort();
    }
    // A job that was never stored takes changes without a transaction, and the times must read
    // back as set.
    JobC job;
    job.setCreationTime(11.0);
    job.setLastModificationTime(12.0);
    EXPECT_EQ(job.getCreationTime(), 11.0);
    EXPECT_EQ(job.getLastModificationTime(), 12.0);
}

TEST_F(JobTest, FlagWordsAreSetThenCleared)
{
    JobC job;
    // The first argument is set before the second is cleared: 0 becomes 0x0003, then clearing
    // 0x0001 leaves 0x0002. A bit given in both ends up cleared.
    job.modifyStatusFlag(0x0003, 0x0001);
    EXPECT_EQ(job.getStatusFlag(), 0x0002u);
    // Bits set earlier stay: 0x0002 with 0x8000 gives 0x8002, which also shows that the top bit of
    // a 16-bit word survives.
    job.modifyStatusFlag(0x8000, 0);
    EXPECT_EQ(job.getStatusFlag(), 0x8002u);
    job.modifyDatumForAveraging(0x81, 0);
    // 0x81 with 0x02 set is 0x83, and clearing 0x01 leaves 0x82.
    job.modifyDatumForAveraging(0x02, 0x01);
    EXPECT_EQ(job.getDatumForAveraging(), 0x82u);
}

// Assignment copies everything, the loading flags included, keeps the
// target's id and marks it modified so the copy is written.
TEST_F(JobTest, AssignmentCopiesTheFlagsAndMarksTheTarget)
{
    const std::unique_ptr<JobC> source = storedJob();
    std::unique_ptr<JobC> target(
        new JobC(ObjectIdC(m_database->get_database_ref(), DCI_Job, 2), JobC::TextsT{}, JobC::ValuesT{}));
    d_TransactionC transaction;
    transaction.begin();
    *target = *source;
    // Checked apart from the summary, which does not contain the flag.
    EXPECT_TRUE(target->getVersionFailureFlag());
    EXPECT_EQ(jobSummary(*target), jobSummary(*source));
    // The source has unique id 1, so a 2 here shows that the id was not copied with the values.
    EXPECT_EQ(target->get_object_id().get_unique_id(), 2u);
    EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// A job copied into the other job keeps every value: it refers to nothing.
TEST_F(JobTest, ACopyInAnotherJobKeepsEveryValue)
{
    d_TransactionC transaction;
    transaction.begin();
    auto* here = new (m_database.get(), "JobC") JobC();
    here->setName(u"Here");
    here->setComment(u"note");
    here->setCreationTime(3.0);
    here->setAbsDiffLimitHeight(0.5f);
    // Copying with the other job's database as the place must give the copy an id there, not the
    // id of its source.
    auto* there = new (m_other.get(), "JobC") JobC(*here);
    EXPECT_EQ(jobSummary(*there), jobSummary(*here));
    EXPECT_EQ(there->get_object_id().get_database_ref(), m_other->get_database_ref());
    // The stored job is a temporary that ends with this statement, so the clone must not depend on
    // it afterwards.
    const std::unique_ptr<d_ObjectC> clone(storedJob()->clone());
    EXPECT_TRUE(dynamic_cast<const JobC&>(*clone).getVersionFailureFlag());
    // A clone takes the values but not the stored id 1 of its source.
    EXPECT_TRUE(clone->get_object_id().is_transient());
    transaction.abort();
}

TEST_F(JobTest, TheSizeIsTheStoragesAndNeedsAnOpenJob)
{
    EXPECT_EQ(JobC().getSize(), 0u) << "a job outside any database";
    (void)storeRecords({1, 2, 3});
    const std::unique_ptr<JobC> job = storedJob();
    // The job passes the question on to the storage, which counts the three records stored above.
    EXPECT_EQ(job->getSize(), storage().getOpenDatabaseSize());
    EXPECT_EQ(job->getSize(), 3u);
    m_database->close();
    // With the database closed there is no size to give, and the call raises 20039 instead of
    // returning 0 as for a job outside any database.
    EXPECT_EQ(dbErrorOf([&] { (void)job->getSize(); }), 20039u);
}

}  // namespace
