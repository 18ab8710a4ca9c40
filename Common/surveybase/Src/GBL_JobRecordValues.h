#pragma once
// What the measuring layer's job services share: the values its points and
// records carry.
#include "SDI_Position.h"

namespace GBL {

// Points and records made from GNSS measurements.
inline constexpr SDI::PositionC::InstrumentGroupKindT GROUP_GNSS{3};
// Position and height measured by the receiver.
inline constexpr SDI::PositionC::CoordinateSourceEnumT SOURCE_SURVEY{50};

} // namespace GBL
