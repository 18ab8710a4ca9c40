#pragma once
// The framework's choice of a job on one device (combo line COMBO_LINE_JOB):
// the device's survey jobs (AppSystemInfoC::IsSurveyJob: never an
// application's own database such as a road project or road job) by job
// name, in the order the device lists them. The survey application base makes and drops its factory with its
// own lines; pages build it by its id.
//
// Decisions of this stand-in:
// - The line lists the default device's jobs when made; SetDevice reads
//   another device's jobs (the chosen job name stays chosen when that
//   device has it).
// - Item ids are positions in the device's list (0 the first).
// - Combo line COMBO_LINE_USAGE_JOB is the same choice bound to one of the
//   system's job usages (1 measurement job, the default, or 2 data job;
//   AppSystemInfoC): it lists the device of the usage's job and shows that
//   job chosen when it has one; TakeJob makes the chosen job the usage's
//   job (the usage's Activate…Job: a job that does not open is refused and
//   the usage keeps its job). Screens that choose the jobs of a run use
//   one line per usage and take them when the user goes on.
// - Combo line COMBO_LINE_DTM_JOB is the choice of a DTM job, which a
//   project or the system may go without: before the device's jobs it
//   offers "None" (text 6371 of application 0, item id NO_JOB_ID), chosen
//   when the line is made. SelectJob with an empty name chooses it, and
//   with it chosen the line has no selected job. The job lines without it
//   keep a job chosen whenever the device has one.
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ComboLineFactory.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_TextTable.h"

#include <vector>

namespace ABL {

constexpr long COMBO_LINE_USAGE_JOB = 60;
constexpr long COMBO_LINE_DTM_JOB = 61;
constexpr long COMBO_LINE_JOB = 62;

class JobComboLineC : public GUI::ComboLineCtrlC {
public:
    using eDevicesT = AppSystemInfoC::eDevicesT;

    // The item id of "None" on a line that offers it.
    static constexpr long NO_JOB_ID = -1;

    JobComboLineC();

    void SetDevice(eDevicesT device);
    eDevicesT GetDevice() const { return m_device; }
    // False, and the choice as it was, when the device has no job of that
    // name; an empty name chooses "None" on a line that offers it.
    [[nodiscard]] bool SelectJob(const StringC& jobName);
    // The chosen job; false when the device has none.
    [[nodiscard]] bool GetSelectedJob(ODM::DbDatabaseInfoC& info) const;
    // The chosen job's name; empty when none is chosen.
    StringC GetSelectedJobName() const;

protected:
    enum class NoJobT { NOT_OFFERED, OFFERED };
    explicit JobComboLineC(NoJobT noJob);

private:
    void ReadJobs();

    NoJobT m_noJob;
    eDevicesT m_device;
    std::vector<ODM::DbDatabaseInfoC> m_jobs;
};

class DtmJobComboLineC : public JobComboLineC {
public:
    DtmJobComboLineC() : JobComboLineC(NoJobT::OFFERED) {}
};

class UsageJobComboLineC : public JobComboLineC {
public:
    enum UsageT : long { USAGE_MEAS_JOB = 1, USAGE_DATA_JOB = 2 };

    UsageJobComboLineC();

    // Shows the usage's job chosen; another usage than 1 or 2 is refused.
    [[nodiscard]] bool SetUsage(long usage);
    long GetUsage() const { return m_usage; }
    // False, the usage's job as it was, without a chosen job or when it
    // cannot be opened (the reason is AppSystemInfoC::GetLastJobError).
    [[nodiscard]] bool TakeJob();

private:
    void showUsageJob();

    long m_usage = USAGE_MEAS_JOB;
};

// No text of their own in lists of lines.
using JobComboLineFactoryC = ComboLineFactoryC<JobComboLineC, COMBO_LINE_JOB, UTL::TextTableC::NO_TEXT>;
using UsageJobComboLineFactoryC = ComboLineFactoryC<UsageJobComboLineC, COMBO_LINE_USAGE_JOB, UTL::TextTableC::NO_TEXT>;
using DtmJobComboLineFactoryC = ComboLineFactoryC<DtmJobComboLineC, COMBO_LINE_DTM_JOB, UTL::TextTableC::NO_TEXT>;

} // namespace ABL
