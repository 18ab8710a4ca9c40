#pragma once
// One machine-wide named mutex: every process that opens the same name
// shares it, and the thread that holds it may take it again. Built on the
// platform's robust cross-process mutex, so a holder that dies (a killed
// process, an ended thread) never blocks the others for good: the next wait
// takes the mutex over.
#include "os/NamedMutex.h"


namespace ODM {

class SystemMutexC {
public:
    // Result of a wait.
    enum StatusT { ST_Taken = 0, ST_TimedOut = 1, ST_Failed = 3 };

    // Opens the mutex, making it when it does not exist yet; when it cannot
    // be had, isOpen is false and every wait fails at once.
    explicit SystemMutexC(const char* name);
    // Gives the mutex back once (when the caller holds it) and closes it.
    ~SystemMutexC();
    SystemMutexC(const SystemMutexC&) = delete;
    SystemMutexC& operator=(const SystemMutexC&) = delete;

    // Waits up to `ms` milliseconds. A wait that finds the previous holder
    // dead gets the mutex (ST_Taken): what the holder guarded is the record
    // files, which their next open repairs, so there is nothing to refuse;
    // a failure of one wait does not fail the later ones.
    StatusT wait(unsigned long ms);
    // Gives the mutex back once.
    void release();
    bool isOpen() const { return m_mutex.isOpen(); }
    // The threads of all processes waiting for the mutex now.
    unsigned waiting() const { return m_mutex.waiting(); }

private:
    OS::NamedMutexC m_mutex;
};

}  // namespace ODM
