/*
 * Converts between latitude and longitude and a national plane grid by means of two double
 * polynomials in each direction, all taken about the point 46° N, 25° E. Each method checks the
 * range of its input first, forms two scaled differences from that point and evaluates two term
 * tables through one shared helper. No table has a constant term, so the central point itself maps
 * to 500000, 500000.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

namespace {

constexpr const char* kRomaniaOutsideText = "Outside of Romania projection";
constexpr double kInversePi = 0.3183098861837907;
constexpr double kOrigin = 500000.0;

// One term of a double polynomial: coefficient · c^i · d^j.
struct TermT {
    double coefficient;
    int i;
    int j;
};

// Forward: differences in units of 10000" of arc to metres.
constexpr TermT kNorthTerms[] = {
    {308681.7683, 1, 0}, {75.3397, 2, 0}, {60.2009, 3, 0}, {-0.0151, 4, 0}, {0.0141, 5, 0},
    {3751.2077, 0, 2},   {-99.9031, 1, 2}, {-6.6728, 2, 2}, {-0.0713, 3, 2}, {-0.0026, 4, 2},
    {0.3358, 0, 4},      {-0.064, 1, 4},   {0.0002, 2, 4},  {-0.0001, 0, 6},
};
// The two terms with exponents 1, 1 both count and add up to -10765.1463.
constexpr TermT kEastTerms[] = {
    {215125.6259, 0, 1}, {-10765.0, 1, 1}, {-0.1463, 1, 1}, {-128.6279, 2, 1}, {-2.1063, 3, 1},
    {-0.05, 4, 1},       {-0.0005, 5, 1},  {-23.2081, 0, 3}, {-1.9276, 1, 3},  {0.1316, 2, 3},
    {0.0032, 3, 3},      {-0.0089, 0, 5},  {0.0005, 1, 5},
};
// Inverse: differences in units of 100 km to seconds of arc.
constexpr TermT kLatitudeTerms[] = {
    {3239.5823236, 1, 0}, {-0.2561561, 2, 0}, {-0.0662667, 3, 0}, {0.0000315, 4, 0}, {2.3e-6, 5, 0},
    {-1e-7, 6, 0},        {-26.2588578, 0, 2}, {-0.6206711, 1, 2}, {-0.0099912, 2, 2}, {-0.0001889, 3, 2},
    {-2.19e-6, 4, 2},     {0.0033155, 0, 4},  {0.0001738, 1, 4},  {4.7e-6, 2, 4},    {-5.1e-7, 0, 6},
};
constexpr TermT kLongitudeTerms[] = {
    {4648.4466717, 0, 1}, {75.3571839, 1, 1}, {1.5073712, 2, 1},  {0.0290284, 3, 1},   {0.0005629, 4, 1},
    {9.68e-6, 5, 1},      {-0.5024567, 0, 3}, {-0.0290284, 1, 3}, {-0.0011257, 2, 3}, {-0.00003225, 3, 3},
    {0.0001125, 0, 5},    {9.68e-6, 1, 5},
};

template <std::size_t N>
double polynomial(const TermT (&terms)[N], double c, double d)
{
    // pow(x, 0) is 1 even for x = 0. With d = 0 the sums over the east and longitude tables
    // vanish, since each of their terms has j of at least 1.
    double sum = 0.0;
    for (const TermT& term : terms) {
        sum += term.coefficient * std::pow(c, term.i) * std::pow(d, term.j);
    }
    return sum;
}

double toRadians(double degrees, double seconds)
{
    return (degrees + seconds * 0.0002777777777777778) * kPi * 0.005555555555555556;
}

} // namespace

void RomaniaPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // The limits are 43.5° to 48.5° and 20° to 30°, which keeps c within ±0.9 and d within ±1.8.
    if (outsideRange(lat, 0.24166666666666667 * kPi, 0.26944444444444443 * kPi)
        || outsideRange(lon, 0.11111111111111112 * kPi, 0.16666666666666669 * kPi)) {
        throwOutside(kRomaniaOutsideText);
    }
    // One degree is 3600", or 0.36 units. 47° N, 25° E gives c = 0.36 and d = 0, hence north of
    // about 611138.0 and east of 500000.
    const double c = (lat * kInversePi * 180.0 - 46.0) * 0.36;
    const double d = (lon * kInversePi * 180.0 - 25.0) * 0.36;
    north = kOrigin + polynomial(kNorthTerms, c, d);
    east = kOrigin + polynomial(kEastTerms, c, d);
}

void RomaniaPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 200000.0, 800000.0) || outsideRange(east, 90000.0, 910000.0)) {
        throwOutside(kRomaniaOutsideText);
    }
    // North 600000 and east 500000 give c = 1 and d = 0; the latitude sum is about 3239.26", so
    // the latitude is about 46.8998°.
    const double c = (north - kOrigin) * 1e-05;
    const double d = (east - kOrigin) * 1e-05;
    lat = toRadians(46.0, polynomial(kLatitudeTerms, c, d));
    lon = toRadians(25.0, polynomial(kLongitudeTerms, c, d));
}

} // namespace CVT
