#pragma once
// The SBAS page: sub-page 5 of the real-time mode page (its SHIFT F5),
// one line choosing satellite-based augmentation off or one of its
// systems. It loads the satellite settings of the set its model names
// when it is shown and stores them, after the user confirms the change,
// on CONT. A store the receiver configuration refuses is said on the
// message line and the page stays open.
#include "Qcf/QCF_SatSettingsConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace GBL {

class ConfigSatSettingsModelC : public ABL::ConfigModelC {
public:
    const QCF::SatSettingsConfigC& GetItem() const { return m_item; }
    QCF::SatSettingsConfigC& GetItem() { return m_item; }

private:
    QCF::SatSettingsConfigC m_item;
};

class ConfigSBAS_TrackingDlgC : public GUI::StandardDialogC {
public:
    // Item ids: 0 off; k on with system k - 1.
    static constexpr long ID_OFF = 0;

    ConfigSBAS_TrackingDlgC();

    GUI::ComboLineCtrlC* GetSbasLine() const { return m_sbas; }

private:
    GUI::ComboLineCtrlC* m_sbas;
};

class ConfigSBAS_TrackingCtrlC : public ABL::ConfigControllerC {
public:
    static constexpr long DLG_SBAS = 0;
    static constexpr unsigned long MSG_CHANGE_SBAS = 973;

    ConfigSBAS_TrackingCtrlC();

    ConfigSatSettingsModelC* GetSatSettingsModel() const { return static_cast<ConfigSatSettingsModelC*>(GetModel()); }
    ConfigSBAS_TrackingDlgC* GetSbasDialog() const { return m_dialog; }

    // The item of the model's set; true when it was read.
    [[nodiscard]] bool LoadConfigData() override;
    // The model's item activated with its check; true when it was.
    [[nodiscard]] bool StoreConfigData() override;

    void OnControllerActivated() override;
    void OnF1Pressed() override;

private:
    ConfigSBAS_TrackingDlgC* m_dialog;
};

} // namespace GBL
