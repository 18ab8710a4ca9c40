/*
 * Passes each decoded message to the attached consumers by calling the proc method that matches
 * its provide method. A decoder derived from the reader fills the records and calls provide;
 * deliverToConsumers then applies a small lambda to the entries of the shared list. The lambdas
 * only forward their arguments: nothing is checked, converted or stored here. This file needs the
 * full consumer class, because the lambdas call its members.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiReader.h"

#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiConsumer.h"

#include <cstdio>

namespace CIO::QX2 {

// The list refers to the consumer by pointer, so the consumer has to be detached before it is
// destroyed.
void QX2HiReaderC::attach(QX2HiConsumerC* consumer)
{
    m_consumers.add(consumer);
}

void QX2HiReaderC::detach(QX2HiConsumerC* consumer)
{
    m_consumers.remove(consumer);
}

// Removal during a traversal goes through a separate list operation, because the provide method
// further up the call stack is still working on the same list. A consumer that wants to leave from
// within one of its proc methods needs this one.
void QX2HiReaderC::detachWhileInCallback(QX2HiConsumerC* consumer)
{
    m_consumers.removeWhileTraversing(consumer);
}

// `channels` and `count` belong together: a consumer may read only the first count records. The
// lambda captures by reference, so the caller's records must stay alive until the delivery
// returns.
void QX2HiReaderC::provide0D(const Msg0DHdrT& header, const Msg0DChanT* channels, unsigned count)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc0D(header, channels, count); });
}

void QX2HiReaderC::provide16(const Msg16T& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc16(msg); });
}

// The 0x88 message has a provide method for each of its content kinds, so consumers get typed
// records and need not look at the kind themselves. Pointers are forwarded as they come, so a null
// passed by the decoder reaches the consumer as null.
void QX2HiReaderC::provide88Eph(const Msg88EphHdrT& header, const Msg88EphBodyT* body, const Msg88EphExtT* ext)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc88Eph(header, body, ext); });
}

void QX2HiReaderC::provide88Alm(const Msg88AlmDataHdrT& header, const Msg88AlmDataBodyT* body,
                                const Msg88AlmDataExtT* ext)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc88Alm(header, body, ext); });
}

void QX2HiReaderC::provide88Iono(const Msg88IonoUTCHdrT& header, const Msg88IonoBodyT* iono, const Msg88UTCBodyT* utc,
                                 const Msg88IonoUTCExtT* ext)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc88Iono(header, iono, utc, ext); });
}

void QX2HiReaderC::provide88Sf5(const Msg88Sf5P25HdrT& header, const Msg88Sf5P25BodyT* body, const Msg88Sf5P25ExtT* ext)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc88Sf5(header, body, ext); });
}

void QX2HiReaderC::provide88Sf4(const Msg88Sf4P25HdrT& header, const Msg88Sf4P25BodyT* body, const Msg88Sf4P25ExtT* ext)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc88Sf4(header, body, ext); });
}

void QX2HiReaderC::provideFF(const MsgFFT& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procFF(msg); });
}

void QX2HiReaderC::provide14(const Msg14T& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc14(msg); });
}

// The header is a reference and so always present, whereas each block has its own pointer and can
// be passed as null independently of the other.
void QX2HiReaderC::provide85(const Msg85HdrT& header, const Msg85DateTimeT* dateTime, const Msg85InitPosT* initPos)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc85(header, dateTime, initPos); });
}

void QX2HiReaderC::provide8D(const Msg8DHdrT& header, const Msg8DTrackModeT* trackMode,
                             const Msg8DSmoothIntervalT* smooth, const Msg8DPLLConfigT* pll)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers,
                                       [&](QX2HiConsumerC& c) { c.proc8D(header, trackMode, smooth, pll); });
}

void QX2HiReaderC::provideA1(const MsgA1T& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procA1(msg); });
}

void QX2HiReaderC::provide08(const Msg08HdrT& header, const Msg08BodyT* body)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc08(header, body); });
}

void QX2HiReaderC::provide20(const Msg20HdrT& header, const Msg20BodyT* entries)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc20(header, entries); });
}

void QX2HiReaderC::provide13(const Msg13HdrT& header, const Msg13ComponentHdrT* components,
                             const Msg13ComponentME2T* me2)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc13(header, components, me2); });
}

void QX2HiReaderC::provide15(const Msg15T& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.proc15(msg); });
}

void QX2HiReaderC::provideF0(const MsgF0HdrT& header, const MsgF0BodyT* body)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procF0(header, body); });
}

void QX2HiReaderC::provideFA_A0(const MsgFA_A0T& msg)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procFA_A0(msg); });
}

// The data stays raw bytes, with `length` as the only bound a consumer has; the same goes for
// provideCB.
void QX2HiReaderC::provideB0(const MsgB0HdrT& header, const unsigned char* data, unsigned short length)
{
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procB0(header, data, length); });
}

void QX2HiReaderC::provideCB(const MsgCBHdrT& header, const unsigned char* data, unsigned short length)
{
    std::printf("bt_dbg>  CIO::QX2::QX2HiReaderC::provideCB \r\n");
    deliverToConsumers<QX2HiConsumerC>(m_consumers, [&](QX2HiConsumerC& c) { c.procCB(header, data, length); });
}

} // namespace CIO::QX2
