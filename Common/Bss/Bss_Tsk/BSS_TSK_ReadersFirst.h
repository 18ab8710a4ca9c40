#pragma once
// The readers-first scheme shared by lists, subjects and the reader/writer
// lock: a reader-count guard and a write lock on two binary semaphores. The
// first reader takes the write lock and the last one gives it back, so it may
// be given back by another thread than the one that took it.
#include <memory>

namespace OS {
class SemaphoreC;
}

namespace BSS::TSK {

class ReadersFirstC {
public:
    ReadersFirstC();
    ~ReadersFirstC();
    ReadersFirstC(const ReadersFirstC&) = delete;
    ReadersFirstC& operator=(const ReadersFirstC&) = delete;

    void enterRead();
    void exitRead();
    void enterWrite();
    void exitWrite();

    // Lets a reader change the protected data from inside its read: the
    // change runs while the caller alone holds the write side, then the caller
    // is a reader again.
    template <class Change>
    void writeWhileReading(Change change)
    {
        const bool onlyReader = suspendRead();
        change();
        resumeRead(onlyReader);
    }

private:
    bool suspendRead();
    void resumeRead(bool onlyReader);

    std::unique_ptr<OS::SemaphoreC> m_guard;
    std::unique_ptr<OS::SemaphoreC> m_lock;
    long m_readers = 0; // guarded by m_guard
};

} // namespace BSS::TSK
