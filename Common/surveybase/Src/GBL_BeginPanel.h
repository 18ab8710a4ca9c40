#pragma once
// The begin panel of the GNSS applications: the framework's panel (jobs and
// configuration set) with the choice of the antenna of the chosen set. A
// new set on the panel brings a new antenna line bound to that set; CONT
// takes the jobs and the set, then makes the chosen antenna the set's
// antenna. On a reference receiver the panel offers no F2.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_BeginPanelDialog.h"
#include "uikit/GUI_ComboBoxDyn.h"

namespace GBL {

class AntennaComboLineC;
class GPSBeginPanelControllerC;

class BeginPanelDialogC : public ABL::BeginPanelDialogC {
public:
    static constexpr long W_ANTENNA = 8;
    // The set line's box asking for its whole list, as the framework's page passes it on.
    static constexpr unsigned short NC_ONCOMBOBOX_LISTBOX_CLOSE = GUI::ComboBoxDynCtrlC::EV_LIST_ASKED;

    BeginPanelDialogC(const ODM::DbDatabaseInfoC& measJob, bool withDataJob, const ODM::DbDatabaseInfoC& dataJob,
                      GPSBeginPanelControllerC* controller);

    AntennaComboLineC* GetAntennaCtrl() const { return m_poAntennaListCtrl; }

    void OnConfigSetChanged(unsigned short event, unsigned long param) override;

private:
    // A new antenna line on `proxy`'s set (empty: the active set), last on
    // the page.
    void AddAntennaLine(const CCF::ConfigSetProxyPtrT& proxy);

    AntennaComboLineC* m_poAntennaListCtrl = nullptr;
    GPSBeginPanelControllerC* m_poController;
};

class GPSBeginPanelControllerC : public ABL::BeginPanelControllerC {
public:
    static constexpr long CONTROLLER_ID = 100;

    GPSBeginPanelControllerC() = default;
    explicit GPSBeginPanelControllerC(GUI::ApplicationC* application);
    explicit GPSBeginPanelControllerC(GUI::ControllerC* parent);

    void OnControllerActivated() override;

protected:
    ABL::BeginPanelDialogC* CreatePage(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                       const ODM::DbDatabaseInfoC& dataJob) override;
    // The framework's take-over, then the chosen antenna into the chosen
    // (now active) set; false when the framework refuses.
    [[nodiscard]] bool Activate() override;
};

} // namespace GBL
