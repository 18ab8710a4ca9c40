#include "Dat/Dat_Mdb/DAT_MDB_MdbDirectory.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"

#include <ctime>

namespace DAT::MDB {

namespace {

int64_t utcHundredths(const BSS::TIM::YmdhmsC& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&tm)) * 100 + t.hundredths;
}

} // namespace

std::string extensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::vector<MdbFoundFileT> findMdbFiles(const std::string& pattern)
{
    std::vector<MdbFoundFileT> found;
    BSS::HAL::FILEINFO info{};
    void* handle = nullptr;
    if (BSS::HAL::PathMapC::findFirstFile(pattern.c_str(), handle, &info) != CPI::RC_OK) {
        return found;
    }
    do {
        const std::string extension = extensionOf(info.name);
        if (!(info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) && !extension.empty() &&
            (extension[0] == 'm' || extension[0] == 'M')) {
            found.push_back(MdbFoundFileT{info.name, utcHundredths(info.creationTime)});
        }
    } while (BSS::HAL::PathMapC::findNextFile(handle, &info) == CPI::RC_OK);
    BSS::HAL::PathMapC::findClose(handle);
    return found;
}

int64_t nowInFileTime()
{
    // The firmware clock runs on the host's clock (plus the offset it was
    // set to), which also stamps the files: taken as it is, without a
    // GPS-UTC leap-second shift that the host's file times never had.
    return utcHundredths(BSS::TIM::YmdhmsC(BSS::TIM::GpsC::getCurrentTime()));
}

} // namespace DAT::MDB
