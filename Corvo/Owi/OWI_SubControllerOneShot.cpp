// One-shot message requests of a port. The answers are composed by the
// message classes and the one-shot answers, which are not part of this
// build yet: a ready port reports every known request as not available.
#include "Owi/OWI_SubController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"

namespace OWI {

namespace {

constexpr unsigned char LAST_MESSAGE_CLASS = 250;

} // namespace

unsigned char SubControllerC::procOneShotRequest(const MsgRequestT& request)
{
    BSS::TSK::GuardC guard(m_lock);
    if (!isReady()) {
        return RESULT_PORT_NOT_READY;
    }
    if (request.msgClass > LAST_MESSAGE_CLASS) {
        return RESULT_UNKNOWN;
    }
    return RESULT_NOT_AVAILABLE;
}

} // namespace OWI
