/*
 * Checks the three-way result of API::compareTolerant: 0 when two values lie within the tolerance,
 * otherwise -1 or 1 by their order. A table drives the double form, and two direct checks cover
 * the float form.
 */
#include "API_CompareTolerant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ToleranceCase {
    double a;
    double b;
    double eps;
    int expected;
};

TEST(CompareTolerant, RelativeToLargerOperandExponent)
{
    const double e23 = std::ldexp(1.0, -23);
    const double e52 = std::ldexp(1.0, -52);
    // The tolerance scales with the operands: 1e6 * 2^-52 is only about 2.2e-10, so a step of 1e-6
    // gives -1. There is no absolute floor, as 0 against 1e-30 shows.
    const ToleranceCase cases[] = {
        {1.0, 1.0 + std::ldexp(1.0, -24), e23, 0},
        {1.0, 1.0 + std::ldexp(1.0, -21), e23, -1},
        {1.0 + std::ldexp(1.0, -21), 1.0, e23, 1},
        {0.0, 0.0, e23, 0},
        {0.0, 1e-30, e23, -1},
        {1.0, std::nextafter(1.0, 2.0), e52, 0},
        {1.0, 1.0 + std::ldexp(1.0, -50), e52, -1},
        {1e6, 1e6 + 1e-6, e52, -1},
        {std::numeric_limits<double>::quiet_NaN(), 1.0, e52, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(API::compareTolerant(c.a, c.b, c.eps), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(CompareTolerant, FloatFormWidensToDouble)
{
    const float eps = std::ldexp(1.0f, -23);
    EXPECT_EQ(API::compareTolerant(1.0f, 1.0f + std::ldexp(1.0f, -23), eps), 0);
    EXPECT_EQ(API::compareTolerant(1.0f, 1.0f + std::ldexp(1.0f, -20), eps), -1);
}

} // namespace
