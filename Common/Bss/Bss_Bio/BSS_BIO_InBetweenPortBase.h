#pragma once
// Sits between a port and its users so that the port behind it can be
// exchanged: users attach here and write here, whatever port is behind.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace BSS::BIO {

class InBetweenPortBaseC : public BSS::HAL::ReaderBaseC, public WriterC, public ReadConsumerC {
public:
    InBetweenPortBaseC();
    ~InBetweenPortBaseC() override;

    void setReader(ReaderC* reader);
    void setWriter(WriterC* writer);

    // As the consumer of the reader behind it.
    const ReadLimitsC* getReadLimits() const override;
    void procReadData(const unsigned char* data, unsigned short length) override;
    void reset() override;

    // As a writer: RC_OK with the data dropped when no writer is behind it.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;

    // As a reader.
    void discardRd() override;
    bool isActive() override { return true; }

protected:
    // Reading is wanted (attached to the reader behind, also after the
    // reader is exchanged) from openR until closeR; both may repeat.
    void openR() override;
    void closeR() override;

    ReaderC* getPhysicalReader() const;
    WriterC* getPhysicalWriter() const;
    // Held while the reader or writer behind is exchanged or used.
    BSS::TSK::MutexC& getPhysicalMutex() const { return m_mutex; }

private:
    mutable BSS::TSK::MutexC m_mutex;
    // Held while this port attaches to or detaches from the reader behind.
    // Not the mutex above: a detach waits for the reader's delivery in
    // progress, and a consumer may write through this port from inside it.
    BSS::TSK::MutexC m_attachMutex;
    WriterC* m_writer = nullptr;
    ReaderC* m_reader = nullptr;
    bool m_readWanted = false; // under the attach mutex
    mutable ReadLimitsC m_consumerLimits; // what getReadLimits last returned
};

} // namespace BSS::BIO
