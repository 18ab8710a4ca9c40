#include "Bss/Bss_Hal/BSS_HAL_ActiveReadPort.h"

#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"

namespace BSS::HAL {

void ActiveReadPortC::attach(BSS::BIO::ReadConsumerC* consumer)
{
    if (m_readerTask) {
        m_readerTask->attach(consumer);
    }
}

void ActiveReadPortC::detach(BSS::BIO::ReadConsumerC* consumer)
{
    if (m_readerTask) {
        m_readerTask->detach(consumer);
    }
}

void ActiveReadPortC::detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer)
{
    if (m_readerTask) {
        m_readerTask->detachWhileInCallback(consumer);
    }
}

bool ActiveReadPortC::isActive()
{
    return m_readerTask != nullptr && m_readerTask->isActive();
}

void ActiveReadPortC::discardRd()
{
    if (m_readerTask) {
        m_readerTask->discardReceived();
    }
}

void ActiveReadPortC::setReaderTask(ReaderTaskC* task)
{
    if (task == nullptr && m_readerTask != nullptr) {
        m_readerTask->stopWithin(STOP_WAIT_MS);
    }
    m_readerTask = task;
}

} // namespace BSS::HAL
