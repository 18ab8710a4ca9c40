#pragma once
// The receiver's configuration sets: the wizard's page flow, the management
// application (command 602), the set page of the framework (controller 3)
// and the set line other screens show (combo line 90).
//
// The flow walks a fixed table of pages, one row per wizard page, in table
// order. Each row names the command whose menu text titles the page, the
// controller id the page is made by, and per real-time mode of the set
// whether the page belongs to the short and the full wizard (1), the full
// wizard only (0) or is never shown (2; only a reference leaves pages out).
// The short-wizard flag of the set is read when the wizard starts and again
// whenever Next leaves the first page, which is where the user chooses it.
// The real-time device page (controller 430) is shown only when it applies
// to the set (real time, with a device on the real-time port): otherwise the
// wizard goes from the real-time mode page straight to the antenna page,
// both ways.
#include "GBL_ConfigRealTimeModeModel.h"
#include "appframe/ABL_ConfigManagementApp.h"
#include "appframe/ABL_ConfigPanelFlow.h"
#include "appframe/ABL_QuickAccessController.h"
#include "appframe/ABL_ConfigSetComboBoxCtrl.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

#include <cstdint>

namespace GBL {

class GpsConfigPanelFlowC : public ABL::ConfigPanelFlowC {
public:
    static constexpr int16_t ROWS = 19;
    static constexpr long DEVICE_PAGE = 430;

    bool IsPanelShown(bool shortWizard) override;
    long GetFirstPanel() override;
    long GetNextPanel() override;
    long GetPreviousPanel() override;
    // Defined while the current page is one of the table's.
    unsigned short GetPanelTitleTok() override;
    ConfigPanelFlowC* Clone() const override;

    int16_t GetPageIndex() const { return m_index; }

private:
    // The real-time mode of the set, as loaded (a failed load is logged and
    // judged with what the model holds).
    static ConfigRealTimeModeModelC::RealTimeModeT ReadRealTimeMode(const ABL::ConfigSetModelC& set);
    // Whether the current row is shown in `mode`.
    bool IsShown(ConfigRealTimeModeModelC::RealTimeModeT mode, bool shortWizard) const;
    // Whether the row's page can be shown for `set` now (the device page:
    // whether it can be made and applies to the set).
    bool PageApplies(const ABL::ConfigSetModelC& set) const;
    long CurrentPanel() const;

    int16_t m_index = 0;
};

class GpsConfigManagementAppC : public ABL::ConfigManagementAppC {
public:
    GpsConfigManagementAppC();
};

class GpsQuickAccessControllerC : public ABL::QuickAccessControllerC {
public:
    GpsQuickAccessControllerC();
};

// The configuration set box of the set line: a choice made in the
// management application is handed to the box's model; ENTER on the line
// opens the management application in combo-box mode on that model, and
// when it ends the box stands on the set picked there.
class GpsConfigSetComboBoxCtrlC : public ABL::ConfigSetComboBoxCtrlC {
public:
    static constexpr unsigned short CODE_CHOICE = 1;
    static constexpr unsigned short CODE_OPEN_MANAGEMENT = 4;

    GpsConfigSetComboBoxCtrlC();
    ~GpsConfigSetComboBoxCtrlC() override;

private:
    void OnComboBoxNotify(unsigned short code, unsigned long param);

    OBS::MultipleObserverC m_boxObserver;
    OBS::ObserverC m_managementClosed;
};

// The configuration set line: the sets by name, standing on the active one;
// its model is the box's.
class ConfigSetComboLineCtrlC : public GUI::ComboLineCtrlC, public GUI::ModelHandlerC {
public:
    static constexpr long COMBO_LINE_ID = 90;
    static constexpr unsigned short TOK_CONFIG_SETS = 5259;

    ConfigSetComboLineCtrlC();
};

} // namespace GBL
