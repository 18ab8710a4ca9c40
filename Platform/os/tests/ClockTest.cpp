#include "os/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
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

// A fixture that holds the clock and a test that holds it again: the inner
// hold keeps the first moment, though the host's clock has moved on since,
// and its end leaves the clock standing until the first hold ends too.
TEST(UtcClockHold, AHoldWithinAHoldKeepsTheFirstMomentUntilTheFirstEnds)
{
    using namespace std::chrono;
    const auto hostNow = [] {
        return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
    };
    std::optional<OS::UtcClockHoldC> outer(std::in_place);
    const int64_t held = OS::utcNow100ns();
    while (hostNow() <= held) {
        // until the host's clock has ticked past the held moment
    }
    {
        const OS::UtcClockHoldC inner;
        EXPECT_EQ(OS::utcNow100ns(), held);
    }
    EXPECT_EQ(OS::utcNow100ns(), held) << "still held by the first";
    outer.reset();
    EXPECT_GT(OS::utcNow100ns(), held);
}
