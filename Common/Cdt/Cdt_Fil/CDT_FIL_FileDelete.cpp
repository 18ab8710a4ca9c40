#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <string>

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
    const std::string text(pattern);
    const std::string dir = text.substr(0, text.find_last_of('/') + 1);
    void* search = HalPathMap::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    unsigned short deleted = 0;
    for (long r = HalPathMap::findFirstFile(pattern, search, &info); r == CPI::RC_OK;
         r = HalPathMap::findNextFile(search, &info)) {
        if (info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) {
            continue;
        }
        if (date != nullptr && dayNumber(info.creationTime) > dayNumber(*date)) {
            continue;
        }
        if (HalPathMap::removeFile((dir + info.name).c_str()) == CPI::RC_OK) {
            ++deleted;
        }
    }
    HalPathMap::findClose(search);
    return deleted;
}

} // namespace CDT::FIL
