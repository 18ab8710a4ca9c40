/*
 * Fans RTCM 2 message records out to the attached consumers. Each provide method wraps the
 * matching proc call in a lambda and gives it, together with the consumer list, to
 * deliverToConsumers, which applies it to the consumers. The record pointer goes through
 * unchanged, so the consumers of one delivery look at the same record and not at copies of their
 * own. Types 18 to 21 have two paths each, because the 2.1 and the 2.2/2.3 layouts are different
 * record types.
 */
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiConsumer.h"

namespace CIO::RTCM2 {

void RTCM2HiReaderC::attach(RTCM2HiConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RTCM2HiReaderC::detach(RTCM2HiConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

// Meant for a consumer that detaches from within one of its proc calls: the delivery is still
// walking the list then, so the removal goes through removeWhileTraversing and not through the
// plain remove.
void RTCM2HiReaderC::detachWhileInCallback(RTCM2HiConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

// The count is the number of entries in use in this one record, not a number of records.
void RTCM2HiReaderC::provideMsg1(const Msg1T* message, long count)
{
    // The lambda captures message and count by reference, so it must not be kept beyond this call.
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg1(message, count); });
}

void RTCM2HiReaderC::provideMsg2(const Msg2T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg2(message, count); });
}

void RTCM2HiReaderC::provideMsg3(const Msg3T* message)
{
    // A message 3 has no repeated entries, so no count travels with it; the same goes for 22, 23
    // and 24.
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg3(message); });
}

void RTCM2HiReaderC::provideMsg18_v22_23(const Msg18_v22_23T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg18_v22_23(message, count); });
}

void RTCM2HiReaderC::provideMsg18_v21(const Msg18_v21T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg18_v21(message, count); });
}

void RTCM2HiReaderC::provideMsg19_v22_23(const Msg19_v22_23T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg19_v22_23(message, count); });
}

void RTCM2HiReaderC::provideMsg19_v21(const Msg19_v21T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg19_v21(message, count); });
}

void RTCM2HiReaderC::provideMsg20_v22_23(const Msg20_v22_23T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg20_v22_23(message, count); });
}

void RTCM2HiReaderC::provideMsg20_v21(const Msg20_v21T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg20_v21(message, count); });
}

void RTCM2HiReaderC::provideMsg21_v22_23(const Msg21_v22_23T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg21_v22_23(message, count); });
}

void RTCM2HiReaderC::provideMsg21_v21(const Msg21_v21T* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg21_v21(message, count); });
}

void RTCM2HiReaderC::provideMsg22(const Msg22T* message)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg22(message); });
}

void RTCM2HiReaderC::provideMsg23(const Msg23T* message)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg23(message); });
}

void RTCM2HiReaderC::provideMsg24(const Msg24T* message)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg24(message); });
}

void RTCM2HiReaderC::provideMsg59_SPVR(const Msg59SPVRT* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg59_SPVR(message, count); });
}

void RTCM2HiReaderC::provideMsg59_AdVVR(const Msg59AdVVRT* message, long count)
{
    deliverToConsumers<RTCM2HiConsumerC>(m_consumers, [&](RTCM2HiConsumerC& c) { c.procMsg59_AdVVR(message, count); });
}

} // namespace CIO::RTCM2
