#pragma once
// A job of the system on the CF card, opened as the measuring screens have
// it, with a system whose message log can be read.
#include "AblJobFixture.h"
#include "AblTestSystem.h"

#include "Api/ODM_DbJob.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TransactionManager.h"

#include <filesystem>

namespace ABL::TEST {

class SurveyJobFixture : public JobFixture {
protected:
    // A new job: it averages with limits of 5 cm.
    void SetUp() override
    {
        MessageAnswersC::Clear();
        m_info = createJob("SURVEY", AppSystemInfoC::DEVICE_CF_CARD);
        reopen();
    }
    void TearDown() override
    {
        system().ReleaseJob(m_database);
        MessageAnswersC::Clear();
        JobFixture::TearDown();
    }

    // Closes the job (the test's is its only use) and opens it again.
    void reopen()
    {
        if (m_database != nullptr) {
            system().ReleaseJob(m_database);
        }
        m_database = system().AcquireJob(m_info, AppSystemInfoC::DEVICE_CF_CARD);
        ASSERT_NE(m_database, nullptr) << system().GetLastJobError();
    }

    // The card's job directory, where the job lies.
    static std::filesystem::path work() { return system().GetDatabasePath(AppSystemInfoC::DEVICE_CF_CARD, 0); }
    // The job let go, the system's choice of it too: the next use opens it
    // as the system does.
    void closeJob()
    {
        system().ClearJobs();
        system().ReleaseJob(m_database);
        m_database = nullptr;
    }
    // A new job `name` alone in the card's directory, open: where each run
    // of a sweep starts.
    void freshJob(const char* name)
    {
        system().ClearJobs();
        std::filesystem::remove_all(work());
        m_database = nullptr;
        m_info = createJob(name, AppSystemInfoC::DEVICE_CF_CARD);
        reopen();
    }

    void setAveragingMode(long mode)
    {
        TransactionManagerC transaction;
        transaction.Begin(true, false);
        m_database->GetJobObject()->SetAveragingMode(ODM::DbJobC::AveragingModeEnumT(mode));
        transaction.Commit();
    }

    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } m_tasks;
    AblLogSystemC m_system;
    ODM::DbDatabaseInfoC m_info;
    ODM::DbDatabaseC* m_database = nullptr;
};

} // namespace ABL::TEST
