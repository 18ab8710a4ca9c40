#pragma once
// The interfaces edit page (command 216): the interfaces overview whose
// selected row leads to the interface's own page (F3), to the page of the
// device on its port (F4), and connects or disconnects that device
// (SHIFT+F4). Every page it opens edits the configuration set of this page.
//
// F3 opens the interface's page by its controller id, so that a page of
// another part of the library needs no more than its registration. F4 opens
// the device's dialog or page by the device's kind; a network port without
// a device opens the IP port page of that port, a serial port without one
// says so in a box.
//
// The connect key belongs to the selected row: it shows only while the
// row is in use and its device is one the connector takes. The keys are
// worked out the same way while a device page is up (a radio's channel
// dialog as any other): the page's keys are off the bar then, so the
// connector follows the row's device without touching the page's screen.
#include "GBL_ConfInterfaces.h"
#include "GBL_DeviceConnector.h"

namespace GBL {

class GpsConfigInterfacesEditCtrlC : public GPSConfigInterfacesControllerC {
public:
    static constexpr long eF3Ctrl = 3;
    static constexpr long eF4Ctrl = 4;

    GpsConfigInterfacesEditCtrlC();

    ConnectDeviceC& GetConnector() { return m_connector; }

    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnSHF4Pressed() override;

protected:
    void OnInitController() override;
    // The rows, then the keys of the row selected first.
    void OnControllerActivated() override;
    void UpdateFunctionKeys() override;
    void UnsetFunctionKeys() override;
    // A device dialog closed: back to the table with its keys.
    void OnActiveDialogClosed(long id, long result) override;

private:
    bool MayEdit(PIT_InterfaceType row) const;

    ConnectDeviceC m_connector;
};

} // namespace GBL
