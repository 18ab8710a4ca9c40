#pragma once
// The PPS output page (controller 412, command 806): whether the receiver
// puts out a pulse, its period and polarity, a time offset, and the message
// (none, binary, ASCII) that tells a port of each pulse. The port of that
// message is chosen with the notification port chooser behind F4
// (GBL_ChooseNotificPort.h). The interfaces overview and the port check
// use the model alone.
//
// The page keeps what it cannot show: a stored period that is none of the
// eleven offered shows no period and is stored back unchanged unless the
// user picks one. CONT with a message chosen on an item that never had a
// notification port opens the chooser first instead of telling the pulse
// on a port nobody chose. A port or a set that refuses the settings is
// named on the message line and the page stays open with the values
// entered.
#include "GBL_ChooseNotificPort.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>
#include <optional>

namespace GBL {

class ConfigPPSOutputModelC : public ABL::ConfigModelC {
public:
    // Message kinds of the notification.
    static constexpr uint16_t NOTIFY_NONE = 0;
    static constexpr uint16_t NOTIFY_BINARY = 1;
    static constexpr uint16_t NOTIFY_ASCII = 2;
    // The port of a model without a notification entry.
    static constexpr uint16_t NO_PORT = 255;

    ConfigPPSOutputModelC() { Init(); }

    // The notification kinds back to binary; nothing else.
    void Init();
    // The item of the model's set; then the item has a notification entry
    // (a default one, on no chosen port, when it had none). False when the
    // set could not be read: the model keeps what it held.
    [[nodiscard]] bool LoadConfigData() override;
    // The notification kind into entry 0, active while the output is on and
    // a message chosen; then the set's check and the item into the model's
    // set. False when refused.
    [[nodiscard]] bool StoreConfigData() override;
    // The item of the current user set; false (and Init) when it cannot be
    // read. The notification kind is then that of entry 0, 0 without one.
    [[nodiscard]] bool GetPPSOutputConfig();
    // Checked against the model's set, activated in the current user set.
    [[nodiscard]] bool SetPPSOutputConfig();

    uint16_t GetNotificationPortNum() const;
    void SetNotificationPortNum(unsigned char port);
    // False while the notification entry is one the model made itself and
    // no port was set for it since.
    bool IsNotificationPortChosen() const { return m_bPortChosen; }
    uint16_t GetNotificationKind() const { return m_usNotifyKind; }
    void SetNotificationKind(uint16_t kind) { m_usNotifyKind = kind; }
    uint16_t GetLoadedNotificationKind() const { return m_usLoadedNotifyKind; }

    QCF::PPSOutConfigC& Config() { return m_oConfig; }
    const QCF::PPSOutConfigC& Config() const { return m_oConfig; }

private:
    // Entry 0's kind, or 0 without one.
    uint16_t firstEntryKind() const;

    uint16_t m_usNotifyKind = NOTIFY_BINARY;
    uint16_t m_usLoadedNotifyKind = NOTIFY_BINARY;
    QCF::PPSOutConfigC m_oConfig;
    bool m_bPortChosen = false;
};

class ConfigPPSOutputDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_ON = 1, LINE_PERIOD, LINE_POLARITY, LINE_OFFSET_ON, LINE_OFFSET, LINE_NOTIFY };
    // The ids of the yes/no lines.
    static constexpr long ID_YES = 0;
    static constexpr long ID_NO = 1;

    explicit ConfigPPSOutputDlgC(ConfigPPSOutputModelC* model);
    ~ConfigPPSOutputDlgC() override;

    // The subject's event: a line's new choice passed on, the line id as parameter.
    static constexpr unsigned short EV_LINE_CHANGED = GUI::ComboLineCtrlC::EV_CHANGED;

    // Tells the controller of a new on or message choice (EV_LINE_CHANGED, line id).
    OBS::SubjectC* GetSubject() { return &m_subject; }

    void OnDialogActivated() override;
    // The lines into the model, which is marked modified.
    void UpdateData() override;
    // A line's new choice (GUI::ComboLineCtrlC::EV_CHANGED): which lines can be edited.
    void OnComboBoxChanged(unsigned short event, unsigned long lineId);

private:
    ConfigPPSOutputModelC* Model() const { return dynamic_cast<ConfigPPSOutputModelC*>(GetModel()); }

    OBS::SubjectC m_subject;
    GUI::ComboLineCtrlC* m_on;
    GUI::ComboLineCtrlC* m_period;
    GUI::ComboLineCtrlC* m_polarity;
    GUI::ComboLineCtrlC* m_offsetOn;
    GUI::ComboLineCtrlC* m_offset;
    GUI::ComboLineCtrlC* m_notify;
    OBS::MultipleObserverC m_lineObserver;
};

class ConfigPPSOutputControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 412;
    static constexpr long DLG_PPS = 0;
    static constexpr long CTRL_CHOOSER = 0;
    static constexpr unsigned short INTERFACE_ID = QCF::PPSOutConfigC::ID;

    ConfigPPSOutputControllerC();
    ~ConfigPPSOutputControllerC() override;

    ConfigPPSOutputModelC* GetPPSModel() const { return static_cast<ConfigPPSOutputModelC*>(GetModel()); }

    void OnDlgComboBoxChanged(unsigned short event, unsigned long lineId);
    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

protected:
    void OnInitController() override;

private:
    ConfigPPSOutputDlgC* Page() const { return dynamic_cast<ConfigPPSOutputDlgC*>(GetActiveDialog()); }
    void UpdatePortKey();
    // Opens the chooser on the notification port.
    void OpenChooser();
    // The settings could not be stored: said on the message line.
    void ShowNotStored();

    OBS::MultipleObserverC m_dialogObserver;
    CCF::ITF::DeviceProxyPtrT m_device; // on the notification port
    // What CONT put on the notification port, until the store's answer.
    std::optional<ABL::EditPortDeviceCtrlC> m_notifyPort;
};

} // namespace GBL
