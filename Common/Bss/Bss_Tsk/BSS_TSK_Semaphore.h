#pragma once
// One-slot signal between threads.
#include <memory>

namespace OS {
class SemaphoreC;
}

namespace BSS::TSK {

class SemaphoreC {
public:
    SemaphoreC();
    virtual ~SemaphoreC();

    // Throws LockingExceptionC(RC_LOCKINGTOUT) on time-out.
    void wait(long milliseconds);
    // A signal while one is pending is lost.
    void signal();

private:
    std::unique_ptr<OS::SemaphoreC> m_sem;
};

} // namespace BSS::TSK
