#pragma once
// A timer of the screens, counted in ticks of the presentation loop.
//
// Decisions of this toolkit:
// - lMS_PER_TICK is 10: callers turn milliseconds into ticks by dividing.
// - SetTimer(first, period): the first expiry `first` ticks from now, then
//   every `period` ticks; a period of 0 expires once. A first of 0 or less
//   expires at the next tick. Setting a running timer starts it anew.
// - Each expiry notifies the subject on the presentation task with
//   EV_EXPIRED and the loop's tick count as the parameter.
// - The destructor kills the timer.
#include "obs/OBS_Subject.h"

namespace GUI {

class TimerC {
public:
    static const long lMS_PER_TICK;
    static constexpr unsigned short EV_EXPIRED = 0;

    TimerC() = default;
    virtual ~TimerC();
    TimerC(const TimerC&) = delete;
    TimerC& operator=(const TimerC&) = delete;

    void SetTimer(long firstTicks, long periodTicks);
    void KillTimer();
    bool IsRunning() const { return m_running; }
    OBS::SubjectC* GetSubject() { return &m_subject; }

    // Toolkit: the tick of the next expiry, and one expiry (the next one is
    // planned, then the subject notified).
    long GetDueTick() const { return m_due; }
    void Expire();

private:

    OBS::SubjectC m_subject;
    long m_due = 0;
    long m_period = 0;
    bool m_running = false;
};

} // namespace GUI
