#pragma once
// An event source of the screens. A notification (16-bit event, 32-bit
// parameter) reaches every attached observer's handler.
//
// Decisions of this layer:
// - Notify runs the handlers at once when called on the presentation task
//   (see PresentationQueueC), so a caller may rely on their effect right
//   after the call; from any other thread the notification is queued to the
//   presentation task. NotifySync does the same: delivering at once on a
//   foreign thread would run screen code there, and waiting for the
//   presentation task could dead-lock with a task that waits for the caller.
// - The most recently attached observer is called first, as with the
//   firmware's subjects. An observer attached during a notification is not
//   called for that notification; one detached (or destroyed) during it is
//   not called any more.
// - A handler may detach itself or others, attach observers, notify again,
//   and destroy the subject.
// - A subject destroyed with observers attached leaves them detached; its
//   queued notifications are dropped.
// - Attaching, detaching and the handlers belong to the presentation task;
//   only Notify may be called from any thread.
#include <vector>

namespace OBS {

class ObserverC;
class PresentationQueueC;

class SubjectC {
public:
    SubjectC() = default;
    ~SubjectC();
    SubjectC(const SubjectC&) = delete;
    SubjectC& operator=(const SubjectC&) = delete;

    void Notify(unsigned short event, unsigned long param);
    void NotifySync(unsigned short event, unsigned long param);

    unsigned GetNumObservers() const { return static_cast<unsigned>(m_observers.size()); }

private:
    friend class ObserverC;
    friend class PresentationQueueC;

    // One running notification of this subject; nested ones form a list.
    struct DeliveryT {
        long next;          // index of the next observer to call, counting down
        bool subjectGone;
        DeliveryT* outer;
    };

    void Deliver(unsigned short event, unsigned long param);
    void Add(ObserverC* observer);
    void Remove(ObserverC* observer);

    std::vector<ObserverC*> m_observers; // called from the back
    DeliveryT* m_deliveries = nullptr;
};

} // namespace OBS
