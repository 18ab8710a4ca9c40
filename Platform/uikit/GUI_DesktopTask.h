#pragma once
// The application task's base: a task of its own beside the presentation
// task, on which the application framework runs its start and end work.
//
// Decisions of this toolkit:
// - Its main waits until the task is stopped, or until its thread is asked
//   to end (a kill without a stop); the observers attached by the task's
//   owner deliver on the presentation task, as every screen notification
//   does (OBS::PresentationQueueC), so nothing else runs here but calls
//   queued to the thread.
// - The task's id, and so its row of the task table, is its owner's
//   choice.
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include "os/Semaphore.h"

namespace GUI {

class DesktopTaskC : public BSS::TSK::TaskC {
public:
    explicit DesktopTaskC(unsigned char taskId) : TaskC(taskId) {}
    ~DesktopTaskC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void main() override;

private:
    // Signalled by stop(), emptied by start(): main ends once it takes the
    // signal, and its alertable wait on it also ends on its thread's stop
    // request.
    OS::SemaphoreC m_stopped{0, 1};
};

} // namespace GUI
