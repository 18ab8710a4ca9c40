#pragma once
// Binds one handler of a receiver to one subject: a screen subject
// (Attach) or a firmware subject (AttachHandle).
//
// Decisions of this layer:
// - A default-constructed observer has no handler: it may be attached, and
//   notifications reaching it are dropped.
// - Attach and AttachHandle move the observer: it is first detached from
//   wherever it was. A null subject just detaches.
// - A firmware subject notifies on its own thread. The observer then runs
//   the handler at once when that thread is the presentation task and queues
//   the notification to the presentation task otherwise, so handlers always
//   run there (PresentationQueueC).
// - Detach (also from inside the observer's own handler) and destruction
//   stop all delivery: queued notifications not yet delivered are dropped.
//   Destroying an observer while the presentation task delivers to it from
//   another thread waits for that delivery to end.
// - AttachHandle takes the firmware subject's own type rather than an
//   untyped pointer, so nothing else can be passed by mistake.
#include "obs/OBS_Command.h"

#include <memory>

namespace BSS::TSK {
class SubjectC;
}

namespace OBS {

class SubjectC;
class PresentationQueueC;

class ObserverC {
public:
    ObserverC();
    ObserverC(MethodT method, CommandC* target);
    ~ObserverC();
    ObserverC(const ObserverC&) = delete;
    ObserverC& operator=(const ObserverC&) = delete;

    void Attach(SubjectC* subject);
    void AttachHandle(BSS::TSK::SubjectC* firmwareSubject);
    void Detach();

    bool IsAttached() const;

private:
    friend class SubjectC;
    friend class PresentationQueueC;
    class FirmwareLinkC;

    // Runs the handler on the calling thread.
    void Deliver(unsigned short event, unsigned long param);

    MethodT m_method;
    CommandC* m_target = nullptr;
    SubjectC* m_subject = nullptr;
    std::unique_ptr<FirmwareLinkC> m_firmwareLink;
};

} // namespace OBS
