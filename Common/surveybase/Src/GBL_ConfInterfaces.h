#pragma once
// The interfaces overview: one row per interface of the receiver (real
// time, ASCII input, the NMEA outputs, export, hidden point, tilt, meteo,
// PPS output, event inputs, remote, internet, external oscillator) with the
// port it runs on and the device there. The edit and status pages of the
// interfaces derive from it and ask it about the selected row; it writes
// nothing.
//
// A row's port text is the port's number, or the name of a network port
// (6 to 8); its device text the device's name, the augmentation system of
// a rover on satellite-based corrections, the pulse period of the PPS
// output, or "-". A serial port without a device shows "Port <n>" (serial
// port 0 as any other); a network port shows whether the internet runs
// over a serial device or the Ethernet.
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"
#include "appframe/ABL_InterfacesController.h"

namespace GBL {

class GPSConfigInterfacesControllerC : public ABL::InterfacesControllerC, public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    enum PIT_InterfaceType : short {
        PIT_RealTime = 1,
        PIT_RealTime2,
        PIT_AsciiInput,
        PIT_NmeaOut1,
        PIT_NmeaOut2,
        PIT_ExportJob,
        PIT_HiddenPoint,
        PIT_Tilt,
        PIT_Meteo,
        PIT_PpsOutput,
        PIT_EventInput,
        PIT_Remote,
        PIT_Internet,
        PIT_ExtOscillator,
    };
    static constexpr unsigned char NO_PORT = 255;
    static constexpr unsigned char PORT_TYPE_SERIAL = 0;
    static constexpr unsigned char PORT_TYPE_NETWORK = 1;
    static constexpr unsigned char PORT_TYPE_NONE = 255;

    GPSConfigInterfacesControllerC() = default;
    GPSConfigInterfacesControllerC(const GPSConfigInterfacesControllerC&) = delete;
    GPSConfigInterfacesControllerC& operator=(const GPSConfigInterfacesControllerC&) = delete;

    void RefreshAll() override;
    PIT_InterfaceType GetSelectedInterface() const;
    // Device and port of the selected row; false for rows without a device.
    bool GetDeviceForInterface(CCF::ITF::DeviceProxyPtrT& device, unsigned int& port);
    bool IsInterfaceUsed(PIT_InterfaceType id);
    // PORT_TYPE_* of the port in the receiver's port list, read anew.
    unsigned char GetPortType(unsigned int port);
    // Hands the page's configuration set to a sub-page's model; false
    // unless both models are configuration models.
    bool ApplyConfigSetProxy(GUI::ModelC* model);

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long result) override;
    void OnF1Pressed() override;

protected:
    // Network ports 6 to 8 are the receiver's network ports 0 to 2.
    static constexpr unsigned FIRST_NET_PORT = 6;

    bool GetInterfaceInfo(short id, StringC& name, StringC& port, StringC& device) override;
    // The device and port of the selected row for a key that opens the
    // device's page as sub-page `slot`: false, with `noPage` on the message
    // line, for a row kind without a device; with a device, a dialog left in
    // `slot` is destroyed first.
    [[nodiscard]] bool RowDeviceFor(long slot, const char16_t* noPage, CCF::ITF::DeviceProxyPtrT& device,
                                    unsigned& port);
    // Runs `page` as sub-page `slot` in the table's place and unsets this
    // page's keys; a page this page refuses is logged with the add call's
    // text and deleted.
    void RunSubPage(long slot, GUI::ControllerC* page, const char* addExpression, const char* activateExpression);
    // Box 4315, "No device on this port", acknowledged only.
    static void ShowNoDevice();

private:
    // Whether an interface is in use and the port its device is looked up
    // on (NO_PORT for none).
    struct InterfaceUseT {
        bool used = false;
        unsigned port = NO_PORT;
    };
    // One reading of the row's configuration, the one answer of
    // IsInterfaceUsed and GetDeviceForInterface and of the plain rows'
    // texts.
    InterfaceUseT UseOf(PIT_InterfaceType id) const;
    // The configuration set the page edits (none: the current user set).
    CCF::ConfigSetProxyPtrT PageSet() const;
    // The device's name, "-" without one, from the port item of the last
    // refresh.
    StringC DeviceName(unsigned port);
    // PORT_TYPE_* of the port in the port list of the last refresh.
    unsigned char PortTypeOf(unsigned port) const;
    // Reads what every row's texts share (the port list, the set's port
    // item, the internet item) once for a refresh of the rows.
    void RefreshSharedItems();

    CCF::ITF::PortListC m_oPortList;
    CCF::PortDeviceConfigC m_oPortDevices;
    bool m_bPortDevicesRead = false;
    // The internet runs over a serial device (else over the Ethernet).
    bool m_bSerialInternet = false;
    bool m_bSecondReference = false;
    bool m_bSecondReferenceRow = false;
};

} // namespace GBL
