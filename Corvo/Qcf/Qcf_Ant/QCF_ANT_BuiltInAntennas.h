#pragma once
// The built-in antennas: the generic null antenna and the product line's
// own antennas in pole, tripod and pillar mountings, one per antenna type
// code 1 to 21. The built-in default sets name three of them.
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

#include <vector>

namespace QCF::ANT {

inline constexpr const char16_t* BUILT_IN_POLE_ANTENNA = u"MX62 Pole";
inline constexpr const char16_t* BUILT_IN_TRIPOD_ANTENNA = u"MX62 Tripod";
inline constexpr const char16_t* BUILT_IN_PILLAR_ANTENNA = u"MX62 Pillar";

// The 21 records, with creator 1 (built in).
std::vector<CDT::FIL::AntennaT> builtInAntennas();

} // namespace QCF::ANT
