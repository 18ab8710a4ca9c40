#include "Cdt/Cdt_Fil/CDT_FIL_FileTransfer.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <string>

namespace CDT::FIL {

namespace {

// Copies the file `source` to `target`, each reached by a walk over its
// drive: no link on either way leads off it.
bool copyConfined(const char* source, const char* target, bool overwrite)
{
    ConfinedDirC from;
    ConfinedDirC to;
    return from.open(source, ConfinedDirC::LastT::FOLLOW) && to.open(target, ConfinedDirC::LastT::FOLLOW) &&
           BSS::HAL::PathMapC::copyFileIn(from.directory(), from.name().c_str(), to.directory(), to.name().c_str(),
                                          overwrite) == CPI::RC_OK;
}

// Copies the match `name` of the directory `from` to the entry of that name
// (or of its case variant) in `to`. A link under either name is followed only
// as far as it stays on its drive, by a walk from the drive's root as a
// single copy makes it (`fromFile`, `toFile`): a link there that leads out
// is neither read nor written through.
bool copyMatch(const ConfinedDirC& from, const ConfinedDirC& to, const std::string& name, bool overwrite,
               const char* fromFile, const char* toFile)
{
    std::string source;
    std::string target;
    if (!from.resolvePart(name, source) || !to.resolvePart(name, target)) {
        return copyConfined(fromFile, toFile, overwrite);
    }
    return BSS::HAL::PathMapC::copyFileIn(from.directory(), source.c_str(), to.directory(), target.c_str(),
                                          overwrite) == CPI::RC_OK;
}

} // namespace

short FileTransferC::execute(const char* source, const char* target, bool overwrite)
{
    using HalPathMap = BSS::HAL::PathMapC;
    if (!PathMapC::isConfinedToDrive(source) || !PathMapC::isConfinedToDrive(target)) {
        return -1;
    }
    if (std::strcmp(source, target) == 0) {
        return 0;
    }
    if (std::strpbrk(source, "*?") == nullptr) {
        return copyConfined(source, target, overwrite) ? 1 : 0;
    }
    const std::string from(source);
    const std::string to(target);
    const size_t fromCut = from.find_last_of('/');
    const size_t toCut = to.find_last_of('/');
    if (fromCut == std::string::npos || toCut == std::string::npos) {
        return -1;
    }
    const std::string fromDir = from.substr(0, fromCut + 1);
    const std::string toDir = to.substr(0, toCut + 1);
    // Both directories are walked once and the matches copied between them.
    // The target's directory is the one its last part stands in, whatever
    // that part is: a wildcard in its place is taken as it stands.
    ConfinedDirC matches;
    ConfinedDirC targets;
    if (!matches.open(source, ConfinedDirC::LastT::KEEP) ||
        !targets.open((toDir + "*").c_str(), ConfinedDirC::LastT::KEEP)) {
        return 0;
    }
    void* search = HalPathMap::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    short copied = 0;
    for (long r = HalPathMap::findFirstFileIn(matches.directory(), matches.name().c_str(), search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        std::string toFile;
        if (!(info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) && PathMapC::confineName(toDir, info.name, toFile) &&
            copyMatch(matches, targets, info.name, overwrite, (fromDir + info.name).c_str(), toFile.c_str())) {
            ++copied;
        }
    }
    HalPathMap::findClose(search);
    return copied;
}

} // namespace CDT::FIL
