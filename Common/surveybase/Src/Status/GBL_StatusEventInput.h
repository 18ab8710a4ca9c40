#pragma once
// The event input status screen (controller 120): for each enabled event
// input (port 1, 2) the time of its last event, its event count and its
// pulse count, renewed at every event the firmware announces; F5 resets the
// counters.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

#include <array>

namespace GBL {

class StatusEventInputModelC : public GUI::ModelC {
public:
    void SetPort1Enabled(bool enabled) { m_enabled[0] = enabled; }
    bool IsPort1Enabled() const { return m_enabled[0]; }
    void SetPort2Enabled(bool enabled) { m_enabled[1] = enabled; }
    bool IsPort2Enabled() const { return m_enabled[1]; }
    void SetLastEventInfoPort1(const QSC::EVT::ExtEventRawT& event) { m_last[0] = event; }
    const QSC::EVT::ExtEventRawT& GetLastEventInfoPort1() const { return m_last[0]; }
    void SetLastEventInfoPort2(const QSC::EVT::ExtEventRawT& event) { m_last[1] = event; }
    const QSC::EVT::ExtEventRawT& GetLastEventInfoPort2() const { return m_last[1]; }

private:
    std::array<bool, 2> m_enabled{};
    std::array<QSC::EVT::ExtEventRawT, 2> m_last{};
};

class StatusEventInputDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    // Without a model the page stays empty.
    explicit StatusEventInputDlgC(StatusEventInputModelC* model);

    void RefreshControls() override;

private:
    // The four lines of a port: number, event time, event count, pulse count.
    struct PortLinesT {
        GUI::ComboLineCtrlC* port = nullptr;
        GUI::ComboLineCtrlC* time = nullptr;
        GUI::ComboLineCtrlC* events = nullptr;
        GUI::ComboLineCtrlC* pulses = nullptr;
    };
    std::array<PortLinesT, 2> m_lines;
};

class StatusEventInputControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DIALOG_ID = 0;

    StatusEventInputControllerC();

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;

private:
    void OnInputEvent(unsigned short handle, unsigned long channel);
    StatusEventInputModelC* Model() const;
    void RefreshPage();

    OBS::ObserverC m_eventObserver;
};

} // namespace GBL
