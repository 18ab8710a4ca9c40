/*
 * Runs a function on a pthread whose state is owned jointly by the ThreadC and the running thread,
 * so either may go first. start makes a fresh state, launches the thread and returns once the
 * thread has published its id. The thread marks its end under the state's mutex, and waiters watch
 * for that through the condition variable. A run stays attached until a wait joins it or abandon
 * detaches it, and until then start refuses another. Stop requests and queued calls travel through
 * the run's alert slot; nothing here breaks off a body that does not look at it.
 */
#include "os/Thread.h"

#include "os/AlertSlot.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>

namespace OS {

// mutex guards body, handle, attached and ended. tid is atomic because id() reads it without the
// lock.
struct ThreadStateT {
    std::mutex mutex;
    std::condition_variable cv;
    std::function<void()> body;
    std::shared_ptr<AlertSlotC> slot = std::make_shared<AlertSlotC>();
    pthread_t handle{};
    // True while the handle still has to be joined or detached, also after the body has returned.
    bool attached = false;
    bool ended = false;
    std::atomic<uint32_t> tid{0};
};

namespace {

thread_local std::shared_ptr<AlertSlotC> t_slot;

void* threadEntry(void* arg)
{
    // The thread keeps its own reference: the ThreadC may abandon it.
    std::shared_ptr<ThreadStateT> run(std::move(*static_cast<std::shared_ptr<ThreadStateT>*>(arg)));
    // The heap copy only carried the reference through the void* argument; its content has been
    // moved out.
    delete static_cast<std::shared_ptr<ThreadStateT>*>(arg);
    // Has to come before the body: otherwise alertSlot() would make a separate slot, and the body
    // would miss stops and calls sent through the ThreadC.
    t_slot = run->slot;
    std::function<void()> body;
    {
        std::lock_guard lock(run->mutex);
        // Moved to a local, so that what the function captured goes with the thread and not with
        // the last reference to the state.
        body = std::move(run->body);
        run->tid = ThisThread::id();
    }
    run->cv.notify_all();
    body();
    {
        std::lock_guard lock(run->mutex);
        run->ended = true;
    }
    run->cv.notify_all();
    return nullptr;
}

// A lower nice value is favoured by the scheduler. Going below 0 usually needs a privilege, so the
// upper three levels may be refused.
int niceFor(ThreadC::PriorityT priority)
{
    switch (priority) {
    case ThreadC::PriorityT::TimeCritical: return -15;
    case ThreadC::PriorityT::Highest: return -10;
    case ThreadC::PriorityT::AboveNormal: return -5;
    case ThreadC::PriorityT::Normal: return 0;
    case ThreadC::PriorityT::BelowNormal: return 5;
    case ThreadC::PriorityT::Lowest: return 10;
    case ThreadC::PriorityT::Idle: return 19;
    }
    return 0;
}

} // namespace

ThreadC::ThreadC() : m_state(std::make_shared<ThreadStateT>()) {}

ThreadC::~ThreadC()
{
    if (!isAttached()) {
        return;
    }
    (void)endOrLetGo([this] {
        std::fprintf(stderr, "thread %u still runs %ld ms after it was asked to end; waiting for its end\n",
                     static_cast<unsigned>(id()), END_REPORT_MS);
    });
}

bool ThreadC::start(std::function<void()> body, std::size_t stackSize)
{
    if (isAttached()) {
        return false;
    }
    // A new state per run: an abandoned earlier thread keeps the old one.
    const auto run = std::make_shared<ThreadStateT>();
    run->body = std::move(body);
    {
        std::lock_guard lock(m_stateLock);
        m_state = run;
    }

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    std::size_t defaultSize = 0;
    pthread_attr_getstacksize(&attr, &defaultSize);
    // Only enlarges the stack: a request below the default leaves the default in place.
    if (stackSize > defaultSize) {
        pthread_attr_setstacksize(&attr, stackSize);
    }
    auto* arg = new std::shared_ptr<ThreadStateT>(run);
    pthread_t handle{};
    const int rc = pthread_create(&handle, &attr, threadEntry, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread took the argument over, so it is freed here. The new state stays in place
        // unattached, and start can be tried again.
        delete arg;
        return false;
    }
    std::unique_lock lock(run->mutex);
    run->handle = handle;
    run->attached = true;
    // The thread may have set its id before this point. The condition is tested before sleeping,
    // so an earlier notify is not missed.
    run->cv.wait(lock, [&run] { return run->tid != 0; });
    return true;
}

// Hands out a counted reference, so the run stays alive for the caller even if start replaces
// m_state meanwhile. m_stateLock covers the pointer only.
std::shared_ptr<ThreadStateT> ThreadC::state() const
{
    std::lock_guard lock(m_stateLock);
    return m_state;
}

void ThreadC::setPriority(PriorityT priority)
{
    const uint32_t tid = id();
    // No thread has run yet. Passing 0 to setpriority would change the caller's own priority.
    if (tid == 0) {
        return;
    }
    // Linux keeps a nice value for each thread, so PRIO_PROCESS takes a thread id here.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceFor(priority)) != 0) {
        static std::once_flag logged;
        const int err = errno;
        std::call_once(logged, [err] {
            std::fprintf(stderr, "thread priority not set (%s); running with the default priority\n",
                         std::strerror(err));
        });
    }
}

uint32_t ThreadC::id() const
{
    return state()->tid;
}

bool ThreadC::isAttached() const
{
    const auto run = state();
    std::lock_guard lock(run->mutex);
    return run->attached;
}

ThreadC::QueuedT ThreadC::queueCall(std::function<void()> call)
{
    const auto run = state();
    // Queued under the run's lock: the thread marks its end under it, so no
    // call goes to a body that has returned.
    std::lock_guard lock(run->mutex);
    if (!run->attached) {
        return QueuedT::NoThread;
    }
    if (run->ended) {
        return QueuedT::Ended;
    }
    run->slot->queueCall(std::move(call));
    return QueuedT::Queued;
}

void ThreadC::requestStop()
{
    state()->slot->requestStop();
}

bool ThreadC::waitForEnd(long milliseconds)
{
    return waitForEndOf(*state(), milliseconds);
}

void ThreadC::abandon()
{
    abandonOf(*state());
}

bool ThreadC::endOrLetGo(const std::function<void()>& reportSlow)
{
    // One run throughout: a start on another thread meanwhile brings a run
    // this call neither asked to end nor waits for.
    const auto run = state();
    run->slot->requestStop();
    // A wait from the thread itself could not end, since ended is set only after the body returns.
    if (run->tid == ThisThread::id()) {
        abandonOf(*run);  // the thread keeps its own state and ends when its body returns
        return false;
    }
    if (!waitForEndOf(*run, END_REPORT_MS)) {
        reportSlow();
        (void)waitForEndOf(*run, -1);  // without a limit it ends only with the thread
    }
    return true;
}

// A negative limit waits until the end, and 0 just looks. An unattached run gives true at once, so
// after abandon true does not show that the body has returned.
bool ThreadC::waitForEndOf(ThreadStateT& run, long milliseconds)
{
    std::unique_lock lock(run.mutex);
    if (!run.attached) {
        return true;
    }
    auto ended = [&run] { return run.ended; };
    if (milliseconds < 0) {
        run.cv.wait(lock, ended);
    } else if (!run.cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ended)) {
        return false;
    }
    // Cleared under the lock, so that a later call finds nothing left to join.
    run.attached = false;
    const pthread_t handle = run.handle;
    lock.unlock();
    // The body has returned by now; the join waits for the thread's last steps, among them the
    // destruction of what the body captured.
    pthread_join(handle, nullptr);
    return true;
}

void ThreadC::abandonOf(ThreadStateT& run)
{
    std::lock_guard lock(run.mutex);
    // A handle that has been joined or detached must not be used again, so a repeated abandon does
    // nothing.
    if (run.attached) {
        pthread_detach(run.handle);
        run.attached = false;
    }
}

namespace ThisThread {

uint32_t id()
{
    // The id stays the same for the life of the thread, so it is fetched once and kept.
    static thread_local const uint32_t tid = static_cast<uint32_t>(syscall(SYS_gettid));
    return tid;
}

bool stopRequested()
{
    return alertSlot()->stopRequested();
}

std::size_t runQueuedCalls()
{
    return alertSlot()->runQueuedCalls();
}

// Threads begun by start already hold the slot of their run. Others, such as the main thread, get
// one of their own at first use, so alertable waits work there too.
std::shared_ptr<AlertSlotC> alertSlot()
{
    if (!t_slot) {
        t_slot = std::make_shared<AlertSlotC>();
    }
    return t_slot;
}

} // namespace ThisThread

} // namespace OS
