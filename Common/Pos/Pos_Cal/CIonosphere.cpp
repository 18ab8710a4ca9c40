/*
 * Computes the ionospheric delay of one signal path in metres with the Klobuchar broadcast model.
 * It finds where the path pierces the ionosphere, takes the local time and geomagnetic latitude
 * there, and evaluates a daytime cosine whose amplitude and period come from alpha and beta. The
 * method keeps no state and returns 0 in every case.
 */
#include "Pos/Pos_Cal/CIonosphere.h"

#include <cmath>

namespace {
constexpr double IONOSPHERE_PI = 3.141592653589793;
constexpr double SPEED_OF_LIGHT = 299792458.0;
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double SECONDS_PER_DAY = 86400.0;
} // namespace

int CIonosphere::klobuchar(double secondsOfWeek, double elevationDeg, double azimuthDeg, double latitudeDeg,
                           double longitudeDeg, const double alpha[4], const double beta[4], double* delay) const
{
    // Elevations below 5 degrees are treated as 5 degrees.
    const double e = std::fmax(elevationDeg * DEG_TO_RAD, 0.087266);
    const double a = azimuthDeg * DEG_TO_RAD;
    const double latU = latitudeDeg * DEG_TO_RAD;
    const double lonU = longitudeDeg * DEG_TO_RAD;

    const double psi = 0.13555 / (e + 0.34907) - 0.06981;
    const double latI = std::fabs(latU) > 1.309 ? latU : latU + psi * std::cos(a);
    // Near the poles the longitude is left unshifted, because the cosine in the divisor approaches
    // zero.
    const double lonI = std::fabs(latU) > 1.48 ? lonU : lonU + psi * std::sin(a) / std::cos(latI);

    // Local time of the pierce point, reduced into one day as the broadcast
    // model defines it.
    double t = lonI * 13750.987 + (secondsOfWeek - SECONDS_PER_DAY * std::floor(secondsOfWeek / SECONDS_PER_DAY));
    // Using floor also brings negative times into the day: -3600 becomes 82800.
    t -= SECONDS_PER_DAY * std::floor(t / SECONDS_PER_DAY);

    // The factor 1/pi converts radians to semicircles, the unit alpha and beta expect.
    const double latM = (latI + 0.20246 * std::cos(lonI - 5.07891)) * 0.3183098861837907;
    // The model's lower limits: no negative amplitude, no period below 72000 s.
    double amplitude = alpha[0] + latM * (alpha[1] + latM * (alpha[2] + latM * alpha[3]));
    if (amplitude < 0.0) {
        amplitude = 0.0;
    }
    double period = beta[0] + latM * (beta[1] + latM * (beta[2] + latM * beta[3]));
    if (period < 72000.0) {
        period = 72000.0;
    }
    const double x = 2.0 * IONOSPHERE_PI * (t - 50400.0) / period;
    const double f = 1.0 + 0.51602 * std::pow(1.67552 - e, 3.0);
    // Outside the cosine's half wave only the constant 5 ns remains, 1.49896229 m. With a period
    // of 72000 s that is more than 18000 s from 14:00.
    if (std::fabs(x) > IONOSPHERE_PI / 2.0) {
        *delay = f * 1.49896229;
    } else {
        *delay = f * (amplitude * std::cos(x) + 5e-9) * SPEED_OF_LIGHT;
    }
    return 0;
}
