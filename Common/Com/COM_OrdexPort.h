#pragma once
// The road of a request packet to the remote-command server and of its
// reply back: the packet codec on a port frames packets, the consumer wraps
// each into an RPC object that keeps the consumer alive until the reply has
// left through the consumer's packet encoder.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Cio/Cio_Com/CIO_COM_RawConsumer.h"

#include <memory>

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO
namespace BSS::HAL {
class ExtRS232PortC;
class ReaderTaskC;
} // namespace BSS::HAL
namespace CIO::COM {
class RawDecoderC;
class RawEncoderC;
} // namespace CIO::COM

namespace COM {

class OrdexControllerC;

// One request packet (a NUL-terminated copy) on its way through the server.
class OrdexRpcC {
public:
    OrdexRpcC(const unsigned char* packet, unsigned short length);
    virtual ~OrdexRpcC();
    OrdexRpcC(const OrdexRpcC&) = delete;
    OrdexRpcC& operator=(const OrdexRpcC&) = delete;

    // Sends the reply bytes back to the requester; nothing here.
    virtual void reply(const char* bytes, unsigned short length);

    unsigned char* m_puiRequestBuf;
    unsigned short m_unRequestLen;
};

class OrdexConsumerC;

class LocalOrdexRpcC : public OrdexRpcC {
public:
    LocalOrdexRpcC(const unsigned char* packet, unsigned short length, OrdexConsumerC* consumer);
    void reply(const char* bytes, unsigned short length) override;

private:
    BSS::UTI::SmartPtrC<OrdexConsumerC> m_consumer;
};

// Receives the framed packets of one port and sends the replies through
// the port's packet encoder. Shared by the reader task that frames the
// packets and the server task that answers them; freed at the last release.
class OrdexConsumerC : public CIO::COM::RawConsumerC, public BSS::UTI::ProtectedRefCounterC {
public:
    OrdexConsumerC(CIO::COM::RawEncoderC* encoder, OrdexControllerC* controller);

    void procRequest(const unsigned char* bytes, unsigned short length) override;
    // Callable from any task: replies of the server task and busy answers of
    // the reader task are sent one at a time.
    void sendReply(const unsigned char* bytes, unsigned short length);
    // The encoder is going: later replies are dropped.
    void detachEncoder();

private:
    OrdexControllerC* m_poOrdexController;
    BSS::TSK::MutexC m_sendLock;
};

// Binds a reader and a writer that another component owns to the server.
class OrdexConfigC {
public:
    OrdexConfigC();
    virtual ~OrdexConfigC();
    OrdexConfigC(const OrdexConfigC&) = delete;
    OrdexConfigC& operator=(const OrdexConfigC&) = delete;

    void open(BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer, OrdexControllerC* controller);
    void open(BSS::BIO::WriterC* writer, BSS::BIO::ReaderC* reader, OrdexControllerC* controller)
    {
        open(reader, writer, controller);
    }
    void close();
    bool isOpen() const { return m_pReader != nullptr; }

private:
    BSS::BIO::ReaderC* m_pReader = nullptr;
    std::unique_ptr<CIO::COM::RawDecoderC> m_poRawDecoder;
    std::unique_ptr<CIO::COM::RawEncoderC> m_poRawEncoder;
    BSS::UTI::SmartPtrC<OrdexConsumerC> m_oOrdexConsumerPtr;
    OrdexControllerC* m_poOrdexController = nullptr;
};

// Opens a serial port of its own for the server.
class PortConfigC {
public:
    PortConfigC();
    virtual ~PortConfigC();
    PortConfigC(const PortConfigC&) = delete;
    PortConfigC& operator=(const PortConfigC&) = delete;

    [[nodiscard]] long open(unsigned short port, unsigned long baud, OrdexControllerC* controller);
    void close();

private:
    unsigned short m_port = 0;
    unsigned long m_baud = 0;
    std::unique_ptr<BSS::HAL::ExtRS232PortC> m_poPort;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_poReaderTask;
    std::unique_ptr<CIO::COM::RawDecoderC> m_poRawDecoder;
    std::unique_ptr<CIO::COM::RawEncoderC> m_poRawEncoder;
    BSS::UTI::SmartPtrC<OrdexConsumerC> m_oOrdexConsumerPtr;
    OrdexControllerC* m_poOrdexController = nullptr;
};

} // namespace COM
