#pragma once
// Binds a reader and a writer to the operating system's own serial channel.
// This system has no such channel: bytes read are dropped, attaching to it
// fails, and writes pass straight to the writer.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace BSS::BIO {
class ReaderC;
class WriterC;
} // namespace BSS::BIO

namespace BSS::HAL {

class OSPortAdapterC {
public:
    OSPortAdapterC() : m_consumer(*this) {}
    // Leaves the reader it is attached to.
    ~OSPortAdapterC();
    OSPortAdapterC(const OSPortAdapterC&) = delete;
    OSPortAdapterC& operator=(const OSPortAdapterC&) = delete;

    // Moves the inner consumer from the previous reader to `reader`.
    void setReader(BSS::BIO::ReaderC* reader);
    void setWriter(BSS::BIO::WriterC* writer);
    // RC_OK without a writer.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length);
    // The OS port number, -1 when there is no channel to attach to.
    [[nodiscard]] long attachToOSPort() { return -1; }
    void detachFromOSPort() {}

private:
    class AdapterReadConsumerC : public BSS::BIO::ReadConsumerC {
    public:
        explicit AdapterReadConsumerC(OSPortAdapterC& adapter) : m_adapter(adapter) {}
        // No channel takes the bytes.
        void procReadData(const unsigned char*, unsigned short) override {}

        OSPortAdapterC& m_adapter;
        BSS::BIO::ReaderC* m_reader = nullptr;
        BSS::BIO::WriterC* m_writer = nullptr;
    };

    BSS::TSK::MutexC m_mutex;
    AdapterReadConsumerC m_consumer;
};

} // namespace BSS::HAL
