/*
 * Reads the session file straight from a stream, but writes through a replacement that close()
 * either commits or abandons, so the result of a write is known only after close().
 */
#include "Wup/WUP_DataIO.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Wup/WUP_Info.h"

namespace WUP {

long DataIOC::open(const char* path, const char* mode)
{
    // Finishes a file still open from before; written contents without a failed write are
    // committed here, and a remembered write failure is cleared.
    close();
    if (mode[0] == 'w') {
        return m_replacement.begin(path) == 0 ? CPI::RC_OK : RC_FILE_OPEN;
    }
    m_file = std::fopen(path, mode);
    return m_file != nullptr ? CPI::RC_OK : RC_FILE_OPEN;
}

long DataIOC::write(const void* data, size_t size)
{
    // One failed write marks the whole file, so close() abandons the replacement even if later
    // writes succeed.
    if (!m_replacement.isOpen() || m_replacement.write(data, size) != 0) {
        m_writeFailed = true;
        return RC_FILE_WRITE;
    }
    return CPI::RC_OK;
}

long DataIOC::read(void* buffer, size_t size)
{
    if (m_file == nullptr) {
        return RC_FILE_READ;
    }
    if (std::fread(buffer, 1, size, m_file) != size) {
        return std::feof(m_file) ? RC_FILE_END : RC_FILE_READ;
    }
    return CPI::RC_OK;
}

long DataIOC::close()
{
    if (m_writeFailed) {
        m_writeFailed = false;
        m_replacement.abandon();
        return RC_FILE_WRITE;
    }
    if (m_replacement.isOpen()) {
        return m_replacement.commit() == 0 ? CPI::RC_OK : RC_FILE_WRITE;
    }
    if (m_file == nullptr) {
        return CPI::RC_OK;
    }
    const int rc = std::fclose(m_file);
    m_file = nullptr;
    return rc == 0 ? CPI::RC_OK : RC_FILE_WRITE;
}

} // namespace WUP
