/*
 * Puts an antenna line below the framework's own lines on the begin panel and carries the chosen
 * antenna over when the panel is accepted. CreatePage hands the controller to the page, so the
 * page can steer the start focus, while the controller later asks the page for its antenna line.
 * That line is bound to one configuration set at a time: it starts with an empty proxy, is
 * replaced when another set is selected, and is bound once more in Activate before it is activated
 * itself.
 */
#include "GBL_BeginPanel.h"

#include "GBL_AntennaManagementComboLine.h"
#include "GBL_Assert.h"
#include "GBL_RealTimeLink.h"

#include "appframe/ABL_ConfigSetComboBoxCtrl.h"

namespace GBL {

BeginPanelDialogC::BeginPanelDialogC(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                     const ODM::DbDatabaseInfoC& dataJob, GPSBeginPanelControllerC* controller)
    : ABL::BeginPanelDialogC(measJob, withDataJob, dataJob), m_poController(controller)
{
    InsertEmptyLine();
    AddAntennaLine(CCF::ConfigSetProxyPtrT());
}

void BeginPanelDialogC::AddAntennaLine(const CCF::ConfigSetProxyPtrT& proxy)
{
    m_poAntennaListCtrl = new AntennaComboLineC;
    m_poAntennaListCtrl->SetConfigSetProxy(proxy);
    m_poAntennaListCtrl->SetId(W_ANTENNA);
    (void)AddCtrl(m_poAntennaListCtrl); // a new line, its id free (the old line is gone): never refused
}

void BeginPanelDialogC::OnConfigSetChanged(unsigned short event, unsigned long param)
{
    if (event == GUI::ComboBoxDynCtrlC::EV_SELECTED) {
        BeginDraw();
        CCF::ConfigSetProxyPtrT chosen;
        // Without a set box the proxy stays empty, which binds the new line to the active set.
        if (ABL::ConfigSetComboBoxCtrlC* sets = GetConfigSetBox()) {
            chosen = sets->GetSelectedConfigSet();
        }
        // A refused removal keeps the old line (and its set) on the page.
        if (Expect(RemoveCtrl(m_poAntennaListCtrl), __FILE__, __LINE__,
                   "RemoveCtrl( GetData()->m_poAntennaListCtrl )")) {
            delete m_poAntennaListCtrl;
            AddAntennaLine(chosen);
        }
        EndDraw();
    }
    // The framework's handler runs after the swap, so it already finds the new antenna line on the
    // page.
    ABL::BeginPanelDialogC::OnConfigSetChanged(event, param);
    if (event == NC_ONCOMBOBOX_LISTBOX_CLOSE && param == 1 && m_poController != nullptr) {
        m_poController->SetStartFocus(W_ANTENNA);
    }
}

GPSBeginPanelControllerC::GPSBeginPanelControllerC(GUI::ApplicationC* application)
    : ABL::BeginPanelControllerC(application)
{
}

GPSBeginPanelControllerC::GPSBeginPanelControllerC(GUI::ControllerC* parent) : ABL::BeginPanelControllerC(parent) {}

ABL::BeginPanelDialogC* GPSBeginPanelControllerC::CreatePage(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                                             const ODM::DbDatabaseInfoC& dataJob)
{
    return new BeginPanelDialogC(measJob, withDataJob, dataJob, this);
}

void GPSBeginPanelControllerC::OnControllerActivated()
{
    if (ReadRealTimeLink().mode == RealTimeLinkT::RTM_REFERENCE) {
        HideFunctionKey(GUI::FK_F2);
    }
    ABL::BeginPanelControllerC::OnControllerActivated();
}

bool GPSBeginPanelControllerC::Activate()
{
    // The framework has to go first: its take-over makes the chosen set the active one, and after
    // a refusal the antenna must stay untouched.
    if (!ABL::BeginPanelControllerC::Activate()) {
        return false;
    }
    auto* page = dynamic_cast<BeginPanelDialogC*>(GetDialog(DLG_MAIN));
    if (page != nullptr && page->GetAntennaCtrl() != nullptr) {
        // The chosen set is the active one now: the antenna goes there.
        page->GetAntennaCtrl()->SetConfigSetProxy(page->GetConfigSetBox()->GetSelectedConfigSet());
        page->GetAntennaCtrl()->Activate();
    }
    return true;
}

} // namespace GBL
