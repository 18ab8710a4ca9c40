// File requests: each is carried out under the port's lock by the port's
// utility manager, whose result is the acknowledgement.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Owi/OWI_ManagerUtilityMessage.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_SubController.h"

namespace OWI {

int ProcessorC::carryOutDEL(const DelRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().deleteFile(request);
}

int ProcessorC::carryOutTRF(const TrfRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().transferFile(request);
}

int ProcessorC::carryOutULF(const UlfRequestT& request, const RequestKindT&)
{
    BSS::TSK::GuardC guard(m_subController->getLock());
    return m_subController->getUtilityManager().uploadFileBlock(request, m_blockData);
}

} // namespace OWI
