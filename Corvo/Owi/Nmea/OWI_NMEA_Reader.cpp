/*
 * Passes good and bad sentences to the attached consumers, both through the same list.
 */
#include "Owi/Nmea/OWI_NMEA_Reader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Owi/Nmea/OWI_NMEA_Consumer.h"

namespace OWI::NMEA {

void ReaderC::attach(ConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void ReaderC::detach(ConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

void ReaderC::provideSentence(const char* sentence, unsigned short length)
{
    CIO::deliverToConsumers<ConsumerC>(m_consumers, [&](ConsumerC& c) { c.procSentence(sentence, length); });
}

// No length is passed on, so a consumer has to find the end of the text itself.
void ReaderC::provideBadSentence(const char* sentence)
{
    CIO::deliverToConsumers<ConsumerC>(m_consumers, [&](ConsumerC& c) { c.procBadSentence(sentence); });
}

} // namespace OWI::NMEA
