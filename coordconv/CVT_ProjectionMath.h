#pragma once
// Helpers shared by the projection formulas (internal to the library).

#include "CVT_Error.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace CVT {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;
inline constexpr double kQuarterPi = std::numbers::pi / 4.0;
inline constexpr double kDegree = std::numbers::pi / 180.0;

// Which way a calculation runs: some checks word their texts differently.
enum class PrjDirectionT { Forward, Inverse };

// What a forward calculation leaves in the calculator; each formula sets the
// values it has.
struct PointFactorsT {
    double convergence = 0.0;
    double scale = 1.0;
};

// Text of every latitude (or other) iteration that does not settle.
inline constexpr const char* kNoConvergenceText = "Iteration does not converge";
inline constexpr int kMaxIterations = 100;

// Repeats x = step(x) until one change is at most `tolerance` and returns the
// last value; at least one step is made. An undefined value ends the loop at
// once (the comparison fails). Failing to settle within kMaxIterations
// steps throws 20 rather than looping for ever.
template <class Step>
double iterateUntilStable(double start, double tolerance, Step step)
{
    double x = start;
    for (int i = 0; i < kMaxIterations; ++i) {
        const double next = step(x);
        const bool settled = !(std::fabs(next - x) > tolerance);
        x = next;
        if (settled) {
            return x;
        }
    }
    ErrorC::throwSpecializedError(ErrorC::kProjectionFailure, kNoConvergenceText, false);
}

// ((1 − e·sin φ)/(1 + e·sin φ))^(e/2)
inline double conformalFactor(double e, double phi)
{
    const double es = e * std::sin(phi);
    return std::pow((1.0 - es) / (1.0 + es), e / 2.0);
}

// Δλ = λ − λ0 brought once into [−π, π].
inline double normalizedLongitudeDifference(double lambda, double lambda0)
{
    double d = lambda - lambda0;
    if (d > kPi) {
        d -= 2.0 * kPi;
    } else if (d < -kPi) {
        d += 2.0 * kPi;
    }
    return d;
}

// sin x and cos x from one argument reduction: the values std::sin and
// std::cos give, for about four fifths of their cost together (the compiler
// joins the two calls itself only where they may not set errno, as in this
// library's own build, not in every code that includes this header).
inline void sineAndCosine(double x, double& sinX, double& cosX)
{
    ::sincos(x, &sinX, &cosX);
}

// sin x and cos x of a small angle, |x| ≤ kSmallAngle, by their series: the
// first terms left out (x¹¹/11!, x¹⁰/10!) stay below 3e-19.
inline constexpr double kSmallAngle = 0.0625;
inline void smallAngleSineAndCosine(double x, double& sinX, double& cosX)
{
    const double x2 = x * x;
    sinX = x + x * x2 * (x2 * (0.008333333333333333 + x2 * (2.7557319223985893e-6 * x2 - 1.984126984126984e-4))
                         - 0.16666666666666666);
    cosX = 1.0
        + x2 * (x2 * (0.041666666666666664 + x2 * (2.48015873015873e-5 * x2 - 0.001388888888888889)) - 0.5);
}

// sin x and cos x wherever x lies: by the series for a small angle, else
// from one argument reduction.
inline void anyAngleSineAndCosine(double x, double& sinX, double& cosX)
{
    if (std::fabs(x) <= kSmallAngle) {
        smallAngleSineAndCosine(x, sinX, cosX);
    } else {
        sineAndCosine(x, sinX, cosX);
    }
}

// Σ c[k]·sin(2(k+1)·φ), k = 0 … N−1: the sine series of meridian arcs and
// latitude conversions. Clenshaw's recurrence needs one sine and one cosine
// for the whole series instead of one sine per term; the sum agrees with the
// term-by-term form to rounding (about 1e-16 of the largest term).
template <std::size_t N>
inline double sineSeries(double phi, const std::array<double, N>& c)
{
    const double x = 2.0 * phi;
    const double twoCos = 2.0 * std::cos(x);
    double next = 0.0; // b(k+1)
    double afterNext = 0.0; // b(k+2)
    for (std::size_t k = N; k-- > 0;) {
        const double b = c[k] + twoCos * next - afterNext;
        afterNext = next;
        next = b;
    }
    return next * std::sin(x);
}

// The same sum for four terms, as sin 2φ·(p0 + p1·x + p2·x² + p3·x³) with
// x = cos 2φ (sin 2kφ = sin 2φ·U(k−1)(cos 2φ), Chebyshev's polynomials of the
// second kind): no recurrence, a chain of three multiply-adds, and sin 2φ and
// cos 2φ from a caller that has sin φ and cos φ already. It agrees with
// sineSeries to rounding.
class SineSeries4C {
public:
    explicit SineSeries4C(const std::array<double, 4>& c)
        : m_p{c[0] - c[2], 2.0 * c[1] - 4.0 * c[3], 4.0 * c[2], 8.0 * c[3]}
    {
    }

    double operator()(double sin2phi, double cos2phi) const
    {
        const double x2 = cos2phi * cos2phi;
        return sin2phi * ((m_p[0] + m_p[1] * cos2phi) + x2 * (m_p[2] + m_p[3] * cos2phi));
    }

    // From sin φ and cos φ.
    double ofSineCosine(double sinPhi, double cosPhi) const
    {
        return (*this)(2.0 * sinPhi * cosPhi, (cosPhi - sinPhi) * (cosPhi + sinPhi));
    }

private:
    std::array<double, 4> m_p;
};

// First approximation of the geodetic latitude from the conformal latitude χ
// by the series in e².
inline double latitudeFromConformal(double chi, double e2)
{
    const double e4 = e2 * e2;
    const double e6 = e2 * e4;
    const double e8 = e4 * e4;
    return chi
        + sineSeries<4>(chi, {0.5 * e2 + 0.20833333333333331 * e4 + 0.08333333333333333 * e6 + 0.036111111111111115 * e8,
                              0.14583333333333331 * e4 + 0.12083333333333333 * e6 + 0.07039930555555556 * e8,
                              0.058333333333333334 * e6 + 0.07232142857142856 * e8,
                              0.026531498015873015 * e8});
}

inline bool outsideRange(double value, double low, double high)
{
    return value < low || value > high;
}

[[noreturn]] inline void throwInvalidParameter(const char* text)
{
    ErrorC::throwSpecializedError(ErrorC::kProjectionFailure, text, false);
}

[[noreturn]] inline void throwOutside(const char* text)
{
    ErrorC::throwSpecializedError(ErrorC::kOutsideProjection, text, false);
}

} // namespace CVT
