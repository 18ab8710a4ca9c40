#pragma once
// Logs QX2 frames, raw port bytes and byte streams wrapped in QX2 frames
// into one file below the CF card's "dbg/log/" folder. One mutex keeps the
// frames of several sources whole.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"
#include "Cio/Cio_Log/CIO_LOGGER_LogFile.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"

namespace CIO::QX2 {

class QX2LoggerC : public QX2ConsumerC {
public:
    virtual BSS::BIO::WriterC* getQX2WriteWrapper() = 0;
};

class QX2FileLoggerC;

// Wraps whatever is written to it into frames of id 0xB1, sub-id 1.
class QX2WriteWrapperC : public BSS::BIO::WriterC {
public:
    explicit QX2WriteWrapperC(QX2FileLoggerC& logger) : m_logger(logger) {}
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}

private:
    QX2FileLoggerC& m_logger;
};

class QX2FileLoggerC : public QX2LoggerC, public BSS::BIO::ReadConsumerC, public BSS::TSK::SysComponentC {
public:
    static constexpr unsigned char WRAPPED_STREAM_ID = 0xB1;
    static constexpr unsigned short MAX_WRAPPED_WITH_SUBID = 4088;
    static constexpr unsigned short MAX_WRAPPED = 4089;

    // `name` is a log name inside the CF card's "dbg/log/" folder; a name that
    // is absolute or climbs out is refused and the logger never opens.
    QX2FileLoggerC(const char* name, bool wrapperEnabled, bool openNow, bool openArgument = false);
    ~QX2FileLoggerC() override;

    // Opens the log for appending; false when closed afterwards.
    [[nodiscard]] bool open(bool unused = false);
    void close();
    bool isOpen();
    // The device-full flag: a write failed and closed the log.
    bool isFull();
    [[nodiscard]] bool renameToPersistant(const char* name);
    const char* getPath() const { return m_path; }

    void procQX2(const unsigned char* frame) override;
    void procReadData(const unsigned char* data, unsigned short length) override;
    BSS::BIO::WriterC* getQX2WriteWrapper() override { return &m_wrapper; }

protected:
    friend class QX2WriteWrapperC;
    // Frames at most MAX_WRAPPED bytes as message `id` without sub-id.
    void wrapInQX2(unsigned char id, const unsigned char* bytes, unsigned short length);
    void wrapStream(const unsigned char* bytes, unsigned short length);

private:
    void wrapAndLog(unsigned char id, short subId, const unsigned char* bytes, unsigned short length);
    // Caller holds the mutex.
    void logWrite(const unsigned char* bytes, unsigned length);

    char m_path[CIO::LOGGER::LOG_PATH_SIZE];
    int m_descriptor = -1;
    unsigned char m_full = 0;
    bool m_wrapperEnabled;
    BSS::TSK::MutexC m_mutex;
    QX2WriteWrapperC m_wrapper{*this};
};

} // namespace CIO::QX2
