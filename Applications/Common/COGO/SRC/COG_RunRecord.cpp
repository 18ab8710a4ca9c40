/*
 * Makes one application record in the measurement job within a single transaction. The caller's
 * callback runs after the common fields are set and before the commit, so the record and its
 * result are stored together or not at all. A failure gives a null reference, which callers have
 * to test for.
 */
#include "COG_RunRecord.h"

#include "COG_ConfigModel.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

namespace COG {

namespace {

constexpr unsigned long RUN_DOMAIN_KIND = 1;
constexpr const char16_t* RUN_RECORD_NAME = u"COGO";
constexpr unsigned long RUN_LOG_LEVEL = 100;

} // namespace

ODM::DbApplicationRefC CreateRunRecord(unsigned long type, const ConfigModelC& config,
                                       const std::function<void(ODM::DbApplicationC&)>& settings, const char* logSource)
{
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return {};
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ODM::DbApplicationC source(RUN_RECORD_NAME, ODM::DbApplicationC::ApplDomainKindT{RUN_DOMAIN_KIND}, type);
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(database, &source);
        application->ModifyApplInfoFlag(1, 0);
        // Read once, so a new record's two times are equal.
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        application->SetCreationTime(now);
        application->SetModificationTime(now);
        application->SetVersion(config.GetConfigVersionNumber());
        settings(*application);
        const ODM::DbApplicationRefC made(application);
        transaction.Commit();
        return made;
    } catch (const ODM::DbErrorC& error) {
        // Only job errors end here; an exception of another type from the callback goes on to the
        // caller, with nothing committed.
        UTL::LogManagementC::Log(logSource, __LINE__, RUN_LOG_LEVEL, "DB error: %s\n", error.what());
        return {};
    }
}

} // namespace COG
