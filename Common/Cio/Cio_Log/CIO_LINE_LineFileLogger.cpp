/*
 * Appends what it receives to one log file. Lines, port data and written data all meet in
 * logWrite(), which holds the mutex and drops the bytes while the file is closed, so start() has
 * to come first.
 */
#include "Cio/Cio_Log/CIO_LINE_LineFileLogger.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"

#include <cstdio>

namespace CIO::LINE {

LineFileLoggerC::LineFileLoggerC(const char* name, bool writeEnabled) : m_writeEnabled(writeEnabled)
{
    if (!CIO::LOGGER::makeLogPath(name, m_path)) {
        std::printf("linelog) refused log name(%s)\n", name != nullptr ? name : "");
    }
}

LineFileLoggerC::~LineFileLoggerC()
{
    stop();
}

bool LineFileLoggerC::start()
{
    BSS::TSK::GuardC guard(m_mutex);
    // A second start() keeps the file that is already open.
    if (m_descriptor < 0) {
        m_descriptor = CIO::LOGGER::openLogFile(m_path);
    }
    return m_descriptor >= 0;
}

void LineFileLoggerC::stop()
{
    BSS::TSK::GuardC guard(m_mutex);
    CIO::LOGGER::closeLogFile(m_descriptor);
}

bool LineFileLoggerC::renameToPersistant(const char* name)
{
    BSS::TSK::GuardC guard(m_mutex);
    // An open descriptor follows the file through the rename, so logging goes on under the new
    // name.
    return CIO::LOGGER::renameLogFile(m_path, name);
}

// Short writes are not acted on: a line log is best effort.
void LineFileLoggerC::logWrite(const unsigned char* bytes, unsigned short length)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_descriptor >= 0) {
        (void)CIO::LOGGER::writeLogFile(m_descriptor, bytes, length);
    }
}

void LineFileLoggerC::procLine(const unsigned char* bytes, unsigned short length)
{
    logWrite(bytes, length);
}

void LineFileLoggerC::procReadData(const unsigned char* data, unsigned short length)
{
    logWrite(data, length);
}

long LineFileLoggerC::write(const unsigned char* data, unsigned short length)
{
    if (m_writeEnabled) {
        logWrite(data, length);
    }
    // The result is 0 even when nothing was logged.
    return 0;
}

} // namespace CIO::LINE
