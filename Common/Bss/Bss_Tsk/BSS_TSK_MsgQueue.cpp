/*
 * Passes messages between threads through a ring of fixed size. m_mutex guards m_head and m_count,
 * while m_available counts the filled slots: put() signals it once per stored message, and get()
 * waits on it before taking the mutex. A full queue refuses the message instead of blocking.
 */
#include "Bss/Bss_Tsk/BSS_TSK_MsgQueue.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"

#include "os/Semaphore.h"
#include "os/Thread.h"

namespace BSS::TSK {

namespace {
unsigned short checkedCapacity(unsigned short capacity)
{
    if (capacity == 0) {
        throw LockingExceptionC(RC_LOCKINGERR);
    }
    return capacity;
}
} // namespace

MsgQueueC::MsgQueueC(unsigned short capacity)
    : m_available(std::make_unique<OS::SemaphoreC>(0, checkedCapacity(capacity))), m_slots(capacity)
{
}

MsgQueueC::~MsgQueueC() = default;

bool MsgQueueC::put(const MsgT& msg)
{
    std::lock_guard lock(m_mutex);
    if (m_count >= m_slots.size()) {
        return false;
    }
    // With 4 slots, m_head 3 and m_count 2, the message goes to slot 5 % 4 = 1.
    m_slots[(m_head + m_count) % m_slots.size()] = msg;
    ++m_count;
    m_available->signal();
    return true;
}

MsgQueueC::TakeT MsgQueueC::get(MsgT& msg, long milliseconds)
{
    for (;;) {
        switch (m_available->waitAlertable(milliseconds)) {
        case OS::WaitResultT::CallsQueued:
            OS::ThisThread::runQueuedCalls();
            // Queued calls use up no message; the wait then starts again with the full time-out.
            continue;
        case OS::WaitResultT::TimedOut:
            return TakeT::Empty;
        case OS::WaitResultT::StopRequested:
            return TakeT::StopRequested;
        case OS::WaitResultT::Signalled:
            break;
        }
        std::lock_guard lock(m_mutex);
        if (m_count == 0) {
            throw LockingExceptionC(RC_LOCKINGERR);
        }
        msg = m_slots[m_head];
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
        return TakeT::Taken;
    }
}

} // namespace BSS::TSK
