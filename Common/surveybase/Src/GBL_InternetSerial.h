#pragma once
// The internet page (controller 431): the receiver's internet connection
// over a serial device - a PPP link through a phone or modem on a port -
// switched on and off, with its port and device, a static or dynamic local
// address, the user ID and the password.
//
// A setting the set refuses (an address no host may have, a port another
// function uses) is said on the message line, the refusing step with its
// result code goes to the message log, and the page stays open with what
// was entered. Switching the connection off frees the network ports that
// ran over it; without the receiver's interfaces to free them nothing is
// stored.
#include "Ccf/CCF_PPPConfigItem.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "appframe/ABL_EditPortDeviceCtrl.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <string>

namespace GBL {

class SerialNetConfControllerC;

class SerialNetConfModelC : public ABL::ConfigModelC {
public:
    enum AddressTypeT : long { ADT_Static = 1, ADT_Dynamic = 2 };
    static constexpr unsigned char PORT_KIND_SERIAL = 1;
    static constexpr const char* DEFAULT_LOCAL_ADDRESS = "192.168.1.3";

    SerialNetConfModelC();

    // The item of the model's set; false when it does not read.
    [[nodiscard]] bool LoadConfigData() override;
    // Checked against the model's set, then stored and activated there;
    // false when the set refused the item, with the refusal kept.
    [[nodiscard]] bool StoreConfigData() override;
    // What refused the last store, for the user: the step and its result
    // code; empty when it was stored.
    const std::string& GetRefusal() const { return m_refusal; }
    const CCF::PPPConfigItemC& GetConfig() const { return m_config.getEntries().front(); }
    void SetConfig(const CCF::PPPConfigItemC& item) { m_config.getEntries().front() = item; }
    bool IsActive() const { return !m_config.getEntries().empty() && GetConfig().isActive(); }

private:
    // Appends the default link while the item has none.
    void EnsureItem();

    CCF::SerialNetConfigC m_config;
    std::string m_refusal;
};

class SerialNetConfDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr long m_unMaxUserIDLen = 17;
    static constexpr long m_unMaxPasswordLen = 18;
    static constexpr unsigned short INTERFACE_ID = CCF::SerialNetConfigC::ID;
    enum LineIdT : long { LINE_INTERNET = 30, LINE_ADDRESS_TYPE, LINE_ADDRESS, LINE_USER, LINE_USER_CONT, LINE_PASSWORD };

    SerialNetConfDlgC(SerialNetConfModelC* model, SerialNetConfControllerC* controller);
    ~SerialNetConfDlgC() override;

    // Shows the item the controller loaded before the page is first shown.
    void OnInitDialog() override;
    void RefreshControls() override;
    void UpdateData() override;
    // True while the connection is off; else the port control's activation.
    [[nodiscard]] virtual bool ActivatePort();
    void OnInternetChoosed(unsigned short event, unsigned long param);
    void OnAddrTypeChoosed(unsigned short event, unsigned long param);
    GUI::ComboLineCtrlC* GetLine(LineIdT id) const;
    ABL::EditPortDeviceCtrlC& GetPortDevice() { return m_portDevice; }

private:
    SerialNetConfModelC* Model() const { return dynamic_cast<SerialNetConfModelC*>(GetModel()); }
    bool IsInternetOn() const;

    GUI::ComboLineCtrlC* m_internet;
    ABL::EditPortDeviceCtrlC m_portDevice;
    GUI::ComboLineCtrlC* m_addressType;
    GUI::ComboLineCtrlC* m_address;
    GUI::ComboLineCtrlC* m_user;
    GUI::ComboLineCtrlC* m_userCont;
    GUI::ComboLineCtrlC* m_password;
    OBS::ObserverC m_internetObserver;
    OBS::ObserverC m_addressTypeObserver;
    SerialNetConfControllerC* m_controller;
};

class SerialNetConfControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long CONTROLLER_ID = 431;
    static constexpr long DLG_Main = 0;

    SerialNetConfControllerC();

    SerialNetConfModelC* GetNetModel() const { return static_cast<SerialNetConfModelC*>(GetModel()); }
    SerialNetConfDlgC* GetPage() const { return dynamic_cast<SerialNetConfDlgC*>(GetDialog(DLG_Main)); }
    void OnF1Pressed() override;

protected:
    // The page shows once the item is loaded.
    void OnInitController() override;
};

} // namespace GBL
