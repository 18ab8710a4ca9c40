#pragma once
// The stake-out tests' view of the coordinate system they make active
// (appframe/tests/AblUtm32.h): PROJ's grid of a place in it.
#include "appframe/tests/AblUtm32.h"

#include <utility>

namespace STO::TEST {

// Northing and easting of a point at ellipsoidal height 0.
inline std::pair<double, double> stoProjGrid(double latitude, double longitude)
{
    const PJ_COORD c = ABL::TEST::ProjUtm32OnHayford(latitude, longitude, 0.0);
    return {c.enu.n, c.enu.e};
}

} // namespace STO::TEST
