#pragma once
// The two sweeps of a store of one point (KillSweep.h) that the store tests
// share.
//
// sweepRefusedWrites: the disk refuses the store's writes, one at a time:
// the store (with its retry) runs once undisturbed, then once with each of up
// to `budget` file calls spread over that run failing with ENOSPC while the
// others work. The writer notes the first store's outcome under `first`
// and, when that failed, the retry's under `retry` (1 stored, 0 refused).
// After each refused run the test's check holds what the job kept against
// whether either store returned success: the whole unit then, nothing of
// it otherwise. Some refused write must fail the first store. The sweep
// stops at the first run a check failed.
//
// sweepKilledStores: the store (with its retry) killed before each of its
// file calls (up to `budget` of them). After each kill the test's check
// reopens the job, holds it against whether the first store had returned
// success (then the whole unit) and answers the number of points it holds:
// never more than one, none for some kill and one for another. The unkilled
// run stores the point.
//
// sweepRefusedPointWrites and sweepKilledPointStores: the two sweeps with the
// checks every store of one point makes, on the job as the test reads it back
// (a JobT counting its `points` and `results`): after the undisturbed run and
// after each refused run that a store returned success from, the whole unit;
// after any other refused run, nothing of it; after a kill, a point only with
// its whole unit (never one without its results) and the whole unit once the
// first store had returned.
//
// storeNotingRetry runs the writer's store as the sweeps expect it noted;
// pointStoreSweepOf reads a point-store sweep from the test fixture's own
// members.
#include "KillSweep.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace TestSupport {

// The notes a sweep's writer makes of its first store and of the retry.
constexpr std::int32_t kFirstStoreNote = 1;
constexpr std::int32_t kRetryStoreNote = 2;

struct RefusedWriteSweepT {
    std::filesystem::path work;              // the data directory the store writes under
    long budget = 24;                        // refused runs at most
    std::int32_t first = kFirstStoreNote, retry = kRetryStoreNote; // the notes of the first store and of its retry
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

struct KilledStoreSweepT {
    std::filesystem::path work;                      // the data directory the store writes under
    long budget = 24;                                // kills at most
    std::int32_t first = kFirstStoreNote;            // the note of the first store
    std::function<void()> prepare;                   // before each run: the job as the store finds it
    std::function<void()> storeAndRetry;             // the writer
    std::function<std::size_t(bool returned)> check; // after each kill: the points the job holds
};

inline void sweepKilledStores(const KilledStoreSweepT& s)
{
    std::size_t withoutPoint = 0;
    std::size_t withPoint = 0;
    const auto check = [&](const KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::size_t points = s.check(run.last(s.first, 0) == 1);
        EXPECT_LE(points, 1u);
        ++(points == 0 ? withoutPoint : withPoint);
        return !::testing::Test::HasFailure();
    };
    const KillSweep::Run whole = KillSweep(s.work).before(s.prepare).budget(s.budget).sweep(s.storeAndRetry, check);
    EXPECT_EQ(whole.last(s.first, 0), 1) << "the unkilled run stored the point";
    EXPECT_GT(withoutPoint, 0u) << "no kill came before the point was written";
    EXPECT_GT(withPoint, 0u) << "no kill came after the point was written";
}

// A store of one point as the sweeps' writers make it: once, and when that
// failed once more, each outcome noted (1 stored, 0 refused) under `first`
// and `retry`.
inline void storeNotingRetry(const std::function<bool()>& store, std::int32_t first = kFirstStoreNote,
                             std::int32_t retry = kRetryStoreNote)
{
    const bool stored = store();
    KillSweep::note(first, stored ? 1 : 0);
    if (!stored) {
        KillSweep::note(retry, store() ? 1 : 0);
    }
}

template <class JobT>
struct PointStoreSweepT {
    std::filesystem::path work;                        // the data directory the store writes under
    long budget = 24;                                  // refused runs and kills at most
    std::int32_t first = kFirstStoreNote, retry = kRetryStoreNote; // the notes of the first store and of its retry
    std::function<void()> prepare;                     // before each run: the job as the store finds it
    std::function<void()> storeAndRetry;               // the writer
    std::function<JobT()> reopened;                    // the job as a fresh opening reads it, let go again
    std::function<void(const JobT&)> expectWhole;      // the store's whole unit is there
    std::function<void(const JobT&)> expectNothing;    // nothing of it is there
};

template <class JobT>
void sweepRefusedPointWrites(const PointStoreSweepT<JobT>& s)
{
    sweepRefusedWrites({
        .work = s.work,
        .budget = s.budget,
        .first = s.first,
        .retry = s.retry,
        .prepare = s.prepare,
        .storeAndRetry = s.storeAndRetry,
        .checkUndisturbed = [&s] { s.expectWhole(s.reopened()); },
        .check =
            [&s](bool stored) {
                const JobT job = s.reopened();
                (stored ? s.expectWhole : s.expectNothing)(job);
            },
    });
}

template <class JobT>
void sweepKilledPointStores(const PointStoreSweepT<JobT>& s)
{
    sweepKilledStores({
        .work = s.work,
        .budget = s.budget,
        .first = s.first,
        .prepare = s.prepare,
        .storeAndRetry = s.storeAndRetry,
        .check =
            [&s](bool returned) {
                const JobT job = s.reopened();
                if (returned || job.points == 1) {
                    s.expectWhole(job);
                } else {
                    EXPECT_EQ(job.results, 0u);
                }
                return job.points;
            },
    });
}

// The point-store sweep of a fixture whose writer notes through
// storeNotingRetry, from its members prepare(), storeAndRetry(), reopened()
// (the job as a JobT), expectWhole(job) and expectNothing(job); it stores
// under `work`.
template <class FixtureT>
auto pointStoreSweepOf(FixtureT& f, const std::filesystem::path& work, long budget = 24)
    -> PointStoreSweepT<decltype(f.reopened())>
{
    using JobT = decltype(f.reopened());
    return {.work = work,
            .budget = budget,
            .prepare = [&f] { f.prepare(); },
            .storeAndRetry = [&f] { f.storeAndRetry(); },
            .reopened = [&f] { return f.reopened(); },
            .expectWhole = [&f](const JobT& job) { f.expectWhole(job); },
            .expectNothing = [&f](const JobT& job) { f.expectNothing(job); }};
}

} // namespace TestSupport
