#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

namespace BSS::TSK {

namespace {

// The notifications running on this thread, innermost first, so that a
// change of the observer list from inside update() can be recognised.
struct NotifyFrameT {
    const SubjectC* subject;
    const NotifyFrameT* outer;
};
thread_local const NotifyFrameT* t_notifying = nullptr;

} // namespace

ObserverC::~ObserverC()
{
    detach();
}

void ObserverC::update(unsigned short, unsigned long) {}

void ObserverC::attach(SubjectC* subject)
{
    if (subject) {
        subject->attach(this);
    }
}

void ObserverC::detach()
{
    if (SubjectC* subject = m_subject) {
        subject->detach(this);
    }
}

void ObserverC::detachSelfWhileUpdate()
{
    if (SubjectC* subject = m_subject) {
        subject->detachSelfWhileUpdate(this);
    }
}

SubjectC::SubjectC()
{
    m_sentinel.m_next = &m_sentinel;
    m_sentinel.m_prev = &m_sentinel;
}

SubjectC::~SubjectC()
{
    m_scheme.enterWrite();
    for (ObserverC* observer = m_sentinel.m_next; observer != &m_sentinel;) {
        ObserverC* next = observer->m_next;
        observer->m_next = nullptr;
        observer->m_prev = nullptr;
        observer->m_subject = nullptr;
        observer = next;
    }
    m_sentinel.m_next = &m_sentinel;
    m_sentinel.m_prev = &m_sentinel;
    m_scheme.exitWrite();
}

bool SubjectC::notifyingOnThisThread() const
{
    for (const NotifyFrameT* frame = t_notifying; frame != nullptr; frame = frame->outer) {
        if (frame->subject == this) {
            return true;
        }
    }
    return false;
}

template <class Change>
void SubjectC::changeList(Change change)
{
    if (notifyingOnThisThread()) {
        // Waiting for the write side here would wait for ourselves.
        m_scheme.writeWhileReading(change);
        return;
    }
    m_scheme.enterWrite();
    change();
    m_scheme.exitWrite();
}

void SubjectC::link(ObserverC* observer)
{
    observer->m_prev = &m_sentinel;
    observer->m_next = m_sentinel.m_next;
    m_sentinel.m_next->m_prev = observer;
    m_sentinel.m_next = observer;
    observer->m_subject = this;
    ++m_count;
}

void SubjectC::unlink(ObserverC* observer)
{
    if (observer->m_subject != this) {
        return;
    }
    observer->m_prev->m_next = observer->m_next;
    observer->m_next->m_prev = observer->m_prev;
    observer->m_next = nullptr;
    observer->m_prev = nullptr;
    observer->m_subject = nullptr;
    --m_count;
}

void SubjectC::attach(ObserverC* observer)
{
    if (observer == nullptr) {
        return;
    }
    // The old subject's lock is given back before this one is taken: no
    // thread ever holds two subjects' locks. The subject's own detach, not
    // the observer's (which derived observers extend).
    if (SubjectC* previous = observer->m_subject) {
        previous->detach(observer);
    }
    changeList([&] {
        if (observer->m_subject == nullptr) {
            link(observer);
        }
    });
}

void SubjectC::detach(ObserverC* observer)
{
    if (observer == nullptr) {
        return;
    }
    changeList([&] { unlink(observer); });
}

void SubjectC::detachSelfWhileUpdate(ObserverC* observer)
{
    if (observer == nullptr) {
        return;
    }
    if (!notifyingOnThisThread()) {
        detach(observer); // not inside a notification: the plain way is right
        return;
    }
    m_scheme.writeWhileReading([&] { unlink(observer); });
}

void SubjectC::notify(unsigned short event, unsigned long param)
{
    // Leaves the reader side and the frame also when an update throws.
    struct ScopeT {
        ScopeT(SubjectC* subject, ReadersFirstC& scheme) : frame{subject, t_notifying}, scheme(scheme)
        {
            scheme.enterRead();
            t_notifying = &frame;
        }
        ~ScopeT()
        {
            t_notifying = frame.outer;
            scheme.exitRead();
        }
        NotifyFrameT frame;
        ReadersFirstC& scheme;
    } scope(this, m_scheme);
    for (ObserverC* observer = m_sentinel.m_next; observer != nullptr && observer != &m_sentinel;) {
        // Read first: the observer may detach itself during its update.
        ObserverC* next = observer->m_next;
        observer->update(event, param);
        observer = next;
    }
}

void SubjectC::c_initBSPConnections() {}

void SubjectC::c_msgHandler(unsigned char, unsigned short, unsigned long) {}

void SubjectC::c_msgIsrHandler(unsigned char, unsigned short, unsigned long) {}

void SubjectC::setBSPCmdGenerator(unsigned char, CommandGeneratorC*) {}

void SubjectC::setBSPSubject(unsigned char, SubjectC*) {}

} // namespace BSS::TSK
