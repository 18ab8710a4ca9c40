/*
 * Forwards requests for the receiver communication controller to the interface controller given at
 * construction, whose pointer is kept and must stay valid.
 */
#include "Ccf/CCF_RxComAccessor.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CCF {

RxComAccessorC::RxComAccessorC(ITF::CommonInterfControllerC* interfController)
    : m_poCommonInterfController(interfController)
{
}

long RxComAccessorC::getRxComController(CDV::RxCommunicationControllerC*& out)
{
    // `out` is left as the caller had it here.
    if (m_poCommonInterfController == nullptr) {
        SYS_panicDbg("m_poCommonInterfController != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NA;
    }
    return m_poCommonInterfController->getRxController(out);
}

} // namespace CCF
