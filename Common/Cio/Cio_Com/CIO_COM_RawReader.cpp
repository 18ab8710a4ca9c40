/*
 * Keeps the list of raw-packet consumers and calls procRequest on them with the caller's own
 * pointer and length, so the packet bytes are not copied on their way through here.
 */
#include "Cio/Cio_Com/CIO_COM_RawReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Com/CIO_COM_RawConsumer.h"

namespace CIO::COM {

void RawReaderC::attach(RawConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RawReaderC::detach(RawConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void RawReaderC::detachWhileInCallback(RawConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void RawReaderC::provideRequest(const unsigned char* bytes, unsigned short length)
{
    deliverToConsumers<RawConsumerC>(m_consumers, [&](RawConsumerC& c) { c.procRequest(bytes, length); });
}

} // namespace CIO::COM
