#pragma once
// Small services of the screens: the busy mark, the modal delay and the
// held drawing.
//
// Decisions of this toolkit:
// - HourGlasC(show) shows the busy mark in the title bar while it lives (and
//   show is true); Pause takes it off (around a message box), Continue puts
//   it back.
// - ModalDelayC(seconds, lockFunctionKeys) waits in a nested loop for the
//   given time (at least one tick), so the screen shows what was put on it
//   (usually a message) while notifications, ticks and keys go on; with
//   lockFunctionKeys the soft keys do nothing while it waits. A delay ends
//   early with Abort.
// - BeginEndDrawC holds the screen's repaint while it lives.
// - LockCoordSysCmdExecuteC: while one lives (a survey screen that measures
//   in the active coordinate system holds one for its whole life), the
//   coordinate system must not be changed under it: IsLocked answers true,
//   and a command that changes the coordinate system asks it (through its
//   execute tester) before it runs. Holders may nest and live on any task.
#include "uikit/GUI_Timer.h"

#include "obs/OBS_Observer.h"

namespace GUI {

class HourGlasC {
public:
    explicit HourGlasC(bool show = true);
    ~HourGlasC();
    HourGlasC(const HourGlasC&) = delete;
    HourGlasC& operator=(const HourGlasC&) = delete;

    void Pause();
    void Continue();

private:
    bool m_shown = false;
};

class ModalDelayC : public OBS::CommandC {
public:
    explicit ModalDelayC(long seconds = 1, bool lockFunctionKeys = false);
    ~ModalDelayC() override;
    ModalDelayC(const ModalDelayC&) = delete;
    ModalDelayC& operator=(const ModalDelayC&) = delete;

    void Abort() { m_done = true; }

private:
    void OnTick(unsigned short event, unsigned long param);

    TimerC m_timer;
    OBS::ObserverC m_observer;
    bool m_done = false;
};

class BeginEndDrawC {
public:
    BeginEndDrawC();
    ~BeginEndDrawC();
    BeginEndDrawC(const BeginEndDrawC&) = delete;
    BeginEndDrawC& operator=(const BeginEndDrawC&) = delete;
};

class LockCoordSysCmdExecuteC {
public:
    LockCoordSysCmdExecuteC();
    ~LockCoordSysCmdExecuteC();
    LockCoordSysCmdExecuteC(const LockCoordSysCmdExecuteC&) = delete;
    LockCoordSysCmdExecuteC& operator=(const LockCoordSysCmdExecuteC&) = delete;

    static bool IsLocked();
};

} // namespace GUI
