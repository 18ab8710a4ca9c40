#pragma once
// The port and device lines of a page that puts an external device on a
// port: a choice of the ports of the control's port type and, below it, the
// device on the chosen port. The page holds the control by value and adds
// its lines to its dialog.
//
// Decisions of this stand-in:
// - Port type 1 offers the serial ports applications name, 0 to
//   LAST_SERIAL_PORT, each shown by its number; serial port 5 belongs to the
//   receiver itself. Other port types are not offered yet (no port line
//   items).
// - The device is the one the edited configuration set puts on the chosen
//   port (user set item 2012): the set of the configuration model given with
//   SetModel, the current user set without one. A device given with
//   SetDevice stands in its place until the port changes; after RemoveDevice
//   the port has no device until the port changes or SetDevice. The device
//   line shows the device's name, "No device" (7728) without one; it is
//   never edited.
// - Activate first runs the system's port check (command 964, when one is
//   registered) on the chosen port, its device, the device kind and the
//   interface id: the check may ask whether the port's old user gives it up
//   and switches that user off in the edited set; when the old user stays
//   the activation is refused. It then takes the chosen port and its device
//   into use in the edited set: the device is put active on the port, or,
//   after RemoveDevice, the set's device on the port is taken off it.
//   False, and the port item as it was, without a chosen port, when the
//   check keeps the old user or when the set refuses the port item; old
//   users the check switched off are then on again.
// - PutBack, for a use the set refuses after a successful Activate: the
//   port item as Activate found it and the old users the check switched
//   off are put back into the edited set (all or nothing). Once per
//   Activate; nothing without one.
// - The interface configuration id names the link the lines edit (2115 the
//   real-time input, 2116 and 2186 the reference outputs); the page sets it
//   and reads it back.
// - RemoveFromDialog takes both lines out of their dialog again, so a page
//   can rebuild its lines; the control owns them while they are out.
// - SetPort refuses a port the port line does not offer; GetPort answers
//   -1 while no port is chosen.
// - Validate: a port must be chosen while the port line is editable;
//   otherwise the control is valid. Whether a device sits on the port is for
//   the page to judge.
// - SetCtrlState sets the port line; the device line is focus-unable while
//   the port line is editable and disabled with it.
// - Device management behind F5 of the parent page (EnableF5OnParent with
//   a device kind of ABL_DevicesModel.h and "on the parent"): while the
//   lines are in a dialog, that dialog's F5 shows "Device" (TOK_DEVICE),
//   enabled while the port line is editable. F5 runs the device list
//   (controller DevicesControllerC::CONTROLLER_ID) as an application of
//   its own over a devices model of that kind, the chosen port and the
//   device shown; a choice becomes the control's device ("No device" takes
//   it off the port, as RemoveDevice) and shows on the device line, to be
//   taken into use by Activate. Leaving the list without a choice changes
//   nothing. Without the list's controller, or without a chosen port, F5
//   does nothing. The kind alone (not on the parent) defines no key.
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "appframe/ABL_DevicesModel.h"
#include "uikit/GUI_FunctionKey.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"
#include "utilkit/UTL_Command.h"

#include <memory>
#include <optional>

namespace GUI {
class StandardDialogC;
}

namespace ABL {

class EditPortDeviceCtrlC : public OBS::CommandC, public GUI::ModelHandlerC, public GUI::FunctionKeyI {
public:
    static constexpr unsigned char PORT_TYPE_SERIAL = 1;
    static constexpr long LAST_SERIAL_PORT = 4;
    static constexpr unsigned short TOK_PORT = 4220;
    static constexpr unsigned short TOK_DEVICE = 7704;
    static constexpr unsigned short TOK_NO_DEVICE = 7728;

    explicit EditPortDeviceCtrlC(unsigned char portType = PORT_TYPE_SERIAL);
    ~EditPortDeviceCtrlC() override;
    EditPortDeviceCtrlC(const EditPortDeviceCtrlC&) = delete;
    EditPortDeviceCtrlC& operator=(const EditPortDeviceCtrlC&) = delete;

    // Adds the port line and the device line, once; false when the dialog
    // refuses them or they are added already.
    [[nodiscard]] bool AddToDialog(GUI::StandardDialogC* dialog);
    // False when the lines are not in that dialog.
    [[nodiscard]] bool RemoveFromDialog(GUI::StandardDialogC* dialog);
    // Takes configuration models (their set is the one read) and null.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

    [[nodiscard]] bool SetPort(long port);
    long GetPort() const;
    void SetDevice(const CCF::ITF::DeviceProxyPtrT& device);
    // The device given with SetDevice, else the one on the chosen port.
    CCF::ITF::DeviceProxyPtrT GetDevice();
    // The device the set puts on `port`; null for none.
    CCF::ITF::DeviceProxyPtrT GetDevice(long port);
    void RemoveDevice();
    [[nodiscard]] bool Activate();
    void PutBack();

    // The device kind F5 offers devices of; with `onParent` the lines'
    // dialog gets the F5 key.
    void EnableF5OnParent(DevicesModelC::DMC_DeviceMgntConfig deviceKind, bool onParent);
    // Runs the device list for the chosen port.
    void OnF5Pressed() override;

    void SetInterfaceId(unsigned short id) { m_interfaceId = id; }
    unsigned short GetInterfaceId() const { return m_interfaceId; }

    void SetCtrlState(GUI::BaseCtrlC::CtrlStateT state);
    GUI::BaseCtrlC::CtrlStateT GetCtrlState() const { return m_port->GetCtrlState(); }
    GUI::InputValidationC::ResultT Validate(GUI::BaseCtrlC*& failed);

    GUI::ComboLineCtrlC* GetPortLine() const { return m_port; }
    GUI::ComboLineCtrlC* GetDeviceLine() const { return m_device; }

private:
    // The port check's word on putting this control's use on `port`; the
    // check is kept for PutBack.
    [[nodiscard]] bool PortCheckAllows(long port, const CCF::ConfigSetProxyPtrT& proxy,
                                       const CCF::ITF::DeviceProxyPtrT& device);
    void OnPortChanged(unsigned short event, unsigned long param);
    void OnDeviceListClosed(unsigned short code, unsigned long result);
    void ShowDevice();
    // The dialog's F5 as the lines' state and EnableF5OnParent say.
    void UpdateF5Key();

    GUI::ComboLineCtrlC* m_port;
    GUI::ComboLineCtrlC* m_device;
    GUI::StandardDialogC* m_dialog = nullptr; // the lines' dialog while they are in one
    CCF::ITF::DeviceProxyPtrT m_given;
    bool m_removed = false;
    unsigned short m_interfaceId = 0;
    DevicesModelC::DMC_DeviceMgntConfig m_deviceKind = DevicesModelC::DMC_GENERAL_2;
    bool m_f5OnParent = false;
    // The devices model of the last device list run (DevicesModelC).
    GUI::ModelHandlerC m_deviceModel;
    // What the last Activate changed, for PutBack: the check that ran and
    // the set's port item before.
    std::unique_ptr<UTL::CommandI> m_check;
    CCF::ConfigSetProxyPtrT m_proxy;
    std::optional<CCF::PortDeviceConfigC> m_portsBefore;
    OBS::ObserverC m_portObserver;
    OBS::ObserverC m_listObserver;
};

} // namespace ABL
