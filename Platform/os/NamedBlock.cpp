/*
 * Creates, maps and removes shared memory objects that begin with a robust mutex, and takes that
 * mutex. Processes race to create a name exclusively: the winner sizes the object, prepares the
 * mutex and sets the ready flag, while the others wait first for the size and then for the flag.
 * Functions returning int give 0 or an error number, and the block pointer is set only when
 * mapping succeeds.
 */
#include "os/NamedBlock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace OS::Named {

namespace {

constexpr std::size_t kLongestName = 200;
// A maker that died between creating the name and preparing the block would
// leave later openers waiting; they give up after this long.
constexpr auto kPrepareWait = std::chrono::seconds(5);

int initRobustMutex(pthread_mutex_t* mutex)
{
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc != 0) {
        return rc;
    }
    // Recursive as the named mutexes of the original platform: the holding
    // thread may take it again.
    rc = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    if (rc == 0) {
        rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    }
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    }
    if (rc == 0) {
        rc = pthread_mutex_init(mutex, &attr);
    }
    pthread_mutexattr_destroy(&attr);
    return rc;
}

// Writes `block` only on success, so a caller's null stays null after a failure.
int mapDescriptor(int fd, std::size_t size, void*& block)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        return errno;
    }
    block = p;
    return 0;
}

}  // namespace

// With the scope variable set to t1, the name Cfg becomes /fs-t1-Cfg; with it unset, empty or
// holding a slash, user 1000 gets /fs-u1000-Cfg.
std::string systemName(const char* name)
{
    if (name == nullptr || *name == 0 || std::strchr(name, '/') != nullptr || std::strlen(name) > kLongestName) {
        return {};
    }
    const char* scope = std::getenv("FS_NAMED_OBJECT_SCOPE");
    std::string scopeText = (scope != nullptr && *scope != 0 && std::strchr(scope, '/') == nullptr)
                                ? std::string(scope)
                                : "u" + std::to_string(getuid());
    return "/fs-" + scopeText + "-" + name;
}

int mapBlock(const char* name, std::size_t size, void*& block)
{
    block = nullptr;
    const std::string sysName = systemName(name);
    if (sysName.empty() || size < sizeof(ControlBlock)) {
        return EINVAL;
    }
    // O_EXCL lets exactly one process create the name; the rest get EEXIST and take the opener's
    // path below.
    int fd = shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // This process makes the block: size it (the new bytes are zero),
        // prepare the mutex, then let the others in.
        int rc = ftruncate(fd, off_t(size)) == 0 ? 0 : errno;
        if (rc == 0) {
            rc = mapDescriptor(fd, size, block);
        }
        // The mapping outlives the descriptor, which is needed no further whether mapping worked
        // or not.
        close(fd);
        if (rc == 0) {
            auto* control = static_cast<ControlBlock*>(block);
            rc = initRobustMutex(&control->mutex);
            if (rc == 0) {
                // Release order pairs with the acquire load in the openers: whoever reads 1 also
                // sees the finished mutex.
                control->ready.store(1, std::memory_order_release);
                return 0;
            }
            munmap(block, size);
            block = nullptr;
        }
        // Takes the name away again, so later openers don't wait for a block that will never
        // become ready.
        shm_unlink(sysName.c_str());
        return rc;
    }
    if (errno != EEXIST) {
        return errno;
    }
    fd = shm_open(sysName.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    // One deadline covers both waits below, for the size and for the ready flag.
    const auto giveUp = std::chrono::steady_clock::now() + kPrepareWait;
    struct stat st {};
    // Size 0 means the maker has not reached ftruncate yet. Mapping now and touching pages beyond
    // the end would raise SIGBUS.
    while (fstat(fd, &st) == 0 && std::size_t(st.st_size) < size) {
        if (st.st_size != 0 || std::chrono::steady_clock::now() > giveUp) {
            close(fd);
            return st.st_size != 0 ? EINVAL : ETIMEDOUT;  // another size: another object
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int rc = mapDescriptor(fd, size, block);
    close(fd);
    if (rc != 0) {
        return rc;
    }
    auto* control = static_cast<ControlBlock*>(block);
    while (control->ready.load(std::memory_order_acquire) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            munmap(block, size);
            block = nullptr;
            return ETIMEDOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

void unmapBlock(void* block, std::size_t size)
{
    if (block != nullptr) {
        munmap(block, size);
    }
}

// Only the name goes: processes that have the block mapped keep using it, and the next mapBlock of
// that name makes a separate one.
int removeBlock(const char* name)
{
    const std::string sysName = systemName(name);
    if (sysName.empty()) {
        return EINVAL;
    }
    return shm_unlink(sysName.c_str()) == 0 ? 0 : errno;
}

int lockRobust(pthread_mutex_t* mutex, long milliseconds, bool& ownerDied)
{
    ownerDied = false;
    int rc = 0;
    if (milliseconds < 0) {
        rc = pthread_mutex_lock(mutex);
    } else {
        // The deadline is absolute and on the monotonic clock, so setting the system time neither
        // shortens nor stretches the wait.
        timespec until {};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += milliseconds / 1000;
        until.tv_nsec += (milliseconds % 1000) * 1000000L;
        // Both parts are below one second, so one carry is enough: 1500 ms added at 700000000 ns
        // gives 1200000000 ns, which becomes one more second and 200000000 ns.
        if (until.tv_nsec >= 1000000000L) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
    }
    // EOWNERDEAD means the caller already holds the mutex. It must be marked consistent before it
    // is unlocked, or it becomes unusable for everyone; on success rc turns 0 and only `ownerDied`
    // tells of the takeover.
    if (rc == EOWNERDEAD) {
        ownerDied = true;
        rc = pthread_mutex_consistent(mutex);
    }
    return rc;
}

}  // namespace OS::Named
