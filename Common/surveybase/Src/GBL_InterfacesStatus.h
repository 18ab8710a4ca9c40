#pragma once
// The interfaces status page (command 403): the interfaces overview whose
// selected row leads to the status of the interface (F3) and of the device
// on its port (F5). Both keys are always there; each is enabled while the
// selected row has what it shows.
//
// The status views are made by their controller ids; the internet status
// is told whether the internet runs over a GPRS phone, a dialling phone or
// another device. A Bluetooth device has no status view: the message line
// says so, naming the device.
#include "GBL_ConfInterfaces.h"

namespace GBL {

class GpsConfigInterfacesStatusCtrlC : public GPSConfigInterfacesControllerC {
public:
    static constexpr long eF3Ctrl = 3;
    static constexpr long eF4Ctrl = 4;
    static constexpr long eF5Ctrl = 5;

    GpsConfigInterfacesStatusCtrlC();

    void OnF3Pressed() override;
    void OnF5Pressed() override;

protected:
    void OnInitController() override;
    // The rows, then the keys of the row selected first.
    void OnControllerActivated() override;
    void UpdateFunctionKeys() override;
    void UnsetFunctionKeys() override;
};

} // namespace GBL
