#pragma once
// Transfer processors: a thread waits for an answer that a consumer on the
// reader's thread recognises and signals.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"

#include <memory>

namespace OS {
class SemaphoreC;
}

namespace BSS::BIO {

class XferProcBaseC {
public:
    XferProcBaseC();
    virtual ~XferProcBaseC();

    // A second signal before a wait is lost.
    void signal();
    // RC_OK when signalled, RC_TIME_OUT on a time-out.
    [[nodiscard]] long wait(long milliseconds);

private:
    std::unique_ptr<OS::SemaphoreC> m_sem;
};

// `Consumer` recognises the answer in procReadData and calls signal().
//
// A processor that listens on a reader is final, attaches in its constructor
// and detaches in its own destructor: the reader's thread may be inside one
// of its callbacks while it ends, and only a detach made before any of it is
// torn down waits for that call with the whole object still alive. The
// detach here only finds a processor that was never attached or already left.
template <class Consumer, class Reader>
class XferProcC : public Consumer, public XferProcBaseC {
public:
    using Consumer::Consumer;
    ~XferProcC() override { detachFromReader(); }

    Reader* getReader() const { return m_reader; }

protected:
    void attachToReader(Reader* reader)
    {
        detachFromReader();
        m_reader = reader;
        if (m_reader) {
            m_reader->attach(this);
        }
    }
    void detachFromReader()
    {
        if (m_reader) {
            m_reader->detach(this);
            m_reader = nullptr;
        }
    }

private:
    Reader* m_reader = nullptr;
};

// One transfer at a time under a caller's lock.
class AutoXferProcBaseC {
public:
    AutoXferProcBaseC();
    virtual ~AutoXferProcBaseC();

    // Takes `lock` (when given) and the section; throws
    // LockingExceptionC(RC_XFERBUSY), with both given back, while a transfer
    // is open.
    void xferTrySetup(BSS::TSK::LockC* lock, long milliseconds);
    void xferSectEnter();
    void xferSectExit();

protected:
    int32_t m_transferOpen = 0;
    BSS::TSK::LockC* m_lock = nullptr;

private:
    std::unique_ptr<OS::SemaphoreC> m_section;
};

} // namespace BSS::BIO
