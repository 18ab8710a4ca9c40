#pragma once
// The status icon bar: one 16-bit state word per desktop icon, kept current
// from the firmware's subjects; the toolkit draws the pictures.
//
//   icon 0  position type          icon 3  real-time link
//   icon 1  satellites visible     icon 4  static/moving, raw-data logging
//   icon 2  L1/L2 satellite counts icon 8  batteries
//
// Bit 15 is set in every word but the battery word; the parts of a word are
// combined bit by bit. The application task creates the bar at its start
// (Instance) and frees it at its end (Cleanup).
#include "obs/OBS_Command.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Timer.h"

namespace BSS::HAL {
struct EFI_BATTERY_CONDITION;
}

namespace GBL {

class IconStatusC : public OBS::CommandC {
public:
    static constexpr unsigned short ICON_POSITION = 0;
    static constexpr unsigned short ICON_SATELLITES = 1;
    static constexpr unsigned short ICON_L1L2 = 2;
    static constexpr unsigned short ICON_LINK = 3;
    static constexpr unsigned short ICON_STATIC = 4;
    static constexpr unsigned short ICON_BATTERY = 8;
    // The link timer's period while a phone or gateway dials.
    static constexpr long LINK_STEP_MS = 500;

    static IconStatusC* Instance();
    static void Cleanup();

    void OnIcon1Changed(unsigned short event, unsigned long param);
    void OnIcon2Changed(unsigned short event, unsigned long param);
    void OnIcon3Changed(unsigned short event, unsigned long param);
    // Event id: the link mode when `keep` is not 0; keep 0 re-reads the
    // configuration.
    void OnIcon4Changed(unsigned short linkMode, unsigned long keep);
    // Parameter: the changed configuration item.
    void OnConfigChanged(unsigned short event, unsigned long item);
    void OnIcon5Changed(unsigned short event, unsigned long param);
    void OnIconBatteryChanged(unsigned short event, unsigned long param);
    void OnGsmStatusChange(unsigned short event, unsigned long resultCode);
    virtual void OnTimerChange(unsigned short event, unsigned long param);
    void OnRawDataLogging(unsigned short event = 0, unsigned long param = 0);
    void OnRelaygateStateChanged(unsigned short state, unsigned long port);
    void OnOnlineStatusChanged(unsigned short event = 0, unsigned long param = 0);
    void OnTCPIPStatus(unsigned short netPort, unsigned long state);

    void CheckVisibleSatellites();
    void CheckL1L2();
    void CheckBatteries();
    // Reads the real-time link of the configuration: link mode, device
    // symbol and bridge.
    void GetDevice();
    bool IsConnectedToNet();

    // The words of icons 0, 1, 2 and 8 from their inputs.
    static unsigned short PositionWord(unsigned short event, unsigned long param);
    // `current`: the icon's word now, whose oscillator bits stay.
    static unsigned short SatellitesWord(signed char visible, unsigned char trackingMode, unsigned short current);
    // Counts of -1 are unknown.
    static unsigned short L1L2Word(signed char l1, signed char l2);
    static unsigned short BatteryWord(const BSS::HAL::EFI_BATTERY_CONDITION (&records)[3]);

    unsigned short GetConnectionStep() const { return m_step; }
    bool IsLinkTimerRunning() const { return m_timer.IsRunning(); }

protected:
    IconStatusC();
    ~IconStatusC() override;

private:
    // The link word of the current mode and step; TCP/IP counts only when
    // asked. Nothing for an unknown link mode.
    bool LinkWord(bool withTcp, unsigned short& word) const;
    void StopLinkTimer();
    void StartLinkTimer();
    // Sets the step and refreshes the link icon when it changed.
    void MoveToStep(unsigned short step);

    OBS::ObserverC m_positionType;
    OBS::MultipleObserverC m_satellitesVisible;
    OBS::MultipleObserverC m_l1l2;
    OBS::ObserverC m_realTimeLink;
    OBS::ObserverC m_config;
    OBS::ObserverC m_staticFlag;
    OBS::ObserverC m_battery;
    OBS::ObserverC m_phoneStatus;
    OBS::ObserverC m_linkTimer;
    OBS::ObserverC m_rawDataLogging;
    OBS::ObserverC m_gatewayState;
    OBS::ObserverC m_online;
    OBS::ObserverC m_tcpip;
    unsigned short m_linkMode = 0;
    bool m_blink = false;
    unsigned short m_deviceSymbol = 1000;
    bool m_bridge = false;
    unsigned short m_step = 0;
    bool m_tcpipUp = false;
    GUI::TimerC m_timer;
};

} // namespace GBL
