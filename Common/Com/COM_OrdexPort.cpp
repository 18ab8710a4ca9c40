/*
 * Packets framed on a port are copied into RPC objects and handed to the controller, and answers
 * return through the consumer that took the packet in. Two binders build the same chain of
 * decoder, consumer and encoder: one around a reader and writer it is given, the other around a
 * serial port and reader task it creates. Their open() calls close an earlier binding first and
 * set up the reply path before data can flow. Because unanswered RPC objects can outlive a
 * binding, close() cuts the consumer off from the encoder before freeing it.
 */
#include "Com/COM_OrdexPort.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cio/Cio_Com/CIO_COM_RawDecoder.h"
#include "Cio/Cio_Com/CIO_COM_RawEncoder.h"
#include "Com/COM_OrdexController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>

namespace COM {

namespace {

constexpr const char* ORDEX_PORT_SOURCE = "COM_OrdexPort";

} // namespace

// The size is computed as unsigned, so a length of 65535 gives 65536 bytes and does not wrap. An
// empty packet gives one byte holding just the NUL, and `packet` is not read then.
OrdexRpcC::OrdexRpcC(const unsigned char* packet, unsigned short length)
    : m_puiRequestBuf(new unsigned char[length + 1u]), m_unRequestLen(length)
{
    if (length > 0) {
        std::memcpy(m_puiRequestBuf, packet, length);
    }
    m_puiRequestBuf[length] = '\0';
}

OrdexRpcC::~OrdexRpcC()
{
    delete[] m_puiRequestBuf;
}

void OrdexRpcC::reply(const char*, unsigned short) {}

LocalOrdexRpcC::LocalOrdexRpcC(const unsigned char* packet, unsigned short length, OrdexConsumerC* consumer)
    : OrdexRpcC(packet, length), m_consumer(consumer)
{
}

void LocalOrdexRpcC::reply(const char* bytes, unsigned short length)
{
    m_consumer->sendReply(reinterpret_cast<const unsigned char*>(bytes), length);
}

OrdexConsumerC::OrdexConsumerC(CIO::COM::RawEncoderC* encoder, OrdexControllerC* controller)
    : CIO::COM::RawConsumerC(encoder), m_poOrdexController(controller)
{
}

void OrdexConsumerC::procRequest(const unsigned char* bytes, unsigned short length)
{
    if (m_poOrdexController == nullptr) {
        SYS_panicDbg("m_poOrdexController != 0", SYS_PANIC_TYPE, 0, 0, ORDEX_PORT_SOURCE, __LINE__);
        return;
    }
    // With RC_OK the controller has taken the object over and it is not touched here again;
    // otherwise it still belongs to this call.
    auto* rpc = new LocalOrdexRpcC(bytes, length, this);
    if (m_poOrdexController->executeRpc(rpc) == CPI::RC_OK) {
        return;
    }
    // The server's queue is full: the requester hears so instead of
    // waiting for a reply that never comes.
    delete rpc;
    // Built from the raw packet, since the RPC object is already gone; a length of 0 means there
    // is nothing to send.
    unsigned char reply[COM_MAX_PACKET_SIZE];
    const unsigned short replyLength = OrdexControllerC::buildBusyReply(bytes, length, reply, sizeof reply);
    if (replyLength > 0) {
        sendReply(reply, replyLength);
    }
}

// Taking the lock waits for a reply that is just being sent. Once this returns, no task is inside
// the encoder through this consumer, and the caller may free it.
void OrdexConsumerC::detachEncoder()
{
    BSS::TSK::GuardC guard(m_sendLock);
    m_encoder = nullptr;
}

void OrdexConsumerC::sendReply(const unsigned char* bytes, unsigned short length)
{
    BSS::TSK::GuardC guard(m_sendLock);
    if (m_encoder != nullptr) {
        // A reply the port does not take is lost like one lost on the line:
        // the peer asks again after its time-out.
        (void)m_encoder->procReply(bytes, length);
    }
}

OrdexConfigC::OrdexConfigC() = default;

OrdexConfigC::~OrdexConfigC()
{
    close();
}

void OrdexConfigC::open(BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer, OrdexControllerC* controller)
{
    // Checked before close(), so a call refused for a null argument leaves an open binding as it
    // is.
    if (reader == nullptr || writer == nullptr || controller == nullptr) {
        SYS_panicDbg(reader == nullptr ? "m_pReader != 0" : writer == nullptr ? "pWriter != 0" : "m_poOrdexController != 0",
                     SYS_PANIC_TYPE, 0, 0, ORDEX_PORT_SOURCE, __LINE__);
        return;
    }
    close();
    m_pReader = reader;
    m_poOrdexController = controller;
    m_poRawDecoder = std::make_unique<CIO::COM::RawDecoderC>();
    m_poRawEncoder = std::make_unique<CIO::COM::RawEncoderC>();
    m_oOrdexConsumerPtr = new OrdexConsumerC(m_poRawEncoder.get(), controller);
    m_poRawEncoder->setWritePort(writer);
    m_pReader->attach(m_poRawDecoder.get());
    m_poRawDecoder->attach(m_oOrdexConsumerPtr.get());
}

void OrdexConfigC::close()
{
    // The reader pointer doubles as the open mark, which makes a second close(), or the destructor
    // after one, do nothing.
    if (m_pReader == nullptr) {
        return;
    }
    m_poRawDecoder->detach(m_oOrdexConsumerPtr.get());
    m_pReader->detach(m_poRawDecoder.get());
    // Replies still queued hold the consumer; they must not reach the
    // encoder freed here.
    m_oOrdexConsumerPtr->detachEncoder();
    m_oOrdexConsumerPtr = nullptr;
    m_poRawEncoder.reset();
    m_poRawDecoder.reset();
    m_pReader = nullptr;
    m_poOrdexController = nullptr;
}

PortConfigC::PortConfigC() = default;

PortConfigC::~PortConfigC()
{
    close();
}

long PortConfigC::open(unsigned short port, unsigned long baud, OrdexControllerC* controller)
{
    close();
    m_port = port;
    m_baud = baud;
    m_poOrdexController = controller;
    m_poPort = std::make_unique<BSS::HAL::ExtRS232PortC>(static_cast<unsigned char>(port));
    (void)m_poPort->setBaudRate(baud); // not open yet: the rate is only kept for the opening below
    // The task exists before the port is opened but is started last, when decoder and consumer are
    // in place to take what it reads.
    m_poReaderTask = std::make_unique<BSS::HAL::ReaderTaskC>(static_cast<unsigned char>(port + 1), m_poPort.get());
    const long result = m_poPort->open();
    std::printf("COM: open(SERPORT%u, %lu) -> %lx\n", port, baud, static_cast<unsigned long>(result));
    if (result != CPI::RC_OK) {
        // Nothing was started: the server is left without a port of its own.
        m_poReaderTask.reset();
        m_poPort.reset();
        return result;
    }
    m_poRawDecoder = std::make_unique<CIO::COM::RawDecoderC>();
    m_poRawEncoder = std::make_unique<CIO::COM::RawEncoderC>();
    m_oOrdexConsumerPtr = new OrdexConsumerC(m_poRawEncoder.get(), controller);
    m_poRawEncoder->setWritePort(m_poPort.get());
    m_poReaderTask->attach(m_poRawDecoder.get());
    m_poRawDecoder->attach(m_oOrdexConsumerPtr.get());
    m_poReaderTask->init(BSS::TSK::StartModeT{});
    m_poReaderTask->start(BSS::TSK::StartModeT{});
    return CPI::RC_OK;
}

void PortConfigC::close()
{
    if (m_poReaderTask == nullptr) {
        return;
    }
    // The source of packets is stopped first, with a bounded wait, before the objects it delivers
    // to are taken apart.
    m_poReaderTask->stopWithin(BSS::HAL::ActiveReadPortC::STOP_WAIT_MS);
    if (m_poRawDecoder != nullptr) {
        m_poRawDecoder->detach(m_oOrdexConsumerPtr.get());
        m_poReaderTask->detach(m_poRawDecoder.get());
        m_oOrdexConsumerPtr->detachEncoder();
        m_oOrdexConsumerPtr = nullptr;
        m_poRawEncoder.reset();
        m_poRawDecoder.reset();
    }
    const long result = m_poPort->close();
    std::printf("CIO_COM: close(SERPORT%u, %lu) -> %lx\n", m_port, m_baud, static_cast<unsigned long>(result));
    // The task was given a plain pointer to the port, so it goes first; its absence also marks
    // this object as closed.
    m_poReaderTask.reset();
    m_poPort.reset();
}

} // namespace COM
