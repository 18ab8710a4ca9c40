/*
 * Tests doubles for NaN and supplies the quiet NaN, without state.
 */
#include "GMP_Numeric.h"

#include <cmath>
#include <limits>

namespace GMP {

int IsNAN(double value)
{
    return std::isnan(value) ? 1 : 0;
}

double GetQuietNAN4Double()
{
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace GMP
