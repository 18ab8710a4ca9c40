/*
 * Passes decoded messages on to the attached consumers. A decoder calls a provide method, which
 * has deliverToConsumers go through the list and call the matching proc method. Pointers are
 * handed through unchanged and no copy is made here, so a consumer must copy what it wants to keep
 * before it returns.
 */
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Cmr/CIO_CMR_CMRHiConsumer.h"

namespace CIO::CMR {

void CMRHiReaderC::attach(CMRHiConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void CMRHiReaderC::detach(CMRHiConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

// For a consumer that detaches from within one of its own proc calls, while deliverToConsumers is
// still walking the list; detach is for use outside a delivery.
void CMRHiReaderC::detachWhileInCallback(CMRHiConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void CMRHiReaderC::provideCMR0(const CMR0HdrT* header, const CMR0ChanT* entries, unsigned count)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMR0(header, entries, count); });
}

void CMRHiReaderC::provideCMR1(const CMR1MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMR1(message); });
}

void CMRHiReaderC::provideCMR2(const CMR2MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMR2(message); });
}

void CMRHiReaderC::provideArvena7_0(const Arvena7_0HdrT* header, const Arvena7_0ChanT* entries, unsigned count)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers,
                                       [&](CMRHiConsumerC& c) { c.procArvena7_0(header, entries, count); });
}

void CMRHiReaderC::provideArvena7_1(const Arvena7_1MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procArvena7_1(message); });
}

void CMRHiReaderC::provideCMRPlus1(const CMRPlus1MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMRPlus1(message); });
}

void CMRHiReaderC::provideCMRPlus2(const CMRPlus2MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMRPlus2(message); });
}

void CMRHiReaderC::provideCMRPlus3(const CMRPlus3MsgT* message)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers, [&](CMRHiConsumerC& c) { c.procCMRPlus3(message); });
}

// Carries a request rather than a record: CMRHiEncoderC answers by sending its next CMR+ page, if
// one is prepared, and consumers that keep the empty default ignore it.
void CMRHiReaderC::scheduleScrollingMsg(bool restart, unsigned char stationId)
{
    deliverToConsumers<CMRHiConsumerC>(m_consumers,
                                       [&](CMRHiConsumerC& c) { c.scheduleScrollingMsg(restart, stationId); });
}

} // namespace CIO::CMR
