#pragma once
// A subject notifies its observers synchronously on the notifying thread,
// the most recently attached first. Notifications share the reader side of
// the readers-first scheme; attach and detach take the write side.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_ReadersFirst.h"

#include <atomic>
#include <cstdint>

namespace BSS::TSK {

class CommandGeneratorC;

class SubjectC {
public:
    SubjectC();
    // Observers still attached are left detached, not destroyed.
    virtual ~SubjectC();
    SubjectC(const SubjectC&) = delete;
    SubjectC& operator=(const SubjectC&) = delete;

    // Moves an observer attached elsewhere. From inside a notification of
    // this subject on the same thread, attach and detach change the list
    // through the reader side instead of waiting for the notification.
    void attach(ObserverC* observer);
    void detach(ObserverC* observer);
    void detachSelfWhileUpdate(ObserverC* observer);
    void notify(unsigned short event, unsigned long param);
    // Callable from any thread while others attach and detach.
    uint16_t getNumObservers() const { return m_count.load(std::memory_order_relaxed); }

    // Board-support connections do nothing in this system.
    static void c_initBSPConnections();
    static void c_msgHandler(unsigned char source, unsigned short event, unsigned long param);
    static void c_msgIsrHandler(unsigned char source, unsigned short event, unsigned long param);
    static void setBSPCmdGenerator(unsigned char source, CommandGeneratorC* generator);
    static void setBSPSubject(unsigned char source, SubjectC* subject);

private:
    bool notifyingOnThisThread() const;
    template <class Change>
    void changeList(Change change);
    void link(ObserverC* observer);
    void unlink(ObserverC* observer);

    std::atomic<uint16_t> m_count{0};
    ObserverC m_sentinel;
    ReadersFirstC m_scheme;
};

} // namespace BSS::TSK
