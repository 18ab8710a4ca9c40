/*
 * Orders two numbers, treating them as equal within a tolerance that grows with their size.
 */
#include "API_CompareTolerant.h"

#include <cmath>

namespace API {

int compareTolerant(double a, double b, double eps)
{
    const double larger = std::fabs(a) > std::fabs(b) ? a : b;
    int exponent = 0;
    std::frexp(larger, &exponent);
    // frexp splits 3.0 into 0.75 * 2^2, so the tolerance there is 4 * eps.
    const double delta = std::ldexp(eps, exponent);
    const double d = a - b;
    if (d > delta) {
        return 1;
    }
    if (d < -delta) {
        return -1;
    }
    return 0;
}

int compareTolerant(float a, float b, float eps)
{
    return compareTolerant(static_cast<double>(a), static_cast<double>(b), static_cast<double>(eps));
}

} // namespace API
