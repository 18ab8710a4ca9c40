/*
 * Forwards consumer calls to the current reader task and does nothing, or reports inactive, when
 * there is none. Consumer calls only load the atomic pointer, since they may come back here;
 * discardRd and the changes of the task take the mutex.
 */
#include "Bss/Bss_Hal/BSS_HAL_ActiveReadPort.h"

#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"

namespace BSS::HAL {

void ActiveReadPortC::attach(BSS::BIO::ReadConsumerC* consumer)
{
    if (ReaderTaskC* task = m_readerTask) {
        task->attach(consumer);
    }
}

void ActiveReadPortC::detach(BSS::BIO::ReadConsumerC* consumer)
{
    if (ReaderTaskC* task = m_readerTask) {
        task->detach(consumer);
    }
}

void ActiveReadPortC::detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer)
{
    if (ReaderTaskC* task = m_readerTask) {
        task->detachWhileInCallback(consumer);
    }
}

bool ActiveReadPortC::isActive()
{
    ReaderTaskC* task = m_readerTask;
    return task != nullptr && task->isActive();
}

void ActiveReadPortC::discardRd()
{
    useReaderTask([](ReaderTaskC& task) { task.discardReceived(); });
}

void ActiveReadPortC::setReaderTask(ReaderTaskC* task)
{
    // The stop comes before the mutex is taken, because leave() needs that mutex too.
    if (ReaderTaskC* held = m_readerTask; task == nullptr && held != nullptr) {
        held->stopWithin(STOP_WAIT_MS);
    }
    ReaderTaskC* previous = nullptr;
    {
        std::lock_guard lock(m_readerMutex);
        previous = m_readerTask.exchange(task);
    }
    // If the task already left during the stop, previous is null and readerTaskLeft is not called
    // twice.
    if (previous != nullptr && previous != task) {
        readerTaskLeft();
    }
}

void ActiveReadPortC::leave(ReaderTaskC* task)
{
    {
        std::lock_guard lock(m_readerMutex);
        if (m_readerTask != task) {
            return; // another task has the port by now
        }
        m_readerTask = nullptr;
    }
    readerTaskLeft();
}

} // namespace BSS::HAL
