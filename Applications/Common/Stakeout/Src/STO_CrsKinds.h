#pragma once
// The kinds of coordinate reference system the stake-out tells apart:
// system, geodetic datum and height kind of a position.
#include "SDI_Position.h"

namespace STO {

constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_NONE{0};
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_GRID{3};
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_HEIGHT_ONLY{4};

constexpr SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DATUM_WGS84{0};
constexpr SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DATUM_LOCAL{1};

constexpr SDI::CoordinateReferenceSystemC::HeightKindT HEIGHT_NONE{0};
constexpr SDI::CoordinateReferenceSystemC::HeightKindT HEIGHT_ELLIPSOIDAL{1};
constexpr SDI::CoordinateReferenceSystemC::HeightKindT HEIGHT_ORTHOMETRIC{2};

} // namespace STO
