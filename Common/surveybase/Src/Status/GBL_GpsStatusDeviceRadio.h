#pragma once
// The status screens of a radio on a port (its name, type, port and
// channel, the radio asked to renew its data every second) and of the
// satellite radio, which also shows the frequency in use, the centre
// frequency and its version.
#include "Status/GBL_GpsStatusDevice.h"

#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "appframe/ABL_StatusDeviceDlg.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Timer.h"

namespace GBL {

class StatusDeviceRadioDlgC : public ABL::StatusDeviceDlgC {
public:
    static constexpr long REFRESH_MS = 1000;

    explicit StatusDeviceRadioDlgC(CCF::ITF::RadioProxyC* radio);
    ~StatusDeviceRadioDlgC() override;

    void OnDialogActivated() override;
    void RefreshControls() override;

protected:
    // Adds the lines once; true when they were added now.
    virtual bool BuildDialog();
    virtual void UpdateControls();
    CCF::ITF::RadioProxyC* Radio() const { return m_radio.get(); }

private:
    void OnTimer(unsigned short event, unsigned long param);

    BSS::UTI::SmartPtrC<CCF::ITF::RadioProxyC> m_radio;
    GUI::TimerC m_timer;
    OBS::ObserverC m_timerObserver;
    GUI::ComboLineCtrlC* m_channel = nullptr;
};

class StatusDeviceSat3ASRadioDlgC : public StatusDeviceRadioDlgC {
public:
    explicit StatusDeviceSat3ASRadioDlgC(CCF::ITF::Sat3ASRadioProxyC* radio);

    void OnDialogActivated() override;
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
