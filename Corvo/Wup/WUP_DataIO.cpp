#include "Wup/WUP_DataIO.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Wup/WUP_Info.h"

namespace WUP {

long DataIOC::open(const char* path, const char* mode)
{
    close();
    m_file = std::fopen(path, mode);
    return m_file != nullptr ? CPI::RC_OK : RC_FILE_OPEN;
}

long DataIOC::write(const void* data, size_t size)
{
    if (m_file == nullptr || std::fwrite(data, 1, size, m_file) != size) {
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
    if (m_file == nullptr) {
        return CPI::RC_OK;
    }
    const int rc = std::fclose(m_file);
    m_file = nullptr;
    return rc == 0 ? CPI::RC_OK : RC_FILE_WRITE;
}

} // namespace WUP
