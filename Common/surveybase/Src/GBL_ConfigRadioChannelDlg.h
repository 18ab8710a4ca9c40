#pragma once
// The channel of a correction radio on a port: the dialog shows the radio's
// kind and channel, switches the channel on CONT and says whether the radio
// answered. Without a real-time output it also offers a scan for the
// reference stations heard through the radio (F5), in an application of its
// own; the dialog reads the radio again when the scan closes. Two radio
// kinds name themselves; the satellite radio also shows the frequency of
// the channel.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace GBL {

class ConfigRadioChannelDlgC : public OBS::CommandC, public GUI::StandardDialogC {
public:
    explicit ConfigRadioChannelDlgC(CCF::ITF::RadioProxyC* proxy);
    ~ConfigRadioChannelDlgC() override;

    // "Port n:" of the radio's port; empty without a radio.
    StringC GetPortString() const;
    // The radio is read each time the dialog is shown.
    void OnDialogActivated() override;
    void RefreshControls() override;
    // Sends the line's channel to the radio and says how it answered.
    void ActivateChannel();
    void OnF1Pressed() override;
    // The scan through this radio.
    void OnF5Pressed() override;

    short GetChannel() const { return m_sChannel; }

protected:
    virtual void OnChannelChanged(unsigned short event, unsigned long param);
    void OnScanRefStationClosed(unsigned short event, unsigned long param);
    // Another name for the radio's kind than the device list's.
    void SetRadioTypeStr(const StringC& name);
    GUI::ComboLineCtrlC* GetChannelCtrl() const { return m_poChannelCtrl; }
    // The radio the dialog was made for; null without one.
    CCF::ITF::RadioProxyC* GetRadio() const { return m_spRadio.get(); }

private:
    BSS::UTI::SmartPtrC<CCF::ITF::RadioProxyC> m_spRadio;
    OBS::ObserverC m_oChannelObserver;
    OBS::ObserverC m_oScanObserver;
    short m_sChannel = 0;
    GUI::ComboLineCtrlC* m_poRadioTypeCtrl = nullptr;
    GUI::ComboLineCtrlC* m_poChannelCtrl = nullptr;
};

class PacCrestConfigRadioDlgC : public ConfigRadioChannelDlgC {
public:
    explicit PacCrestConfigRadioDlgC(CCF::ITF::PacCrestRadioProxyC* proxy);
};

class Sat3ASConfigRadioDlgC : public ConfigRadioChannelDlgC {
public:
    explicit Sat3ASConfigRadioDlgC(CCF::ITF::Sat3ASRadioProxyC* proxy);

    // The channel, then the frequencies the radio tells.
    void RefreshControls() override;

    double GetCenterFrequency() const { return m_dCenterFreq; }
    double GetChannelSpacing() const { return m_dChannelSpacing; }

protected:
    void OnChannelChanged(unsigned short event, unsigned long param) override;

private:
    void ShowFrequency();
    // The radio handed to the constructor, of its own kind.
    CCF::ITF::Sat3ASRadioProxyC* Sat3AS() const { return static_cast<CCF::ITF::Sat3ASRadioProxyC*>(GetRadio()); }

    GUI::ComboLineCtrlC* m_poFrequencyCtrl = nullptr;
    double m_dCenterFreq = 0;
    double m_dChannelSpacing = 0;
};

} // namespace GBL
