/*
 * Forwards each packet to the attached consumers as a bare pointer with no length, so a consumer
 * has to take the size from the packet's own length byte.
 */
#include "Cio/Cio_Cmr/CIO_CMR_CMRReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRConsumer.h"

namespace CIO::CMR {

void CMRReaderC::attach(CMRConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void CMRReaderC::detach(CMRConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void CMRReaderC::detachWhileInCallback(CMRConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void CMRReaderC::provideCMR(const unsigned char* packet)
{
    deliverToConsumers<CMRConsumerC>(m_consumers, [packet](CMRConsumerC& c) { c.procCMR(packet); });
}

} // namespace CIO::CMR
