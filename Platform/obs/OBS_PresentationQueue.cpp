/*
 * Keeps one process-wide queue of notifications and runs them on the thread that bound itself.
 * Posting appends an entry under the mutex and then calls the wake function; RunQueued takes
 * entries from the front and releases the mutex around each handler. Purge removes the entries of
 * a receiver that is going away, and uses the recorded current receiver to wait for a delivery
 * already under way.
 */
#include "obs/OBS_PresentationQueue.h"

#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace OBS {

namespace {

struct EntryT {
    SubjectC* subject;   // a screen subject's notification, or
    ObserverC* observer; // a firmware notification for one observer
    unsigned short event;
    unsigned long param;

    // Exactly one of the two pointers is set, so this address identifies the receiver for Purge.
    const void* receiver() const { return subject != nullptr ? static_cast<const void*>(subject) : observer; }
};

struct QueueT {
    std::mutex mutex;
    std::condition_variable delivered;
    std::deque<EntryT> entries;
    std::function<void()> wake;
    bool bound = false;
    std::thread::id task;
    const void* delivering = nullptr; // receiver of the entry being delivered
};

QueueT& queue()
{
    static QueueT q;
    return q;
}

void post(const EntryT& entry)
{
    QueueT& q = queue();
    std::function<void()> wake;
    {
        std::lock_guard lock(q.mutex);
        q.entries.push_back(entry);
        wake = q.wake;
    }
    if (wake) {
        wake();
    }
}

} // namespace

void PresentationQueueC::Bind(std::function<void()> wake)
{
    QueueT& q = queue();
    std::lock_guard lock(q.mutex);
    q.bound = true;
    q.task = std::this_thread::get_id();
    q.wake = std::move(wake);
}

void PresentationQueueC::Unbind()
{
    QueueT& q = queue();
    // The wake function is moved out and destroyed at the end of the method, after the mutex is
    // released, so destructors of what it captured do not run under the lock.
    std::function<void()> wake;
    {
        std::lock_guard lock(q.mutex);
        q.bound = false;
        q.task = std::thread::id();
        q.entries.clear();
        wake = std::move(q.wake);
        q.wake = nullptr;
    }
}

bool PresentationQueueC::IsPresentationTask()
{
    QueueT& q = queue();
    std::lock_guard lock(q.mutex);
    return !q.bound || q.task == std::this_thread::get_id();
}

std::size_t PresentationQueueC::RunQueued()
{
    QueueT& q = queue();
    std::size_t count = 0;
    std::unique_lock lock(q.mutex);
    if (!q.bound || q.task != std::this_thread::get_id()) {
        return 0;
    }
    while (!q.entries.empty()) {
        // The entry is copied and removed before the call: a handler may post, purge or run the
        // queue itself, and the mutex is not recursive. The receiver may be gone afterwards, so
        // only the queue is touched from there on.
        const EntryT entry = q.entries.front();
        q.entries.pop_front();
        const void* outer = q.delivering; // RunQueued may nest inside a handler
        q.delivering = entry.receiver();
        lock.unlock();
        if (entry.subject != nullptr) {
            entry.subject->Deliver(entry.event, entry.param);
        } else {
            entry.observer->Deliver(entry.event, entry.param);
        }
        ++count;
        lock.lock();
        q.delivering = outer;
        q.delivered.notify_all();
    }
    return count;
}

void PresentationQueueC::Post(SubjectC* subject, unsigned short event, unsigned long param)
{
    post(EntryT{subject, nullptr, event, param});
}

void PresentationQueueC::Post(ObserverC* observer, unsigned short event, unsigned long param)
{
    post(EntryT{nullptr, observer, event, param});
}

void PresentationQueueC::Purge(const void* receiver)
{
    QueueT& q = queue();
    std::unique_lock lock(q.mutex);
    std::erase_if(q.entries, [receiver](const EntryT& entry) { return entry.receiver() == receiver; });
    // The presentation task must not wait here: it would be waiting for its own handler to return.
    if (q.bound && q.task != std::this_thread::get_id()) {
        q.delivered.wait(lock, [&] { return q.delivering != receiver; });
    }
}

} // namespace OBS
