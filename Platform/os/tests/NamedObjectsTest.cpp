/*
 * Checks shared memory and mutexes found by name, within one process and across two, and path and
 * pattern matching that ignores case. A test that needs a second process starts this same binary
 * again, passing a role and a folder in an environment variable. The child opens the object under
 * the same constant name, does its part, and then creates a file called ready in that folder. The
 * parent waits for that file before it looks at the object, then kills the child to see what a
 * dead user leaves behind.
 */
#include "os/NamedMutex.h"
#include "os/PathCase.h"
#include "os/SharedMemory.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using OS::NamedMutexC;
using OS::SharedMemoryC;

// Holds "role:folder" for the child; in an ordinary run it is unset, and the child's test skips
// itself.
constexpr const char* kRoleVariable = "FS_NAMED_TEST_ROLE";
constexpr const char* kMemoryName = "NamedTestMemory";
constexpr const char* kMutexName = "NamedTestMutex";

// Names made by a test are removed at its end.
struct RemoveNames {
    // Runs also when a failed ASSERT leaves the test early. The tests declare this object first,
    // so it is destroyed last, after their own memory and mutex objects.
    ~RemoveNames()
    {
        SharedMemoryC::remove(kMemoryName);
        NamedMutexC::remove(kMutexName);
    }
};

std::unique_ptr<TestSupport::ChildProcess> startRole(const std::string& role, const TestSupport::TempDir& dir)
{
    // /proc/self/exe is the running test binary, and the filter limits the child to its one test.
    // Its output goes to a file that the parent prints if the child never gets ready.
    return std::make_unique<TestSupport::ChildProcess>(
        "/proc/self/exe", std::vector<std::string>{"--gtest_filter=NamedObjectsChild.Run"},
        TestSupport::environmentWith({std::string(kRoleVariable) + "=" + role + ":" + dir.path().string()}),
        dir / "child-output.txt");
}

TEST(SharedMemory, OpenersShareBytesAndTheLastCloseForgetsThem)
{
    RemoveNames names;
    SharedMemoryC first;
    SharedMemoryC second;
    bool fresh = false;
    // 33301 is no multiple of a 4096-byte page, so size() must give the size asked for, not a
    // rounded one; index 33300 is the last byte.
    ASSERT_EQ(0, first.open(kMemoryName, 33301, fresh));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(33301u, first.size());
    first.data()[0] = 7;
    first.data()[33300] = 9;
    ASSERT_EQ(0, second.open(kMemoryName, 33301, fresh));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(7, second.data()[0]);
    EXPECT_EQ(9, second.data()[33300]);

    SharedMemoryC wrongSize;
    EXPECT_EQ(EINVAL, wrongSize.open(kMemoryName, 100, fresh));

    first.close();
    second.close();
    // With both users closed, the same name gives new memory: byte 0 is zero again, not the 7
    // stored above.
    ASSERT_EQ(0, first.open(kMemoryName, 33301, fresh));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(0, first.data()[0]);
}

TEST(SharedMemory, BadNamesAreRefused)
{
    SharedMemoryC memory;
    bool fresh = false;
    for (const char* name : {"", "a/b"}) {
        EXPECT_EQ(EINVAL, memory.open(name, 16, fresh)) << name;
    }
    // 300 characters exceed the 255 that Linux allows in a file name; the answer is still EINVAL,
    // as for the other bad names.
    EXPECT_EQ(EINVAL, memory.open(std::string(300, 'x').c_str(), 16, fresh));
    EXPECT_EQ(EINVAL, memory.open(kMemoryName, 0, fresh));
}

TEST(SharedMemory, SecondProcessSeesTheSameBytesAndADeadUserIsForgotten)
{
    RemoveNames names;
    TestSupport::TempDir dir("namedmem");
    SharedMemoryC memory;
    bool fresh = false;
    ASSERT_EQ(0, memory.open(kMemoryName, 4096, fresh));
    memory.data()[10] = 42;

    // The child adds one to byte 10, says so and stays until killed.
    auto child = startRole("memory", dir);
    // The ready file appears only after the child's addition, so the 42 stored above must read as
    // 43 from here on.
    ASSERT_TRUE(TestSupport::eventually([&] {
        return std::filesystem::exists(dir / "ready");
    })) << TestSupport::readText(dir / "child-output.txt");
    EXPECT_EQ(43, memory.data()[10]);
    child->signal(SIGKILL);
    ASSERT_TRUE(child->wait(TestSupport::HANG_BOUND_MS).has_value());

    // Still in use here: a new opener is not fresh.
    SharedMemoryC again;
    ASSERT_EQ(0, again.open(kMemoryName, 4096, fresh));
    EXPECT_FALSE(fresh);
    // Both openers here must close before the next open, or a living user would keep the old bytes
    // and fresh would be false.
    again.close();
    memory.close();
    // The killed child never closed; with nobody alive the memory is new.
    ASSERT_EQ(0, memory.open(kMemoryName, 4096, fresh));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(0, memory.data()[10]);
}

TEST(NamedMutex, HolderIsRecursiveAndOthersWait)
{
    RemoveNames names;
    NamedMutexC mutex;
    ASSERT_EQ(0, mutex.open(kMutexName));
    ASSERT_EQ(NamedMutexC::Result::Acquired, mutex.lock(-1));
    // The holding thread gets in again even with no time to wait. Each lock needs its own unlock,
    // so of the three unlocks at the end the third fails.
    ASSERT_EQ(NamedMutexC::Result::Acquired, mutex.lock(0));
    std::atomic<int> other{-1};
    // Another thread is needed, since the holder's own would be let in again. Its failed unlock
    // must not use up one of the holder's two.
    std::thread thread([&] {
        NamedMutexC same;
        ASSERT_EQ(0, same.open(kMutexName));
        other = int(same.lock(50));
        EXPECT_FALSE(same.unlock());
    });
    thread.join();
    EXPECT_EQ(int(NamedMutexC::Result::TimedOut), other.load());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(mutex.unlock());
}

TEST(NamedMutex, WaitingCountsTheThreadsInLock)
{
    RemoveNames names;
    NamedMutexC mutex;
    EXPECT_EQ(0u, mutex.waiting()); // closed
    ASSERT_EQ(0, mutex.open(kMutexName));
    ASSERT_EQ(NamedMutexC::Result::Acquired, mutex.lock(-1));
    EXPECT_EQ(0u, mutex.waiting()); // the holder is not waiting
    std::thread thread([&] {
        NamedMutexC same;
        ASSERT_EQ(0, same.open(kMutexName));
        EXPECT_EQ(NamedMutexC::Result::Acquired, same.lock(-1));
        EXPECT_TRUE(same.unlock());
    });
    // The mutex is released only once the thread has been counted; released earlier, the thread
    // could pass through lock without being seen waiting.
    EXPECT_TRUE(TestSupport::eventually([&] { return mutex.waiting() == 1; }));
    EXPECT_TRUE(mutex.unlock());
    thread.join();
    EXPECT_EQ(0u, mutex.waiting());
}

TEST(NamedMutex, HolderKilledLeavesItRecoverable)
{
    RemoveNames names;
    TestSupport::TempDir dir("namedmutex");
    NamedMutexC mutex;
    ASSERT_EQ(0, mutex.open(kMutexName));

    auto child = startRole("mutex", dir);
    ASSERT_TRUE(TestSupport::eventually([&] {
        return std::filesystem::exists(dir / "ready");
    })) << TestSupport::readText(dir / "child-output.txt");
    // Timing out here proves that the child really holds the mutex before it is killed.
    EXPECT_EQ(NamedMutexC::Result::TimedOut, mutex.lock(20));
    child->signal(SIGKILL);
    ASSERT_TRUE(child->wait(TestSupport::HANG_BOUND_MS).has_value());

    // OwnerDied also hands over the lock, so an unlock must follow; after that the mutex is back
    // to normal and the next lock is plain Acquired.
    EXPECT_EQ(NamedMutexC::Result::OwnerDied, mutex.lock(10000));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(NamedMutexC::Result::Acquired, mutex.lock(0));
    EXPECT_TRUE(mutex.unlock());
}

// Runs only as the second process of the tests above.
TEST(NamedObjectsChild, Run)
{
    const char* setting = std::getenv(kRoleVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "second process of the named object tests";
    }
    const std::string text = setting;
    const std::string role = text.substr(0, text.find(':'));
    // Split at the first colon only, so "memory:/tmp/a:b" gives the role "memory" and the folder
    // "/tmp/a:b".
    const std::filesystem::path dir = text.substr(text.find(':') + 1);
    SharedMemoryC memory;
    NamedMutexC mutex;
    if (role == "memory") {
        // Starts as true, so the check below passes only if open itself reports that the parent's
        // memory was found.
        bool fresh = true;
        ASSERT_EQ(0, memory.open(kMemoryName, 4096, fresh));
        ASSERT_FALSE(fresh);
        memory.data()[10] += 1;
    } else {
        ASSERT_EQ(0, mutex.open(kMutexName));
        ASSERT_EQ(NamedMutexC::Result::Acquired, mutex.lock(-1));
    }
    std::ofstream(dir / "ready") << "ready";
    // Sleeping inside the test keeps the memory open or the mutex held; the limit ends a child
    // whose parent never killed it.
    std::this_thread::sleep_for(std::chrono::minutes(5));  // until killed
}

TEST(PathCase, ResolvesEachPartIgnoringCase)
{
    TestSupport::TempDir dir("pathcase");
    std::filesystem::create_directories(dir / "Jobs" / "Site");
    std::ofstream(dir / "Jobs" / "Site" / "PRJ0001.XCF") << "x";
    const std::string base = dir.slashed();
    EXPECT_EQ(base + "Jobs/Site/PRJ0001.XCF", OS::resolvePathCase(base + "jobs/SITE/prj0001.xcf"));
    EXPECT_EQ(base + "Jobs/Site/PRJ0001.XCF", OS::resolvePathCase(base + "Jobs/Site/PRJ0001.XCF"));
    // When the last part matches nothing, the path comes back as given: even "jobs" keeps its
    // case, although "Jobs" exists.
    EXPECT_EQ(base + "jobs/none.xcf", OS::resolvePathCase(base + "jobs/none.xcf"));
    // Only the file's own name of another case, in a folder there as written.
    EXPECT_EQ(base + "Jobs/Site/PRJ0001.XCF", OS::resolvePathCase(base + "Jobs/Site/Prj0001.xcf"));
    EXPECT_EQ(base + "Jobs/Site/none.xcf", OS::resolvePathCase(base + "Jobs/Site/none.xcf"));
    EXPECT_EQ(base + "Jobs/Site", OS::resolvePathCase(base + "Jobs/site"));
    EXPECT_EQ(base + "Jobs/Site/", OS::resolvePathCase(base + "jobs/site/"));
}

TEST(PathCase, PatternsMatchIgnoringCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The dot is an ordinary character, so "PRJ0001.*" rejects "PRJ00011.X06". A question mark
    // takes exactly one character and a star may take none: in "axbya" the first star is empty and
    // the last takes "ya".
    const Case cases[] = {
        {"*.XCF", "prj0001.xcf", true},   {"PRJ0001.*", "PRJ0001.X06", true}, {"PRJ0001.*", "PRJ00011.X06", false},
        {"*.XCF", "prj0001.xcf.tmp", false}, {"*a?b*", "axbya", true},        {"*a?b*", "zzaxbzz", true},
        {"*", "", true},                   {"?", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.matches, OS::matchesIgnoringCase(c.pattern, c.name)) << c.pattern << " " << c.name;
    }
}

}  // namespace
