#pragma once
// The status screen of a GSM or US phone on a port: the phone's maker and
// model, type, port, firmware, network operator, state, Bluetooth bridge and
// signal level, the changing values renewed every second.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "appframe/ABL_StatusDeviceDlg.h"
#include "uikit/GUI_ComboLine.h"

namespace GBL {

class StatusDeviceGsmDlgC : public ABL::StatusDeviceDlgC {
public:
    static constexpr long REFRESH_MS = DevicePageRefreshC::PERIOD_MS;
    // Refreshes between two renewals of the Bluetooth line.
    static constexpr int BLUETOOTH_REFRESHES = 11;

    explicit StatusDeviceGsmDlgC(CCF::ITF::PhoneProxyC* phone);

    void OnDialogActivated() override;
    void RefreshControls() override;

private:
    void BuildDialog();
    void UpdateControls();

    BSS::UTI::SmartPtrC<CCF::ITF::PhoneProxyC> m_phone;
    int m_bluetoothCountdown = 0;
    GUI::ComboLineCtrlC* m_firmware = nullptr;
    GUI::ComboLineCtrlC* m_operator = nullptr;
    GUI::ComboLineCtrlC* m_status = nullptr;
    GUI::ComboLineCtrlC* m_bluetooth = nullptr;
    GUI::ComboLineCtrlC* m_signal = nullptr;
    DevicePageRefreshC m_refresh{*this};
};

class StatusDeviceGsmCtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceGsmCtrlC(CCF::ITF::PhoneProxyC* phone);
};

} // namespace GBL
