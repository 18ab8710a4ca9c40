#include "WYM_JobComboBox.h"

#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_ProjectManagement.h"

#include "appframe/ABL_DatabaseListIterator.h"
#include "obs/OBS_Subject.h"

namespace WYM {

JobComboBoxC::JobComboBoxC() : m_observer(&JobComboBoxC::OnRoadJobListClosed, this) {}

JobComboBoxC::~JobComboBoxC() { m_observer.Detach(); }

JobConfigI* JobComboBoxC::jobConfig() const
{
    ConfigI* config = ConfigContainerC::Instance()->GetConfigByApplId(m_applId);
    return config != nullptr ? config->GetJobConfig() : nullptr;
}

ABL::DatabaseListIteratorC* JobComboBoxC::jobs()
{
    return jobConfig() != nullptr ? dynamic_cast<ABL::DatabaseListIteratorC*>(GetIterator()) : nullptr;
}

GUI::ListIteratorC* JobComboBoxC::CreateIterator()
{
    const JobConfigI* job = jobConfig();
    if (job == nullptr) {
        return nullptr;
    }
    m_observer.Attach(GetRoadJobSubject());
    auto* iterator = new ABL::DatabaseListIteratorC(job->GetJobDevice(), 0, job->GetJobSubKind());
    iterator->Reset(false);
    return iterator;
}

void JobComboBoxC::InitIterator()
{
    const JobConfigI* job = jobConfig();
    ABL::DatabaseListIteratorC* iterator = jobs();
    if (job == nullptr || iterator == nullptr) {
        return;
    }
    const char16_t* name = job->GetJobInfo().GetJobName();
    (void)iterator->Search(StringC(name != nullptr ? name : u""), true); // not found: the first stays chosen
}

void JobComboBoxC::ApplyToJobConfig()
{
    JobConfigI* job = jobConfig();
    ABL::DatabaseListIteratorC* iterator = jobs();
    if (job == nullptr || iterator == nullptr) {
        return;
    }
    job->SetJobDevice(iterator->GetDevice());
    const ODM::DbDatabaseInfoC current = iterator->GetDbDatabaseInfo();
    job->SetJobName(StringC(current.GetJobName() != nullptr ? current.GetJobName() : u""));
}

void JobComboBoxC::OnRoadJobListClosed(unsigned short event, unsigned long)
{
    ABL::DatabaseListIteratorC* iterator = jobs();
    if (event != EVENT_ROAD_JOB_LIST_CLOSED || iterator == nullptr) {
        return;
    }
    // Another box's list closed: this box keeps its own job.
    const StringC kept = GetSelectedStr();
    iterator->Refresh();
    if (!SetSelectedStr(kept, false)) {
        iterator->Reset(false);
    }
}

} // namespace WYM
