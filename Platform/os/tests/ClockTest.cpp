#include "os/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(UtcClockHold, TheHostClockStandsWhileHeldAndRunsOnAfterwards)
{
    int64_t held = 0;
    {
        const OS::UtcClockHoldC hold;
        held = OS::utcNow100ns();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(OS::utcNow100ns(), held);
    }
    // At least the 20 ms slept, in units of 100 ns.
    EXPECT_GE(OS::utcNow100ns() - held, 200000);
}
