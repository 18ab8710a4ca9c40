#pragma once
// A data interface that copies every byte received on its port to up to
// three other ports (optionally with bit 7 of each byte inverted). Offered
// to the configuration layer; nothing in the system creates one itself.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

#include <atomic>

namespace CDV {

class PassThroughInterfaceC;

// The interface's consumer on its port's reader.
class PassThroughReadConsumerC : public BSS::BIO::ReadConsumerC {
public:
    explicit PassThroughReadConsumerC(PassThroughInterfaceC* interface);
    void procReadData(const unsigned char* data, unsigned short length) override;

private:
    PassThroughInterfaceC* m_interface;
};

class PassThroughInterfaceC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_TYPE = 255;
    static constexpr unsigned char TARGET_COUNT = 3;
    // Bytes passed on in one piece.
    static constexpr unsigned short PIECE_SIZE = 1000;

    PassThroughInterfaceC();
    ~PassThroughInterfaceC() override;

    // The consumer leaves the previous reader and joins the new one.
    void setReader(BSS::BIO::ReaderC* reader) override;
    // The port's own writer: never a target.
    void setWriter(BSS::BIO::WriterC* writer) override;
    // Target 0 to 2 (others are ignored; null clears it).
    void setWriterN(unsigned char n, BSS::BIO::WriterC* writer);
    void invertPassedMsb(bool invert) { m_invertMsb = invert; }

    // Every received byte goes to each target in target order.
    void pass(const unsigned char* data, unsigned short length);

private:
    BSS::TSK::MutexC m_mutex; // reader and writers
    PassThroughReadConsumerC m_consumer;
    BSS::BIO::ReaderC* m_reader = nullptr;
    BSS::BIO::WriterC* m_ownWriter = nullptr;
    BSS::BIO::WriterC* m_targets[TARGET_COUNT] = {};
    std::atomic<bool> m_invertMsb{false};
};

} // namespace CDV
