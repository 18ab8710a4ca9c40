#include "GBL_PresentationMgrTask.h"

namespace GBL {

GblPresentationMgrTaskC::~GblPresentationMgrTaskC()
{
    // The hooks use the members: the task ends before they go.
    stop(BSS::TSK::StopModeT{});
    waitForStop(-1);
}

void GblPresentationMgrTaskC::start(BSS::TSK::StartModeT mode)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_begun = false;
    }
    ABL::PresentationMgrTaskC::start(mode);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_begunSignal.wait(lock, [this] { return m_begun; });
}

void GblPresentationMgrTaskC::OnTaskStart()
{
    ABL::PresentationMgrTaskC::OnTaskStart();
    m_systemEvents.Attach();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_begun = true;
    }
    m_begunSignal.notify_all();
}

} // namespace GBL
