/*
 * Passes receiver messages from a deriving decoder to the attached consumers: a provide operation
 * runs through the list and calls the proc operation of the same kind. Nothing is parsed or copied
 * here, so message references and data pointers reach the consumers as the caller gave them.
 */
#include "Cio/Cio_Qx2/CIO_QX2_RxHiReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiConsumer.h"

namespace CIO::QX2 {

void RxHiReaderC::attach(RxHiConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RxHiReaderC::detach(RxHiConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void RxHiReaderC::detachWhileInCallback(RxHiConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void RxHiReaderC::provideFF(const MsgFFT& msg)
{
    // The lambda holds msg by reference, so delivery has to finish before this operation returns;
    // queued work would need its own copy.
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.procFF(msg); });
}

void RxHiReaderC::provideA1(const MsgA1T& msg)
{
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.procA1(msg); });
}

void RxHiReaderC::provideF9(const unsigned char* data, unsigned short length)
{
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.procF9(data, length); });
}

void RxHiReaderC::provide9F80(const unsigned char* data, unsigned short length)
{
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.proc9F80(data, length); });
}

void RxHiReaderC::provide13(const unsigned char* data, unsigned short length)
{
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.proc13(data, length); });
}

void RxHiReaderC::provideCC(const MsgCCHdrT& header, const unsigned char* data, unsigned short length)
{
    deliverToConsumers<RxHiConsumerC>(m_consumers, [&](RxHiConsumerC& c) { c.procCC(header, data, length); });
}

} // namespace CIO::QX2
