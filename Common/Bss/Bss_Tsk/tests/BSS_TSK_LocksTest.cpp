/*
 * Checks the locks, the use count, the result codes, the error text and the panic print. A mutex
 * is probed from a second thread with a zero time-out, so a test reads a code instead of blocking.
 * The reader-writer and use count tests steer their threads with atomics and tickets, and take a
 * 50 ms wait that runs out as the sign that a thread is blocked.
 */
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_ReaderWriterLock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Semaphore.h"
#include "Bss/Bss_Tsk/BSS_TSK_UseCount.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace BSS::TSK;

namespace {

// Returns RC_OK, or the code of the exception thrown. The attempt runs on a thread of its own
// because the mutex is recursive: its holder would simply get in again. get() waits for that
// thread, so the captured reference stays valid.
long codeOfTimedAcquire(MutexC& mutex)
{
    return std::async(std::launch::async, [&] {
               try {
                   mutex.acquire(0);
                   mutex.release();
                   return CPI::RC_OK;
               } catch (const LockingExceptionC& e) {
                   return e.getCode();
               }
           }).get();
}

} // namespace

TEST(ResultCodes, ExportedUnderBothNames)
{
    static_assert(CPI::RCE::RC_OK == CPI::RC_OK && CPI::RC_OK == 0);
    static_assert(CPI::RCE::RC_NOTOK == 0x200001a && CPI::RC_NOTOK == 0x200001a);
    static_assert(CPI::RCE::RC_STOPPED == CPI::RC_STOPPED && CPI::RC_STOPPED == 0x200001d);
    SUCCEED();
}

TEST(MutexC, TimedAcquireOfHeldMutexThrowsTimeout)
{
    MutexC mutex;
    mutex.acquire(-1);
    EXPECT_EQ(codeOfTimedAcquire(mutex), RC_LOCKINGTOUT);
    mutex.release();
    EXPECT_EQ(codeOfTimedAcquire(mutex), CPI::RC_OK);
}

TEST(MutexC, ReleaseAllGivesUpRecursiveHoldsAndAcquireAllRestoresThem)
{
    MutexC mutex;
    for (int i = 0; i < 3; ++i) {
        mutex.acquire(-1);
    }
    EXPECT_EQ(mutex.releaseAll(), 3u);
    EXPECT_EQ(codeOfTimedAcquire(mutex), CPI::RC_OK);
    // Takes three holds back in one call: another thread is shut out again and the next
    // releaseAll() counts 3. With nothing held it returns 0.
    mutex.acquireAll(3, -1);
    EXPECT_EQ(codeOfTimedAcquire(mutex), RC_LOCKINGTOUT);
    EXPECT_EQ(mutex.releaseAll(), 3u);
    EXPECT_EQ(mutex.releaseAll(), 0u);
}

TEST(SemaphoreC, TwoSignalsLetOneWaitThrough)
{
    SemaphoreC sem;
    sem.signal();
    // The second signal adds no second pass: signals given before a wait are not counted up.
    sem.signal();
    sem.wait(0);
    try {
        sem.wait(0);
        FAIL() << "second wait passed";
    } catch (const LockingExceptionC& e) {
        EXPECT_EQ(e.getCode(), RC_LOCKINGTOUT);
    }
}

TEST(ReaderWriterLockC, ReadersShareWriterExcludesAndGetsInOnceReadersDrain)
{
    ReaderWriterLockC lock;
    std::atomic<int> readersInside{0};
    std::atomic<int> maxReadersInside{0};
    std::atomic<bool> writerInside{false};
    std::atomic<bool> overlap{false};
    std::atomic<bool> releaseReaders{false};

    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            GuardC guard(*lock.getReadLock());
            const int inside = ++readersInside;
            int seen = maxReadersInside.load();
            // Raises the maximum to this reader's count. A failed exchange reloads seen, so the
            // loop ends once another reader has stored as much or more: with inside 3 and seen
            // reloaded as 4, nothing is written.
            while (inside > seen && !maxReadersInside.compare_exchange_weak(seen, inside)) {
            }
            if (writerInside) {
                overlap = true;
            }
            while (!releaseReaders) {
                std::this_thread::yield();
            }
            // Counted down while the guard still holds the read lock, so a writer that gets in
            // reads 0.
            --readersInside;
        });
    }
    // No reader leaves before releaseReaders is set, so a maximum of 4 means all four hold the
    // lock when the writer starts.
    while (maxReadersInside < 4) {
        std::this_thread::yield();
    }
    auto writer = std::async(std::launch::async, [&] {
        GuardC guard(*lock.getWriteLock());
        writerInside = true;
        if (readersInside != 0) {
            overlap = true;
        }
        writerInside = false;
    });
    // The writer waits while the readers are inside.
    EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    releaseReaders = true;
    for (auto& t : readers) {
        t.join();
    }
    writer.get();
    EXPECT_EQ(maxReadersInside, 4);
    EXPECT_FALSE(overlap);
}

// A removal waits for the uses begun before it and for no later one: a
// caller that keeps asking must not keep the removal waiting for ever.
TEST(UseCountC, ARemovalWaitsForTheUsesBegunBeforeItOnly)
{
    UseCountC count;
    const UseCountC::TicketT earlier = count.begin();
    const UseCountC::TicketT removal = count.mark();
    // Begun after the mark and kept open until the waiter has returned, which shows that the wait
    // ignores it.
    const UseCountC::TicketT later = count.begin();

    auto waiting = std::async(std::launch::async, [&] { count.awaitBegunBefore(removal); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "returned while a use begun before was running";
    count.end(earlier);
    ASSERT_EQ(waiting.wait_for(TestSupport::HANG_BOUND), std::future_status::ready)
        << "still waiting for a use begun after the removal";
    count.end(later);
    count.awaitNone(); // nothing runs any more
}

TEST(ErrorBaseC, TextOnlyWhenVerbose)
{
    ERR::ErrorOptionsC::setVerbose(false);
    ERR::ErrorBaseC quiet(CPI::RC_FATAL, "text");
    quiet << "more" << 5L;
    EXPECT_STREQ(quiet.what(), "");
    EXPECT_EQ(quiet.getCode(), CPI::RC_FATAL);

    ERR::ErrorOptionsC::setVerbose(true);
    ERR::ErrorBaseC loud(CPI::RC_FATAL, "n=");
    // A long prints in decimal, an unsigned long as 0x and eight hex digits, a double with six
    // decimals.
    loud << 42L << ' ' << 255UL << ' ' << 1.5;
    EXPECT_STREQ(loud.what(), "n=42 0x000000ff 1.500000");

    ERR::ErrorBaseC longText;
    // Text past 239 characters is cut off; the call does not fail.
    longText << std::string(300, 'x').c_str();
    EXPECT_EQ(std::string(longText.what()), std::string(239, 'x'));

    ERR::ErrorBaseC copy(loud);
    EXPECT_STREQ(copy.what(), loud.what());
    // The switch is static and outlives this test, so it is turned off again for the tests that
    // follow.
    ERR::ErrorOptionsC::setVerbose(false);
}

TEST(Panic, PrintsThreePiecesAndReturns)
{
    testing::internal::CaptureStdout();
    SYS_panicRel("value:%lx, %lx", SYS_PANIC_TYPE, 0x1f, 2, "BSS_TSK_SysTask", 77);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\r\n<<PANIC BSS_TSK_SysTask(77) \r\n"
                   "value:1f, 2"
                   "\r\n  PANIC (SYS_Err_EXP/SYS_WIN32) type 0x1200001>>\r\n");
}
