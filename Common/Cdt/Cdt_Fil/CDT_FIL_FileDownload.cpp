/*
 * Serves one file at a time as numbered blocks: setup opens it and fixes the block count and last
 * length, then execute fills the buffer that getTransferInformation exposes. A session lasts until
 * abort, which block 0 and the destructor also reach, and setup refuses to start over an open one.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"

#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CDT::FIL {

// The cap keeps every block within the fixed buffers, since setup accepts no block size above
// m_maxBlock.
FileDownloadC::FileDownloadC(unsigned short maxBlock) : m_maxBlock(maxBlock < MAX_BLOCK ? maxBlock : MAX_BLOCK) {}

FileDownloadC::~FileDownloadC()
{
    abort();
}

long FileDownloadC::setup(const char* path, unsigned short blockSize)
{
    if (m_file != nullptr) {
        return CPI::RC_NOTOK;
    }
    if (!PathMapC::isConfinedToDrive(path)) {
        return CPI::RC_IVPARAM;
    }
    if (blockSize == 0 || blockSize > m_maxBlock) {
        return RC_FILE_OUT_OF_SEQUENCE;
    }
    // Opened through its drive (no link on the way leads off it), without
    // waiting on anything but a plain file.
    ConfinedDirC dir;
    const int fd = dir.open(path, ConfinedDirC::LastT::FOLLOW) ? dir.openEntry(O_RDONLY | O_NONBLOCK) : -1;
    struct stat st {};
    std::FILE* file = nullptr;
    // The checks run on the open descriptor, so they concern the very file that is read. Once
    // fdopen succeeds the stream owns the descriptor; before that it must be closed here.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (file = ::fdopen(fd, "rb")) == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return RC_FILE_NOT_READABLE;
    }
    const unsigned long size = static_cast<unsigned long>(st.st_size);
    // Rounds up: 4000 bytes in blocks of 1800 give 3 blocks, the last of 400 bytes, while 3600
    // bytes give 2 full ones. An empty file gives 0 blocks, so a request for block 1 finds nothing
    // to read.
    const unsigned long blocks = size / blockSize + (size % blockSize ? 1 : 0);
    if (blocks > 0xFFFF) {
        std::fclose(file);
        return RC_FILE_OUT_OF_SEQUENCE; // the block numbers cannot count that far
    }
    m_file = file;
    m_path = path;
    m_size = size;
    m_blockSize = blockSize;
    m_info = TransferInformationT{};
    m_info.blocks = static_cast<uint16_t>(blocks);
    m_lastBlockLength = static_cast<unsigned short>(size % blockSize ? size % blockSize : blockSize);
    const char* slash = std::strrchr(path, '/');
    std::snprintf(m_info.name, sizeof m_info.name, "%s", slash ? slash + 1 : path);
    m_firstMessage = true;
    return CPI::RC_OK;
}

long FileDownloadC::execute(unsigned short block)
{
    if (block == 0) {
        abort();
        return CPI::RC_OK;
    }
    if (m_file == nullptr) {
        return RC_FILE_NOT_SET_UP;
    }
    // Until a block has been delivered only block 1 is accepted; afterwards any block up to the
    // count, in any order.
    if (m_firstMessage ? block != 1 : block > m_info.blocks) {
        return RC_FILE_OUT_OF_SEQUENCE;
    }
    if (!m_firstMessage && block == m_info.block) {
        return CPI::RC_OK;
    }
    const unsigned short length = block == m_info.blocks ? m_lastBlockLength : m_blockSize;
    // Blocks count from 1: block 3 of size 1800 starts at byte 3600.
    const long offset = static_cast<long>(block - 1) * m_blockSize;
    unsigned char data[MAX_BLOCK];
    // A failed read leaves the buffer as it was; the peer may ask again.
    if (block > m_info.blocks || std::fseek(m_file, offset, SEEK_SET) != 0 ||
        std::fread(data, 1, length, m_file) != length) {
        std::clearerr(m_file);
        return RC_FILE_NOT_READABLE;
    }
    // Copied only after a complete read, so buffer, block number and length always belong
    // together.
    std::memcpy(m_info.buffer, data, length);
    m_info.block = block;
    m_info.length = length;
    m_firstMessage = false;
    return CPI::RC_OK;
}

void FileDownloadC::abort()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_info = TransferInformationT{};
    m_firstMessage = true;
}

} // namespace CDT::FIL
