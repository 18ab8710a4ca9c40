#pragma once
// The stake-out's tabbed dialog (dialog 0 of the stake-out controller): the
// stake page, the page of the settings' display mask and the map, laid out
// as STO_DisplayMaskPage.h says. The sensor's dialog makes the stake page
// and the title and follows the settings' changes. Quick coding
// (ABL_QuickCodeHandler.h) on the survey model: the job's table is read at
// each activation, and a digit key it takes is told on the quick-code
// subject, on which the controller stores with a point code or opens a line
// or an area.
#include "STO_DisplayMaskPage.h"
#include "STO_StakeoutModel.h"

#include "appframe/ABL_QuickCodeHandler.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"

#include <memory>

namespace ABL {
class MapDialogC;
class SurveyModelC;
}

namespace STO {

class StakeoutControllerC;

class StakeoutDialogC : public OBS::CommandC, public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TOK_STAKE_TAB = 16;
    static constexpr unsigned short TOK_MAP_TAB = 17;
    static constexpr unsigned short TOK_DISPLAY_TAB = DisplayMaskPageC::TOK_DISPLAY_TAB;

    StakeoutDialogC(unsigned long textApplicationId, StakeoutControllerC* controller, StakeoutModelC* model,
                    ABL::MapDialogC* mapPage);
    ~StakeoutDialogC() override;

    ABL::SurveyModelC* GetSurveyModel() const;
    StakeoutModelC* GetStakeoutModel() const { return dynamic_cast<StakeoutModelC*>(GetModel()); }
    OBS::SubjectC* GetQuickCodeSubject() { return &m_quickCodeSubject; }
    StakeoutControllerC* GetStakeController() const { return m_controller; }
    ABL::MapDialogC* GetMapPage() const { return m_mapPage; }

    // The pages: stake page, display page, map.
    void BuildPages();
    // The display mask of the settings changed: the display page follows.
    void OnDisplayMaskConfigChanged();
    // As OnDisplayMaskConfigChanged once the settings keep the new mask:
    // they announce it (5000) before they store it.
    void FollowDisplayMaskLater();

    virtual void OnStakeoutConfigChanged(unsigned short event, unsigned long param) = 0;
    virtual GUI::BaseDialogC* CreateStakePage() = 0;
    // The page of the settings' display mask; null when it is none of the
    // framework's masks 0 to 3.
    virtual GUI::BaseDialogC* CreateDisplayPage();
    virtual void SetDialogTitle() = 0;

    void OnInitDialog() override;
    void OnDialogActivated() override;
    bool OnKeyPress(char16_t key, bool pressed) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    void OnShow() override;

private:
    StakeoutControllerC* m_controller;
    ABL::MapDialogC* m_mapPage;
    // The dialog owns the map page from the start: once added, as a page.
    bool m_mapAdded = false;
    OBS::MultipleObserverC m_configObserver;
    OBS::SubjectC m_quickCodeSubject;
    ABL::QuickCodeHandlerC m_quickCodes;
    // Gone with the dialog: what was posted for it then does nothing.
    std::shared_ptr<StakeoutDialogC*> m_self;
};

} // namespace STO
