#pragma once
// The delivery every codec reader shares: walk the consumer list under its
// read lock in attachment order, fetching each successor before the call so
// that a consumer may leave with detachWhileInCallback.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO {

template <class Consumer, class Call>
void deliverToConsumers(BSS::TSK::ListC& consumers, Call call)
{
    BSS::TSK::GuardC guard(*consumers.getReadLock()); // released also when a consumer throws
    for (BSS::TSK::NodeC* node = consumers.getFirst(); node != nullptr;) {
        BSS::TSK::NodeC* next = consumers.getNext(node);
        call(*static_cast<Consumer*>(node));
        node = next;
    }
}

} // namespace CIO
