/*
 * Keeps incoming messages in a ring of slots and gives them out by handle. A new message fills the
 * slot the ring names, is announced on the subject, and its handle is then put into the waiting
 * registrations, whose semaphores are signalled. A waiter comes back with a handle alone and
 * fetches the data with a separate call, which fails if the slot has been refilled meanwhile. One
 * mutex guards ring, slots and waiting list, and a caller sleeps on its own semaphore without
 * holding it.
 */
#include "Cdv/CDV_ApplMessageController.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace CDV {

using BSS::UTI::RingCollectionMgrC;

void ApplMessageControllerC::newApplMessage(const CIO::QX2::MsgCCHdrT& header, const unsigned char* data,
                                            unsigned short length, unsigned short source)
{
    BSS::TSK::GuardC guard(m_mutex);
    const uint8_t slot = m_ring.add();
    ApplMessageT& message = m_messages[slot];
    message.applId = header.unApplId;
    message.length = std::min(length, ApplMessageT::MAX_DATA);
    std::memcpy(message.data, data, message.length);
    message.source = source;
    const unsigned short hnd = m_ring.getHnd(slot);
    m_subject.notify(hnd, 0);
    for (BSS::TSK::NodeC* node = m_waiting.getFirst(); node != nullptr; node = m_waiting.getNext(node)) {
        auto* registration = static_cast<ApplMessageRegistrationC*>(node);
        // A waiter keeps the first handle it is given: if two messages arrive before it runs, the
        // second does not replace the first, so none is skipped.
        if (registration->m_newHnd == ApplMessageRegistrationC::NO_HANDLE) {
            registration->m_newHnd = hnd;
            registration->m_semaphore.signal();
        }
    }
}

long ApplMessageControllerC::getApplMessage(unsigned short hnd, CIO::QX2::MsgCCHdrT& header, unsigned char* buffer,
                                            unsigned short size, unsigned short& length, unsigned short& source)
{
    BSS::TSK::GuardC guard(m_mutex);
    uint8_t slot = 0;
    if (!m_ring.get(hnd, slot)) {
        return CPI::RC_NA;
    }
    const ApplMessageT& message = m_messages[slot];
    header.unApplId = message.applId;
    // With 512 bytes stored and a size of 100, length becomes 100 and the result is still RC_OK.
    length = std::min(message.length, size);
    std::memcpy(buffer, message.data, length);
    source = message.source;
    return CPI::RC_OK;
}

unsigned short ApplMessageControllerC::nextHandleAfter(unsigned short lastHnd) const
{
    uint8_t slot = 0;
    // A handle no longer held, or none at all, starts at the oldest message; the newest handle has
    // no successor and yields NO_HANDLE.
    const uint8_t next = m_ring.get(lastHnd, slot) ? m_ring.getNext(slot) : m_ring.getTail();
    return next == RingCollectionMgrC::NONE ? RingCollectionMgrC::NO_HANDLE : m_ring.getHnd(next);
}

long ApplMessageControllerC::waitForNextApplMessage(ApplMessageRegistrationC& registration)
{
    {
        BSS::TSK::GuardC guard(m_mutex);
        registration.m_newHnd = nextHandleAfter(registration.m_lastHnd);
        if (registration.m_newHnd != ApplMessageRegistrationC::NO_HANDLE) {
            return CPI::RC_OK;
        }
        // Joins the list under the same lock as the check above, so no message can slip in
        // between.
        m_waiting.add(&registration);
    }
    long waited = CPI::RC_OK;
    try {
        registration.m_semaphore.wait(registration.m_timeout);
    } catch (const BSS::TSK::LockingExceptionC& failure) {
        waited = failure.getCode() == BSS::TSK::RC_LOCKINGTOUT ? CPI::RC_TIME_OUT : CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    // The registration belongs to the caller, so it must leave the list before either return.
    m_waiting.remove(&registration);
    // A message stored between the time-out and this point is not lost; a
    // wait that ended without one is a failure, never a message.
    if (registration.m_newHnd != ApplMessageRegistrationC::NO_HANDLE) {
        return CPI::RC_OK;
    }
    return waited == CPI::RC_OK ? CPI::RC_NOTOK : waited;
}

unsigned short ApplMessageControllerC::getLatestApplMessageHnd()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_ring.getCount() == 0 ? RingCollectionMgrC::NO_HANDLE : m_ring.getHndHead();
}

} // namespace CDV
