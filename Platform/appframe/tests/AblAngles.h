#pragma once
// The angle units the framework's tests write their positions and
// projections in, in radians.
#include <numbers>

namespace ABL::TEST {

inline constexpr double c_deg = std::numbers::pi / 180.0;
inline constexpr double c_arcSecond = c_deg / 3600.0;

} // namespace ABL::TEST
