#pragma once
// The framework's pages of a data service that runs on a serial port: the
// ASCII input (controller 0) and the job export (controller 410), as the
// interfaces page opens them for its rows. The page switches the service
// on or off and chooses its port and the device on that port
// (ABL_EditPortDeviceCtrl.h, F5 the device list); CONT takes the port and
// its device into use in the edited set while the service is on, then
// stores the service (ABL_ConfigPageController.h).
//
// Decisions of this stand-in:
// - The page is titled with the service's name. Lines: "Use" ("Yes" or
//   "No"), then "Port" and "Device"; the port lines are disabled while the
//   service is off, and the port stays as it was stored.
// - The port line offers the serial ports 0 to 4; a stored port it does
//   not offer shows no port, and CONT with the service on then refuses.
// - The device list offers the general devices.
// - A port the port check keeps for its old user, or a service the set
//   refuses (a port another service uses), keeps the page open with what
//   was entered; the message line says that nothing was stored. A refused
//   service puts the set's ports and devices back as they were before
//   CONT, and an old user the port check switched off on again.
#include "Ccf/CCF_PortDeviceConfig.h"
#include "appframe/ABL_ConfigASCIIInputModel.h"
#include "appframe/ABL_ConfigExportToJobModel.h"
#include "appframe/ABL_ConfigPageController.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"


namespace ABL {

class PortUsePageC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long LINE_USE = 1;

    // A page over `model` (a PortUseI; another model leaves the lines as
    // they are made) titled `title`, whose port check names the link
    // `interfaceId`.
    PortUsePageC(ConfigModelC* model, unsigned short title, unsigned short interfaceId);
    ~PortUsePageC() override;
    PortUsePageC(const PortUsePageC&) = delete;
    PortUsePageC& operator=(const PortUsePageC&) = delete;

    void RefreshControls() override;
    void UpdateData() override;
    // True while the service is off; else the port lines' activation.
    [[nodiscard]] bool ActivatePort();
    // The set's ports, devices and the port's old users as ActivatePort
    // found them; for a service the set refused after all.
    void PutBackPort();

    EditPortDeviceCtrlC& GetPortDevice() { return m_portDevice; }

private:
    PortUseI* Use() const { return dynamic_cast<PortUseI*>(GetModel()); }
    bool IsOn() const;
    void OnUseChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_use;
    EditPortDeviceCtrlC m_portDevice;
    OBS::ObserverC m_useObserver;
};

// The screen of the page over a model of kind ModelT.
template <class ModelT, unsigned short title, unsigned short interfaceId>
class PortUseScreenC : public ConfigPageControllerC {
public:
    PortUseScreenC() : ConfigPageControllerC(new ModelT) {}

protected:
    GUI::StandardDialogC* CreatePage(ConfigModelC* model) const override
    {
        return new PortUsePageC(model, title, interfaceId);
    }
    [[nodiscard]] bool ActivatePorts() override { return static_cast<PortUsePageC*>(GetPage())->ActivatePort(); }
    void PutBackPorts() override { static_cast<PortUsePageC*>(GetPage())->PutBackPort(); }
};

// Titles are the rows' names on the interfaces page; the link ids are
// those of the configuration items.
using ConfigASCIIInputControllerC = PortUseScreenC<ConfigASCIIInputModelC, 5505, CCF::AsciiInputConfigC::ID>;
using ConfigExportToJobControllerC = PortUseScreenC<ConfigExportToJobModelC, 5501, CCF::ExportJobConfigC::ID>;

} // namespace ABL
