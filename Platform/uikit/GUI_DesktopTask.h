#pragma once
// The application task's base: a task of its own beside the presentation
// task, on which the application framework runs its start and end work.
//
// Decisions of this toolkit:
// - Its main waits until the task is stopped; the observers attached by
//   the task's owner deliver on the presentation task, as every screen
//   notification does (OBS::PresentationQueueC), so nothing else runs here.
// - The task's id, and so its row of the task table, is its owner's
//   choice.
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <condition_variable>
#include <mutex>

namespace GUI {

class DesktopTaskC : public BSS::TSK::TaskC {
public:
    explicit DesktopTaskC(unsigned char taskId) : TaskC(taskId) {}
    ~DesktopTaskC() override;

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void main() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
};

} // namespace GUI
