#pragma once
// The project settings screen (controller 2002): the General page of the
// project configuration model (WYM_ProjectConfigModel.h) and, on sensor
// platform 0 only, its positioning page, stored in the record (10040, 8)
// by the framework's settings screen (ABL_AppConfigController.h). The
// positioning settings are stored and read on every platform.
//
// Pages (line ids in screen order):
// - General (11): display mask 1, chain format 2, slope format 3, grade
//   format 5, grade sign convention 6.
// - Positioning: mode 1, a half empty line, limits A to D 2 to 5, choices
//   A and B 6 and 7; modes 3 and 4 enable lines 2 to 7.
// Each page stores only the values that changed, marks the model modified
// and tells the model's subject the events of WYM_ProjectConfigModel.h.
//
// Decisions:
// - A record handed to the screen in another version, or none (F5), puts
//   the defaults in place.
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigController.h"

namespace ABL {
class DisplayMaskCtrlC;
}

namespace WYM {

class ProjectPageC : public SettingsPageC {
public:
    ProjectPageC(ProjectConfigModelC* model, long pageId) : SettingsPageC(model, pageId) {}
    ProjectConfigModelC* GetProjectConfigModel() const;

protected:
    // Marks the model modified.
    void Changed();
};

class ProjectGeneralPageDialogC : public ProjectPageC {
public:
    static constexpr long PAGE_ID = 11;
    enum LineT : long { LINE_MASK = 1, LINE_CHAIN = 2, LINE_SLOPE = 3, LINE_GRADE = 5, LINE_SIGN = 6 };

    explicit ProjectGeneralPageDialogC(ProjectConfigModelC* model);
    void RefreshControls() override;
    void UpdateData() override;

private:
    ABL::DisplayMaskCtrlC* m_mask = nullptr;
};

class PositPageDialogC : public ProjectPageC {
public:
    enum LineT : long { LINE_MODE = 1, LINE_LIMIT_A = 2, LINE_LIMIT_D = 5, LINE_CHOICE_A = 6, LINE_CHOICE_B = 7 };

    explicit PositPageDialogC(ProjectConfigModelC* model);
    void RefreshControls() override;
    void UpdateData() override;

private:
    void ModeRule();
    void OnModeChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_modeObserver;
};

class ProjectConfigControllerC : public BaseConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 2002;
    static constexpr long TABS_ID = 10;

    ProjectConfigControllerC();
    void OnInitController() override;

protected:
    void UpdateModel(unsigned long part, CPI::ArchiveC* archive) override;
    void ReadModel(unsigned long part, CPI::ArchiveC* archive) override;

private:
    ProjectConfigModelC* GetProjectConfigModel() const;
};

} // namespace WYM
