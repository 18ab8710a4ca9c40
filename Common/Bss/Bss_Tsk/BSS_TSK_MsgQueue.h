#pragma once
// Bounded first-in first-out queue of command messages. Its slots are
// allocated once; posting never blocks for longer than a copy.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"

#include <memory>
#include <mutex>
#include <vector>

namespace OS {
class SemaphoreC;
}

namespace BSS::TSK {

class MsgQueueC {
public:
    enum class TakeT { Taken, Empty, StopRequested };

    // Throws LockingExceptionC(RC_LOCKINGERR) for a capacity of 0.
    explicit MsgQueueC(unsigned short capacity);
    ~MsgQueueC();
    MsgQueueC(const MsgQueueC&) = delete;
    MsgQueueC& operator=(const MsgQueueC&) = delete;

    // False when the queue is full.
    bool put(const MsgT& msg);
    // Waits up to `milliseconds` for a message; calls queued to the calling
    // thread run meanwhile, each restarting the full wait. StopRequested
    // when the thread was asked to end.
    TakeT get(MsgT& msg, long milliseconds);

private:
    std::mutex m_mutex;
    std::unique_ptr<OS::SemaphoreC> m_available; // count: queued messages
    std::vector<MsgT> m_slots;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace BSS::TSK
