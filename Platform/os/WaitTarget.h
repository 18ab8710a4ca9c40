#pragma once
// What an alertable wait sleeps on: queueing a call or a stop request to the
// waiting thread notifies it, so the wait can end early.
#include <condition_variable>
#include <mutex>

namespace OS {

struct WaitTargetT {
    std::mutex mutex;
    std::condition_variable cv;
};

} // namespace OS
