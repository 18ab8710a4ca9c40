#pragma once
// The sweep of a store whose writes the disk refuses, one at a time: the
// store (with its retry) runs once undisturbed, then once with each of up
// to `budget` file calls spread over that run failing with ENOSPC while the
// others work. The writer notes the first store's outcome under `first`
// and, when that failed, the retry's under `retry` (1 stored, 0 refused).
// After each refused run the test's check holds what the job kept against
// whether either store returned success: the whole unit then, nothing of
// it otherwise. Some refused write must fail the first store. The sweep
// stops at the first run a check failed.
#include "KillSweep.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace TestSupport {

struct RefusedWriteSweepT {
    std::filesystem::path work;              // the data directory the store writes under
    long budget = 24;                        // refused runs at most
    std::int32_t first = 1, retry = 2;       // the notes of the first store and of its retry
    std::function<void()> prepare;           // before each run: the job as the store finds it
    std::function<void()> storeAndRetry;     // the writer
    std::function<void()> checkUndisturbed;  // after the undisturbed run, when given
    std::function<void(bool stored)> check;  // after each refused run
};

inline void sweepRefusedWrites(const RefusedWriteSweepT& s)
{
    KillSweep counting(s.work);
    counting.before(s.prepare);
    const KillSweep::Run whole = counting.run(0, s.storeAndRetry);
    ASSERT_EQ(whole.last(s.first, 0), 1) << "the undisturbed store";
    if (s.checkUndisturbed) {
        s.checkUndisturbed();
    }
    const long calls = static_cast<long>(whole.calls.size());
    ASSERT_GT(calls, 0);
    std::size_t refused = 0;
    for (const long call : KillSweep(s.work).budget(s.budget).killPoints(calls)) {
        SCOPED_TRACE("write refused at call " + std::to_string(call));
        KillSweep sweep(s.work);
        sweep.before(s.prepare).failCall(call, ENOSPC);
        const KillSweep::Run run = sweep.run(0, s.storeAndRetry);
        s.check(run.last(s.first, 0) == 1 || run.last(s.retry, 0) == 1);
        refused += run.last(s.first, 1) == 0 ? 1 : 0;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_GT(refused, 0u) << "no refused write failed the store";
}

} // namespace TestSupport
