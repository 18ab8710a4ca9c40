#pragma once
// An observer of a subject; update() runs on the notifying thread.
#include <atomic>

namespace BSS::TSK {

class SubjectC;

class ObserverC {
public:
    ObserverC() = default;
    // Detaches.
    virtual ~ObserverC();
    ObserverC(const ObserverC&) = delete;
    ObserverC& operator=(const ObserverC&) = delete;

    virtual void update(unsigned short event, unsigned long param);
    virtual void attach(SubjectC* subject);
    // Also safe from inside update(): see SubjectC::detach.
    virtual void detach();
    virtual void detachSelfWhileUpdate();

    SubjectC* getSubject() const { return m_subject; }

private:
    friend class SubjectC;
    ObserverC* m_next = nullptr;
    ObserverC* m_prev = nullptr;
    // Changed only under the subject's lock, read without it: detach()
    // may run on one thread while the subject unlinks the observer for
    // another.
    std::atomic<SubjectC*> m_subject{nullptr};
};

} // namespace BSS::TSK
