#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDT::FIL {

FileUploadC::FileUploadC(unsigned short maxBlock) : m_maxBlock(maxBlock < MAX_BLOCK ? maxBlock : MAX_BLOCK) {}

FileUploadC::~FileUploadC()
{
    abort();
}

long FileUploadC::setup(const char* path, unsigned short blocks)
{
    if (m_file != nullptr) {
        return CPI::RC_NOTOK;
    }
    if (!PathMapC::isConfinedToDrive(path)) {
        return CPI::RC_IVPARAM;
    }
    m_path = path;
    m_blocks = blocks;
    m_lastBlock = 0;
    m_firstMessage = true;
    m_file = std::fopen(path, "wb");
    return m_file != nullptr ? CPI::RC_OK : RC_FILE_NOT_READABLE;
}

long FileUploadC::execute(unsigned short block, unsigned short length, const char* data)
{
    if (m_file == nullptr) {
        return RC_FILE_NOT_SET_UP;
    }
    if (length > m_maxBlock) {
        return RC_FILE_OUT_OF_SEQUENCE;
    }
    if (block == 0) {
        abort();
        return CPI::RC_OK;
    }
    const bool inSequence = m_firstMessage ? block == 1 : block == m_lastBlock + 1 && block <= m_blocks;
    if (!inSequence || (length > 0 && data == nullptr)) {
        return RC_FILE_OUT_OF_SEQUENCE;
    }
    if (std::fwrite(data, 1, length, m_file) != length || std::fflush(m_file) != 0) {
        abort();
        return RC_FILE_SHORT_WRITE;
    }
    m_lastBlock = block;
    m_firstMessage = false;
    return CPI::RC_OK;
}

void FileUploadC::abort()
{
    if (m_file != nullptr) {
        const bool complete = std::fclose(m_file) == 0 && m_lastBlock == m_blocks;
        m_file = nullptr;
        if (!complete) {
            BSS::HAL::PathMapC::removeFile(m_path.c_str());
        }
    }
    m_firstMessage = true;
    m_blocks = 0;
    m_lastBlock = 0;
}

} // namespace CDT::FIL
