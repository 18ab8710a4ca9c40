/*
 * Fills a combo line with the survey jobs of one device and turns the chosen item back into a job
 * description. ReadJobs builds the box and m_jobs together, so that an item's id is its index in
 * m_jobs; SelectJob and GetSelectedJob depend on that match. The usage line adds a link to the
 * system: it starts from the usage's current job and hands the chosen one back in TakeJob.
 */
#include "appframe/ABL_JobComboLine.h"

#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SharedTexts.h"

namespace ABL {

namespace {

constexpr long JOB_KIND = 0;

} // namespace

JobComboLineC::JobComboLineC() : JobComboLineC(NoJobT::NOT_OFFERED) {}

JobComboLineC::JobComboLineC(NoJobT noJob)
    : GUI::ComboLineCtrlC(IC_ComboBox), m_noJob(noJob), m_device(AppSystemInfoC::Instance()->GetDefaultDevice())
{
    ReadJobs();
}

void JobComboLineC::SetDevice(eDevicesT device)
{
    // The name is taken before ReadJobs empties the box and m_jobs, after which the old choice
    // could not be found.
    const StringC chosen = GetSelectedJobName();
    m_device = device;
    ReadJobs();
    (void)SelectJob(chosen); // a job the device does not have leaves the line's first choice
}

void JobComboLineC::ReadJobs()
{
    GUI::ComboBoxCtrlC* box = GetComboBoxCtrl();
    box->RemoveAllItems();
    m_jobs.clear();
    if (m_noJob == NoJobT::OFFERED) {
        (void)box->AddItemTok(TOK_NONE, 0, NO_JOB_ID); // the first item of an empty box
    }
    JobHelperC helper;
    ODM::DbDatabaseInfoC info;
    for (bool found = helper.GetFirstDatabaseInfo(m_device, JOB_KIND, info); found;
         found = helper.GetNextDatabaseInfo(info)) {
        // Skipped jobs use up no id: if the device lists survey job A, another database B and
        // survey job C, then A gets 0 and C gets 1.
        if (!AppSystemInfoC::IsSurveyJob(info)) {
            continue;
        }
        (void)box->AddItemStr(StringC(info.GetJobName()), static_cast<long>(m_jobs.size())); // a new id
        m_jobs.push_back(info);
    }
    if (m_noJob == NoJobT::OFFERED) {
        (void)box->SetSelectedId(NO_JOB_ID); // offered just above
    } else if (!m_jobs.empty()) {
        (void)box->SetSelectedId(0); // offered just above
    }
}

bool JobComboLineC::SelectJob(const StringC& jobName)
{
    if (jobName.IsEmpty() && m_noJob == NoJobT::OFFERED) {
        return GetComboBoxCtrl()->SetSelectedId(NO_JOB_ID);
    }
    for (std::size_t i = 0; i < m_jobs.size(); ++i) {
        // Among jobs of equal name the first one listed is chosen.
        if (jobName == StringC(m_jobs[i].GetJobName())) {
            return GetComboBoxCtrl()->SetSelectedId(static_cast<long>(i));
        }
    }
    return false;
}

bool JobComboLineC::GetSelectedJob(ODM::DbDatabaseInfoC& info) const
{
    const long id = GetComboBoxCtrl()->GetSelectedId();
    // NO_JOB_ID is -1 and so counts as no job here; info is then left untouched.
    if (id < 0 || static_cast<std::size_t>(id) >= m_jobs.size()) {
        return false;
    }
    info = m_jobs[static_cast<std::size_t>(id)];
    return true;
}

StringC JobComboLineC::GetSelectedJobName() const
{
    ODM::DbDatabaseInfoC info;
    return GetSelectedJob(info) ? StringC(info.GetJobName()) : StringC();
}

UsageJobComboLineC::UsageJobComboLineC()
{
    showUsageJob();
}

bool UsageJobComboLineC::SetUsage(long usage)
{
    if (usage != USAGE_MEAS_JOB && usage != USAGE_DATA_JOB) {
        return false;
    }
    m_usage = usage;
    showUsageJob();
    return true;
}

void UsageJobComboLineC::showUsageJob()
{
    const AppSystemInfoC* system = AppSystemInfoC::Instance();
    const bool meas = m_usage == USAGE_MEAS_JOB;
    const ODM::DbDatabaseInfoC job = meas ? system->GetMeasJobDbInfo() : system->GetDataJobDbInfo();
    if (StringC(job.GetJobName()).IsEmpty()) {
        return; // no job of the usage: the device's first stays chosen
    }
    // The device comes first, because SelectJob searches only the jobs read from the line's
    // current device.
    SetDevice(meas ? system->GetMeasJobDevice() : system->GetDataJobDevice());
    (void)SelectJob(StringC(job.GetJobName())); // a job no longer there leaves the first chosen
}

bool UsageJobComboLineC::TakeJob()
{
    ODM::DbDatabaseInfoC info;
    if (!GetSelectedJob(info)) {
        return false;
    }
    AppSystemInfoC* system = AppSystemInfoC::Instance();
    return m_usage == USAGE_MEAS_JOB ? system->ActivateMeasJob(info, GetDevice())
                                     : system->ActivateDataJob(info, GetDevice());
}

} // namespace ABL
