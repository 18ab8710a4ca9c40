#pragma once
// The receiver's device list (controller 109): the framework's list of the
// configured devices on three tabs, radios, phones and others, with each
// device on the tab the port check gives it for the device kind the list
// is opened for. A device that does not suit that kind is on no tab.
//
// Opened for an internet link over a phone (kind 8), the list shows the
// phones only, on the others tab; a filter (SHIFT+F4 "ALL" / "FILTR")
// keeps to the phones whose GPRS commands are valid. It starts on, unless
// the list is opened over a phone whose GPRS commands are not valid.
#include "appframe/ABL_DevicesController.h"

namespace GBL {

class GPSDevicesControllerC : public ABL::DevicesControllerC {
public:
    static constexpr unsigned short TOK_FILTERED = 8331;
    static constexpr unsigned short TOK_UNFILTERED = 8332;
    static constexpr unsigned short TOK_SHOW_ALL = 6608;
    static constexpr unsigned short TOK_FILTER = 6474;

    bool IsGprsFilterOn() const { return m_gprsFilter; }

    void OnSHF4Pressed() override;

protected:
    void FillDeviceLists() override;
    void UpdateFunctionKeys() override;
    void FillGprsDeviceList(bool takeFilter) override;

private:
    // The tab of `device` for the model's device kind, or DL_COUNT when it
    // does not suit.
    DeviceListT Classify(const DeviceProxyPtrT& device) const;
    // "No device", first on the others tab.
    void AddNoDevice();
    // The receiver's device list; null without a receiver configurator.
    static CCF::ITF::DeviceProxyCollectionC* ReceiverDevices();

    bool m_gprsFilter = true;
};

} // namespace GBL
