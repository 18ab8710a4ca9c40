#pragma once
// The remote interfaces pages: the receiver's ports, each with the
// interface that uses it and the device on it. The configuration page
// (controller 416) configures the device of a port (F4), chooses it from
// the device list (F5, on a port no interface uses), frees a port from its
// interface for the remote control (F6) and connects the device (SHIFT+F4);
// the status page (controller 429) shows the device's status (F5).
//
// Rows are ports: 1 to 3, the receiver's own port 4 and, on a receiver of
// sensor type 11, the network ports 6 to 8.
//
// A device chosen in the device list is put on the port in the page's set
// when the list closes with the choice; a set that refuses it keeps the
// port as it was, and the message line says so. So does a refused freeing.
#include "GBL_DeviceConnector.h"

#include "Ccf/CCF_ConfigBase.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"
#include "appframe/ABL_DevicesModel.h"
#include "appframe/ABL_InterfacesController.h"
#include "obs/OBS_Observer.h"

namespace GBL {

class GpsConfigRemoteInterfacesCtrlC : public ABL::InterfacesControllerC, public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    static constexpr long eF4Ctrl = 4;
    static constexpr long eF5Ctrl = 5;
    // Interface id of the remote control for the port check.
    static constexpr unsigned long REMOTE_INTERFACE_ID = 2100;
    // The receiver's own port: its device list offers devices of kind 7.
    static constexpr unsigned char RECEIVER_PORT = 4;

    GpsConfigRemoteInterfacesCtrlC();

    // False when the page has no configuration model; else the device on
    // the selected port in the page's set (null: none) and true.
    virtual bool GetDeviceOnSelectedPort(CCF::ITF::DeviceProxyPtrT& device);
    // Whether exactly one interface uses the port.
    bool IsPortUsedByInterface(unsigned char port);
    unsigned char GetPortType(unsigned int port);
    unsigned char GetSelectedPort() const;
    ABL::DevicesModelC* GetDeviceModel() const;
    ConnectDeviceC& GetConnector() { return m_connector; }

    void OnF1Pressed() override;
    void OnF4Pressed() override;
    void OnF5Pressed() override;
    void OnF6Pressed() override;
    void OnSHF4Pressed() override;

protected:
    bool GetInterfaceInfo(short id, StringC& name, StringC& port, StringC& device) override;
    void UpdateFunctionKeys() override;
    void UnsetFunctionKeys() override;
    void OnInitController() override;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long result) override;
    void OnActiveDialogClosed(long id, long result) override;

    CCF::ConfigSetProxyPtrT PageSet() const;
    // Refreshes the selected row and the keys.
    void RefreshSelected();

private:
    // The device list closed: `result` 1 brings a choice.
    void OnDeviceListClosed(unsigned short code, unsigned long result);
    // Puts `chosen` (null: none) on the selected port in the page's set;
    // false, the set as it was, when the set refuses it.
    bool ApplyChosenDevice(const CCF::ITF::DeviceProxyPtrT& chosen);

    OBS::ObserverC m_listClosed;
    GUI::ModelHandlerC m_mhDeviceModel;
    CCF::ITF::PortListC m_oPortList;
    ConnectDeviceC m_connector;
};

class GpsStatusRemoteInterfacesCtrlC : public GpsConfigRemoteInterfacesCtrlC {
public:
    void OnF4Pressed() override {}
    void OnF5Pressed() override;
    void OnF6Pressed() override {}

protected:
    void UpdateFunctionKeys() override;
    void OnInitController() override;
};

} // namespace GBL
