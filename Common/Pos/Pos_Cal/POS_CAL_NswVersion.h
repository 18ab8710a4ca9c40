#pragma once
// The version record of the position calculation software.
#include <cstddef>
#include <cstdint>

namespace POS::CAL {

struct NswVersionT {
    int32_t lVersion;
    int32_t lRevision;
    double dBuildTime; // fraction of a day
    char acTag[4];     // not terminated
    int32_t alReserved[5];
};
static_assert(offsetof(NswVersionT, dBuildTime) == 8 && offsetof(NswVersionT, acTag) == 16 &&
              sizeof(NswVersionT) == 40);

void makeNswVersion(NswVersionT* version);
// "Mmm dd yyyy hh:mm:ss" to the fraction of a day of its time.
double buildStampToDayFraction(const char* stamp);

} // namespace POS::CAL
