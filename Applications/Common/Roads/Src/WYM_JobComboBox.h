#pragma once
// The input of a sub-application's job line: the jobs of the job
// configuration's device and sub kind, the configuration's job chosen. ENTER
// opens the road job list on a screen of its own (the toolkit's chooser);
// the job taken there is chosen in this box, while every other box keeps
// its own when the list closes (the road-job subject, event 5008). The
// project's Jobs page writes the choice back (ApplyToJobConfig) when it
// closes with its confirming result.
//
// Decisions:
// - The box makes its iterator on first use and owns it (the toolkit's
//   box holds it); without a job configuration for its application id
//   there is none.
// - The road job list is the chooser the toolkit owns while it is shown;
//   the box reads the list's choice when the list tells the road-job
//   subject that it closed.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboBoxDyn.h"

namespace ABL {
class DatabaseListIteratorC;
}

namespace WYM {

class JobConfigI;
class RoadJobManagementControllerC;

class JobComboBoxC : public OBS::CommandC, public GUI::ComboBoxDynCtrlC, public GUI::ActivateSelectionI {
public:
    JobComboBoxC();
    ~JobComboBoxC() override;

    void SetApplId(unsigned long applId) { m_applId = applId; }
    unsigned long GetApplId() const { return m_applId; }

    GUI::ListIteratorC* CreateIterator() override;
    void InitIterator() override;
    // Writes the chosen job (or none) and its device into the job configuration.
    void ApplyToJobConfig();

    // The road job list takes the choice over itself (the road-job subject).
    void ActivateSelection() override {}
    GUI::TableDialogC* OpenList() override { return nullptr; }
    // The road job list of the box's device, the box's job chosen; null
    // without a list of jobs or for another sub-application than roads.
    GUI::ControllerC* OpenChooser() override;
    void ChooserClosed(long code) override;

private:
    JobConfigI* jobConfig() const;
    ABL::DatabaseListIteratorC* jobs();
    void OnRoadJobListClosed(unsigned short event, unsigned long code);

    unsigned long m_applId = 0;
    OBS::ObserverC m_observer;
    // The road job list this box opened, while it is shown.
    RoadJobManagementControllerC* m_list = nullptr;
};

} // namespace WYM
