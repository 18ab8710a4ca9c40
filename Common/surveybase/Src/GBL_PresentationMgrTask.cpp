#include "GBL_PresentationMgrTask.h"

namespace GBL {

GblPresentationMgrTaskC::~GblPresentationMgrTaskC()
{
    // The hooks use the members: the task ends before they go.
    stop(BSS::TSK::StopModeT{});
    (void)waitForStop(-1); // true: an unbounded wait returns once the thread has ended
}

void GblPresentationMgrTaskC::OnTaskStart()
{
    ABL::PresentationMgrTaskC::OnTaskStart();
    m_systemEvents.Attach();
}

} // namespace GBL
