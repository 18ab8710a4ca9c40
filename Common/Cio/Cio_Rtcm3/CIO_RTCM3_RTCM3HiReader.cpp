/*
 * Passes decoded message records on to the attached consumers. Each provide method wraps one proc
 * call in a lambda and lets deliverToConsumers run it over the shared list. The records themselves
 * are neither changed nor stored here, so a consumer that needs them later has to copy them.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiConsumer.h"

namespace CIO::RTCM3 {

void RTCM3HiReaderC::attach(RTCM3HiConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void RTCM3HiReaderC::detach(RTCM3HiConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

// Takes the separate removal meant for a list that is being traversed, so a consumer can detach
// from within its own proc call.
void RTCM3HiReaderC::detachWhileInCallback(RTCM3HiConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

// The lambda refers to the arguments by reference, so it must not be kept beyond this call. The
// same holds for the other provide methods with arguments.
void RTCM3HiReaderC::provide1001(const MsgHeader1T* header, const Msg1001EntryT* entries, unsigned count)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1001(header, entries, count); });
}

void RTCM3HiReaderC::provide1002(const MsgHeader1T* header, const Msg1002EntryT* entries, unsigned count)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1002(header, entries, count); });
}

void RTCM3HiReaderC::provide1003(const MsgHeader1T* header, const Msg1003EntryT* entries, unsigned count)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1003(header, entries, count); });
}

void RTCM3HiReaderC::provide1004(const MsgHeader1T* header, const Msg1004EntryT* entries, unsigned count)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1004(header, entries, count); });
}

// Carries 1005 and 1006 alike; a null antennaHeight tells the consumer that the message had none.
void RTCM3HiReaderC::provide1005(const Msg1005ContentT* content, const uint16_t* antennaHeight)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1005(content, antennaHeight); });
}

void RTCM3HiReaderC::provide1007(const Msg1007ContentT* content, const char* descriptor)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1007(content, descriptor); });
}

void RTCM3HiReaderC::provide1008(const Msg1008ContentT* content, const char* descriptor, const char* serialNo)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers,
                                         [&](RTCM3HiConsumerC& c) { c.proc1008(content, descriptor, serialNo); });
}

void RTCM3HiReaderC::provide1013(const Msg1013HeaderT* header, const Msg1013EntryT* entries, unsigned count)
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [&](RTCM3HiConsumerC& c) { c.proc1013(header, entries, count); });
}

// Consumers learn only that such a message came, since neither its number nor its content is
// passed.
void RTCM3HiReaderC::provideUnknown()
{
    deliverToConsumers<RTCM3HiConsumerC>(m_consumers, [](RTCM3HiConsumerC& c) { c.procUnknown(); });
}

} // namespace CIO::RTCM3
