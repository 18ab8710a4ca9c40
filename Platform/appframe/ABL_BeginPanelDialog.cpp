#include "appframe/ABL_BeginPanelDialog.h"

#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "appframe/ABL_JobManagementController.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_ComboLine.h"
#include "utilkit/UTL_Format.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_JOB = 6414;
constexpr unsigned short TOK_DATA_JOB = 5702;
constexpr unsigned short TOK_CONFIG_SET = 7850;

// The jobs of kind 0 on one device; first on the job a description names.
// ENTER opens the job screen to pick one on (or to make a new one).
class JobChoiceC : public GUI::ComboBoxDynCtrlC, public GUI::ActivateSelectionI {
public:
    JobChoiceC(AppSystemInfoC::eDevicesT device, const ODM::DbDatabaseInfoC& first) : m_device(device), m_first(first)
    {
    }

    GUI::TableDialogC* OpenList() override { return nullptr; }
    GUI::ControllerC* OpenChooser() override
    {
        m_chooser = new JobManagementControllerC;
        m_chooser->PickFor(m_device, Chosen());
        return m_chooser;
    }
    void ActivateSelection() override {}
    void ChooserClosed(long code) override
    {
        // The jobs are read again: the screen may have made or deleted some.
        const ODM::DbDatabaseInfoC shown = Chosen();
        const ODM::DbDatabaseInfoC picked = m_chooser != nullptr && code == GUI::EC_KEY_CONT ? m_chooser->GetChosenJob() : shown;
        m_chooser = nullptr; // the toolkit ends it
        m_first = picked;
        (void)Reload(); // the line makes its jobs itself: never refused
        InitIterator();
        Changed();
    }

    GUI::ListIteratorC* CreateIterator() override { return new DatabaseListIteratorC(m_device, 0, 0); }
    void InitIterator() override
    {
        GUI::ListIteratorC* jobs = GetIterator();
        const char* database = m_first.GetDatabaseName();
        const char16_t* job = m_first.GetJobName();
        if (database != nullptr && *database != 0) {
            (void)jobs->SearchUnique(StringC(UTL::WidenUtf8(database))); // else the list's first
        } else if (job != nullptr && *job != 0) {
            (void)jobs->Search(StringC(job), false);
        }
    }

    ODM::DbDatabaseInfoC Chosen()
    {
        auto* jobs = static_cast<DatabaseListIteratorC*>(GetIterator());
        return jobs != nullptr ? jobs->GetDbDatabaseInfo() : ODM::DbDatabaseInfoC();
    }

private:
    AppSystemInfoC::eDevicesT m_device;
    ODM::DbDatabaseInfoC m_first;
    // While the job screen is open.
    JobManagementControllerC* m_chooser = nullptr;
};

GUI::ComboLineCtrlC* newDynamicListLine(long id, unsigned short token, GUI::EditCtrlC* input)
{
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_ComboBoxDyn);
    (void)line->SetInputCtrl(input); // never null here
    line->SetId(id);
    line->SetTextTok(token);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    return line;
}

ODM::DbDatabaseInfoC chosenJob(const GUI::ComboLineCtrlC* line)
{
    return line != nullptr ? static_cast<JobChoiceC*>(line->GetInputCtrl())->Chosen() : ODM::DbDatabaseInfoC();
}

} // namespace

BeginPanelDialogC::BeginPanelDialogC(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                     const ODM::DbDatabaseInfoC& dataJob)
    : m_measJob(newDynamicListLine(W_MEAS_JOB, TOK_JOB,
                        new JobChoiceC(AppSystemInfoC::Instance()->GetMeasJobDevice(), measJob))),
      m_configSet(new ConfigSetComboBoxCtrlC), m_configSetLine(newDynamicListLine(W_CONFIG_SET, TOK_CONFIG_SET, m_configSet)),
      m_configSetObserver(&BeginPanelDialogC::OnConfigSetChanged, this)
{
    (void)AddCtrl(m_measJob); // a new line with an id of its own: never refused
    if (withDataJob) {
        m_dataJob = newDynamicListLine(W_DATA_JOB, TOK_DATA_JOB,
                            new JobChoiceC(AppSystemInfoC::Instance()->GetDataJobDevice(), dataJob));
        (void)AddCtrl(m_dataJob); // a new line with an id of its own: never refused
    }
    InsertEmptyLine();
    (void)AddCtrl(m_configSetLine); // a new line with an id of its own: never refused
    m_configSetObserver.Attach(m_configSet->GetSubject());
}

void BeginPanelDialogC::OnConfigSetChanged(unsigned short, unsigned long) {}

ODM::DbDatabaseInfoC BeginPanelDialogC::GetMeasJob() const
{
    return chosenJob(m_measJob);
}

ODM::DbDatabaseInfoC BeginPanelDialogC::GetDataJob() const
{
    return chosenJob(m_dataJob);
}

GUI::ComboLineCtrlC* BeginPanelDialogC::GetLine(long widgetId) const
{
    switch (widgetId) {
    case W_MEAS_JOB:
        return m_measJob;
    case W_DATA_JOB:
        return m_dataJob;
    case W_CONFIG_SET:
        return m_configSetLine;
    default:
        // A line a derived page added.
        return dynamic_cast<GUI::ComboLineCtrlC*>(const_cast<BeginPanelDialogC*>(this)->Find(widgetId, false));
    }
}

} // namespace ABL
