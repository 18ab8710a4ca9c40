#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"

#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace CDT::FIL {

namespace {

// Takes away the temporaries of uploads whose process died, at the first
// upload into their directory in this run: a whole directory is read only
// once. A directory is known by its device, inode and birth time, so one
// made anew under an inode that was freed is swept again.
void sweepOncePerRun(int directory)
{
    struct statx sx {};
    if (::statx(directory, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) {
        OS::sweepStaleReplacements(directory);
        return;
    }
    using KeyT = std::tuple<unsigned, unsigned, unsigned long long, long long, unsigned>;
    const bool born = (sx.stx_mask & STATX_BTIME) != 0;
    const KeyT key{sx.stx_dev_major, sx.stx_dev_minor, sx.stx_ino, born ? sx.stx_btime.tv_sec : 0,
                   born ? sx.stx_btime.tv_nsec : 0};
    static std::mutex mutex;
    static std::set<KeyT> swept;
    {
        const std::lock_guard lock(mutex);
        if (!swept.insert(key).second) {
            return;
        }
    }
    OS::sweepStaleReplacements(directory);
}

} // namespace

FileUploadC::FileUploadC(unsigned short maxBlock) : m_maxBlock(maxBlock < MAX_BLOCK ? maxBlock : MAX_BLOCK) {}

FileUploadC::~FileUploadC()
{
    abort();
}

long FileUploadC::setup(const char* path, unsigned short blocks, bool makeDirs)
{
    if (m_setUp) {
        return CPI::RC_NOTOK;
    }
    if (!PathMapC::isConfinedToDrive(path)) {
        return CPI::RC_IVPARAM;
    }
    // The file, its temporary and the rename are all reached through the
    // directory the walk over the drive found; no link leads off it.
    ConfinedDirC dir;
    if (!dir.open(path, ConfinedDirC::LastT::FOLLOW, makeDirs)) {
        return RC_FILE_NOT_READABLE;
    }
    sweepOncePerRun(dir.directory());
    // A directory under the name is refused now, not after the last block.
    struct stat existing {};
    if (::fstatat(dir.directory(), dir.name().c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(existing.st_mode)) {
        return RC_FILE_NOT_READABLE;
    }
    m_path = path;
    m_blocks = blocks;
    m_lastBlock = 0;
    m_firstMessage = true;
    if (m_file.begin(dir.directory(), dir.name().c_str()) != 0) {
        return RC_FILE_NOT_READABLE;
    }
    m_setUp = true;
    return CPI::RC_OK;
}

long FileUploadC::execute(unsigned short block, unsigned short length, const char* data)
{
    if (!m_setUp) {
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
    const bool last = block == m_blocks;
    if ((length > 0 && m_file.write(data, length) != 0) || (last && m_file.commit() != 0)) {
        abort();
        return RC_FILE_SHORT_WRITE;
    }
    m_lastBlock = block;
    m_firstMessage = false;
    return CPI::RC_OK;
}

void FileUploadC::abort()
{
    m_file.abandon(); // a committed file stays
    m_setUp = false;
    m_firstMessage = true;
    m_blocks = 0;
    m_lastBlock = 0;
}

} // namespace CDT::FIL
