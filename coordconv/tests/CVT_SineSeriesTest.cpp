#include "CVT_ProjectionMath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using namespace CVT;

// Σ c[k]·sin(2(k+1)φ) one sine per term, as the series are written down.
template <std::size_t N>
double termByTerm(double phi, const std::array<double, N>& c)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < N; ++k) {
        sum += c[k] * std::sin(2.0 * static_cast<double>(k + 1) * phi);
    }
    return sum;
}

TEST(SineSeries, EqualsTheTermByTermSumAcrossTheDomain)
{
    // Coefficients of the size the meridian-arc and footpoint series have on
    // earth ellipsoids (third flattening up to about 0.0017), and larger
    // ones, with latitudes over the whole range and beyond.
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> latitude(-2.0, 2.0);
    std::uniform_real_distribution<double> third(0.0, 0.01);
    for (int i = 0; i < 200000; ++i) {
        const double n = third(random);
        const std::array<double, 4> tm = {-1.5 * n, 0.9375 * n * n, -0.73 * n * n * n, 0.62 * n * n * n * n};
        const std::array<double, 3> three = {n, -0.5 * n, 0.25};
        const double phi = latitude(random);
        EXPECT_NEAR(sineSeries(phi, tm), termByTerm(phi, tm), 1e-17) << phi;
        EXPECT_NEAR(sineSeries(phi, three), termByTerm(phi, three), 4e-16) << phi;
    }
}

TEST(SineSeries, LatitudeFromConformalKeepsItsSeries)
{
    const double e2 = 0.0066943799901413165; // WGS84
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    for (double chi = -1.57; chi <= 1.57; chi += 0.001) {
        const double expected = chi
            + (0.5 * e2 + 0.20833333333333331 * e4 + 0.08333333333333333 * e6 + 0.036111111111111115 * e8)
                * std::sin(2.0 * chi)
            + (0.14583333333333331 * e4 + 0.12083333333333333 * e6 + 0.07039930555555556 * e8) * std::sin(4.0 * chi)
            + (0.058333333333333334 * e6 + 0.07232142857142856 * e8) * std::sin(6.0 * chi)
            + 0.026531498015873015 * e8 * std::sin(8.0 * chi);
        EXPECT_NEAR(latitudeFromConformal(chi, e2), expected, 1e-15) << chi;
    }
}

TEST(SineSeries, SineAndCosineAgreeWithTheLibrary)
{
    // One reduction gives the library's own values; the small-angle series
    // agree with them to rounding up to the edge of their range, and the
    // choice between both holds on either side of it.
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> any(-10.0, 10.0);
    std::uniform_real_distribution<double> small(-kSmallAngle, kSmallAngle);
    for (int i = 0; i < 100000; ++i) {
        const double x = any(random);
        double s = 0.0, c = 0.0;
        sineAndCosine(x, s, c);
        EXPECT_EQ(s, std::sin(x)) << x;
        EXPECT_EQ(c, std::cos(x)) << x;
        const double y = small(random);
        smallAngleSineAndCosine(y, s, c);
        EXPECT_NEAR(s, std::sin(y), 2e-17) << y;
        EXPECT_NEAR(c, std::cos(y), 2.3e-16) << y;
    }
    for (const double x : {0.0, -0.0, kSmallAngle, -kSmallAngle, std::nextafter(kSmallAngle, 1.0), 0.5, -3.0}) {
        double s = 0.0, c = 0.0;
        anyAngleSineAndCosine(x, s, c);
        EXPECT_NEAR(s, std::sin(x), 2e-17) << x;
        EXPECT_NEAR(c, std::cos(x), 2.3e-16) << x;
    }
}

} // namespace
