#include "GBL_PresentationMgrTask.h"

namespace GBL {

GblPresentationMgrTaskC::~GblPresentationMgrTaskC()
{
    // The hooks use the members: the task ends before they go.
    stopWithin(-1);
}

void GblPresentationMgrTaskC::OnTaskStart()
{
    ABL::PresentationMgrTaskC::OnTaskStart();
    m_systemEvents.Attach();
}

} // namespace GBL
