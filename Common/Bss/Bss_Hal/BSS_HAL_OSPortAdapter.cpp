/*
 * Attaches one inner consumer to at most one reader at a time and forwards writes to the current
 * writer, with one mutex guarding both.
 */
#include "Bss/Bss_Hal/BSS_HAL_OSPortAdapter.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::HAL {

using BSS::TSK::GuardC;

OSPortAdapterC::~OSPortAdapterC()
{
    // Otherwise the reader would keep a pointer to the destroyed consumer.
    setReader(nullptr);
}

void OSPortAdapterC::setReader(BSS::BIO::ReaderC* reader)
{
    GuardC lock(m_mutex);
    // Setting the same reader again must not attach the consumer twice.
    if (m_consumer.m_reader == reader) {
        return;
    }
    if (m_consumer.m_reader) {
        m_consumer.m_reader->detach(&m_consumer);
    }
    m_consumer.m_reader = reader;
    if (reader) {
        reader->attach(&m_consumer);
    }
}

void OSPortAdapterC::setWriter(BSS::BIO::WriterC* writer)
{
    GuardC lock(m_mutex);
    m_consumer.m_writer = writer;
}

long OSPortAdapterC::write(const unsigned char* data, unsigned short length)
{
    GuardC lock(m_mutex);
    return m_consumer.m_writer ? m_consumer.m_writer->write(data, length) : CPI::RC_OK;
}

} // namespace BSS::HAL
