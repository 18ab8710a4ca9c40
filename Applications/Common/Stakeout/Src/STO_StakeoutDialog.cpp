/*
 * Builds the tabbed stake-out dialog and links its pages to the controller and the model.
 * Initialisation creates the stake, display and map pages, sets the title, and only then starts
 * listening for setting changes. Showing the dialog connects the controller to the position
 * stream, and activating it prepares quick coding. Key presses go through the quick-code handler,
 * which reports a completed code through a subject. The map page comes from outside, and a flag
 * records whether the dialog's pages have taken it over.
 */
#include "STO_StakeoutDialog.h"

#include "STO_DisplayMaskPage.h"
#include "STO_StakeoutController.h"

#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_PresentationLoop.h"

namespace STO {

// The map page belongs to this object from here until BuildPages adds it. The model may be null:
// quick coding then gets no survey model, and the later steps check for it.
StakeoutDialogC::StakeoutDialogC(unsigned long textApplicationId, StakeoutControllerC* controller,
                                 StakeoutModelC* model, ABL::MapDialogC* mapPage)
    : m_controller(controller), m_mapPage(mapPage),
      m_configObserver(&StakeoutDialogC::OnStakeoutConfigChanged, this),
      m_quickCodes(model != nullptr ? model->GetSurveyModel() : nullptr),
      m_self(std::make_shared<StakeoutDialogC*>(this))
{
    SetTxtApplicationId(static_cast<unsigned short>(textApplicationId));
    (void)SetModel(dynamic_cast<GUI::ModelC*>(model)); // a stake-out model that is a screen model, or none
}

StakeoutDialogC::~StakeoutDialogC()
{
    m_configObserver.Detach();
    // Once added, the map page is no longer deleted here; doing so would destroy it twice.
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
        // A refused page stays with the caller, hence the delete.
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
    // Without settings there is no display mask to build from; BuildPages then leaves this tab
    // out.
    if (model == nullptr || model->GetConfigModel() == nullptr) {
        return nullptr;
    }
    return DisplayMaskPageC::Create(model->GetConfigModel()->GetDisplayMask(), GetSurveyModel(),
                                    GetTxtApplicationId());
}

void StakeoutDialogC::OnDisplayMaskConfigChanged()
{
    const bool mapAdded = DisplayMaskPageC::Replace(*this, CreateDisplayPage(), TOK_MAP_TAB);
    // The flag changes only for a map that was already added. One that never was stays marked so,
    // and the destructor still deletes it.
    if (m_mapPage != nullptr && m_mapAdded) {
        m_mapAdded = mapAdded;
    }
}

void StakeoutDialogC::FollowDisplayMaskLater()
{
    // The posted call holds a weak reference instead of the dialog itself. If the dialog is
    // destroyed before the call runs, the lock fails and nothing happens.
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
    // A title handed over by the opener replaces the default one set just before.
    if (model != nullptr && model->GetString(HandOver::MAIN_TITLE, title)) {
        SetTitleStr(title);
    }
    GUI::TabbedDialogC::OnInitDialog();
    if (model != nullptr && model->GetConfigModel() != nullptr) {
        m_configObserver.AddSubject(model->GetConfigModel()->GetSubject());
    }
    m_configObserver.AddSubject(ABL::GetConfigSubject());
}

void StakeoutDialogC::OnDialogActivated()
{
    GUI::TabbedDialogC::OnDialogActivated();
    m_quickCodes.InitQuickCoding();
}

bool StakeoutDialogC::OnKeyPress(char16_t key, bool pressed)
{
    bool taken = false;
    // Two separate results: the return value goes back to the caller, while `taken` decides
    // whether observers are notified.
    const bool passOn = m_quickCodes.TakeKey(GetShownPage(), key, pressed, taken);
    if (taken) {
        m_quickCodeSubject.Notify(ABL::QuickCodeHandlerC::EV_QUICK_CODE_TAKEN, 0);
    }
    return passOn;
}

void StakeoutDialogC::OnTabChange(unsigned char newIndex, unsigned char oldIndex)
{
    if (m_mapPage != nullptr && m_controller != nullptr) {
        int mapIndex = -1;
        // The map's index is looked up because it depends on which pages were added: without the
        // display page, it moves one place forward.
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
