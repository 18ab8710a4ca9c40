#include "uikit/GUI_DesktopTask.h"

namespace GUI {

DesktopTaskC::~DesktopTaskC()
{
    stop(BSS::TSK::StopModeT{});
    waitForStop(-1);
}

void DesktopTaskC::start(BSS::TSK::StartModeT mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    TaskC::start(mode);
}

void DesktopTaskC::stop(BSS::TSK::StopModeT mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    TaskC::stop(mode);
}

void DesktopTaskC::main()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopped.wait(lock, [this] { return m_stopping; });
}

} // namespace GUI
