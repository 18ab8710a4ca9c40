#pragma once
// The notification port chooser (controller 425): the port, and with it the
// device on that port, that one notification (a PPS pulse, an event, a
// tilt or meteo reading) is told on. The pages that have notifications
// open it as a sub-controller, hand its model the port, the notification's
// interface id and the device they know of, and read the choice back when
// it closes with CONT; the chooser itself reads and writes no
// configuration. SHIFT F6 closes it with EC_KEY_QUIT, which its callers
// take as leaving their page as well.
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>
#include <optional>

namespace GBL {

class ChooseNotificPortModelC : public ABL::ConfigModelC {
public:
    virtual void SetPort(uint16_t port) { m_usPort = port; }
    virtual uint16_t GetPort() const { return m_usPort; }
    virtual void SetInterfaceConfigID(uint32_t id) { m_ulInterfaceId = id; }
    virtual uint32_t GetInterfaceConfigID() const { return m_ulInterfaceId; }
    virtual void SetDevice(const CCF::ITF::DeviceProxyPtrT& device) { m_device = device; }
    virtual CCF::ITF::DeviceProxyPtrT GetDevice() const { return m_device; }

private:
    uint16_t m_usPort = 0;
    uint32_t m_ulInterfaceId = 0;
    CCF::ITF::DeviceProxyPtrT m_device;
};

class ChooseNotificPortDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    ChooseNotificPortDlgC();

    // The model's port, device and interface id onto the port lines.
    void RefreshControls() override;
    // The chosen port into the model, which is marked modified.
    void UpdateData() override;
    // The port control's activation of the chosen port and device.
    [[nodiscard]] virtual bool ActivatePort();

    ABL::EditPortDeviceCtrlC* GetPortDeviceCtrl() { return &m_port; }

private:
    ChooseNotificPortModelC* Model() const { return dynamic_cast<ChooseNotificPortModelC*>(GetModel()); }

    ABL::EditPortDeviceCtrlC m_port;
};

class ChooseNotificPortControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 425;
    static constexpr long DLG_CHOOSER = 0;

    ChooseNotificPortControllerC();

    ChooseNotificPortModelC* GetChooserModel() const { return static_cast<ChooseNotificPortModelC*>(GetModel()); }
    // The shown chooser's port control; null before the chooser is built.
    ABL::EditPortDeviceCtrlC* GetPortDeviceCtrl() const;

    void OnF1Pressed() override;

protected:
    void OnInitController() override;
};

// ----- what a page with notifications does with the chooser -----

// Opens a new chooser as `caller`'s sub-controller `id` (an earlier one
// there goes) on `port` for the notification `interfaceId`, with the device
// the caller knows on that port (none: the port's own). False when the
// caller refuses the sub-controller.
[[nodiscard]] bool OpenNotificPortChooser(GUI::ControllerC& caller, long id, uint16_t port, uint32_t interfaceId,
                                          const CCF::ITF::DeviceProxyPtrT& device);

struct NotificPortChoiceT {
    unsigned char port = 0;
    CCF::ITF::DeviceProxyPtrT device;
};

// The chooser `id` of `caller` closed with `code`: the choice for CONT (none
// for a port no item can keep); for a quit the caller quits too. The
// chooser goes in every case.
std::optional<NotificPortChoiceT> TakeNotificPortChoice(GUI::ControllerC& caller, long id, long code);

// Puts the notification `interfaceId` on `port`, with `device` when one is
// known, into use in the set of `model`, by a new port control in `ports`.
// The caller keeps the control until the set has answered its page's
// store: when that is refused, the control's PutBack puts the port item
// and the old users its port check switched off back (all or nothing).
// False when the port is not offered or the set refuses it; the set is
// then as it was.
[[nodiscard]] bool ActivateNotificPort(std::optional<ABL::EditPortDeviceCtrlC>& ports, GUI::ModelC* model,
                                       uint16_t interfaceId, uint16_t port, const CCF::ITF::DeviceProxyPtrT& device);

} // namespace GBL
