/*
 * Keeps a list of frame consumers and passes every frame to them as a bare pointer, without a
 * length: a consumer reads the size from the frame's own header.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Reader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"

namespace CIO::RTCM3 {

void RTCM3ReaderC::attach(RTCM3ConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RTCM3ReaderC::detach(RTCM3ConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void RTCM3ReaderC::detachWhileInCallback(RTCM3ConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void RTCM3ReaderC::provideRTCM3(const unsigned char* frame)
{
    deliverToConsumers<RTCM3ConsumerC>(m_consumers, [frame](RTCM3ConsumerC& c) { c.procRTCM3(frame); });
}

} // namespace CIO::RTCM3
