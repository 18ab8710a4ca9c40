/*
 * Builds the tabs of the survey dialog and keeps them in step with the task and the settings. The
 * pages are laid at initialisation and checked again at each activation, but rebuilt only when the
 * task changes between line and arc. A configuration event replaces just the display page. The
 * survey and map pages live as long as the dialog, while the display page is made anew each time.
 * Pages that were added are left to the tabbed dialog, so the destructor deletes only those that
 * were not.
 */
#include "REF_SurveyDialog.h"

#include "REF_RefLineModel.h"
#include "REF_SurveyModel.h"
#include "REF_SurveyPage.h"

#include "STO_DisplayMaskPage.h"
#include "STO_Types.h"

#include "appframe/ABL_FrameworkSubjects.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_SurveyModel.h"

#include <algorithm>

namespace REF {

SurveyDialogC::SurveyDialogC(unsigned short textApplicationId, GUI::ModelC* model, ABL::MapDialogC* mapPage)
    : m_surveyPage(new SurveyPageDialogC(textApplicationId, model)),
      m_mapPage(mapPage),
      m_configObserver(&SurveyDialogC::OnConfigChanged, this),
      m_quickCodes(dynamic_cast<ABL::SurveyModelC*>(model))
{
    SetTxtApplicationId(textApplicationId);
    SetTitleTok(TOK_TITLE);
    (void)SetModel(model); // a dialog takes any model
    // The destructor looks the page up by this id to learn whether it was added.
    m_surveyPage->SetId(STO::DisplayMaskPageC::PAGE_MAIN);
}

SurveyDialogC::~SurveyDialogC()
{
    // Detached first, so that no configuration event reaches a dialog whose pages are being
    // deleted.
    m_configObserver.Detach();
    int index = -1;
    if (GetDialogForId(STO::DisplayMaskPageC::PAGE_MAIN, index) == nullptr) {
        delete m_surveyPage; // never laid as a page
    }
    if (!m_mapAdded) {
        delete m_mapPage;
    }
}

SurveyModelC* SurveyDialogC::Part() const
{
    return dynamic_cast<SurveyModelC*>(GetModel());
}

SurveyPageDialogC* SurveyDialogC::GetSurveyPage() const
{
    return m_surveyPage;
}

// A missing model or reference gives the line tab. The result is never 0, the initial m_surveyTab,
// so the first LayPages always lays the pages.
unsigned short SurveyDialogC::SurveyTab() const
{
    const SurveyModelC* part = Part();
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    return reference != nullptr && reference->IsArcTask() ? TOK_ARC_TAB : TOK_LINE_TAB;
}

// The caller takes over the page. Null means that there is no display tab, not an error.
GUI::BaseDialogC* SurveyDialogC::CreateDisplayPage()
{
    const SurveyModelC* part = Part();
    const RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    if (reference == nullptr || reference->GetConfiguration() == nullptr) {
        return nullptr;
    }
    return STO::DisplayMaskPageC::Create(reference->GetConfiguration()->GetDisplayMaskName(),
                                         dynamic_cast<ABL::SurveyModelC*>(GetModel()), GetTxtApplicationId());
}

void SurveyDialogC::LayPages()
{
    const unsigned short tab = SurveyTab();
    if (tab == m_surveyTab) {
        return;
    }
    // A negative active page counts as the first one.
    const int shown = std::max(GetActivePage(), 0);
    // The pages are taken back and laid again behind the survey page's tab.
    while (GetPageCount() > 0) {
        GUI::BaseDialogC* page = RemovePage(GetPageCount() - 1);
        if (page != m_surveyPage && page != m_mapPage) {
            delete page; // the display page: made anew below
        }
    }
    m_surveyTab = tab;
    if (!AddPage(m_surveyPage, tab)) {
        return; // a page with its own id: never refused
    }
    if (GUI::BaseDialogC* display = CreateDisplayPage()) {
        display->SetId(STO::DisplayMaskPageC::PAGE_DISPLAY);
        if (!AddPage(display, STO::DisplayMaskPageC::TOK_DISPLAY_TAB)) {
            delete display;
        }
    }
    if (m_mapPage != nullptr) {
        m_mapPage->SetId(STO::DisplayMaskPageC::PAGE_MAP);
        // Decides in the destructor whether the map page still has to be deleted there.
        m_mapAdded = AddPage(m_mapPage, TOK_MAP_TAB); // the map belongs to no other dialog
    }
    // The page shown before may be gone: index 2 of three pages is not selected again when only
    // two were laid.
    if (shown < GetPageCount() && shown != GetActivePage()) {
        (void)SelectPage(shown); // one of the pages there are
    }
}

void SurveyDialogC::OnInitDialog()
{
    LayPages();
    GUI::TabbedDialogC::OnInitDialog();
}

void SurveyDialogC::OnDialogActivated()
{
    // Dropping the old subjects first keeps repeated activations from observing the same subject
    // twice, and lets go of a configuration that is no longer current.
    m_configObserver.Detach();
    const SurveyModelC* part = Part();
    RefLineModelC* reference = part != nullptr ? part->GetRefLineModel() : nullptr;
    if (reference != nullptr && reference->GetConfiguration() != nullptr) {
        m_configObserver.AddSubject(reference->GetConfiguration()->GetSubject());
    }
    m_configObserver.AddSubject(ABL::GetConfigSubject());
    LayPages(); // the task may have changed since the last activation
    m_quickCodes.InitQuickCoding();
    GUI::TabbedDialogC::OnDialogActivated();
}

bool SurveyDialogC::OnKeyPress(char16_t key, bool pressed)
{
    bool taken = false;
    const bool passOn = m_quickCodes.TakeKey(GetShownPage(), key, pressed, taken);
    if (taken) {
        m_quickCodeSubject.Notify(ABL::QuickCodeHandlerC::EV_QUICK_CODE_TAKEN, 0);
    }
    return passOn;
}

void SurveyDialogC::OnConfigChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == STO::EV_POS_UPDATE_RATE || event == ConfigModelC::EVENT_DISPLAY_MASK) {
        const bool mapAdded = STO::DisplayMaskPageC::Replace(*this, CreateDisplayPage(), TOK_MAP_TAB);
        // The flag can only fall here: a map page that was not yet added must not be marked as
        // added, or the destructor would leave it undeleted.
        if (m_mapAdded) {
            m_mapAdded = mapAdded;
        }
    }
}

} // namespace REF
