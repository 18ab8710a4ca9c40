#pragma once
// The framework's position status screen: the latest position with its
// time and quality and, on a real-time rover, the reference position and
// the height computed over it. The system derives the screen, fills its
// data from the receiver and lets the page show it.
//
// Decisions of this stand-in:
// - The screen is one of the framework's map controllers, shown without a
//   map: its page is the tabbed status page (StatusPositionTabbedDlgC,
//   dialog 0), made at the screen's first activation, after the derived
//   screen set its configuration flags. It has a position tab
//   (time, coordinates, position and height quality, satellites of the
//   measurement) and, while the real-time input is configured, a reference
//   tab (the reference's coordinates and the computed phase-centre
//   height). F1 CONT closes the screen with code 1.
// - The derived screen attaches the position observer to its source; each
//   notification reaches OnRefreshDialog(event, parameter). Activation
//   starts the display rate (one second) anew, so the first position after
//   opening is taken.
// - The page shows what the data says: every value empty while no position
//   is available, the reference empty while it is not valid, the computed
//   height empty while the no-height flag is set.
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"
#include "appframe/ABL_EditCoordinateCtrl.h"
#include "appframe/ABL_MapController.h"
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

#include <cstdint>

namespace ABL {

class GPSStatusPositionControllerC;

class StatusPositionTabbedDlgC : public GUI::TabbedDialogC {
public:
    explicit StatusPositionTabbedDlgC(const GPSStatusPositionControllerC& screen);

    // Writes every line from the screen's data.
    void RefreshControls() override;

private:
    class PositionPageC;
    class ReferencePageC;

    const GPSStatusPositionControllerC* m_screen;
    PositionPageC* m_position;
    ReferencePageC* m_reference = nullptr;
};

class GPSStatusPositionControllerC : public MapControllerC {
public:
    static constexpr long DIALOG_ID = 0;
    static constexpr unsigned long DISPLAY_RATE_MS = 1000;

    ~GPSStatusPositionControllerC() override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnF1Pressed() override;

    // What the page shows.
    const SDI::PositionC& GetPosition() const { return m_position; }
    const SDI::GPSMeasDataC& GetMeasData() const { return m_measData; }
    const StringC& GetTimeString() const { return m_timeString; }
    bool IsPositionAvailable() const { return m_positionAvailable != 0; }
    bool IsRtmeInConfigured() const { return m_rtmeInConfigured != 0; }
    bool IsRtmeOutConfigured() const { return m_rtmeOutConfigured != 0; }
    const SDI::PositionC& GetRefPosition() const { return m_refPosition; }
    bool IsRefValid() const { return m_refValid != 0; }
    bool IsNoHeight() const { return m_noHeight != 0; }
    // Metres.
    double GetComputedHeight() const { return m_computedHeight; }

protected:
    GPSStatusPositionControllerC();

    // A notification of the source the derived screen attached the position
    // observer to.
    virtual void OnRefreshDialog(unsigned short event, unsigned long param) = 0;
    // The shown tabbed page lets its lines show the data now; nothing while
    // the screen shows no such page.
    void RefreshStatusPage();

    BSS::TIM::RateC m_displayRate{DISPLAY_RATE_MS};
    OBS::ObserverC m_positionObserver;
    SDI::PositionC m_position;
    SDI::GPSMeasDataC m_measData;
    StringC m_timeString;
    uint8_t m_positionAvailable = 0;
    uint8_t m_rtmeInConfigured = 0;
    uint8_t m_rtmeOutConfigured = 0;
    SDI::PositionC m_refPosition;
    uint8_t m_refValid = 0;
    uint8_t m_noHeight = 1;
    double m_computedHeight = 0.0;

private:
    void OnPositionEvent(unsigned short event, unsigned long param) { OnRefreshDialog(event, param); }
};

} // namespace ABL
