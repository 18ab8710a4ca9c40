#pragma once
// The reference line application: it walks the user through fixed steps,
// each a controller made the first time it is needed and kept until the
// definition is left backwards or the application ends:
//
//   0 begin panel          1 definition of the line or arc
//   2 measure points       3 station and offset of the point to stake
//   4 stake-out            5 grid definition          6 grid stake-out
//
// Which step follows is a table of the step that closed and its code (see
// OnActiveControllerClosed); the definition's task chooses the work after
// it. A step that cannot be made leaves the user on the step that closed.
// The sensor's application makes the steps.
//
// The terrain-model job last chosen on the begin panel is remembered for the
// life of the library; the offsets of the definition (temporary archive
// 10010/7) are reset to 0 at every close, so each start begins without
// offsets.
#include "REF_ConfigModel.h"
#include "REF_RefLineModel.h"

#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Model.h"

namespace REF {

class RefLineApplC : public GUI::ApplicationC, public GUI::ModelHandlerC {
public:
    static constexpr long APPLICATION_NUMBER = 10010;
    static constexpr unsigned short CAPTION_TOKEN = 2;
    static constexpr unsigned short BEGIN_PANEL_TITLE_TOKEN = 3;
    static constexpr unsigned long OFFSETS_ARCHIVE_PART = 7;
    // "A terrain model job is needed for heights from the terrain model".
    static constexpr unsigned long MSG_NO_DTM_JOB = 5204;

    enum StepT : long {
        STEP_BEGIN_PANEL = 0,
        STEP_DEFINITION = 1,
        STEP_SURVEY = 2,
        STEP_STAKE_OFFSETS = 3,
        STEP_STAKEOUT = 4,
        STEP_GRID_DEFINITION = 5,
        STEP_GRID_STAKEOUT = 6
    };
    // Close codes of the steps beyond the framework's.
    static constexpr long CODE_TO_STAKE_OFFSETS = 1001;
    static constexpr long CODE_TO_SURVEY = 1002;

    RefLineApplC();

    void OnActiveControllerClosed(long id, long code) override;
    void OnInitApplication() override;
    void OnApplicationClosed(long code) override;

    // The reference of this run; null before the definition made it.
    RefLineModelC* GetRefLineModel() const { return dynamic_cast<RefLineModelC*>(GetModel()); }
    // The settings of the begin panel's configuration screen; null without
    // a begin panel.
    ConfigModelC* GetConfigModel() const { return m_configModel; }

    // The settings screen on `configuration` (null: a model of its own);
    // without `withDefaults` it offers no defaults key.
    virtual GUI::ControllerC* CreateConfigController(ConfigModelC* configuration, bool withDefaults) = 0;
    // Makes the step when it does not exist yet and makes it the active
    // one; false when it could not be made or shown.
    [[nodiscard]] virtual bool ActivateController(long step, bool activate);
    // Heights from the terrain model need a terrain-model job: false, after
    // message 5204, without one.
    [[nodiscard]] virtual bool CheckDtmJob(const ConfigModelC* configuration);

    // The terrain-model job remembered from the last close; empty before.
    static const StringC& GetDtmJobLastUsed();

protected:
    virtual GUI::ControllerC* CreateBeginPanelController() = 0;
    virtual GUI::ControllerC* CreateDefinitionController() = 0;
    virtual GUI::ControllerC* CreateSurveyController() = 0;
    virtual GUI::ControllerC* CreateStakeOffsetController() = 0;
    virtual GUI::ControllerC* CreateStakeoutController() = 0;
    virtual GUI::ControllerC* CreateGridDefinitionController() = 0;

private:
    // The step after `id` closed with `code`; -1 closes the application.
    long NextStep(long id, long code) const;
    GUI::ControllerC* CreateStep(long step);
    GUI::ControllerC* CreateBeginPanel();

    ConfigModelC* m_configModel = nullptr; // the begin panel's screen holds it
};

} // namespace REF
