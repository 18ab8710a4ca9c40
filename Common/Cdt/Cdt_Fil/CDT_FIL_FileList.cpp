/*
 * Walks the files matching a pattern and holds one of them as the current entry. Setup counts the
 * matches in a first search, then opens a second one that stays open and loads the first file;
 * execute confirms that file on request 0 and moves on from there. The count is taken once, so
 * files added or removed later do not change it.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_FileList.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace CDT::FIL {

namespace {

using HalPathMap = BSS::HAL::PathMapC;
using BSS::HAL::FILEINFO;

bool isDirectory(const FILEINFO& info)
{
    return info.attributes & FILEINFO::ATTR_DIRECTORY;
}

// Uses a search of its own, closed before returning, so the caller's search still starts at the
// first entry.
unsigned long countFiles(const ConfinedDirC& dir)
{
    void* search = HalPathMap::INVALID_HANDLE;
    FILEINFO info{};
    unsigned long count = 0;
    for (long r = HalPathMap::findFirstFileIn(dir.directory(), dir.name().c_str(), search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        count += isDirectory(info) ? 0 : 1;
    }
    HalPathMap::findClose(search);
    return count;
}

} // namespace

FileListC::~FileListC()
{
    abort();
}

// The next entry of the search that is not a directory becomes the current file.
bool FileListC::nextFile(const ConfinedDirC* first)
{
    FILEINFO info{};
    // The directory is needed only to start; later steps continue from m_search alone, which lets
    // setup keep its ConfinedDirC local.
    long r = first != nullptr ? HalPathMap::findFirstFileIn(first->directory(), first->name().c_str(), m_search, &info)
                              : HalPathMap::findNextFile(m_search, &info);
    while (r == CPI::RC_OK && isDirectory(info)) {
        r = HalPathMap::findNextFile(m_search, &info);
    }
    if (r != CPI::RC_OK) {
        // Nothing in m_info has been touched yet, so the current file stays valid when no further
        // one is found.
        return false;
    }
    // Longer names are cut.
    const size_t length = strnlen(info.name, sizeof m_info.name - 1);
    std::memcpy(m_info.name, info.name, length);
    m_info.name[length] = '\0';
    m_info.size = info.size;
    m_info.lastWriteTime = info.modificationTime;
    m_info.creationTime = info.creationTime;
    return true;
}

// A session already set up must be aborted before another pattern is taken.
long FileListC::setup(const char* pattern)
{
    if (m_setUp) {
        return CPI::RC_NOTOK;
    }
    if (!PathMapC::isConfinedToDrive(pattern)) {
        return CPI::RC_IVPARAM;
    }
    // The directory is searched through the descriptor the walk over the
    // drive found, its entries looked at without following links; where
    // the walk finds no directory nothing matches.
    ConfinedDirC dir;
    m_search = HalPathMap::INVALID_HANDLE;
    m_info = FileInformationT{};
    m_matches = dir.open(pattern, ConfinedDirC::LastT::KEEP) ? countFiles(dir) : 0;
    m_firstMessage = true;
    // No match is still a successful setup: lastFile is 1 and filesLeft 0, so request 1 is refused
    // later.
    if (m_matches == 0) {
        m_index = 0;
        m_info.lastFile = 1;
        m_setUp = true;
        return CPI::RC_OK;
    }
    if (!nextFile(&dir)) {
        // Closed here because m_setUp is still false, and abort would therefore leave the search
        // open.
        HalPathMap::findClose(m_search);
        return RC_FILE_NOT_READABLE;
    }
    m_index = 1;
    m_info.filesLeft = static_cast<uint32_t>(m_matches);
    m_info.lastFile = m_matches == 1;
    m_setUp = true;
    return CPI::RC_OK;
}

long FileListC::execute(unsigned char request)
{
    if (!m_setUp) {
        return RC_FILE_NOT_SET_UP;
    }
    if (m_firstMessage) {
        if (request != 0) {
            return RC_FILE_OUT_OF_SEQUENCE;
        }
        // The first file was loaded by setup, so request 0 only releases it and does not advance.
        m_firstMessage = false;
        return CPI::RC_OK;
    }
    switch (request) {
    case 1:
        if (m_info.lastFile || m_info.filesLeft == 0) {
            return RC_FILE_OUT_OF_SEQUENCE;
        }
        // Fewer files than counted may remain if some vanished since setup; the index and current
        // entry then stay as they were.
        if (!nextFile(nullptr)) {
            return CPI::RC_NA;
        }
        ++m_index;
        m_info.lastFile = m_index >= m_matches;
        // The current file is included: with 3 matches the value runs 3, 2, 1, and lastFile is set
        // at index 3.
        m_info.filesLeft = static_cast<uint32_t>(m_matches - m_index + 1);
        return CPI::RC_OK;
    case 2: return CPI::RC_OK;
    case 3: abort(); return CPI::RC_OK;
    default: return RC_FILE_OUT_OF_SEQUENCE;
    }
}

long FileListC::getNumFileMatches(unsigned long& matches) const
{
    if (!m_setUp) {
        return RC_FILE_NOT_SET_UP;
    }
    matches = m_matches;
    return CPI::RC_OK;
}

void FileListC::abort()
{
    // The search is open only in a session, so repeated calls close it once; the reset then allows
    // a new setup.
    if (m_setUp) {
        HalPathMap::findClose(m_search);
    }
    m_info = FileInformationT{};
    m_index = 0;
    m_matches = 0;
    m_setUp = false;
    m_firstMessage = true;
}

} // namespace CDT::FIL
