#include "uikit/GUI_DesktopTask.h"

#include "os/Thread.h"

namespace GUI {

DesktopTaskC::~DesktopTaskC()
{
    stopWithin(-1);
}

void DesktopTaskC::start(BSS::TSK::StartModeT mode)
{
    while (m_stopped.wait(0)) {
        // a stop of an earlier run, or of a task not running, is not this run's
    }
    TaskC::start(mode);
}

void DesktopTaskC::stop(BSS::TSK::StopModeT mode)
{
    (void)m_stopped.signal();  // false only when a stop is already signalled
    TaskC::stop(mode);
}

void DesktopTaskC::main()
{
    for (;;) {
        switch (m_stopped.waitAlertable(-1)) {
        case OS::WaitResultT::CallsQueued:
            OS::ThisThread::runQueuedCalls();
            break;
        case OS::WaitResultT::Signalled:
        case OS::WaitResultT::StopRequested:
            return;
        case OS::WaitResultT::TimedOut:
            break;
        }
    }
}

} // namespace GUI
