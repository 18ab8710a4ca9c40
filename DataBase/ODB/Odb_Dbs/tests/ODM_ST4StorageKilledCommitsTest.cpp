// A writer committing units of work through the record-layer storage is
// killed before (a budget of) its file-changing calls, at each security
// level; the job it leaves opens, every record reads, no record refers to
// one that is not there, every commit that returned is there and the one
// cut short is there whole or not at all, also in a copy of the job's
// folder made after the kill. At "HIGH" the restart that repairs what the
// writer left (connect, open, close) is killed in turn before its calls,
// and the next open finds the same.
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::DCI_Application;
using ODM::DCI_Feature;
using ODM::DCI_Job;
using OdmTest::StandInObjectC;
using TestSupport::KillSweep;

constexpr std::int32_t kCommitsReturned = 1;
constexpr int kKilledWriterCommits = 4;

// Commit c adds job c (value c), application c (value 100 + c) of job c and
// two features of application c (values 200 + c and 300 + c), so that the
// features' keys are taken as a run of two; it changes application c - 1 to
// 1000 + c - 1 and removes feature 200 + c - 2. The value of each item after
// `commits` commits, by item name ("J2", "A2"; a feature by its value,
// "F202"); absent items are not listed.
std::map<std::string, std::int32_t> itemsAfter(int commits)
{
    std::map<std::string, std::int32_t> items;
    for (int c = 1; c <= commits; ++c) {
        items["J" + std::to_string(c)] = c;
        items["A" + std::to_string(c)] = c < commits ? 1000 + c : 100 + c;
        if (c > commits - 2) {
            items["F" + std::to_string(200 + c)] = 200 + c;
        }
        items["F" + std::to_string(300 + c)] = 300 + c;
    }
    return items;
}

// The item a stored value belongs to.
std::string killedItemOf(char kind, std::int32_t value)
{
    const int item = kind == 'A' ? value % 100 : value;
    return std::string(1, kind) + std::to_string(item);
}

// The writer: commits kKilledWriterCommits units of work at `level` and
// closes the job.
void writeKilledCommits(const std::string& work, const char16_t* level)
{
    OdmTest::StandInJournalT journal;
    OdmTest::StandInMappersC mappers(journal);
    ODM::d_DatabaseC database("Job");
    ODM::ST4StorageC storage;
    storage.connect(work.c_str());
    storage.openDatabase("Job", ODM::AS_Read_Write, database.get_database_ref());
    storage.setParameter("SecurityLevel", level);
    std::vector<std::unique_ptr<StandInObjectC>> applications;
    std::vector<std::unique_ptr<StandInObjectC>> objects;
    for (int c = 1; c <= kKilledWriterCommits; ++c) {
        ODM::UnitOfWorkC unit(database.get_database_ref());
        auto* job = objects.emplace_back(std::make_unique<StandInObjectC>(DCI_Job, c)).get();
        auto* application =
            applications.emplace_back(std::make_unique<StandInObjectC>(DCI_Application, 100 + c, job)).get();
        auto* feature = objects.emplace_back(std::make_unique<StandInObjectC>(DCI_Feature, 200 + c, application)).get();
        auto* kept = objects.emplace_back(std::make_unique<StandInObjectC>(DCI_Feature, 300 + c, application)).get();
        for (StandInObjectC* created : {feature, kept, application, job}) {
            unit.add_new(created);
        }
        if (c > 1) {
            StandInObjectC* changed = applications[std::size_t(c - 2)].get();
            unit.add_dirty(changed, true);
            changed->setValue(1000 + c - 1);
        }
        if (c > 2) {
            StandInObjectC* removed = objects[std::size_t(3 * (c - 3) + 1)].get();
            unit.take_before_image(removed, true);
            unit.add_deleted(removed->get_object_id());
        }
        storage.beginTransaction(false);
        storage.commitUnitOfWork(&unit, true);
        storage.commitTransaction();
        KillSweep::note(kCommitsReturned, c);
    }
    storage.closeDatabase();
}

class ST4StorageKilledCommitsTest : public ::testing::Test {
protected:
    // A new empty job "Job" in an empty work directory.
    void makeEmptyJob()
    {
        std::filesystem::remove_all(m_work);
        ODM::ST4StorageC maker;
        maker.connect(m_work.c_str());
        maker.refreshDatabaseList(true);
        maker.createDatabase("Job");
    }

    // What a killed writer left, reopened.
    void checkLeftJob(const char* level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(level) + ", killed before call " + std::to_string(run.killedBefore) + ": " +
                     run.killedCall());
        ODM::d_DatabaseC database("Job");
        ODM::ST4StorageC checker;
        checker.connect(m_work.c_str());
        checker.refreshDatabaseList(true);
        try {
            checker.openDatabase("Job", ODM::AS_Read_Write, database.get_database_ref());
        } catch (const ODM::DbErrorC& error) {
            FAIL() << "the job does not open: " << error.what();
        }
        const int returned = static_cast<int>(run.last(kCommitsReturned));
        const std::map<std::string, std::int32_t> before = itemsAfter(returned);
        const std::map<std::string, std::int32_t> after = itemsAfter(std::min(returned + 1, kKilledWriterCommits));

        std::map<std::string, std::int32_t> found;
        std::set<unsigned> jobKeys;
        std::set<unsigned> applicationKeys;
        std::set<unsigned> featureKeys;
        std::vector<std::pair<std::string, unsigned>> links;
        const auto once = [](std::set<unsigned>& keys, unsigned key, const char* kind) {
            EXPECT_TRUE(keys.insert(key).second) << "two " << kind << " records under key " << key;
        };
        for (const std::string& line : OdmTest::dumpStandInRecords(checker.getProjectHandle())) {
            unsigned key = 0;
            unsigned link = 0;
            int value = 0;
            if (std::sscanf(line.c_str(), "info %u J%d", &key, &value) == 2) {
                once(jobKeys, key, "job");
                found[killedItemOf('J', value)] = value;
            } else if (std::sscanf(line.c_str(), "application %u A%d -> %u", &key, &value, &link) == 3) {
                once(applicationKeys, key, "application");
                found[killedItemOf('A', value)] = value;
                links.emplace_back("job", link);
            } else if (std::sscanf(line.c_str(), "freecode %u %d -> %u", &key, &value, &link) == 3) {
                once(featureKeys, key, "feature");
                found[killedItemOf('F', value)] = value;
                links.emplace_back("application", link);
            } else {
                ADD_FAILURE() << "a record does not read: " << line;
            }
        }
        for (const auto& [kind, key] : links) {
            const std::set<unsigned>& targets = kind == "job" ? jobKeys : applicationKeys;
            EXPECT_EQ(1u, targets.count(key)) << "a record refers to a " << kind << " " << key << " that is not there";
        }
        // Each item as the commits that returned left it, or as the next
        // one (cut short) would.
        std::set<std::string> names;
        for (const std::map<std::string, std::int32_t>* items : {&before, &after, static_cast<const std::map<std::string, std::int32_t>*>(&found)}) {
            for (const auto& [name, value] : *items) {
                names.insert(name);
            }
        }
        for (const std::string& name : names) {
            const auto state = [&name](const std::map<std::string, std::int32_t>& items) {
                const auto it = items.find(name);
                return it == items.end() ? std::optional<std::int32_t>() : std::optional<std::int32_t>(it->second);
            };
            EXPECT_TRUE(state(found) == state(before) || state(found) == state(after))
                << name << " is " << (state(found) ? std::to_string(*state(found)) : "absent") << " after "
                << returned << " commits returned";
        }
        // The job, the application and the feature of one commit, and the
        // changes it makes, are in several files: all of them or none.
        EXPECT_TRUE(found == before || found == after) << "the commit cut short is torn after " << returned
                                                         << " commits returned";
        checker.closeDatabase();
    }

    // The writer killed at each level; `copied`: the job is opened from a
    // copy of the work directory made after the kill (every file, hidden
    // ones too, as a backup makes it), not from the files the writer left.
    void sweepLevels(bool copied)
    {
        struct LevelT {
            const char* name;
            const char16_t* value;
        };
        for (const LevelT& level : {LevelT{"HIGH", u"HIGH"}, LevelT{"MEDIUM", u"MEDIUM"}, LevelT{"LOW", u"LOW"}}) {
            long tried = 0;
            const KillSweep::Run whole = KillSweep(m_work)
                                             .before([this] { makeEmptyJob(); })
                                             .budget(30)
                                             .sweep([&] { writeKilledCommits(m_work, level.value); },
                                                    [&](const KillSweep::Run& run) {
                                                        ++tried;
                                                        if (copied) {
                                                            copyWorkInPlace();
                                                        }
                                                        checkLeftJob(level.name, run);
                                                        return !HasFailure();
                                                    });
            ASSERT_FALSE(HasFailure());
            EXPECT_EQ(kKilledWriterCommits, whole.last(kCommitsReturned)) << level.name;
            std::printf("%s: %ld of %zu kill points tried\n", level.name, tried, whole.calls.size());
        }
    }

    // The work directory replaced by a copy of itself: the same names, new
    // files.
    void copyWorkInPlace()
    {
        const std::filesystem::path copy = m_dir / "copy";
        std::filesystem::remove_all(copy);
        std::filesystem::copy(m_work, copy, std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(m_work);
        std::filesystem::rename(copy, m_work);
    }

    TestSupport::TempDir m_dir{"st4killed"};
    std::string m_work = (m_dir / "work").string();
};

TEST_F(ST4StorageKilledCommitsTest, EveryReturnedCommitSurvivesAndNothingRefersToAMissingRecord)
{
    sweepLevels(false);
}

TEST_F(ST4StorageKilledCommitsTest, ACopyOfTheJobMadeAfterAKillOpensToTheSameCommits)
{
    sweepLevels(true);
}


// The restart after a kill: the job opened and closed again, which repairs
// what the killed writer left.
void restartJob(const std::string& work)
{
    ODM::d_DatabaseC database("Job");
    ODM::ST4StorageC storage;
    storage.connect(work.c_str());
    storage.refreshDatabaseList(true);
    storage.openDatabase("Job", ODM::AS_Read_Write, database.get_database_ref());
    storage.setParameter("SecurityLevel", u"HIGH");
    storage.closeDatabase();
}

TEST_F(ST4StorageKilledCommitsTest, ARestartKilledAnywhereIsFinishedByTheNextOpen)
{
    // A sample of the pairs in every run, turning with FS_KILL_SWEEP=turn:N
    // so that consecutive turns try every pair; FS_KILL_SWEEP=full tries
    // them all.
    constexpr long kWriterKillPoints = 8;
    constexpr long kRestartKillPoints = 8;
    const std::filesystem::path left = m_dir / "left";
    std::vector<KillSweep::Run> runs;
    KillSweep writerSweep(m_work);
    writerSweep.before([this] { makeEmptyJob(); }).budget(kWriterKillPoints);
    const KillSweep::Run whole = writerSweep.sweep(
        [&] { writeKilledCommits(m_work, u"HIGH"); },
        [&](const KillSweep::Run& run) {
            // What the kill left, kept for the restart's sweep.
            const std::filesystem::path kept = left / std::to_string(runs.size());
            std::filesystem::create_directories(kept);
            std::filesystem::copy(m_work, kept, std::filesystem::copy_options::recursive);
            runs.push_back(run);
            return true;
        });
    ASSERT_EQ(kKilledWriterCommits, whole.last(kCommitsReturned));
    long pairs = 0;
    long restartCalls = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::filesystem::path kept = left / std::to_string(i);
        KillSweep restartSweep(m_work);
        restartSweep.budget(kRestartKillPoints).turnAfter(writerSweep, long(whole.calls.size())).before([&] {
            std::filesystem::remove_all(m_work);
            std::filesystem::create_directories(m_work);
            std::filesystem::copy(kept, m_work, std::filesystem::copy_options::recursive);
        });
        const KillSweep::Run restart = restartSweep.sweep([&] { restartJob(m_work); },
                                                          [&](const KillSweep::Run& killed) {
                                                              ++pairs;
                                                              SCOPED_TRACE("restart killed before call " +
                                                                           std::to_string(killed.killedBefore) +
                                                                           ": " + killed.killedCall());
                                                              checkLeftJob("HIGH", runs[i]);
                                                              return !HasFailure();
                                                          });
        restartCalls += long(restart.calls.size());
        ASSERT_FALSE(HasFailure());
    }
    std::printf("%zu writer kill points of %zu, %ld restart kill points of %ld\n", runs.size(), whole.calls.size(),
                pairs, restartCalls);
}

}  // namespace
