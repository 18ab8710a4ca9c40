#pragma once
// The satellite settings of a configuration set (receiver item 2119):
// - the settings page (controller 418, command 809): tracking mode,
//   elevation cut-off, the option flag and whether per-satellite health
//   choices apply; it writes the item itself when it is left with CONT;
// - behind its F4, while user health is chosen, the tracking table: one
//   row per GPS satellite 1 to 32 with the receiver's view of its health
//   and the user's choice (automatic, healthy, unhealthy), cycled with F5
//   and written with F1;
// - the SBAS page (GBL_ConfigSBASTracking.h) and the maximum-tracking
//   toggle (GBL_ToggleMaxTrack.h) share the item.
//
// A write the receiver configuration refuses is said on the message line
// and the page stays open: nothing looks stored that was not.
#include "Qcf/QCF_SatSettingsConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_List.h"
#include "uikit/GUI_TableDialog.h"

namespace GBL {

// The configuration set the tracking table edits.
class ConfigSatTrackingModelC : public ABL::ConfigModelC {};

class ConfigSatSettingsDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_TRACKING = 1, LINE_CUT_OFF, LINE_OPTION, LINE_HEALTH };
    static constexpr long HEALTH_AUTOMATIC = 0;
    static constexpr long HEALTH_USER = 1;

    ConfigSatSettingsDlgC();

    // Configuration models only (and null): the set they name is edited.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ABL::ConfigModelC* GetConfigModel() const { return static_cast<ABL::ConfigModelC*>(GetModel()); }

    void OnDialogActivated() override;
    // The stored item on the lines.
    void RefreshControls() override;
    // The lines written into the stored item (StoreItem).
    void UpdateData() override { (void)StoreItem(); }
    // Reads the stored item, puts the lines into it (a changed tracking
    // mode is said on the message line) and activates it with its check;
    // the activation's answer.
    [[nodiscard]] long StoreItem();

    OBS::SubjectC* GetSubjectSvHealth() { return m_health->GetComboBoxCtrl()->GetSubject(); }
    bool IsUserHealthSelected() const;
    GUI::ComboLineCtrlC* GetLine(LineT line) const;

private:
    GUI::ComboLineCtrlC* m_tracking;
    GUI::ComboLineCtrlC* m_cutOff;
    GUI::ComboLineCtrlC* m_option;
    GUI::ComboLineCtrlC* m_health;
};

class ConfigSatSettingsControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long DLG_SETTINGS = 0;
    static constexpr long CTRL_TRACKING = 0;

    ConfigSatSettingsControllerC();
    ~ConfigSatSettingsControllerC() override;

    ConfigSatSettingsDlgC* GetSettingsDialog() const { return m_dialog; }

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF4Pressed() override;

private:
    void OnHealthChanged(unsigned short event, unsigned long data);
    void EnableHealthKey(bool enable);

    ConfigSatSettingsDlgC* m_dialog;
    OBS::ObserverC m_healthObserver;
};

class ConfigSatTrackingDlgC : public OBS::CommandC, public GUI::TableDialogC {
public:
    enum ColumnT : long { GST_SatNum = 1, GST_System, GST_User };

    explicit ConfigSatTrackingDlgC(ConfigSatTrackingModelC* model);
    ~ConfigSatTrackingDlgC() override;

    void BuildTable();
    // The receiver's view of each satellite and the stored choices.
    void RefreshTable();
    void OnShow() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;

private:
    void OnSelChanged(unsigned short event, unsigned long data);
    void UpdateCycleKey();

    ConfigSatTrackingModelC* m_model; // the controller's
    GUI::ListMultiColCtrlC* m_table;
    OBS::ObserverC m_selectionObserver;
};

class ConfigSatTrackingControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_TRACKING = 0;

    // The set `proxy` names (empty: the current set).
    explicit ConfigSatTrackingControllerC(const CCF::ConfigSetProxyPtrT& proxy);

    ConfigSatTrackingDlgC* GetTrackingDialog() const { return m_dialog; }

private:
    ConfigSatTrackingDlgC* m_dialog;
};

} // namespace GBL
