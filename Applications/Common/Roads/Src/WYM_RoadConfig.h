#pragma once
// The roads application's sub-application configuration (application
// 10040, name token 1): its job configuration and the container of its
// set-out methods, and the models it names in the registry (3 the road
// configuration, 4 the task wizard). The plug-in creates it when it is
// loaded and destroys it when it is unloaded (SetUpRoadsPlugin).
//
// Decisions:
// - It owns the entries of its main, configuration and set-out menus
//   (WYM_MenuConfig.h) and the panel texts of the roads' screens
//   (WYM_InfoPageConfig.h).
// - The job configuration is the road job's (WYM_JobConfig.h).
#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_MenuConfig.h"
#include "WYM_SetoutMethod.h"

#include "utilkit/String.h"

#include <memory>

namespace WYM {

// The fifteen road methods, in this index order: stake and check
// stringline, individual stringline, cross slope, slope, manual slope,
// crown and layer, then the DTM check.
class RoadSetoutMethodContainerC : public SetoutMethodContainerC {
public:
    RoadSetoutMethodContainerC();
};

class RoadConfigC : public ConfigI {
public:
    RoadConfigC();
    ~RoadConfigC() override;

    JobConfigI* GetJobConfig() const override { return m_jobConfig.get(); }
    RoadJobConfigC* GetRoadJobConfig() const { return m_jobConfig.get(); }
    SetoutMethodContainerC* GetSetoutMethodContainer() const override { return m_methods.get(); }
    MenuConfigC* GetMainMenuConfig() const override { return m_mainMenu.get(); }
    MenuConfigC* GetConfigMenuConfig() const override { return m_configMenu.get(); }
    MenuConfigC* GetStakeMenuConfig() const override { return m_stakeMenu.get(); }
    MenuConfigC* GetCheckMenuConfig() const override { return m_checkMenu.get(); }
    PanelInfoC* GetPanelInfo() const override { return m_panelInfo.get(); }
    unsigned long GetModelId(long kind) const override;

private:
    std::unique_ptr<RoadJobConfigC> m_jobConfig;
    std::unique_ptr<RoadSetoutMethodContainerC> m_methods;
    std::unique_ptr<RoadMainMenuConfigC> m_mainMenu;
    std::unique_ptr<RoadConfigMenuConfigC> m_configMenu;
    std::unique_ptr<RoadStakeMenuConfigC> m_stakeMenu;
    std::unique_ptr<RoadCheckMenuConfigC> m_checkMenu;
    std::unique_ptr<PanelInfoC> m_panelInfo;
};

// The plug-in's set-up: the road configuration in the configuration
// container and the road configuration (3), project configuration (2) and
// task wizard (4) models in the registry; and its tear-down, which
// destroys the configuration and empties both.
void SetUpRoadsPlugin();
void TearDownRoadsPlugin();

} // namespace WYM
