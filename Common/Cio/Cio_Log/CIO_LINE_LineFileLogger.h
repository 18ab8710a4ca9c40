#pragma once
// Logs text lines, raw port bytes and written bytes as they are into one
// file below the CF card's "dbg/log/" folder.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cio/Cio_Line/CIO_LINE_LineConsumer.h"
#include "Cio/Cio_Log/CIO_LOGGER_LogFile.h"

namespace CIO::LINE {

class LineLoggerC : public LineConsumerC, public BSS::BIO::WriterC {};

class LineFileLoggerC : public LineLoggerC, public BSS::BIO::ReadConsumerC {
public:
    // A name that is absolute or climbs out is refused: the logger never opens.
    LineFileLoggerC(const char* name, bool writeEnabled);
    ~LineFileLoggerC() override;

    // Opens the log for appending; false when it stays closed.
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] bool renameToPersistant(const char* name);
    const char* getPath() const { return m_path; }

    void procLine(const unsigned char* bytes, unsigned short length) override;
    void procReadData(const unsigned char* data, unsigned short length) override;
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override {}

private:
    void logWrite(const unsigned char* bytes, unsigned short length);

    char m_path[CIO::LOGGER::LOG_PATH_SIZE];
    int m_descriptor = -1;
    BSS::TSK::MutexC m_mutex;
    bool m_writeEnabled;
};

} // namespace CIO::LINE
