#pragma once
// The reader side of a port that leaves the reading to its reader task.
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"

#include <atomic>
#include <mutex>

namespace BSS::HAL {

class ReaderTaskC;

class ActiveReadPortC : public BSS::BIO::ReaderC {
public:
    void attach(BSS::BIO::ReadConsumerC* consumer) override;
    void detach(BSS::BIO::ReadConsumerC* consumer) override;
    void detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer) override;
    bool isActive() override;
    void discardRd() override;

    // Setting null while a task is held stops the task (waiting at most
    // 3000 ms) and kills it when it does not end. The task that leaves is
    // let go of by the driver side before this returns.
    void setReaderTask(ReaderTaskC* task);

    static constexpr long STOP_WAIT_MS = 3000;

protected:
    // The driver side's way to the task, which its owner may end on another
    // thread at any time: `use` runs under the lock that the task's leave
    // takes. Not for consumer-side calls, which may come back here.
    template <class Use>
    void useReaderTask(Use&& use)
    {
        std::lock_guard lock(m_readerMutex);
        if (ReaderTaskC* task = m_readerTask) {
            use(*task);
        }
    }
    // A task has left: the driver drops what it still holds of its ring.
    virtual void readerTaskLeft() {}

private:
    friend class ReaderTaskC;
    // Before the task's end: no driver call reaches it after this returns.
    void leave(ReaderTaskC* task);

    std::mutex m_readerMutex;
    std::atomic<ReaderTaskC*> m_readerTask{nullptr};
};

} // namespace BSS::HAL
