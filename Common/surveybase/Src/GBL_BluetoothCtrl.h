#pragma once
// The Bluetooth bridge lines of the serial device pages (GSM, TDMA, RS232
// connection): a bridge on/off line and the remote bridge address, shown
// only while the bridge is on, with a search key (F4) that lists the
// devices the bridge finds (controller 117) to pick the address from. The
// group reads and writes the bridge settings of the device's serial proxy;
// without a proxy (none given, or its bridge setting unreadable) the lines
// work on the screen only.
//
// A change of the bridge line writes the proxy at once; the page writes it
// again with ApplyDeviceBridge when it stores. Switching the bridge on while
// the address line is still empty keeps the address the device has and
// shows it, rather than storing the empty line over it.
//
// Each search starts without a chosen row, so that a list left with ESC
// chooses nothing. The open list writes its choice into the group; a group
// that goes first withdraws itself from the list.
//
// Ownership: the group makes both lines and owns them until AddToDialog puts
// them on a dialog, which owns them from then on. Destruction gives back, in
// this order, the lines it still owns, the found devices, the device proxy,
// the list observer and the bridge observer (member order below), then its
// bases; the group may be deleted through any of its toolkit interfaces.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "appframe/ABL_OnOffLine.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_Model.h"

#include <vector>

namespace GUI {
class ComboLineCtrlC;
class SingleControllerAppC;
class StandardDialogC;
} // namespace GUI

namespace GBL {

class BluetoothCtrlC : public OBS::CommandC,
                       public GUI::InputValidationC,
                       public GUI::FunctionKeyI,
                       public GUI::ModelHandlerC {
public:
    enum BridgeT : long { BRIDGE_OFF = ABL::OnOffLineCtrlC::ID_OFF, BRIDGE_ON = ABL::OnOffLineCtrlC::ID_ON };
    static constexpr unsigned short TOK_BRIDGE = 4795;
    static constexpr unsigned short TOK_ADDRESS = 4794;
    static constexpr unsigned short TOK_SEARCH = 4792;
    static constexpr unsigned long MSG_NO_ADDRESS = 1864;
    static constexpr unsigned short MSG_SEARCH_FAILED = 4316;
    static constexpr long ADDRESS_CHARACTERS = 17;
    static constexpr long DEVICE_LIST_CONTROLLER = 117;
    static constexpr short NO_ROW = -1;
    using DeviceListT = std::vector<CDV::COM::DevNameAddressPairT>;

    BluetoothCtrlC();
    ~BluetoothCtrlC() override;
    BluetoothCtrlC(const BluetoothCtrlC&) = delete;
    BluetoothCtrlC& operator=(const BluetoothCtrlC&) = delete;

    // Once: remembers the dialog and adds the bridge line, then the address
    // line (the dialog owns them from then on); later calls do nothing.
    void AddToDialog(GUI::StandardDialogC* dialog);
    bool SetCtrlState(GUI::BaseCtrlC::CtrlStateT state);
    // Holds the proxy and shows its bridge setting; a proxy whose setting
    // cannot be read is let go.
    void SetDeviceProxy(CCF::ITF::RS232ProxyC* proxy);
    // Writes the shown choice into the proxy (the page's store).
    void ApplyDeviceBridge();

    // Empties both lines.
    virtual void SetEmpty();
    // Refuses (message 1864, focus on the address) a bridge without address.
    ResultT Validate() override;
    bool IsEmpty() const override;
    void SetEmptyAllowed(bool allowed) override;
    bool GetEmptyAllowed() const override;
    bool GetChangedByUser() const override;
    // The device search.
    void OnF4Pressed() override;

    GUI::ComboLineCtrlC* GetBridgeLine() const { return m_poBridgeLine; }
    GUI::ComboLineCtrlC* GetAddressLine() const { return m_poAddressLine; }
    const DeviceListT& GetFoundDevices() const { return m_foundDevices; }

protected:
    void WriteDeviceBridge(bool on);
    void ShowBridgeAddress(bool on);
    void OnBridgeChanged(unsigned short event, unsigned long param);
    void OnDeviceListClosed(unsigned short event, unsigned long param);

private:
    bool IsBridgeChosen() const;
    void DefineSearchKey(bool enabled);

    GUI::StandardDialogC* m_poDialog = nullptr;
    GUI::ComboLineCtrlC* m_poBridgeLine = nullptr;
    GUI::ComboLineCtrlC* m_poAddressLine = nullptr;
    OBS::ObserverC m_bridgeObserver;
    OBS::ObserverC m_listObserver;
    // The open device list's application: valid while the list observer is
    // attached to its closed subject (the subject goes with it).
    GUI::SingleControllerAppC* m_listApp = nullptr;
    BSS::UTI::SmartPtrC<CCF::ITF::RS232ProxyC> m_spDeviceProxy;
    bool m_bShown = false;
    DeviceListT m_foundDevices;
    short m_chosenRow = NO_ROW;
};

} // namespace GBL
