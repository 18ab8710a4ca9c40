/*
 * Runs a two-tab options screen over one shared options model, with the rover and the reference as
 * thin variants of a common controller. A variant's constructor creates the model and its General
 * page, and AddTabs adds that page and the NTRIP page. SetRtmModel has to follow before anything
 * can be stored, because StoreTabs refuses without the NTRIP page's real-time mode model. A
 * Use-NTRIP change comes in through an observer, goes into the options model first and then
 * switches the NTRIP tab. CONT and the rover's source-table request both store through StoreTabs,
 * which undoes the first half when the second is refused.
 */
#include "GBL_ConfigAddOptTabbed.h"

#include "GBL_Assert.h"
#include "GBL_ConfigAddRefOptions.h"
#include "GBL_ConfigAddRoverOptions.h"
#include "GBL_ConfigNtrip.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"

namespace GBL {

namespace {

// The Use-NTRIP choice that uses NTRIP.
constexpr int USE_NTRIP = 1;
constexpr unsigned short TOK_ROVER_TITLE = 7564;
constexpr unsigned short TOK_REFERENCE_TITLE = 7596;
constexpr unsigned short CONFIG_ADD_OPT_TABBED_TT_GENERAL_TOK = 5254;
constexpr unsigned short TT_NTRIP_TOK = 8252;

} // namespace

// ----- both variants -----

ConfigAddOptTabbedControllerC::ConfigAddOptTabbedControllerC(ConfigAddOptionsModelC* model)
    : m_useNtripObserver(&ConfigAddOptTabbedControllerC::OnUseNtripChanged, this),
      m_sourceTableObserver(&ConfigAddOptTabbedControllerC::OnSourceTableRequested, this)
{
    // A refused model has no other owner, so it is deleted here. The variants therefore build
    // their pages on GetOptionsModel() and not on the pointer they passed in.
    if (!Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )")) {
        delete model;
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
}

ConfigAddOptTabbedControllerC::~ConfigAddOptTabbedControllerC()
{
    // Both observers call back into this object, so they let go before its members and base
    // classes are destroyed.
    m_useNtripObserver.Detach();
    m_sourceTableObserver.Detach();
}

// The pages go in the order of TabT, General as 0 and NTRIP as 1, because GetPage and SelectPage
// address them by these numbers.
void ConfigAddOptTabbedControllerC::AddTabs(GUI::ControllerC* general, OBS::SubjectC* useNtrip, int ntripMode,
                                            unsigned short title)
{
    SetTitleTok(0, title);
    if (Expect(AddPage(general, CONFIG_ADD_OPT_TABBED_TT_GENERAL_TOK), __FILE__, __LINE__, "AddPage( poGeneralCtrl, CONFIG_ADD_OPT_TABBED_TT_GENERAL_TOK )")) {
        // The subject belongs to the General page's dialog, so it is observed only once the page
        // is accepted; a refused page is deleted and its subject goes with it.
        m_useNtripObserver.Attach(useNtrip);
    } else {
        delete general;
    }
    auto* ntrip = new ConfigNtripControllerC(GetOptionsModel(), static_cast<ConfigNTripDlgC::ModeT>(ntripMode));
    ntrip->SetTitleTok(0, title); // its dialog has no title of its own
    if (!Expect(AddPage(ntrip, TT_NTRIP_TOK), __FILE__, __LINE__, "AddPage( poNtripCtrl, TT_NTRIP_TOK )")) {
        delete ntrip;
    }
}

// Null when the tab is absent or holds another type of page, so the callers test the result.
ConfigNtripControllerC* ConfigAddOptTabbedControllerC::GetNtripPage() const
{
    return dynamic_cast<ConfigNtripControllerC*>(GetPage(TAB_Ntrip));
}

// A null model is ignored and the tabs keep the one they had. The General page's type differs by
// variant, hence the virtual call for that half.
void ConfigAddOptTabbedControllerC::SetRtmModel(ConfigRealTimeModeModelC* model)
{
    if (model == nullptr) {
        return;
    }
    SetGeneralRtmModel(model);
    if (ConfigNtripControllerC* ntrip = GetNtripPage()) {
        ntrip->SetRtmModel(model);
    }
}

void ConfigAddOptTabbedControllerC::OnInitController()
{
    if (ConfigNtripControllerC* ntrip = GetNtripPage()) {
        m_sourceTableObserver.Attach(ntrip->GetSourceTableSubject());
    }
    GUI::TabbedControllerC::OnInitController();
}

void ConfigAddOptTabbedControllerC::OnControllerActivated()
{
    GUI::TabbedControllerC::OnControllerActivated();
    if (ConfigNtripControllerC* ntrip = GetNtripPage(); ntrip != nullptr && GetOptionsModel() != nullptr) {
        // Brings the key in line with the choice held by the model, since FollowUseNtrip runs only
        // when the choice changes.
        ntrip->UpdateSourceTableKey(GetOptionsModel()->GetCasterType() == USE_NTRIP);
    }
}

void ConfigAddOptTabbedControllerC::FollowUseNtrip(bool useNtrip)
{
    // The NTRIP tab refreshes from the model when it is shown: the model
    // holds the choice at once.
    if (ConfigAddOptionsModelC* model = GetOptionsModel()) {
        // Written before the page checks below, so the model follows the choice even when there is
        // no NTRIP dialog to switch.
        model->SetCasterType(useNtrip ? USE_NTRIP : 0);
    }
    ConfigNtripControllerC* ntrip = GetNtripPage();
    if (ntrip == nullptr || ntrip->GetNtripDialog() == nullptr) {
        return;
    }
    ntrip->GetNtripDialog()->EnableNtripCtrls(useNtrip);
    ntrip->UpdateSourceTableKey(useNtrip);
}

void ConfigAddOptTabbedControllerC::OnUseNtripChanged(unsigned short event, unsigned long useNtrip)
{
    if (event == ConfigAddRoverOptionsDlgC::NE_UseNtripChanged) {
        FollowUseNtrip(useNtrip == USE_NTRIP);
    }
}

// The event and its parameter carry nothing needed here. The base hook is empty, so only a variant
// that overrides it, the rover, reacts.
void ConfigAddOptTabbedControllerC::OnSourceTableRequested(unsigned short, unsigned long)
{
    OnNtripSourceTableRequested();
}

void ConfigAddOptTabbedControllerC::OnF1Pressed()
{
    ConfigNtripControllerC* ntrip = GetNtripPage();
    if (ntrip == nullptr || GetPage(TAB_General) == nullptr) {
        return;
    }
    ConfigNTripDlgC* ntripDialog = ntrip->GetNtripDialog();
    // The choice is read from the General tab's line. With the line at 1 and an NTRIP line empty,
    // the user is taken to that line and nothing is stored; with the line at 0, empty NTRIP lines
    // do not hold up CONT.
    if (GetGeneralUseNtrip() == USE_NTRIP && ntripDialog != nullptr) {
        if (GUI::ComboLineCtrlC* empty = ntripDialog->GetFirstEmptyCtrl()) {
            (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NTRIP_INCOMPLETE, 0));
            (void)Expect(SelectPage(TAB_Ntrip), __FILE__, __LINE__, "SelectTab( 1 )");
            (void)Expect(ntripDialog->SetFocusCtrl(empty), __FILE__, __LINE__, "SetFocusCtrl( poEmptyCtrl )");
            return;
        }
    }
    if (!StoreTabs()) {
        return; // the screen stays with what was entered
    }
    (void)Expect(Close(GUI::EC_KEY_CONT, false), __FILE__, __LINE__, "Close( EC_KEY_CONT )");
}

bool ConfigAddOptTabbedControllerC::StoreTabs()
{
    ConfigNtripControllerC* ntrip = GetNtripPage();
    ConfigRealTimeModeModelC* rtm = ntrip != nullptr ? ntrip->GetRtmModel() : nullptr;
    // Without the model there is nothing to store into or to restore, so this ends before either
    // page is touched and without a message.
    if (rtm == nullptr) {
        return false;
    }
    // A refused store hands nothing over: the real-time mode model goes
    // back to what it held.
    const ConfigRealTimeModeModelC before(*rtm);
    // The flag is kept separately and set again after the copy is put back, so a refused store
    // does not leave the model marked as modified by the NTRIP page.
    const bool wasModified = rtm->IsModified();
    ntrip->OnF1Pressed(); // the NTRIP texts reach the real-time mode model first
    if (!StoreGeneralPage()) {
        *rtm = before;
        rtm->Modified(wasModified);
        GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
        return false;
    }
    return true;
}

// ----- rover -----

ConfAddRoverOptTabbedControllerC::ConfAddRoverOptTabbedControllerC()
    : ConfigAddOptTabbedControllerC(new ConfigAddRoverOptionsModelC)
{
    auto* general = new ConfigAddRoverOptionsControllerC(GetOptionsModel());
    // The subject is fetched before AddTabs runs, while the page is certain to exist; AddTabs
    // deletes a page it cannot add.
    AddTabs(general, general->GetDialogSubject(), ConfigNTripDlgC::NM_Client, TOK_ROVER_TITLE);
}

ConfigAddRoverOptionsControllerC* ConfAddRoverOptTabbedControllerC::GetRoverPage() const
{
    return dynamic_cast<ConfigAddRoverOptionsControllerC*>(GetPage(TAB_General));
}

void ConfAddRoverOptTabbedControllerC::SetGeneralRtmModel(ConfigRealTimeModeModelC* model)
{
    if (ConfigAddRoverOptionsControllerC* page = GetRoverPage()) {
        page->SetRtmModel(model);
    }
}

bool ConfAddRoverOptTabbedControllerC::StoreGeneralPage()
{
    ConfigAddRoverOptionsControllerC* page = GetRoverPage();
    return page != nullptr && page->StorePage();
}

// A missing page or dialog counts as 0, NTRIP not used, so OnF1Pressed then skips its search for
// empty lines.
int ConfAddRoverOptTabbedControllerC::GetGeneralUseNtrip() const
{
    const ConfigAddRoverOptionsControllerC* page = GetRoverPage();
    return page != nullptr && page->GetPageDialog() != nullptr ? page->GetPageDialog()->GetUseNtrip() : 0;
}

void ConfAddRoverOptTabbedControllerC::OnNtripSourceTableRequested()
{
    ConfigNtripControllerC* ntrip = GetNtripPage();
    if (!Expect(ntrip != nullptr && GetRoverPage() != nullptr, __FILE__, __LINE__,
                "NULL != poNtripCtrl && NULL != poRoverCtrl")) {
        return;
    }
    // StoreTabs reports a refused General page itself, so a failure needs no further message here.
    if (StoreTabs()) { // the table is asked for with the settings as stored only
        ntrip->RequestSourceTable();
    }
}

// ----- reference -----

ConfAddRefOptTabbedControllerC::ConfAddRefOptTabbedControllerC()
    : ConfigAddOptTabbedControllerC(new ConfigAddRefOptionsModelC)
{
    // Differs from the rover in its page type, title and server mode, and leaves the source-table
    // hook empty.
    auto* general = new ConfigAddRefOptionsControllerC(GetOptionsModel());
    AddTabs(general, general->GetDialogSubject(), ConfigNTripDlgC::NM_Server, TOK_REFERENCE_TITLE);
}

ConfigAddRefOptionsControllerC* ConfAddRefOptTabbedControllerC::GetRefPage() const
{
    return dynamic_cast<ConfigAddRefOptionsControllerC*>(GetPage(TAB_General));
}

void ConfAddRefOptTabbedControllerC::SetGeneralRtmModel(ConfigRealTimeModeModelC* model)
{
    if (ConfigAddRefOptionsControllerC* page = GetRefPage()) {
        page->SetRtmModel(model);
    }
}

bool ConfAddRefOptTabbedControllerC::StoreGeneralPage()
{
    ConfigAddRefOptionsControllerC* page = GetRefPage();
    return page != nullptr && page->StorePage();
}

int ConfAddRefOptTabbedControllerC::GetGeneralUseNtrip() const
{
    const ConfigAddRefOptionsControllerC* page = GetRefPage();
    return page != nullptr && page->GetPageDialog() != nullptr ? page->GetPageDialog()->GetUseNtrip() : 0;
}

} // namespace GBL
