#pragma once
// The road job screens: the road job list (the road jobs of one device, F6
// the other) of the active job-management configuration, which takes
// (F1), creates (F2), edits (F3) and deletes (F4) road jobs, and the new and
// edit road job screens (2014): a tabbed dialog of a General page
// (WYM_JobGeneralPage.h) and a Layers page listing the road job's layers
// with the number of their lines.
//
// Decisions:
// - The list offers F2 (NEW): the new road job screen is reached from it.
// - F1 on an empty list closes with 2: no choice was made.
// - A layer row whose record cannot be read is not shown (the error is
//   logged and told).
// - The edit screen holds the road job's database open while it is shown
//   and stores through it; the Layers page lists from it.
// - Started on its own (from the roads main menu) the edit screen edits
//   the road job of the active job-management configuration, the roads
//   configuration's when none is active.
// - A new road job is made whole in one commit (CreateJobDatabase).
// - F3 on the Layers page of the edit screen opens the layer viewer
//   (WYM_LayerViewer.h) on the held database.
#include "WYM_JobGeneralPage.h"
#include "WYM_JobListDialog.h"
#include "WYM_ProjectManagement.h"

#include "appframe/ABL_DatabaseDynList.h"
#include "appframe/ABL_GenericFeatureList.h"

#include "Api/ODM_DbDatabaseInfo.h"
#include "Api/ODM_DbJob.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

#include <functional>
#include <memory>

namespace ODM {
class DbConnectionC;
class DbDatabaseC;
} // namespace ODM

namespace WYM {

class JobConfigI;

// The job configuration whose road jobs the screens list, or null.
JobConfigI* GetActiveJobMgmtJobConfig();

// The road job list's choice.
class JobsModelC : public GUI::ModelC {
public:
    JobsModelC();

    const ODM::DbDatabaseInfoC& GetJobInfo() const { return m_info; }
    void SetJobInfo(const ODM::DbDatabaseInfoC* info) { m_info = info != nullptr ? *info : ODM::DbDatabaseInfoC(); }
    eDevicesT GetDevice() const { return m_device; }
    void SetDevice(eDevicesT device) { m_device = device; }
    const StringC& GetChosenName() const { return m_chosenName; }
    void SetChosenName(const StringC& name) { m_chosenName = name; }
    const StringC& GetInitialName() const { return m_initialName; }
    void SetInitialName(const StringC& name) { m_initialName = name; }
    eDevicesT GetInitialDevice() const { return m_initialDevice; }
    void SetInitialDevice(eDevicesT device) { m_initialDevice = device; }

private:
    ODM::DbDatabaseInfoC m_info;
    eDevicesT m_device;
    StringC m_chosenName;
    StringC m_initialName;
    eDevicesT m_initialDevice;
};

// The road job a new or edit screen works on.
class RoadJobModelC : public GUI::ModelC {
public:
    // The road job of the active job-management configuration.
    RoadJobModelC();

    const ODM::DbDatabaseInfoC& GetJobInfo() const { return m_info; }
    void SetJobInfo(const ODM::DbDatabaseInfoC* info) { m_info = info != nullptr ? *info : ODM::DbDatabaseInfoC(); }
    const ODM::DbJobC& GetJob() const { return m_job; }
    ODM::DbJobC& GetJob() { return m_job; }
    void SetJob(const ODM::DbJobC* job);
    eDevicesT GetDevice() const { return m_device; }
    void SetDevice(eDevicesT device) { m_device = device; }
    JobRenameC& GetRename() { return m_rename; }

private:
    ODM::DbDatabaseInfoC m_info;
    ODM::DbJobC m_job;
    eDevicesT m_device;
    JobRenameC m_rename;
};

class RoadJobMainDialogC : public JobListDialogC {
public:
    RoadJobMainDialogC(eDevicesT device, JobsModelC* model);

protected:
    bool GetInitialName(StringC& name) const override;
    void OnRowAccepted() override;

private:
    JobsModelC* m_model;
};

class RoadJobManagementControllerC : public GUI::ControllerC {
public:
    static constexpr long PAGE_MEMORY = 4096;
    static constexpr long PAGE_CF_CARD = 4097;
    static constexpr long NEW_ROAD_JOB = 0;
    static constexpr long EDIT_ROAD_JOB = 1;
    static constexpr long CODE_TO_CF_CARD = 55;
    static constexpr long CODE_TO_MEMORY = 56;

    RoadJobManagementControllerC(eDevicesT device, bool comboBoxMode);

    JobsModelC* GetJobsModel() const;
    RoadJobMainDialogC* GetMainDialog() const;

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

    eDevicesT m_device;
};

class LayerListCtrlC : public ABL::GenericFeatureListCtrlC {
public:
    static constexpr unsigned char LAYER_FEATURE_TYPE = 2;

    LayerListCtrlC();
    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
    virtual void InitColumns();
};

class RoadJobGeneralDialogC : public JobGeneralPageC {
public:
    RoadJobGeneralDialogC(int mode, RoadJobModelC* model);

    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    GUI::InputValidationC::ResultT ValidateInput(GUI::BaseCtrlC*& failed) override;

private:
    RoadJobModelC* m_model;
};

class RoadJobLayerDialogC : public GUI::TableDialogC {
public:
    RoadJobLayerDialogC();

    LayerListCtrlC* GetLayerList() const;
    // Who opens the layer F3 views (the edit screen); none: F3 does nothing.
    void SetLayerOpener(std::function<void(const ODM::DbFeatureRefC&)> opener) { m_opener = std::move(opener); }
    void OnF3Pressed() override;

private:
    std::function<void(const ODM::DbFeatureRefC&)> m_opener;
};

class RoadJobTabbedDialogC : public GUI::TabbedDialogC {
public:
    RoadJobTabbedDialogC(int mode, RoadJobModelC* model);

    RoadJobLayerDialogC* GetLayerPage() const { return m_layers; }
    void OnDialogActivated() override;
    void OnDialogClosed(long code) override;
    bool OnPreSelectTab(unsigned char newIndex, unsigned char oldIndex) override;
    // The General page's check, that page shown when it refuses.
    [[nodiscard]] bool Validate();

private:
    int m_mode;
    RoadJobModelC* m_model;
    RoadJobGeneralDialogC* m_general;
    RoadJobLayerDialogC* m_layers;
};

class NewRoadJobControllerC : public GUI::ControllerC {
public:
    NewRoadJobControllerC();

    RoadJobModelC* GetRoadJobModel() const;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;
};

class EditRoadJobControllerC : public GUI::ControllerC {
public:
    static constexpr long CONTROLLER_ID = 2014;
    static constexpr long LAYER_VIEWER = 0;

    EditRoadJobControllerC();
    ~EditRoadJobControllerC() override;

    RoadJobModelC* GetRoadJobModel() const;
    // The road job's database while the screen is shown, else null.
    ODM::DbDatabaseC* GetDatabase() const { return m_database.get(); }

    void OnActiveControllerClosed(long id, long code) override;
    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    void OnF1Pressed() override;
    // Shows `layer` of the held road job in the layer viewer.
    void OpenLayer(const ODM::DbFeatureRefC& layer);

private:
    void release();

    std::unique_ptr<ODM::DbConnectionC> m_connection;
    std::unique_ptr<ODM::DbDatabaseC> m_database;
};

} // namespace WYM
