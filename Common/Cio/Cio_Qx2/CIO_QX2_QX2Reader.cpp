/*
 * Keeps the list of consumers attached to a QX2 frame source and calls procQX2 on them with the
 * frame pointer as received; the bytes are neither checked nor copied here.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2Reader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"

namespace CIO::QX2 {

void QX2ReaderC::attach(QX2ConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void QX2ReaderC::detach(QX2ConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void QX2ReaderC::detachWhileInCallback(QX2ConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void QX2ReaderC::provideQX2(const unsigned char* frame)
{
    deliverToConsumers<QX2ConsumerC>(m_consumers, [frame](QX2ConsumerC& c) { c.procQX2(frame); });
}

} // namespace CIO::QX2
