/*
 * Fills a zeroed version record with fixed numbers, a four-byte tag and the time of day read from
 * a build stamp.
 */
#include "Pos/Pos_Cal/POS_CAL_NswVersion.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace POS::CAL {

namespace {
const char* const BUILD_STAMP = "Oct 25 2004 14:08:57";
}

double buildStampToDayFraction(const char* stamp)
{
    char text[32] = {};
    std::snprintf(text, sizeof text, "%s", stamp);
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    char month[4] = {};
    short day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // Unless all six fields are read the result is 0.0, the same as for midnight.
    if (std::sscanf(text, "%3s %hd %hd %hd:%hd:%hd", month, &day, &year, &hours, &minutes, &seconds) != 6) {
        return 0.0;
    }
    // 14:08:57 gives about 0.5895; the date does not enter.
    return ((seconds / 60.0 + minutes) / 60.0 + hours) / 24.0;
}

void makeNswVersion(NswVersionT* version)
{
    *version = NswVersionT{};
    version->lVersion = 3;
    version->lRevision = 0;
    version->dBuildTime = buildStampToDayFraction(BUILD_STAMP);
    std::memcpy(version->acTag, "Sub4", 4);
}

} // namespace POS::CAL
