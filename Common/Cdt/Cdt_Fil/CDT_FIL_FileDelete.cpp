#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <fcntl.h>
#include <unistd.h>

namespace CDT::FIL {

namespace {

// Year, month and day only.
long dayNumber(const BSS::TIM::YmdhmsC& t)
{
    return (static_cast<long>(t.year) * 16 + t.month) * 32 + t.day;
}

} // namespace

unsigned short FileDeleteC::execute(const char* pattern, const BSS::TIM::YmdhmsC* date)
{
    using HalPathMap = BSS::HAL::PathMapC;
    if (!PathMapC::isConfinedToDrive(pattern)) {
        return 0;
    }
    // The matches are found and removed through their directory: a link
    // among them is removed itself, never what it points to.
    ConfinedDirC dir;
    if (!dir.open(pattern, ConfinedDirC::LastT::KEEP)) {
        return 0;
    }
    void* search = HalPathMap::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    unsigned short deleted = 0;
    for (long r = HalPathMap::findFirstFileIn(dir.directory(), dir.name().c_str(), search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        if (info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) {
            continue;
        }
        if (date != nullptr && dayNumber(info.creationTime) > dayNumber(*date)) {
            continue;
        }
        if (::unlinkat(dir.directory(), info.name, 0) == 0) {
            ++deleted;
        }
    }
    HalPathMap::findClose(search);
    return deleted;
}

} // namespace CDT::FIL
