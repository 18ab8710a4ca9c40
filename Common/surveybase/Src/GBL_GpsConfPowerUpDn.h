#pragma once
// The power up and power down page (controller 10, command 221): a tabbed
// page over one model.
//
// Start up: the screen shown after switching on (kept as its text in the
// set's application archive (0, 414), version 1, one wide string), and
// which of ports 1 to 3 switch the receiver on by a pulse. Power down:
// whether the receiver recovers after every power loss or only a sudden
// one, and, on a reference receiver, the external battery it prefers. The
// port, recovery and battery settings are the power item (2117) of the set
// the model names.
//
// CONT stores both parts (both are tried); a part that could not be stored
// keeps the page open, saying so. SHIFT+F6 leaves without storing.
#include "appframe/ABL_ConfigController.h"
#include "ABL_ConfigScreenKeys.h"
#include "appframe/ABL_ConfigModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <cstdint>

namespace GBL {

class GpsConfPowerUpDnModelC : public ABL::ConfigModelC {
public:
    static constexpr unsigned long ARCHIVE_APPLICATION = 0;
    static constexpr unsigned long ARCHIVE_ID = 414;
    static constexpr unsigned long ARCHIVE_VERSION = 1;
    static constexpr unsigned PORTS = 3;
    enum BatteryT : uint8_t { BAT_Automatic = 0, BAT_ExternalA = 1, BAT_ExternalB = 2 };

    bool GetRecoveryAlways() const { return m_bRecoveryAlways; }
    void SetRecoveryAlways(bool always) { m_bRecoveryAlways = always; }
    uint8_t GetPreferredBattery() const { return m_ucBattery; }
    void SetPreferredBattery(uint8_t battery) { m_ucBattery = battery; }
    const StringC& GetStartScreen() const { return m_oStartScreen; }
    void SetStartScreen(const StringC& screen) { m_oStartScreen = screen; }
    // Ports 1 to 3 at 0 to 2.
    bool GetWakeUpByPulse(unsigned port) const { return m_abWakeUp[port]; }
    void SetWakeUpByPulse(unsigned port, bool on) { m_abWakeUp[port] = on; }

    // The start screen ("" and false without a record of version 1), then
    // the power item (false when unread; the model's values stay).
    [[nodiscard]] bool LoadConfigData() override;
    // The start screen, then the power item with its check; false when
    // either was not stored.
    [[nodiscard]] bool StoreConfigData() override;

private:
    bool m_bRecoveryAlways = true;
    uint8_t m_ucBattery = BAT_ExternalA;
    StringC m_oStartScreen;
    bool m_abWakeUp[PORTS] = {true, true, true};
};

// The start-up tab.
class ConfPowerUpDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_START_SCREEN = 11, LINE_PORT_1 = 12 }; // ports 2 and 3 follow
    static constexpr unsigned short TOK_NO_START_SCREEN = 4828;

    explicit ConfPowerUpDlgC(GpsConfPowerUpDnModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    GpsConfPowerUpDnModelC* Model() const { return dynamic_cast<GpsConfPowerUpDnModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_pctrlStartScreen;
    GUI::TextCtrlC* m_pctrlStartPulse;
    GUI::ComboLineCtrlC* m_pctrlPort[GpsConfPowerUpDnModelC::PORTS];
};

// The power-down tab; the battery lines only on a reference receiver.
class ConfPowerDownDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_RECOVERY = 21, LINE_BATTERY_HEADING = 22, LINE_BATTERY = 23 };

    explicit ConfPowerDownDlgC(GpsConfPowerUpDnModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    GpsConfPowerUpDnModelC* Model() const { return dynamic_cast<GpsConfPowerUpDnModelC*>(GetModel()); }

    GUI::TextCtrlC* m_pctrlPowerFail;
    GUI::ComboLineCtrlC* m_pctrlRecovery;
    GUI::TextCtrlC* m_pctrlPrimExtBatt;
    GUI::ComboLineCtrlC* m_pctrlSetPrim;
};

class ConfPowerUpDnTabbedDlgC : public GUI::TabbedDialogC {
public:
    static constexpr unsigned short TT_STARTUP_TOK = 4839;
    static constexpr unsigned short TT_PWR_DN_TOK = 4838;
    static constexpr long PAGE_POWER_UP = 101;
    static constexpr long PAGE_POWER_DOWN = 102;

    explicit ConfPowerUpDnTabbedDlgC(GpsConfPowerUpDnModelC* model);

    void OnInitDialog() override;

private:
    GpsConfPowerUpDnModelC* m_poModel;
};

class GpsConfPowerUpDnControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_TABBED = 1;
    static constexpr unsigned short TOK_STORE = 6224;
    static constexpr unsigned short TOK_QUIT = ABL::TOK_QUIT;

    GpsConfPowerUpDnControllerC();

    void OnInitController() override;
    // Every tab's lines into the model, then the model stored: closes with
    // CONT once stored, stays open saying so otherwise.
    void OnF1Pressed() override;

private:
    ConfPowerUpDnTabbedDlgC* m_poDialog = nullptr;
};

} // namespace GBL
