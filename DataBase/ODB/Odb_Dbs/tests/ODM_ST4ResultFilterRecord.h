#pragma once
// The record filter of point or feature results (one layout) with the
// given parts, every other byte zero: what a mapping is expected to give.
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include <cstdint>
#include <cstring>

namespace OdmTest {

template <class FilterT = ST4_PNTRESFILTER>
FilterT resultFilter(std::uint32_t application, const char* role, std::int32_t mode, std::uint16_t mask,
                     std::int32_t exclMode, std::uint16_t exclMask)
{
    FilterT filter;
    std::memset(static_cast<void*>(&filter), 0, sizeof filter);
    filter.ulApplNum = application;
    std::strcpy(filter.szRole, role);
    filter.lFlagsMode = mode;
    filter.usFlagsMask = mask;
    filter.lFlagsExclMode = exclMode;
    filter.usFlagsExclMask = exclMask;
    return filter;
}

}  // namespace OdmTest
