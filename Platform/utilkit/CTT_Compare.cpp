/*
 * Compares two doubles by a fixed tolerance or by rounded value; a NaN operand never compares
 * equal.
 */
#include "utilkit/CTT_Compare.h"

#include <cmath>

namespace CTT {

bool Equal(double a, double b)
{
    return std::fabs(a - b) <= EQUAL_TOLERANCE;
}

bool EqualIngoreDigits(double a, double b, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(a * scale) == std::round(b * scale);
}

} // namespace CTT
