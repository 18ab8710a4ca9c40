/*
 * Converts between latitude and longitude and the New Zealand grid with fixed power series. A real
 * series turns the latitude offset into dPsi, which is joined with the longitude offset into one
 * complex number, and a complex series maps that to northing (real part) and easting (imaginary
 * part). grid2Geo runs the reverse series and corrects the complex one against the forward
 * coefficients. Both directions throw for input outside fixed limits.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

#include <complex>

namespace CVT {

namespace {

using Complex = std::complex<double>;

constexpr const char* kNewZealandOutsideText = "Outside of New Zealand projection";
constexpr double kA = 6378388.0;
constexpr double kInverseA = 1.5677942451917318e-07;
constexpr double kNewZealandPrjCalcFalseN = 6023150.0;
constexpr double kNewZealandPrjCalcFalseE = 2510000.0;

// kInverseLatitude reverses this series, the leading terms being reciprocal (0.6399175073 times
// 1.5627014243 is 1 to rounding), so the two tables have to change together.
constexpr double kForwardLatitude[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                                         -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
constexpr double kInverseLatitude[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                                        0.007317,     0.0122,       0.00394,     -0.0013};
const Complex kForwardComplex[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507},
                                    {-0.001541739, 0.04105856}, {-0.10162907, 0.01727609},
                                    {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
const Complex kInverseComplex[6] = {{1.3231270439, 0.0},         {-0.577245789, -0.007809598},
                                    {0.508307513, -0.112208952}, {-0.15094762, 0.18200602},
                                    {1.01418179, 1.64497696},    {1.9660549, 2.5127645}};

double newZealandLongitudeOfOrigin()
{
    return 173.0 * kPi / 180.0;
}

// Σ c[k]·x^(k+1), Horner from the highest power.
template <class T, std::size_t N>
T powerSeries(const T (&c)[N], T x)
{
    // Without a constant term x = 0 gives 0. For c = {2, 3} and x = 10 the sum goes from 3 to 32
    // and the result is 320.
    T sum = c[N - 1];
    for (std::size_t k = N - 1; k-- > 0;) {
        sum = sum * x + c[k];
    }
    return sum * x;
}

} // namespace

void NewZealandPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // In degrees the limits are -48 to -33.5 and 164.8 to 179.4.
    if (outsideRange(lat, -0.26666666666666666 * kPi, -0.18611111111111112 * kPi)
        || outsideRange(lon, 0.9155555555555557 * kPi, 0.9966666666666667 * kPi)) {
        throwOutside(kNewZealandOutsideText);
    }
    // Latitude -40 gives 0.036; grid2Geo multiplies by the reciprocal, 27.78, to return to
    // degrees.
    const double dPhi = (lat * 180.0 / kPi + 41.0) * 0.036;
    const double dPsi = powerSeries(kForwardLatitude, dPhi);
    const Complex z = powerSeries(kForwardComplex, Complex(dPsi, lon - newZealandLongitudeOfOrigin()));
    north = kNewZealandPrjCalcFalseN + kA * z.real();
    east = kNewZealandPrjCalcFalseE + kA * z.imag();
}

void NewZealandPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 5200000.0, 6800000.0) || outsideRange(east, 1900000.0, 3100000.0)) {
        throwOutside(kNewZealandOutsideText);
    }
    const Complex z = Complex(north - kNewZealandPrjCalcFalseN, east - kNewZealandPrjCalcFalseE) * kInverseA;
    Complex zeta = powerSeries(kInverseComplex, z);
    // Two Newton steps on the forward series refine the inverse series.
    for (int step = 0; step < 2; ++step) {
        Complex numerator = z;
        Complex denominator = kForwardComplex[0];
        Complex power = zeta;
        for (int n = 2; n <= 6; ++n) {
            // power is zeta^(n-1) here and zeta^n after the multiplication, so the order of these
            // three lines matters. The quotient equals zeta - (f(zeta) - z) / f'(zeta), with f the
            // forward series.
            denominator += static_cast<double>(n) * kForwardComplex[n - 1] * power;
            power *= zeta;
            numerator += static_cast<double>(n - 1) * kForwardComplex[n - 1] * power;
        }
        zeta = numerator / denominator;
    }
    const double dPhi = powerSeries(kInverseLatitude, zeta.real());
    lat = (dPhi * 27.77777777777778 - 41.0) * kPi / 180.0;
    lon = newZealandLongitudeOfOrigin() + zeta.imag();
}

} // namespace CVT
