#pragma once
// While it lives, task delays wait on the manual delay clock, and a thread
// of its own moves that clock to the end of the earliest delay as soon as
// one waits: the firmware's fixed waits end at once. The clock reaches the
// ends in their order, but the thread moves it on without waiting for the
// delays it ended to resume, so tasks whose delays end at different times
// may go on in any order.
#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"

#include <chrono>
#include <thread>

namespace BSS::TSK::TEST {

class DelaysFallDueC {
public:
    DelaysFallDueC()
    {
        DelayClockC::setManual();
        m_thread = std::thread([] {
            long due = 0;
            while (DelayClockC::isManual()) {
                if (DelayClockC::waitForDelay(due, std::chrono::hours(1))) {
                    DelayClockC::advance(due);
                }
            }
        });
    }
    ~DelaysFallDueC()
    {
        DelayClockC::setReal();
        m_thread.join();
    }
    DelaysFallDueC(const DelaysFallDueC&) = delete;
    DelaysFallDueC& operator=(const DelaysFallDueC&) = delete;

private:
    std::thread m_thread;
};

} // namespace BSS::TSK::TEST
