#pragma once
// Names of the built-in antennas that the built-in default sets choose.
namespace QCF::ANT {

inline constexpr const char16_t* BUILT_IN_POLE_ANTENNA = u"MX62 Pole";
inline constexpr const char16_t* BUILT_IN_TRIPOD_ANTENNA = u"MX62 Tripod";
inline constexpr const char16_t* BUILT_IN_PILLAR_ANTENNA = u"MX62 Pillar";

} // namespace QCF::ANT
