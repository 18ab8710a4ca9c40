/*
 * Converts between latitude/longitude and the Danish local grids by way of UTM on the
 * international ellipsoid. Forward, a transverse Mercator step yields UTM coordinates, which must
 * lie inside the region's box before a two-dimensional polynomial turns them into local ones. The
 * inverse checks the local box first, runs a second polynomial and then the Mercator step
 * backwards. A constant table supplies zone, bounds and polynomials for each region.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_TransverseMercatorCalc.h"

#include <string>

namespace CVT {

namespace {

// Two-dimensional polynomial of degree d between UTM and a local grid. The
// coefficients form blocks j = 0..d of d + 1 − j values; with x and y the
// inputs less their centres, the first output is Σ y^j·Σ P[k_j + i]·x^i
// and the second Σ x^j·Σ Q[k_j + i]·y^i.
struct PolynomialT {
    // A degree d needs (d + 1)(d + 2) / 2 values in each of p and q; degree 4 takes 5 + 4 + 3 + 2
    // + 1 = 15.
    int degree;
    double centre1;
    double centre2;
    const double* p;
    const double* q;
};

struct RegionT {
    const char* name;
    uint16_t utmZone;
    // Exclusive bounds: UTM northing and easting, then local first and second.
    double utmNorthMin, utmNorthMax, utmEastMin, utmEastMax;
    double localMin1, localMax1, localMin2, localMax2;
    const char* outsideText;
    // Null where the coefficients of the region are not available.
    const PolynomialT* forward;
    const PolynomialT* inverse;
};

constexpr double kBornholmForwardP[] = {
    52222.355954, 1.0003999918, -1.9543132669e-10, 1.9214004196e-15, -1.2249813217e-19,
    0.0014741055574, 7.9465429957e-10, -2.5561175816e-14, -1.5415582961e-20,
    2.2187819566e-10, -2.2425885615e-14, 1.8415412e-18,
    -1.0926417356e-14, 6.5851285007e-19,
    -1.2766025333e-18,
};
// The linear term is close to −1, so the local second coordinate falls as the UTM easting grows. A
// point 1000 east of the centre gets about 47875.46 − 1000.40 = 46875.06, while its first
// coordinate rises by only about 1.47.
constexpr double kBornholmForwardQ[] = {
    47875.457674, -1.0004002847, -5.5739930409e-10, -3.7954137372e-15, -8.5294692035e-19,
    0.0014721003307, 3.703301941e-10, -4.377332458e-15, -4.8011997156e-18,
    5.7044426679e-10, 9.4892208043e-15, 1.1706710507e-18,
    4.2324194994e-15, 1.6689060255e-18,
    -1.1260303216e-19,
};
constexpr double kBornholmInverseP[] = {
    6109645.6608, 0.99959800064, 1.9318586062e-10, -1.8870172378e-15, 1.2245658657e-19,
    0.0014729233533, 7.9546531725e-10, -2.5580188922e-14, -6.8693684196e-21,
    -2.1962553713e-10, 2.2369816885e-14, -1.8424778852e-18,
    -1.0881273228e-14, 6.3729275085e-19,
    1.2762267341e-18,
};
constexpr double kBornholmInverseQ[] = {
    495134.23016, -0.99959770795, -5.575816853e-10, 3.7654916286e-15, -8.4235346472e-19,
    0.0014709197601, -3.6540821608e-10, -4.380537147e-15, 4.8008973854e-18,
    5.7059554739e-10, -9.4793524523e-15, 1.1370338222e-18,
    4.2365300238e-15, -1.6695314444e-18,
    -1.0981554453e-19,
};

constexpr PolynomialT kBornholmForward = {4, 6109645.68068, 495134.215516, kBornholmForwardP, kBornholmForwardQ};
constexpr PolynomialT kBornholmInverse = {4, 52222.336107, 47875.442993, kBornholmInverseP, kBornholmInverseQ};

// The degree-11 coefficients of Jylland and Sjælland are not available, so
// these regions refuse to convert instead of giving wrong coordinates.
constexpr RegionT kRegions[] = {
    {"Bornholm", 33, 6000000.0, 6200000.0, 400000.0, 600000.0, -50000.0, 150000.0, -50000.0, 150000.0,
     "Outside of Bornholm projection", &kBornholmForward, &kBornholmInverse},
    {"Jylland", 32, 5900000.0, 6500000.0, 300000.0, 900000.0, -100000.0, 500000.0, -100000.0, 500000.0,
     "Outside of Jylland projection", nullptr, nullptr},
    {"Sjaelland", 32, 5900000.0, 6400000.0, 400000.0, 1000000.0, -100000.0, 400000.0, -100000.0, 400000.0,
     "Outside of Sjelland projection", nullptr, nullptr},
};

const RegionT& regionOf(DenmarkPrjCalcC::RegionT region)
{
    // The enumerator value is the table index, so the rows of kRegions must stay in the order of
    // DenmarkPrjCalcC::RegionT.
    return kRegions[static_cast<int>(region)];
}

bool insideExclusive(double value, double low, double high)
{
    // A value exactly on a bound counts as outside, and so does NaN, since both comparisons are
    // then false.
    return value > low && value < high;
}

const PolynomialT& polynomialOf(const RegionT& region, const PolynomialT* polynomial)
{
    // Reached only after the bounds check, so a point outside an unsupported region gets the
    // outside error and a point inside it gets this one.
    if (polynomial == nullptr) {
        ErrorC::throwSpecializedError(ErrorC::kProjectionFailure,
                                      std::string(region.name) + " projection not supported", false);
    }
    return *polynomial;
}

// Both outputs by nested Horner schemes, from the last coefficient down.
void evaluate(const PolynomialT& poly, double in1, double in2, double& out1, double& out2)
{
    const int d = poly.degree;
    const double x = in1 - poly.centre1;
    const double y = in2 - poly.centre2;
    // Starts at the single coefficient of the last block and steps back one block at a time. For
    // degree 4 the blocks j = 4, 3, 2, 1, 0 begin at 14, 12, 9, 5 and 0.
    int index = (d + 1) * (d + 2) / 2 - 1;
    out1 = poly.p[index];
    out2 = poly.q[index];
    for (int j = d - 1; j >= 0; --j) {
        const int count = d + 1 - j;
        index -= count;
        double block1 = 0.0;
        double block2 = 0.0;
        for (int i = count - 1; i >= 0; --i) {
            block1 = block1 * x + poly.p[index + i];
            block2 = block2 * y + poly.q[index + i];
        }
        // The inner loop has summed one block in its own variable; the outer step multiplies the
        // higher blocks by the other variable, which gives the mixed terms.
        out1 = block1 + y * out1;
        out2 = block2 + x * out2;
    }
}

const EllipsoidShapeC& internationalEllipsoid()
{
    // Built once on first use and then shared by both directions. The flattening equals 1/297.
    static const EllipsoidShapeC ellipsoid(6378388.0, 0.003367003367003367);
    return ellipsoid;
}

TransverseMercatorPrjParamImplC utmParameters(const RegionT& region)
{
    UtmPrjParamImplC utm;
    utm.zoneNumber = region.utmZone;
    utm.hemisphere = UtmPrjParamC::Northern;
    return TransverseMercatorCalcC::utmParameters(utm);
}

} // namespace

void DenmarkPrjCalcC::geo2Grid(RegionT region, double lat, double lon, double& north, double& east)
{
    const auto& r = regionOf(region);
    const TransverseMercatorPrjParamImplC tm = utmParameters(r);
    PointFactorsT unused;
    TransverseMercatorCalcC(tm, internationalEllipsoid()).geo2Grid(lat, lon, north, east, unused);
    // The polynomial holds only near its region, so the UTM result is checked before it is used.
    // If this throws, north and east already contain UTM values, not local ones.
    if (!insideExclusive(north, r.utmNorthMin, r.utmNorthMax) || !insideExclusive(east, r.utmEastMin, r.utmEastMax)) {
        throwOutside(r.outsideText);
    }
    const double utmNorth = north;
    const double utmEast = east;
    evaluate(polynomialOf(r, r.forward), utmNorth, utmEast, north, east);
}

void DenmarkPrjCalcC::grid2Geo(RegionT region, double north, double east, double& lat, double& lon)
{
    const auto& r = regionOf(region);
    if (!insideExclusive(north, r.localMin1, r.localMax1) || !insideExclusive(east, r.localMin2, r.localMax2)) {
        throwOutside(r.outsideText);
    }
    // The intermediate UTM values stay in locals, so lat and lon are not written before the
    // polynomial has succeeded.
    double utmNorth = 0.0;
    double utmEast = 0.0;
    evaluate(polynomialOf(r, r.inverse), north, east, utmNorth, utmEast);
    const TransverseMercatorPrjParamImplC tm = utmParameters(r);
    TransverseMercatorCalcC(tm, internationalEllipsoid()).grid2Geo(utmNorth, utmEast, lat, lon);
}

} // namespace CVT
