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
//   the toolkit shows and takes down around them.
// - Before OnTaskStart the framework hands the display settings stored in
//   the active configuration set (units and formats, display, lights and
//   beep) to the toolkit; a setting without a record gets its default.
#include "uikit/GUI_SubSystem.h"

namespace ABL {

class PresentationMgrTaskC : public GUI::SubSystemC {
public:
    static constexpr unsigned char TASK_ID = 10;

    PresentationMgrTaskC();

    virtual void OnTaskStart() {}
    virtual void OnTaskEnd() {}

private:
    void OnLoopStart() final;
    void OnLoopEnd() final { OnTaskEnd(); }
};

} // namespace ABL
