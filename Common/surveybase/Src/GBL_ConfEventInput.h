#pragma once
// The event input page (controller 402, command 208): per event input a
// tab with what is logged of an event, the pulse polarity, the internal
// and external bias, a time guard, the message that tells a port of each
// event, and a description of four short lines. The port of the message is
// chosen with the notification port chooser behind F4
// (GBL_ChooseNotificPort.h). A receiver with one event input (sensor type
// 11) shows the first tab alone and keeps the second input's record as
// loaded.
//
// CONT refuses two messages on one port (message 1901) and stays. A port
// or a set that refuses the settings is said on the message line, and the
// page stays open with the values entered.
#include "GBL_ConfEventInputModel.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <array>
#include <cstdint>
#include <optional>

namespace GBL {

class ConfPortDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_INFO_TO_LOG = 1,
        LINE_POLARITY,
        LINE_BIAS_INTERN,
        LINE_INTERN_BIAS,
        LINE_EXTERN_BIAS,
        LINE_TIME_GUARD,
        LINE_NOTIFY_MSG,
        LINE_DESCRIPTION_1,
    };
    static constexpr unsigned DESCRIPTION_LINES = 4;
    static constexpr long DESCRIPTION_CHARS = 16;

    // `keys` receives F4.
    ConfPortDlgC(uint16_t portIndex, ConfEventInputModelC* model, GUI::FunctionKeyEventI* keys);
    ~ConfPortDlgC() override;

    uint16_t GetPortIndex() const { return m_usPortIndex; }

    void RefreshControls() override;
    // The lines into the record of the page's input.
    void UpdateData() override;
    void OnF4Pressed() override;

private:
    ConfEventInputModelC* Model() const { return dynamic_cast<ConfEventInputModelC*>(GetModel()); }
    void OnBiasChanged(unsigned short event, unsigned long lineId);
    void OnNotifyChanged(unsigned short event, unsigned long lineId);
    // The internal bias is edited while the user's bias is chosen.
    void ApplyBiasRule();
    // The message chosen into the input's first notification entry, and
    // F4 with it. `chosenNow`: the user just picked it.
    void ApplyNotifyRule(bool chosenNow);

    uint16_t m_usPortIndex;
    GUI::FunctionKeyEventI* m_keys;
    GUI::ComboLineCtrlC* m_pctrlInfoToLog;
    GUI::ComboLineCtrlC* m_pctrlPolarity;
    GUI::ComboLineCtrlC* m_pctrlBiasIntern;
    GUI::ComboLineCtrlC* m_pctrlInternBias;
    GUI::ComboLineCtrlC* m_pctrlExternBias;
    GUI::ComboLineCtrlC* m_pctrlTimeGuard;
    GUI::ComboLineCtrlC* m_pctrlNotifyMsg;
    std::array<GUI::ComboLineCtrlC*, DESCRIPTION_LINES> m_pctrlDescription;
    OBS::ObserverC m_biasObserver;
    OBS::ObserverC m_notifyObserver;
};

class ConfEventInputTabbedDlgC : public GUI::TabbedDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long SENSOR_TYPE_ONE_INPUT = 11;

    // `keys` is handed to the pages.
    explicit ConfEventInputTabbedDlgC(GUI::FunctionKeyEventI* keys);

    bool IsSinglePort() const { return m_bSinglePort; }
    // The shown tab's page.
    ConfPortDlgC* ShownPortPage() const { return dynamic_cast<ConfPortDlgC*>(GetShownPage()); }

    void OnInitDialog() override;
    // Every page's lines; the shown tab's input becomes the active one.
    void UpdateData() override;

private:
    bool m_bSinglePort = false;
    GUI::FunctionKeyEventI* m_keys;
};

class ConfEventInputControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 402;
    static constexpr long DLG_TABBED = 0;
    static constexpr long CTRL_CHOOSER = 0;
    static constexpr unsigned short INTERFACE_ID_1 = QCF::EventInOutConfigC::ID;
    static constexpr unsigned short INTERFACE_ID_2 = 2191;
    static constexpr unsigned long MSG_SAME_PORT = 1901;

    ConfEventInputControllerC();

    ConfEventInputModelC* GetEventModel() const { return static_cast<ConfEventInputModelC*>(GetModel()); }

    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

protected:
    void OnInitController() override;

private:
    ConfEventInputTabbedDlgC* Tabbed() const { return dynamic_cast<ConfEventInputTabbedDlgC*>(GetActiveDialog()); }
    // Puts each input's notification port with its device into use; false,
    // and the ports as they were, when a port refuses.
    [[nodiscard]] bool ActivateNotificationPorts();
    // The notification ports and their old users as the last
    // ActivateNotificationPorts found them, the last taken first.
    void PutBackNotificationPorts();
    void ShowNotStored();

    std::array<CCF::ITF::DeviceProxyPtrT, ConfEventInputModelC::INPUTS> m_devices;
    // What CONT put on each input's notification port, until the store's
    // answer.
    std::array<std::optional<ABL::EditPortDeviceCtrlC>, ConfEventInputModelC::INPUTS> m_notifyPorts;
};

} // namespace GBL
