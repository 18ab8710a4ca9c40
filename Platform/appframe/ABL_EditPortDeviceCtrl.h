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
//   SetDevice stands in its place until the port changes or RemoveDevice.
//   The device line shows the device's name, "No device" (7728) without one;
//   it is never edited.
// - SetPort refuses a port the port line does not offer; GetPort answers
//   -1 while no port is chosen.
// - Validate: a port must be chosen while the port line is editable;
//   otherwise the control is valid. Whether a device sits on the port is for
//   the page to judge.
// - SetCtrlState sets the port line; the device line is focus-unable while
//   the port line is editable and disabled with it.
// - Not offered yet: device management behind F5 of the parent page, the
//   interface configuration id and the activation that takes a port and its
//   device into use.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Model.h"

namespace GUI {
class StandardDialogC;
}

namespace ABL {

class EditPortDeviceCtrlC : public OBS::CommandC, public GUI::ModelHandlerC {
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

    void SetCtrlState(GUI::BaseCtrlC::CtrlStateT state);
    GUI::BaseCtrlC::CtrlStateT GetCtrlState() const { return m_port->GetCtrlState(); }
    GUI::InputValidationC::ResultT Validate(GUI::BaseCtrlC*& failed);

    GUI::ComboLineCtrlC* GetPortLine() const { return m_port; }
    GUI::ComboLineCtrlC* GetDeviceLine() const { return m_device; }

private:
    void OnPortChanged(unsigned short event, unsigned long param);
    void ShowDevice();

    GUI::ComboLineCtrlC* m_port;
    GUI::ComboLineCtrlC* m_device;
    bool m_added = false;
    CCF::ITF::DeviceProxyPtrT m_given;
    OBS::ObserverC m_portObserver;
};

} // namespace ABL
