#include "STO_StakeoutDialog.h"

#include "STO_StakeoutController.h"

#include "appframe/ABL_DisplayMask.h"
#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_PresentationLoop.h"

namespace STO {

StakeoutDialogC::StakeoutDialogC(unsigned long textApplicationId, StakeoutControllerC* controller,
                                 StakeoutModelC* model, ABL::MapDialogC* mapPage)
    : m_controller(controller), m_mapPage(mapPage),
      m_configObserver(&StakeoutDialogC::OnStakeoutConfigChanged, this),
      m_self(std::make_shared<StakeoutDialogC*>(this))
{
    SetTxtApplicationId(static_cast<unsigned short>(textApplicationId));
    (void)SetModel(dynamic_cast<GUI::ModelC*>(model)); // a stake-out model that is a screen model, or none
}

StakeoutDialogC::~StakeoutDialogC()
{
    m_configObserver.Detach();
    if (!m_mapAdded) {
        delete m_mapPage; // never shown: the pages were not built
    }
}

ABL::SurveyModelC* StakeoutDialogC::GetSurveyModel() const
{
    StakeoutModelC* model = GetStakeoutModel();
    return model != nullptr ? model->GetSurveyModel() : nullptr;
}

void StakeoutDialogC::BuildPages()
{
    if (GUI::BaseDialogC* stake = CreateStakePage()) {
        stake->SetId(StakeoutControllerC::PAGE_STAKE);
        if (!AddPage(stake, TOK_STAKE_TAB)) {
            delete stake;
        }
    }
    if (GUI::BaseDialogC* display = CreateDisplayPage()) {
        display->SetId(StakeoutControllerC::PAGE_DISPLAY);
        if (!AddPage(display, TOK_DISPLAY_TAB)) {
            delete display;
        }
    }
    if (m_mapPage != nullptr) {
        m_mapPage->SetId(StakeoutControllerC::PAGE_MAP);
        m_mapAdded = AddPage(m_mapPage, TOK_MAP_TAB); // the map belongs to no other dialog
    }
}

GUI::BaseDialogC* StakeoutDialogC::CreateDisplayPage()
{
    const StakeoutModelC* model = GetStakeoutModel();
    if (model == nullptr || model->GetConfigModel() == nullptr) {
        return nullptr;
    }
    const StringC mask = model->GetConfigModel()->GetDisplayMask();
    for (long index = 0; index < ABL::DisplayMaskDialogC::MASK_COUNT; ++index) {
        StringC name;
        if (ABL::DisplayMaskDialogC::GetMaskName(index, 0, name) && name == mask) {
            auto* page = new ABL::DisplayMaskDialogC(index, 0, GetSurveyModel());
            page->SetTxtApplicationId(GetTxtApplicationId());
            return page;
        }
    }
    return nullptr;
}

void StakeoutDialogC::OnDisplayMaskConfigChanged()
{
    const int shown = GetActivePage();
    const int before = GetPageCount();
    GUI::BaseDialogC* display = CreateDisplayPage();
    if (display == nullptr && before != 3) {
        return; // no display page before or after
    }
    // The pages behind the stake page are laid again: the new display page
    // (if any) in place of the old one, then the map.
    int index = -1;
    GUI::BaseDialogC* map = GetDialogForId(StakeoutControllerC::PAGE_MAP, index) != nullptr ? RemovePage(index) : nullptr;
    if (GetDialogForId(StakeoutControllerC::PAGE_DISPLAY, index) != nullptr) {
        (void)DestroyPage(index); // found just now
    }
    if (display != nullptr) {
        display->SetId(StakeoutControllerC::PAGE_DISPLAY);
        if (!AddPage(display, TOK_DISPLAY_TAB)) {
            delete display;
        }
    }
    if (map != nullptr) {
        m_mapAdded = AddPage(map, TOK_MAP_TAB); // taken back: its id is free again
    }
    const int after = GetPageCount();
    int select = shown;
    if (shown == 0) {
        select = 0;
    } else if (before == 3 && after != 3) {
        select = shown - 1;
    } else if (before < 3 && after != before) {
        select = shown + 1;
    }
    if (select != GetActivePage()) {
        (void)SelectPage(select); // one of the pages there are
    }
}

void StakeoutDialogC::FollowDisplayMaskLater()
{
    const std::weak_ptr<StakeoutDialogC*> self = m_self;
    GUI::PresentationLoopC::Post([self] {
        if (const std::shared_ptr<StakeoutDialogC*> dialog = self.lock()) {
            (*dialog)->OnDisplayMaskConfigChanged();
        }
    });
}

void StakeoutDialogC::OnInitDialog()
{
    BuildPages();
    SetDialogTitle();
    StakeoutModelC* model = GetStakeoutModel();
    StringC title;
    if (model != nullptr && model->GetString(HandOver::MAIN_TITLE, title)) {
        SetTitleStr(title);
    }
    GUI::TabbedDialogC::OnInitDialog();
    if (model != nullptr && model->GetConfigModel() != nullptr) {
        m_configObserver.AddSubject(model->GetConfigModel()->GetSubject());
    }
    m_configObserver.AddSubject(ABL::GetConfigSubject());
}

void StakeoutDialogC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    if (m_mapPage != nullptr && m_controller != nullptr) {
        int mapIndex = -1;
        if (!m_controller->GetManualStakeout() && GetDialogForId(StakeoutControllerC::PAGE_MAP, mapIndex) != nullptr &&
            mapIndex == newIndex) {
            (void)m_controller->SelectDesignPointInMap(); // no design point: nothing selected
        }
        m_controller->RefreshTrackPos();
    }
    GUI::TabbedDialogC::OnTabChange(newIndex, oldIndex);
}

void StakeoutDialogC::OnShow()
{
    if (m_controller != nullptr) {
        m_controller->AttachToPositionSubject();
    }
    GUI::TabbedDialogC::OnShow();
}

} // namespace STO
