#pragma once
// The framework's presentation task: the toolkit's presentation task with
// the framework's task row, and the hooks a survey application base fills
// in when the task begins and ends.
//
// Decisions of this stand-in:
// - The task takes row TASK_ID of the task table ("tC_AppEvtMgr": it runs
//   the screens' event loop).
// - OnTaskStart runs on the task when it begins, with the presentation loop
//   bound and the desktop shown; OnTaskEnd when the loop has ended, before
//   the remaining applications are deleted. Derived tasks call the base
//   first. The framework's own part of both is the desktop itself, which
//   the toolkit shows and takes down around them, and its menu keys (PROG
//   and USER, ABL_MenuKeys.h), installed before OnTaskStart and taken away
//   before OnTaskEnd.
// - Before OnTaskStart the framework hands the display settings stored in
//   the active configuration set (units and formats, display, lights and
//   beep) to the toolkit; a setting without a record gets its default. It
//   does so again whenever another set becomes the active one (the
//   configuration subject's whole-set event), for as long as the loop runs.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_SubSystem.h"

namespace ABL {

class PresentationMgrTaskC : public GUI::SubSystemC {
public:
    static constexpr unsigned char TASK_ID = 10;

    PresentationMgrTaskC();

    virtual void OnTaskStart() {}
    virtual void OnTaskEnd() {}

private:
    // Hears the configuration subject for the task (a task is no command).
    class SetWatchC : public OBS::CommandC {
    public:
        SetWatchC();
        void Attach();
        void Detach() { m_observer.Detach(); }

    private:
        void OnConfigChanged(unsigned short event, unsigned long item);

        OBS::ObserverC m_observer;
    };

    void OnLoopStart() final;
    void OnLoopEnd() final;

    SetWatchC m_setWatch;
};

} // namespace ABL
