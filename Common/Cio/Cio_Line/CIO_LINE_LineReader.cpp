/*
 * Keeps the list of line consumers and calls procLine on them with the caller's own pointer and
 * length, so the line is not copied and stays the caller's memory.
 */
#include "Cio/Cio_Line/CIO_LINE_LineReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"

namespace CIO::LINE {

void LineReaderC::attach(LineConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void LineReaderC::detach(LineConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void LineReaderC::detachWhileInCallback(LineConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

void LineReaderC::provideLine(const unsigned char* bytes, unsigned short length)
{
    deliverToConsumers<LineConsumerC>(m_consumers, [&](LineConsumerC& c) { c.procLine(bytes, length); });
}

} // namespace CIO::LINE
