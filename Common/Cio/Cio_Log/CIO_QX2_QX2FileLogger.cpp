/*
 * Appends QX2 frames and raw port data to one log, and puts other bytes into QX2 frames first.
 * procQX2(), procReadData() and wrapAndLog() take the mutex and then call logWrite(), which relies
 * on it. A failed write closes the log, and later bytes are dropped until open() is called again.
 */
#include "Cio/Cio_Log/CIO_QX2_QX2FileLogger.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace CIO::QX2 {

QX2FileLoggerC::QX2FileLoggerC(const char* name, bool wrapperEnabled, bool openNow, bool openArgument)
    : m_wrapperEnabled(wrapperEnabled)
{
    if (!CIO::LOGGER::makeLogPath(name, m_path)) {
        std::printf("qx2log) refused log name(%s)\n", name != nullptr ? name : "");
    }
    std::printf("qx2log) constructor(%s)\n", m_path);
    if (openNow) {
        (void)open(openArgument); // printed; a log that did not open stays closed, as isOpen() says
    }
}

QX2FileLoggerC::~QX2FileLoggerC()
{
    close();
}

bool QX2FileLoggerC::open(bool)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_descriptor < 0) {
        m_descriptor = CIO::LOGGER::openLogFile(m_path);
        // Cleared on a new attempt only; calling open() on an open log changes nothing.
        m_full = 0;
        std::printf("qx2log) start: open(%s) -> 0x%lx\n", m_path, static_cast<unsigned long>(m_descriptor));
    }
    return m_descriptor >= 0;
}

void QX2FileLoggerC::close()
{
    BSS::TSK::GuardC guard(m_mutex);
    CIO::LOGGER::closeLogFile(m_descriptor);
}

bool QX2FileLoggerC::isOpen()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_descriptor >= 0;
}

bool QX2FileLoggerC::isFull()
{
    BSS::TSK::GuardC guard(m_mutex);
    return m_full != 0;
}

bool QX2FileLoggerC::renameToPersistant(const char* name)
{
    BSS::TSK::GuardC guard(m_mutex);
    return CIO::LOGGER::renameLogFile(m_path, name);
}

void QX2FileLoggerC::logWrite(const unsigned char* bytes, unsigned length)
{
    if (m_descriptor < 0) {
        return;
    }
    if (!CIO::LOGGER::writeLogFile(m_descriptor, bytes, length)) {
        // Closing at the first failure keeps later frames from landing behind a partly written
        // one.
        CIO::LOGGER::closeLogFile(m_descriptor);
        m_full = 1;
        std::printf("qx2log) CIO::QX2::QX2FileLoggerC::logWrite() closed stream; device/card full?\r\n");
    }
}

void QX2FileLoggerC::procQX2(const unsigned char* frame)
{
    BSS::TSK::GuardC guard(m_mutex);
    // Bytes 2 and 3 hold a length, low byte first, that is two short of the whole frame: 0x10 0x01
    // is 272, so 274 bytes are written.
    logWrite(frame, (frame[2] | (frame[3] << 8)) + 2u);
}

void QX2FileLoggerC::procReadData(const unsigned char* data, unsigned short length)
{
    BSS::TSK::GuardC guard(m_mutex);
    logWrite(data, length);
}

void QX2FileLoggerC::wrapAndLog(unsigned char id, short subId, const unsigned char* bytes, unsigned short length)
{
    unsigned char frame[MAX_FRAME_LENGTH];
    // The data must lie in place before wrapQX2Msg(), which is given no pointer to it; a sub-id
    // moves its start from 5 to 6.
    const unsigned short offset = subId >= 0 ? 6 : 5;
    std::memcpy(frame + offset, bytes, length);
    const unsigned short n = wrapQX2Msg(id, subId, length, sizeof frame, frame);
    // The frame is built on the stack, so the lock is needed only for the write.
    BSS::TSK::GuardC guard(m_mutex);
    logWrite(frame, n);
}

void QX2FileLoggerC::wrapInQX2(unsigned char id, const unsigned char* bytes, unsigned short length)
{
    if (length > 0) {
        // Longer input is cut: of 5000 bytes the first 4089 are logged.
        wrapAndLog(id, -1, bytes, std::min(length, MAX_WRAPPED));
    }
}

void QX2FileLoggerC::wrapStream(const unsigned char* bytes, unsigned short length)
{
    if (m_wrapperEnabled && length > 0) {
        // The sub-id costs one data byte: 6 + 4088 and 5 + 4089 both come to 4094.
        wrapAndLog(WRAPPED_STREAM_ID, 1, bytes, std::min(length, MAX_WRAPPED_WITH_SUBID));
    }
}

long QX2WriteWrapperC::write(const unsigned char* data, unsigned short length)
{
    m_logger.wrapStream(data, length);
    return 0;
}

} // namespace CIO::QX2
