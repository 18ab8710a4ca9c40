#include "os/PeriodicTimer.h"

#include "os/Clock.h"
#include "os/DeferredWakes.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace OS {

struct PeriodicTimerC::StateT {
    struct EventT {
        int64_t due;
        std::function<void()> callback;
    };
    std::mutex mutex;
    std::condition_variable due;      // the timer thread: an earlier event or the end
    std::condition_variable finished; // cancel: the running event is done
    std::map<uint32_t, EventT> events;
    std::multimap<int64_t, uint32_t> byDue;
    uint32_t nextId = 1;
    uint32_t running = 0;
    bool ending = false;
    // The due the timer thread sleeps until (NONE_DUE while it waits for a
    // first event), AWAKE while it runs or looks at the events: a new event
    // wakes it only when due before that. An event cancelled meanwhile
    // leaves the sleep as it was; the timer then wakes once for nothing.
    static constexpr int64_t AWAKE = INT64_MIN;
    static constexpr int64_t NONE_DUE = INT64_MAX;
    int64_t sleepingUntil = AWAKE;
    std::thread thread;
    std::thread::id threadId;

    // Sleeps until the earliest event is due (with none, until one is
    // scheduled): an idle timer costs no wake-ups.
    void loop()
    {
        using namespace std::chrono;
        std::unique_lock lock(mutex);
        while (!ending) {
            if (byDue.empty()) {
                sleepingUntil = NONE_DUE;
                due.wait(lock);
            } else {
                // monotonicMs() counts the steady clock's milliseconds: at
                // this point of that clock it has reached the event's due.
                sleepingUntil = byDue.begin()->first;
                due.wait_until(lock, steady_clock::time_point(milliseconds(sleepingUntil)));
            }
            sleepingUntil = AWAKE;
            const int64_t now = monotonicMs();
            while (!ending && !byDue.empty() && byDue.begin()->first <= now) {
                const uint32_t id = byDue.begin()->second;
                byDue.erase(byDue.begin());
                std::function<void()> callback = std::move(events.at(id).callback);
                events.erase(id);
                running = id;
                lock.unlock();
                callback();
                lock.lock();
                running = 0;
                finished.notify_all();
            }
        }
    }
};

PeriodicTimerC& PeriodicTimerC::instance()
{
    static PeriodicTimerC timer;
    return timer;
}

PeriodicTimerC::PeriodicTimerC() : m_state(std::make_unique<StateT>())
{
    m_state->thread = std::thread([this] { m_state->loop(); });
    m_state->threadId = m_state->thread.get_id();
}

PeriodicTimerC::~PeriodicTimerC()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->ending = true;
    }
    m_state->due.notify_one();
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
}

uint32_t PeriodicTimerC::schedule(uint32_t delayMs, std::function<void()> callback)
{
    uint32_t id = 0;
    bool earliest = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->ending || !m_state->thread.joinable()) {
            return 0;
        }
        id = m_state->nextId++;
        if (id == 0) {
            id = m_state->nextId++;
        }
        const int64_t due = monotonicMs() + delayMs;
        earliest = due < m_state->sleepingUntil;
        m_state->events.emplace(id, StateT::EventT{due, std::move(callback)});
        m_state->byDue.emplace(due, id);
    }
    // The timer thread sleeps until the event that was the earliest when it
    // went to sleep: an earlier one wakes it to sleep until this one instead.
    if (earliest) {
        m_state->due.notify_one();
    }
    return id;
}

bool PeriodicTimerC::cancel(uint32_t id)
{
    std::unique_lock lock(m_state->mutex);
    const auto found = m_state->events.find(id);
    if (found != m_state->events.end()) {
        const auto range = m_state->byDue.equal_range(found->second.due);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == id) {
                m_state->byDue.erase(it);
                break;
            }
        }
        m_state->events.erase(found);
        return true;
    }
    if (id != 0 && std::this_thread::get_id() != m_state->threadId && m_state->running == id) {
        // The running event may wait for a thread whose wake-up the caller
        // holds back (a kernel wake-up: it blocks on nothing).
        DeferredWakesC::release();
        m_state->finished.wait(lock, [&] { return m_state->running != id; });
    }
    return false;
}

} // namespace OS
