#pragma once
// The framework's IP port page (controller 428): the set-up of one network
// port of the receiver, as the interfaces pages open it for a network port
// without a device, the port chosen on the model (ConfigIPPortModelC::
// SetNETPort) before the page opens. CONT stores the network item
// (ABL_ConfigPageController.h).
//
// Decisions of this stand-in:
// - The page is titled with the port's name ("Network 1" to "Network 3").
// - Lines: "Mode" (Client or Server); for a client "Server IP", "Srv.
//   port" and "Auto conn."; for a server "Interface" (Automatic,
//   Ethernet or Internet) and "Local port". The lines of the other mode
//   are disabled; what they show is stored with the rest, and the admitted
//   address ranges of a server are kept as stored.
// - A set-up the item refuses (a client's server address starting with 0,
//   127 or 255; a server interface the receiver does not have) keeps the
//   page open with what was entered; the message line says that nothing
//   was stored.
#include "appframe/ABL_ConfigIPPortModel.h"
#include "appframe/ABL_ConfigPageController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class ConfigIPPortPageC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_MODE = 1, LINE_SERVER_ADDRESS, LINE_SERVER_PORT, LINE_AUTO_CONNECT, LINE_INTERFACE, LINE_LOCAL_PORT
    };

    explicit ConfigIPPortPageC(ConfigIPPortModelC* model);
    ~ConfigIPPortPageC() override;
    ConfigIPPortPageC(const ConfigIPPortPageC&) = delete;
    ConfigIPPortPageC& operator=(const ConfigIPPortPageC&) = delete;

    void RefreshControls() override;
    void UpdateData() override;

private:
    ConfigIPPortModelC* Model() const { return dynamic_cast<ConfigIPPortModelC*>(GetModel()); }
    void OnModeChanged(unsigned short event, unsigned long param);

    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_serverAddress;
    GUI::ComboLineCtrlC* m_serverPort;
    GUI::ComboLineCtrlC* m_autoConnect;
    GUI::ComboLineCtrlC* m_interface;
    GUI::ComboLineCtrlC* m_localPort;
    OBS::ObserverC m_modeObserver;
};

class ConfigIPPortControllerC : public ConfigPageScreenC<ConfigIPPortModelC, ConfigIPPortPageC> {};

} // namespace ABL
