#pragma once
// The project screens: the project list (the projects of one device, F6
// the other), which chooses, creates (F2), edits (F3) and deletes (F4)
// projects, and the new-project and edit-project screens (2013), a tabbed
// dialog of a General page (WYM_JobGeneralPage.h) and a Jobs page (the
// project's data, measurement and DTM jobs and each sub-application's
// job). The stored form and the current project: WYM_ProjectManagement.h.
//
// Decisions:
// - The Jobs page's data job is the framework's job line of the data job
//   usage (line 60), its measurement job a framework job line (line 62) and
//   its DTM job the framework's DTM job line (line 61), on which the
//   project may have no DTM job; the page only reads what they show, it
//   activates nothing.
// - A device without a project gets the default project when its page is
//   shown; with one device available F6 is not defined.
// - Deleting a project releases whichever project is current; a project
//   the process holds open otherwise is not deleted.
#include "WYM_JobGeneralPage.h"
#include "WYM_JobListDialog.h"
#include "WYM_ProjectManagement.h"

#include "appframe/ABL_DatabaseDynList.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

namespace WYM {

class ProjectMainDialogC : public JobListDialogC {
public:
    ProjectMainDialogC(eDevicesT device, ProjectModelC* model);

protected:
    bool GetInitialName(StringC& name) const override;
    void OnRowAccepted() override;

private:
    ProjectModelC* m_model;
};

class NewProjectControllerC;
class EditProjectControllerC;
class ProjectGeneralDialogC;
class ProjectJobsDialogC;

class ProjectManagementControllerC : public GUI::ControllerC, public LogHeaderC {
public:
    static constexpr long PAGE_MEMORY = 4096;
    static constexpr long PAGE_CF_CARD = 4097;
    static constexpr long NEW_PROJECT = 0;
    static constexpr long EDIT_PROJECT = 1;
    static constexpr long CODE_TO_CF_CARD = 55;
    static constexpr long CODE_TO_MEMORY = 56;

    explicit ProjectManagementControllerC(bool comboBoxMode = false);

    ProjectModelC* GetProjectModel() const;
    ProjectMainDialogC* GetMainDialog() const;

    void OnActiveDialogClosed(long id, long code) override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    virtual void UpdateTitleAndKeys();
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnF6Pressed() override;
    void OnSHF6Pressed() override;

private:
    static long PageOf(eDevicesT device);
    // Shows the device's page (the default project made on an empty device).
    void ShowPage(eDevicesT device);

    bool m_hasDevice = false;
};

class ProjectTabbedDialogC : public GUI::TabbedDialogC {
public:
    ProjectTabbedDialogC(int mode, ProjectModelC* model);

    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    // The pages' check, the General page shown when it refuses.
    [[nodiscard]] bool Validate();

private:
    int m_mode;
    ProjectModelC* m_model;
    // Shown since its opening: the showing that follows a list opened from
    // one of its lines keeps the page and what was typed.
    bool m_open = false;
    ProjectGeneralDialogC* m_general;
    ProjectJobsDialogC* m_jobs;
};

class ProjectGeneralDialogC : public JobGeneralPageC {
public:
    ProjectGeneralDialogC(int mode, ProjectModelC* model);

    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

private:
    ProjectModelC* m_model;
};

class ProjectJobsDialogC : public GUI::StandardDialogC {
public:
    static constexpr long LINE_DATA_JOB = 1;
    static constexpr long LINE_MEAS_JOB = 2;
    static constexpr long LINE_DTM_JOB = 3;
    static constexpr long LINE_FIRST_SUB_JOB = 4;

    explicit ProjectJobsDialogC(ProjectModelC* model);

    void MarkFresh() { m_fresh = true; }
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*&) override { return GUI::InputValidationC::IV_Valid; }

private:
    // The lines from the model's job context; a job the device lacks leaves the line's default.
    void ShowJobs();

    ProjectModelC* m_model;
    std::vector<GUI::ComboLineCtrlC*> m_jobLines; // data, measurement, DTM
    std::vector<GUI::ComboLineCtrlC*> m_subJobLines;
    bool m_fresh = true;
};

class NewProjectControllerC : public GUI::ControllerC {
public:
    NewProjectControllerC();

    ProjectModelC* GetProjectModel() const;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;
};

class EditProjectControllerC : public GUI::ControllerC, public LogHeaderC {
public:
    static constexpr long CONTROLLER_ID = 2013;

    EditProjectControllerC();

    ProjectModelC* GetProjectModel() const;
    void SetActivate(bool activate) { m_activate = activate; }
    void OnInitController() override;
    void OnControllerActivated() override;
    void OnF1Pressed() override;

private:
    bool m_activate = true;
};

} // namespace WYM
