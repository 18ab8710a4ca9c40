/*
 * Runs the toolkit's event loop and its timers. Posted keys and calls enter a locked queue; the
 * loop thread takes them singly through handleOne, which also runs the OBS queue and the delayed
 * deletions. When nothing is queued, Run and RunUntil go to waitForWork, which repaints, sleeps
 * and fires due timers. Bind must come first, since events posted to an unbound loop are dropped.
 */
#include "uikit/GUI_PresentationLoop.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Timer.h"

#include "obs/OBS_PresentationQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace GUI {

namespace {

struct EventT {
    enum class KindT { Key, Call, Wake } kind;
    uint16_t key = 0;
    std::function<void()> call;
};

// The mutex guards the queue, bound, quit and thread. The members below the loop thread mark have
// no lock, so timers and delayed deletions must not be touched from other threads.
struct LoopStateT {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<EventT> queue;
    bool bound = false;
    bool quit = false;
    std::thread::id thread;
    PresentationLoopC::ClockT clock = PresentationLoopC::ClockT::Real;
    std::chrono::steady_clock::time_point start;

    // Loop thread only.
    long manualTicks = 0;
    std::vector<TimerC*> timers;
    std::vector<std::function<void()>> graveyard;
    int depth = 0;
};

LoopStateT& state()
{
    static LoopStateT loop;
    return loop;
}

void post(EventT event)
{
    LoopStateT& loop = state();
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        if (!loop.bound) {
            return;
        }
        loop.queue.push_back(std::move(event));
    }
    // Notified after the lock is released, so that the woken thread does not run straight into it.
    loop.changed.notify_all();
}

bool takeEvent(EventT& event)
{
    LoopStateT& loop = state();
    std::lock_guard<std::mutex> lock(loop.mutex);
    if (loop.queue.empty()) {
        return false;
    }
    // The event is moved out and handled after the lock is gone; a handler may therefore post
    // again without blocking on the mutex.
    event = std::move(loop.queue.front());
    loop.queue.pop_front();
    return true;
}

bool stopped()
{
    LoopStateT& loop = state();
    std::lock_guard<std::mutex> lock(loop.mutex);
    return loop.quit || !loop.bound;
}

void buryTheDead()
{
    LoopStateT& loop = state();
    // Inside a nested loop the object to delete may still have code running further up the stack,
    // so nothing is deleted until the depth is back to 0.
    while (loop.depth == 0 && !loop.graveyard.empty()) {
        std::vector<std::function<void()>> dead;
        // A deleter may call DeleteLater itself. Swapping keeps the list being walked unchanged,
        // and the outer loop picks up the additions.
        dead.swap(loop.graveyard);
        for (auto& deleter : dead) {
            deleter();
        }
    }
}

// Handles one queued key or call; false when nothing was queued.
bool handleOne()
{
    EventT event;
    if (!takeEvent(event)) {
        return false;
    }
    switch (event.kind) {
    case EventT::KindT::Key: DesktopC::Instance()->HandleKey(event.key); break;
    case EventT::KindT::Call: event.call(); break;
    case EventT::KindT::Wake: break;
    }
    OBS::PresentationQueueC::RunQueued();
    buryTheDead();
    return true;
}

TimerC* nextTimer()
{
    LoopStateT& loop = state();
    TimerC* next = nullptr;
    for (TimerC* timer : loop.timers) {
        // With equal due ticks the timer registered first wins, because only a strictly earlier
        // one replaces it.
        if (next == nullptr || timer->GetDueTick() < next->GetDueTick()) {
            next = timer;
        }
    }
    return next;
}

// Fires the timers due at `now` or earlier, each expiry in order of time.
void fireDue(long now)
{
    LoopStateT& loop = state();
    // The next timer is looked up afresh each time, since an expiry may start or kill timers. A
    // late periodic timer catches up: due at 3 with period 2, it fires for 3, 5 and 7 when now is
    // 7.
    while (TimerC* timer = nextTimer()) {
        const long due = timer->GetDueTick();
        if (due > now) {
            break;
        }
        if (loop.clock == PresentationLoopC::ClockT::Manual) {
            // The manual clock steps to each expiry, so a handler that asks for the ticks sees its
            // own due time; max keeps the clock from running backwards.
            loop.manualTicks = std::max(loop.manualTicks, due);
        }
        timer->Expire();
        OBS::PresentationQueueC::RunQueued();
    }
}

// Waits for something to do: a posted event, or the next timer expiry.
void waitForWork()
{
    LoopStateT& loop = state();
    // Reached only when the queue was found empty, so a burst of events costs one repaint, done
    // before the thread may sleep.
    DesktopC::Instance()->RepaintIfChanged();
    TimerC* next = nextTimer();
    if (loop.clock == PresentationLoopC::ClockT::Manual) {
        // Manual time does not pass by itself, so the loop jumps to the next expiry instead of
        // sleeping; with no timer, only an event, Quit or Unbind wakes it.
        if (next != nullptr) {
            fireDue(next->GetDueTick());
            return;
        }
        std::unique_lock<std::mutex> lock(loop.mutex);
        loop.changed.wait(lock, [&] { return !loop.queue.empty() || loop.quit || !loop.bound; });
        return;
    }
    std::unique_lock<std::mutex> lock(loop.mutex);
    // Tested under the lock before sleeping, so an event posted since the queue was last looked at
    // is not missed.
    const auto ready = [&] { return !loop.queue.empty() || loop.quit || !loop.bound; };
    if (next == nullptr) {
        loop.changed.wait(lock, ready);
        return;
    }
    const auto dueAt = loop.start + std::chrono::milliseconds(next->GetDueTick() * PresentationLoopC::MS_PER_TICK);
    loop.changed.wait_until(lock, dueAt, ready);
    // Timer handlers may post, which takes this mutex, so it has to be free before they run.
    lock.unlock();
    fireDue(PresentationLoopC::GetTicks());
}

} // namespace

void PresentationLoopC::Bind(ClockT clock)
{
    LoopStateT& loop = state();
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        loop.bound = true;
        loop.quit = false;
        loop.thread = std::this_thread::get_id();
        loop.clock = clock;
        loop.start = std::chrono::steady_clock::now();
        loop.queue.clear();
    }
    loop.manualTicks = 0;
    loop.depth = 0;
    // The empty event makes handleOne run once, and with it RunQueued, even if the loop was
    // asleep.
    OBS::PresentationQueueC::Bind([] { post({EventT::KindT::Wake, 0, {}}); });
}

void PresentationLoopC::Unbind()
{
    LoopStateT& loop = state();
    OBS::PresentationQueueC::Unbind();
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        loop.bound = false;
        loop.queue.clear();
    }
    // A loop waiting in another thread wakes, finds itself unbound and ends.
    loop.changed.notify_all();
    // Set to 0 so that buryTheDead runs the deletions still held back.
    loop.depth = 0;
    buryTheDead();
}

bool PresentationLoopC::IsBound()
{
    LoopStateT& loop = state();
    std::lock_guard<std::mutex> lock(loop.mutex);
    return loop.bound;
}

bool PresentationLoopC::IsLoopThread()
{
    LoopStateT& loop = state();
    std::lock_guard<std::mutex> lock(loop.mutex);
    // While no loop is bound, every thread counts as the loop thread.
    return !loop.bound || loop.thread == std::this_thread::get_id();
}

void PresentationLoopC::PostKey(uint16_t key)
{
    post({EventT::KindT::Key, key, {}});
}

bool PresentationLoopC::TakeQueuedKey(uint16_t key)
{
    LoopStateT& loop = state();
    std::lock_guard<std::mutex> lock(loop.mutex);
    // Takes out the oldest matching press only; the other events keep their order, and a second
    // press needs a second call.
    const auto pressed = std::find_if(loop.queue.begin(), loop.queue.end(), [key](const EventT& event) {
        return event.kind == EventT::KindT::Key && event.key == key;
    });
    if (pressed == loop.queue.end()) {
        return false;
    }
    loop.queue.erase(pressed);
    return true;
}

void PresentationLoopC::Post(std::function<void()> call)
{
    post({EventT::KindT::Call, 0, std::move(call)});
}

void PresentationLoopC::Quit()
{
    LoopStateT& loop = state();
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        // Stays set until the next Bind, so nested loops and the outer one all end.
        loop.quit = true;
    }
    loop.changed.notify_all();
}

void PresentationLoopC::Run()
{
    while (!stopped()) {
        if (!handleOne()) {
            waitForWork();
        }
    }
}

std::size_t PresentationLoopC::ProcessPending()
{
    std::size_t handled = 0;
    OBS::PresentationQueueC::RunQueued();
    // Goes on until the queue is empty, events posted by the handlers included. Unlike Run, it
    // neither waits, fires timers nor stops for Quit.
    while (handleOne()) {
        ++handled;
    }
    buryTheDead();
    DesktopC::Instance()->RepaintIfChanged();
    return handled;
}

bool PresentationLoopC::RunUntil(const std::function<bool()>& done)
{
    LoopStateT& loop = state();
    ++loop.depth;
    bool finished = false;
    // The condition is tested before the stop, so an answer given together with Quit still counts
    // as finished.
    while (!(finished = done()) && !stopped()) {
        if (!handleOne()) {
            waitForWork();
        }
    }
    --loop.depth;
    return finished;
}

void PresentationLoopC::AdvanceTime(long milliseconds)
{
    LoopStateT& loop = state();
    if (loop.clock != ClockT::Manual || milliseconds <= 0) {
        return;
    }
    // Only whole ticks count; a remainder is dropped and not carried into the next call.
    const long target = loop.manualTicks + milliseconds / MS_PER_TICK;
    fireDue(target);
    // fireDue leaves the clock at the last expiry, so the rest of the way is added here.
    loop.manualTicks = target;
    ProcessPending();
}

long PresentationLoopC::GetTicks()
{
    LoopStateT& loop = state();
    if (loop.clock == ClockT::Manual) {
        return loop.manualTicks;
    }
    const auto elapsed = std::chrono::steady_clock::now() - loop.start;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / MS_PER_TICK);
}

int PresentationLoopC::GetModalDepth()
{
    return state().depth;
}

void PresentationLoopC::DeleteLater(std::function<void()> deleter)
{
    state().graveyard.push_back(std::move(deleter));
}

void PresentationLoopC::AddTimer(TimerC* timer)
{
    auto& timers = state().timers;
    // SetTimer on a running timer comes here again and must not enter it twice.
    if (std::find(timers.begin(), timers.end(), timer) == timers.end()) {
        timers.push_back(timer);
    }
}

void PresentationLoopC::RemoveTimer(TimerC* timer)
{
    auto& timers = state().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
}

const long TimerC::lMS_PER_TICK = PresentationLoopC::MS_PER_TICK;

TimerC::~TimerC()
{
    // The loop keeps plain pointers, so a timer has to leave the list before it is gone.
    KillTimer();
}

void TimerC::SetTimer(long firstTicks, long periodTicks)
{
    // A first wait below 1 becomes 1 tick, and a period of 0 or less makes the timer fire once.
    m_due = PresentationLoopC::GetTicks() + std::max(firstTicks, 1L);
    m_period = std::max(periodTicks, 0L);
    m_running = true;
    PresentationLoopC::AddTimer(this);
}

void TimerC::Expire()
{
    const long due = m_due;
    // Rescheduled before the notification, so that a handler's own SetTimer or KillTimer has the
    // last word. Counting from the due tick avoids drift: due at 10 with period 5, the next is 15
    // even when handled at 12.
    if (m_period > 0) {
        m_due += m_period;
    } else {
        KillTimer();
    }
    m_subject.Notify(EV_EXPIRED, static_cast<unsigned long>(due));
}

void TimerC::KillTimer()
{
    m_running = false;
    PresentationLoopC::RemoveTimer(this);
}

} // namespace GUI
