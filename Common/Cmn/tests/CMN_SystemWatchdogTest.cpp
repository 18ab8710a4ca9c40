/*
 * Checks that a cleared alive flag reads as dead only under supervision, and that switching
 * supervision off and on again leaves the flag cleared.
 */
#include "Cmn/CMN_SystemWatchdog.h"

#include <gtest/gtest.h>

namespace {

TEST(CmnSystemWatchdog, FlagCountsOnlyWhileSupervisionIsOn)
{
    CMN::SystemWatchdogC watchdog;
    EXPECT_TRUE(watchdog.isAlive());
    watchdog.resetAliveFlag();
    EXPECT_FALSE(watchdog.isAlive());
    watchdog.setAlive();
    EXPECT_TRUE(watchdog.isAlive());

    watchdog.resetAliveFlag();
    CMN::SystemWatchdogC::disable();
    EXPECT_TRUE(watchdog.isAlive());
    CMN::SystemWatchdogC::enable(); // process-wide: restore for other tests
    EXPECT_FALSE(watchdog.isAlive());
}

} // namespace
