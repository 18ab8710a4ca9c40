#pragma once
// The page of the begin panel (ABL_BeginPanelController.h has its lines):
// each job line chooses among the jobs of a device, the configuration-set
// line among the stored user sets.
//
// Decisions of this stand-in:
// - A new choice on the set line's box (GUI::ComboBoxDynCtrlC::EV_SELECTED), and ENTER on it
//   (EV_LIST_ASKED, parameter 1), reach OnConfigSetChanged(event, param); the
//   page itself does nothing with them, a derived page rebuilds what
//   depends on the set.
// - A job line's choice is the job's description as the system lists it
//   (an empty one when the device holds no job).
// - ENTER on a job line opens the job screen (ABL_JobManagementController.h)
//   in combo-box mode for the line's device: the job picked there, or made
//   there, is the line's choice when it closes with CONT; otherwise the
//   line keeps its choice. Either way the line reads the device's jobs
//   again.
#include "Api/ODM_DbDatabaseInfo.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace ABL {

class ConfigSetComboBoxCtrlC;

class BeginPanelDialogC : public GUI::StandardDialogC, public OBS::CommandC {
public:
    enum WidgetT : long { W_MEAS_JOB = 1, W_DATA_JOB = 2, W_CONFIG_SET = 7 };

    // The data-job line only when `withDataJob`; each job line first stands
    // on the job its description names (database name, else job name).
    BeginPanelDialogC(const ODM::DbDatabaseInfoC& measJob, bool withDataJob, const ODM::DbDatabaseInfoC& dataJob);

    virtual void OnConfigSetChanged(unsigned short event, unsigned long param);

    [[nodiscard]] ODM::DbDatabaseInfoC GetMeasJob() const;
    // Empty without the data-job line.
    [[nodiscard]] ODM::DbDatabaseInfoC GetDataJob() const;
    [[nodiscard]] bool HasDataJobLine() const { return m_dataJob != nullptr; }
    [[nodiscard]] ConfigSetComboBoxCtrlC* GetConfigSetBox() const { return m_configSet; }
    [[nodiscard]] GUI::ComboLineCtrlC* GetLine(long widgetId) const;

private:
    GUI::ComboLineCtrlC* m_measJob;
    GUI::ComboLineCtrlC* m_dataJob = nullptr;
    ConfigSetComboBoxCtrlC* m_configSet;
    GUI::ComboLineCtrlC* m_configSetLine;
    OBS::ObserverC m_configSetObserver;
};

} // namespace ABL
