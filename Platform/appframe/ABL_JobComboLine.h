#pragma once
// The framework's choice of a job on one device (combo line COMBO_LINE_JOB):
// the device's jobs of kind 0 by job name, in the order the device lists
// them. The survey application base makes and drops its factory with its
// own lines; pages build it by its id.
//
// Decisions of this stand-in:
// - The line lists the default device's jobs when made; SetDevice reads
//   another device's jobs (the chosen job name stays chosen when that
//   device has it).
// - Item ids are positions in the device's list (0 the first).
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_ComboLineFactory.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "uikit/GUI_ComboLine.h"

#include <vector>

namespace ABL {

constexpr long COMBO_LINE_JOB = 62;

class JobComboLineC : public GUI::ComboLineCtrlC {
public:
    using eDevicesT = AppSystemInfoC::eDevicesT;

    JobComboLineC();

    void SetDevice(eDevicesT device);
    eDevicesT GetDevice() const { return m_device; }
    // False, and the choice as it was, when the device has no job of that name.
    [[nodiscard]] bool SelectJob(const StringC& jobName);
    // The chosen job; false when the device has none.
    [[nodiscard]] bool GetSelectedJob(ODM::DbDatabaseInfoC& info) const;
    // The chosen job's name; empty when none is chosen.
    StringC GetSelectedJobName() const;

private:
    void ReadJobs();

    eDevicesT m_device;
    std::vector<ODM::DbDatabaseInfoC> m_jobs;
};

// No text of its own in lists of lines.
using JobComboLineFactoryC = ComboLineFactoryC<JobComboLineC, COMBO_LINE_JOB, 0xFFFF>;

} // namespace ABL
