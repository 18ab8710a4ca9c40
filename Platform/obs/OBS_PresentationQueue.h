#pragma once
// The hook between the observer layer and the presentation task, the one
// thread on which screen code runs.
//
// The presentation task binds itself once when it starts (Bind), giving a
// wake function; whenever a notification is queued from another thread the
// wake function is called on that thread, and the presentation task then
// calls RunQueued from its event loop (and from any nested modal loop). When
// it ends it calls Unbind, which drops what is still queued.
//
// Decisions of this layer:
// - While no task is bound (before the presentation task starts, and in
//   programs without one) every thread counts as the presentation task:
//   notifications run at once on the notifying thread.
// - The queue keeps notifications in the order they were made and has no
//   fixed capacity: a notification is never lost while its subject and
//   observer live. Destroying a subject or observer (or detaching the
//   observer) removes its entries.
// - The wake function must not block; it is called without any lock held.
#include <cstddef>
#include <functional>

namespace OBS {

class SubjectC;
class ObserverC;

class PresentationQueueC {
public:
    PresentationQueueC() = delete;

    static void Bind(std::function<void()> wake);
    static void Unbind();
    static bool IsPresentationTask();

    // Delivers the queued notifications on the presentation task, also those
    // queued while it runs; the number delivered. Nothing on another thread.
    static std::size_t RunQueued();

private:
    friend class SubjectC;
    friend class ObserverC;

    static void Post(SubjectC* subject, unsigned short event, unsigned long param);
    static void Post(ObserverC* observer, unsigned short event, unsigned long param);
    // Drops the entries of a subject or observer going away; waits while the
    // presentation task delivers to it from another thread.
    static void Purge(const void* receiver);
};

} // namespace OBS
