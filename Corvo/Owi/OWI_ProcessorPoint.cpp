// The survey requests of a port: point occupations and the post-processing
// reference position, carried out by the interface's one point-message
// manager, whose result is acknowledged.
#include "Owi/OWI_ManagerPointMessage.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"

namespace OWI {

int ProcessorC::carryOutPOB(const PobRequestT& request, const RequestKindT&)
{
    return m_subController->getContainer().getPointMessageManager().beginOccupation(request, false);
}

int ProcessorC::carryOutPOE(const PoeRequestT& request, const RequestKindT&)
{
    return m_subController->getContainer().getPointMessageManager().endOccupation(request);
}

int ProcessorC::carryOutPOQ(const PoqRequestT& request, const RequestKindT&)
{
    return m_subController->getContainer().getPointMessageManager().queryOccupation(request, *m_subController);
}

int ProcessorC::carryOutPPR(const PprRequestT& request, const RequestKindT&)
{
    return m_subController->getContainer().getPointMessageManager().setPostProcessingReference(request, false);
}

} // namespace OWI
