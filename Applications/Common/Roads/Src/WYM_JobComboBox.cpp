/*
 * Lets the user choose a job in a combo box and keeps the box in step with the road job list.
 * CreateIterator builds the list from the job configuration and starts listening for the list's
 * closing; InitIterator then finds the configured job, and ApplyToJobConfig writes the choice
 * back. OpenChooser remembers the list it opened in m_list, which OnRoadJobListClosed uses to tell
 * its own list from another box's.
 */
#include "WYM_JobComboBox.h"

#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadJobScreens.h"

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

// Checks the configuration first, so no iterator is asked for without one. Callers must expect
// null.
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
    (void)iterator->Search(StringC(name), true); // not found: the first stays chosen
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
    job->SetJobName(StringC(current.GetJobName()));
}

GUI::ControllerC* JobComboBoxC::OpenChooser()
{
    ABL::DatabaseListIteratorC* iterator = jobs();
    // Opens nothing unless the roads' job management configuration could be made active first.
    if (iterator == nullptr || m_applId != APPL_ROADS || !ConfigContainerC::Instance()->SetActiveJobMgmtConfig(APPL_ROADS)) {
        return nullptr;
    }
    auto* list = new RoadJobManagementControllerC(iterator->GetDevice(), false);
    if (JobsModelC* model = list->GetJobsModel()) {
        model->SetDevice(iterator->GetDevice());
        model->SetInitialDevice(iterator->GetDevice());
        model->SetChosenName(GetSelectedStr());
        model->SetInitialName(GetSelectedStr());
    }
    m_list = list;
    return list;
}

// Must follow the closed event: once m_list is null, OnRoadJobListClosed treats the list as
// another box's and ignores its choice.
void JobComboBoxC::ChooserClosed(long) { m_list = nullptr; }

void JobComboBoxC::OnRoadJobListClosed(unsigned short event, unsigned long)
{
    ABL::DatabaseListIteratorC* iterator = jobs();
    if (event != EVENT_ROAD_JOB_LIST_CLOSED || iterator == nullptr) {
        return;
    }
    // The list this box opened gives its choice; any other box keeps its own.
    const JobsModelC* model = m_list != nullptr ? m_list->GetJobsModel() : nullptr;
    // Read before the iterator is refreshed or moved to another device, since that may lose the
    // selection.
    const StringC wanted = model != nullptr ? model->GetChosenName() : GetSelectedStr();
    if (model != nullptr) {
        iterator->SetDevice(model->GetDevice());
    } else {
        iterator->Refresh();
    }
    // If the wanted job is not in the list, the box goes back to the start and reports the change.
    if (!SetSelectedStr(wanted, false)) {
        iterator->Reset(false);
        Changed();
    }
}

} // namespace WYM
