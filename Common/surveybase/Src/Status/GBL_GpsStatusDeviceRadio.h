#pragma once
// The status screens of a radio on a port (its name, type, port and
// channel, the radio asked to renew its data every second) and of the
// satellite radio, which also shows the frequency in use and the centre
// frequency, renewed every second, and its version.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "appframe/ABL_StatusDeviceDlg.h"
#include "uikit/GUI_ComboLine.h"

namespace GBL {

class StatusDeviceRadioDlgC : public ABL::StatusDeviceDlgC {
public:
    static constexpr long REFRESH_MS = DevicePageRefreshC::PERIOD_MS;

    explicit StatusDeviceRadioDlgC(CCF::ITF::RadioProxyC* radio);

    void OnDialogActivated() override;
    void RefreshControls() override;

protected:
    // Adds the lines once; true when they were added now.
    virtual bool BuildDialog();
    virtual void UpdateControls();
    CCF::ITF::RadioProxyC* Radio() const { return m_radio.get(); }

private:
    BSS::UTI::SmartPtrC<CCF::ITF::RadioProxyC> m_radio;
    GUI::ComboLineCtrlC* m_channel = nullptr;
    DevicePageRefreshC m_refresh{*this};
};

class StatusDeviceSat3ASRadioDlgC : public StatusDeviceRadioDlgC {
public:
    explicit StatusDeviceSat3ASRadioDlgC(CCF::ITF::Sat3ASRadioProxyC* radio);

    void RefreshControls() override;

protected:
    bool BuildDialog() override;
    void UpdateControls() override;

private:
    CCF::ITF::Sat3ASRadioProxyC* Sat3AS() const;

    GUI::ComboLineCtrlC* m_frequency = nullptr;
    GUI::ComboLineCtrlC* m_centre = nullptr;
    GUI::ComboLineCtrlC* m_version = nullptr;
};

class StatusDeviceRadioCtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceRadioCtrlC(CCF::ITF::RadioProxyC* radio);
};

class StatusDeviceSat3ASRadioCtrlC : public StatusDeviceCtrlBaseC {
public:
    explicit StatusDeviceSat3ASRadioCtrlC(CCF::ITF::Sat3ASRadioProxyC* radio);
};

} // namespace GBL
