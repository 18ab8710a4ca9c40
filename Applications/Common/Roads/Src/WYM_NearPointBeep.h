#pragma once
// The measuring screen's beep near the design point: while it runs, about
// three times a second (333 ms in timer ticks) it beeps (RSC::Beep(4))
// when the antenna is near the design point: the design point (set-out
// values 56, 57) and the current position (70) are valid and their plane
// distance is below the road configuration's distance to the point, not at
// it.
//
// - Start (the screen active) listens to the road configuration and runs
//   the timer when its beep setting is on (0); Stop (the screen closed)
//   ends both. Between them a change of the setting (event 5018, 0 on,
//   anything else off) starts the timer anew or kills it.
// - Without a set-out model or road configuration nothing is near.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Timer.h"

namespace WYM {

class NearPointBeepC : public OBS::CommandC {
public:
    static constexpr int BEEP_NEAR = 4;

    NearPointBeepC();
    NearPointBeepC(const NearPointBeepC&) = delete;
    NearPointBeepC& operator=(const NearPointBeepC&) = delete;

    void Start();
    void Stop();
    // Whether the antenna is near the design point now.
    [[nodiscard]] static bool IsNearPoint();
    [[nodiscard]] bool IsRunning() const { return m_timer.IsRunning(); }

private:
    void OnBeep(unsigned short event, unsigned long param);
    void OnRoadConfigChanged(unsigned short event, unsigned long param);
    // The timer on (started anew) or off.
    void Run(bool on);

    GUI::TimerC m_timer;
    OBS::ObserverC m_beepObserver;
    OBS::ObserverC m_configObserver;
};

} // namespace WYM
