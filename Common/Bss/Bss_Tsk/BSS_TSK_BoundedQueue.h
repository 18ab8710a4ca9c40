#pragma once
// Bounded first-in first-out queue of small records between threads: any
// thread puts without blocking, one thread takes with a time-out. Its slots
// are allocated once. While the taker waits, calls queued to its thread run
// (each restarting the full wait), and a request to end the thread ends the
// wait.
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"

#include "os/Semaphore.h"
#include "os/Thread.h"

#include <mutex>
#include <vector>

namespace BSS::TSK {

template <class T>
class BoundedQueueC {
public:
    enum class TakeT { Taken, Empty, StopRequested };

    // Throws LockingExceptionC(RC_LOCKINGERR) for a capacity of 0.
    explicit BoundedQueueC(unsigned short capacity)
        : m_available(0, checkedCapacity(capacity)), m_slots(capacity)
    {
    }

    // False when the queue is full.
    [[nodiscard]] bool put(const T& item)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_count >= m_slots.size()) {
                return false;
            }
            m_slots[(m_head + m_count) % m_slots.size()] = item;
            ++m_count;
        }
        // Signalled once the slots are let go of, so that the woken taker
        // does not meet their lock still held.
        (void)m_available.signal(); // never at its maximum: it counts no more than the items queued
        return true;
    }

    TakeT get(T& item, long milliseconds)
    {
        for (;;) {
            switch (m_available.waitAlertable(milliseconds)) {
            case OS::WaitResultT::CallsQueued:
                OS::ThisThread::runQueuedCalls();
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
            item = m_slots[m_head];
            m_head = (m_head + 1) % m_slots.size();
            --m_count;
            return TakeT::Taken;
        }
    }

    // Drops every item whose put has returned; only while nobody takes.
    void clear()
    {
        // A count for each item put and signalled: an item whose put is
        // still under way stays, with its count to come.
        while (m_available.wait(0)) {
            std::lock_guard lock(m_mutex);
            m_head = (m_head + 1) % m_slots.size();
            --m_count;
        }
    }

    // Replaces each queued item that `matches` accepts by `replacement`, in
    // its place; callable while the taker takes.
    template <class MatchT>
    bool replaceIf(MatchT matches, const T& replacement)
    {
        std::lock_guard lock(m_mutex);
        bool replaced = false;
        for (std::size_t i = 0; i < m_count; ++i) {
            T& item = m_slots[(m_head + i) % m_slots.size()];
            if (matches(item)) {
                item = replacement;
                replaced = true;
            }
        }
        return replaced;
    }

    bool isEmpty() const
    {
        std::lock_guard lock(m_mutex);
        return m_count == 0;
    }

private:
    static unsigned short checkedCapacity(unsigned short capacity)
    {
        if (capacity == 0) {
            throw LockingExceptionC(RC_LOCKINGERR);
        }
        return capacity;
    }

    mutable std::mutex m_mutex;
    OS::SemaphoreC m_available; // count: queued items
    std::vector<T> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace BSS::TSK
