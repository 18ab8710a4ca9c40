#include "AsleepOnTarget.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace OS::Tests {

namespace {

// The scheduler state of a thread of this process ('R', 'S', ...), or 0
// when its stat cannot be read.
char schedulerState(uint32_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return 0;
    }
    // "<tid> (<name>) <state> ...": the name may hold spaces and brackets.
    const std::string::size_type close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

} // namespace

void waitAsleepOn(const WaitTargetT& target, const std::atomic<uint32_t>& tid)
{
    // Looked at in this order: the mark stays until a wake-up, and once it
    // is set the only place the thread can block is the kernel wait.
    for (;;) {
        if (target.hasSleeper()) {
            const uint32_t id = tid.load();
            const char state = schedulerState(id);
            ASSERT_NE(state, 0) << "no such thread " << id;
            if (state == 'S') {
                return;
            }
        }
        std::this_thread::yield();
    }
}

} // namespace OS::Tests
