/*
 * Relays bytes from the reader behind to the attached consumers, and writes to the writer behind,
 * while either may be exchanged. openR and closeR record whether reading is wanted, and setReader
 * carries the attachment over to the new reader accordingly. Where both mutexes are needed, the
 * attach mutex is taken first.
 */
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"

#include "Cpi/CPI_ResultCodes.h"

namespace BSS::BIO {

InBetweenPortBaseC::InBetweenPortBaseC() : BSS::HAL::ReaderBaseC(-1) {}

// Detaches while the members still exist, so the reader is not left with a pointer to a destroyed
// consumer.
InBetweenPortBaseC::~InBetweenPortBaseC()
{
    closeR();
}

void InBetweenPortBaseC::setReader(ReaderC* reader)
{
    BSS::TSK::GuardC attachment(m_attachMutex);
    ReaderC* previous = nullptr;
    {
        BSS::TSK::GuardC guard(m_mutex);
        if (reader == m_reader) {
            return;
        }
        previous = m_reader;
        m_reader = reader;
    }
    // The old reader is detached before the new one is attached, so the two do not deliver here at
    // once.
    if (m_readWanted && previous) {
        previous->detach(this);
    }
    if (m_readWanted && reader) {
        reader->attach(this);
    }
}

void InBetweenPortBaseC::setWriter(WriterC* writer)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_writer = writer;
}

const ReadLimitsC* InBetweenPortBaseC::getReadLimits() const
{
    // Merged afresh on each call into one member, so the next call overwrites what an earlier
    // pointer shows.
    m_consumerLimits = getMergedLimits();
    return &m_consumerLimits;
}

void InBetweenPortBaseC::procReadData(const unsigned char* data, unsigned short length)
{
    handleToConsumers(data, length);
}

void InBetweenPortBaseC::reset()
{
    BSS::TSK::GuardC guard(*m_consumers.getReadLock());
    for (auto* node = m_consumers.getFirst(); node != nullptr; node = m_consumers.getNext(node)) {
        static_cast<ReadConsumerC*>(node)->reset();
    }
}

long InBetweenPortBaseC::write(const unsigned char* data, unsigned short length)
{
    // Held through the write, so setWriter returns only after a write in progress has left the old
    // writer.
    BSS::TSK::GuardC guard(m_mutex);
    return m_writer ? m_writer->write(data, length) : CPI::RC_OK;
}

void InBetweenPortBaseC::discardWr()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_writer) {
        m_writer->discardWr();
    }
}

void InBetweenPortBaseC::discardRd()
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_reader) {
        m_reader->discardRd();
    }
}

void InBetweenPortBaseC::openR()
{
    BSS::TSK::GuardC attachment(m_attachMutex);
    if (m_readWanted) {
        return;
    }
    // Set even without a reader; a later setReader then attaches.
    m_readWanted = true;
    if (ReaderC* reader = getPhysicalReader()) {
        reader->attach(this);
    }
}

void InBetweenPortBaseC::closeR()
{
    BSS::TSK::GuardC attachment(m_attachMutex);
    if (!m_readWanted) {
        return;
    }
    m_readWanted = false;
    if (ReaderC* reader = getPhysicalReader()) {
        reader->detach(this);
    }
}

// The lock covers only fetching the pointer; openR and closeR rely on the attach mutex to keep the
// reader from being exchanged while they use it.
ReaderC* InBetweenPortBaseC::getPhysicalReader() const
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_reader;
}

WriterC* InBetweenPortBaseC::getPhysicalWriter() const
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_writer;
}

} // namespace BSS::BIO
