#pragma once
// The tilt and meteo sensor page (controllers 420 and 406, commands 802 and
// 807): whether the sensor is used, its port and device, how often it is
// read, a further yes/no setting, and the message that tells a port of each
// reading. The controller's own id decides the sensor: 420 the tilt sensor,
// any other the meteo sensor. The port of the message is chosen with the
// notification port chooser behind F4 (GBL_ChooseNotificPort.h).
//
// The page edits entry 0 of the sensor's item and its notification entry
// 0, in the set the page is given; the notification is active while the
// sensor is on and a message is chosen. A stored rate the list does not
// offer (a meteo sensor read each second) shows no rate and is kept unless
// the user picks one. CONT with a message chosen on a port nobody chose
// opens the chooser first; a message on the sensor's own port is refused
// (message 1901). A port or a set that refuses the settings is said on the
// message line and the page stays open with the values entered.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>
#include <optional>

namespace GBL {

class ConfigTiltAndMeteoModelC : public ABL::ConfigModelC {
public:
    static constexpr uint8_t NOTIFY_NONE = 0;
    static constexpr uint8_t NOTIFY_BINARY = 1;

    bool m_bOn = false;
    uint32_t m_ulRate = 1000; // ms
    bool m_bFurther = true;
    bool m_bTilt = true;
    uint8_t m_ucSecondByte = 0;
    uint8_t m_ucPort = 0;
    uint8_t m_ucNotifyKind = NOTIFY_NONE;
    uint8_t m_ucLoadedNotifyKind = NOTIFY_NONE;
    uint8_t m_ucNotifySecondByte = 0;
    uint8_t m_ucNotifyPort = 0;
    // The notification's port was stored or chosen, not made up.
    bool m_bNotifyPortChosen = false;

    // The sensor tells its readings on a port.
    bool Notifies() const { return m_bOn && m_ucNotifyKind != NOTIFY_NONE; }
};

class ConfigTiltAndMeteoDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_ON = 1, LINE_PORT, LINE_RATE, LINE_FURTHER, LINE_NOTIFY };
    static constexpr unsigned short INTERFACE_TILT = QCF::TiltConfigC::ID;
    static constexpr unsigned short INTERFACE_METEO = QCF::MeteoConfigC::ID;

    explicit ConfigTiltAndMeteoDlgC(ConfigTiltAndMeteoModelC* model);
    ~ConfigTiltAndMeteoDlgC() override;

    // The subject's event: a line's new choice passed on, the line id as parameter.
    static constexpr unsigned short EV_LINE_CHANGED = GUI::ComboLineCtrlC::EV_CHANGED;

    // Tells the controller of a new on or message choice (EV_LINE_CHANGED, line id).
    OBS::SubjectC* GetSubject() { return &m_subject; }

    void OnInitDialog() override;
    void RefreshControls() override;
    // The lines into the model, which is marked modified.
    void UpdateData() override;
    // A line's new choice (GUI::ComboLineCtrlC::EV_CHANGED): which lines can be edited.
    void OnComboBoxChanged(unsigned short event, unsigned long lineId);
    // The sensor's port and device into use while the sensor is on.
    [[nodiscard]] virtual bool ActivatePort();

    ABL::EditPortDeviceCtrlC* GetPortDeviceCtrl() { return &m_ports; }

private:
    ConfigTiltAndMeteoModelC* Model() const { return dynamic_cast<ConfigTiltAndMeteoModelC*>(GetModel()); }

    OBS::SubjectC m_subject;
    GUI::ComboLineCtrlC* m_on = nullptr;
    ABL::EditPortDeviceCtrlC m_ports;
    GUI::ComboLineCtrlC* m_rate = nullptr;
    GUI::ComboLineCtrlC* m_further = nullptr;
    GUI::ComboLineCtrlC* m_notify = nullptr;
    OBS::MultipleObserverC m_lineObserver;
};

class ConfigTiltAndMeteoControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_TILT = 420;
    static constexpr long CONTROLLER_METEO = 406;
    static constexpr long ID_ConfigTiltAndMeteoDlg = 2;
    static constexpr long CTRL_CHOOSER = 1;
    static constexpr unsigned short INTERFACE_TILT_NOTIFY = 2194;
    static constexpr unsigned short INTERFACE_METEO_NOTIFY = 2193;
    static constexpr unsigned long MSG_SAME_PORT = 1901;

    ConfigTiltAndMeteoControllerC();
    ~ConfigTiltAndMeteoControllerC() override;

    ConfigTiltAndMeteoModelC* GetSensorModel() const { return static_cast<ConfigTiltAndMeteoModelC*>(GetModel()); }
    ConfigTiltAndMeteoDlgC* GetPage() const
    {
        return dynamic_cast<ConfigTiltAndMeteoDlgC*>(GetDialog(ID_ConfigTiltAndMeteoDlg));
    }

    // The sensor's item of the model's set; false, and the model as it
    // was, when it cannot be read.
    [[nodiscard]] bool LoadConfigData() override;
    // Entry 0 and its notification entry 0 into the item of the model's
    // set, checked; false when refused.
    [[nodiscard]] bool StoreConfigData() override;

    void OnDlgComboBoxChanged(unsigned short event, unsigned long lineId);
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnSHF6Pressed() override;
    void OnActiveControllerClosed(long controllerId, long reason) override;

protected:
    void OnInitController() override;

private:
    bool IsTilt() const { return GetType() == CONTROLLER_TILT; }
    void UpdatePortKey();
    void OpenChooser();
    void ShowNotStored();
    // The notification port and its old users as CONT found them.
    void PutBackNotifyPort();

    OBS::MultipleObserverC m_dialogObserver;
    CCF::ITF::DeviceProxyPtrT m_device; // on the notification port
    // What CONT put on the notification port, until the store's answer.
    std::optional<ABL::EditPortDeviceCtrlC> m_notifyPort;
};

} // namespace GBL
