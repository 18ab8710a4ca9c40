#pragma once
// Plan points for the curve element tests.

#include "GMP_Numeric.h"
#include "GMP_Point3D.h"

#include <cmath>

namespace GMP::test {

// A point in the plan, its height unset.
inline Point3DC P(double x, double y)
{
    return Point3DC(x, y, GetQuietNAN4Double());
}

inline double Distance(const Point3DC& a, const Point3DC& b)
{
    return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}

} // namespace GMP::test
