/*
 * Passes RTCM 2 frames on to the attached consumers through procRTCM2. Only a pointer travels,
 * without a length, so a consumer has to work out the size from the frame's own header.
 */
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Reader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"

namespace CIO::RTCM2 {

void RTCM2ReaderC::attach(RTCM2ConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RTCM2ReaderC::detach(RTCM2ConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void RTCM2ReaderC::detachWhileInCallback(RTCM2ConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void RTCM2ReaderC::provideRTCM2(const unsigned char* frame)
{
    deliverToConsumers<RTCM2ConsumerC>(m_consumers, [frame](RTCM2ConsumerC& c) { c.procRTCM2(frame); });
}

} // namespace CIO::RTCM2
