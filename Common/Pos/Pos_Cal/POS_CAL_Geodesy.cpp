/*
 * Converts positions between WGS84 Cartesian and geographic coordinates, and derives directions,
 * differences and antenna corrections from them. blockFromXyz and blockFromGeo complete a position
 * block from one kind of coordinates and add its local axes through localRotation. directionTo
 * relies on those axes, and blockDifference needs both kinds of coordinates in its two blocks.
 * Angles are passed in degrees, except to localRotation and legendre, and lengths are in metres.
 * antennaCorrection evaluates a grid or a harmonic series, the latter through legendre and
 * factorial.
 */
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <algorithm>
#include <cmath>

namespace POS::CAL {

namespace {

constexpr double BOWRING_Z = 42841.31151296818;
constexpr double BOWRING_P = 42697.67270710779;

// The term 1 - e2 * sin2(latitude) that both radii of curvature are built on.
double radicand(double latitudeDeg)
{
    const double s = std::sin(latitudeDeg * DEG_TO_RAD);
    return 1.0 - WGS84_E2 * s * s;
}

} // namespace

double meridianRadius(double latitudeDeg) { return WGS84_A_ONE_MINUS_E2 / std::pow(radicand(latitudeDeg), 1.5); }

double normalRadius(double latitudeDeg)
{
    const double w = radicand(latitudeDeg);
    return w > 0.0 ? WGS84_A / std::sqrt(w) : 0.0;
}

// On the earth's axis the longitude is undefined, so false is returned and no output is written.
bool cartToGeo(double x, double y, double z, double* latitudeDeg, double* longitudeDeg, double* height)
{
    const double p = std::sqrt(x * x + y * y);
    if (!(p > 0.0)) {
        return false;
    }
    // Bowring's closed form: the auxiliary angle theta gives the latitude in one step, without
    // iteration. At x = a, y = z = 0 both angles are 0 and the height is a - a = 0.
    const double theta = std::atan2(z * WGS84_A, p * WGS84_B);
    const double st = std::sin(theta);
    const double ct = std::cos(theta);
    const double phi = std::atan2(z + BOWRING_Z * st * st * st, p - BOWRING_P * ct * ct * ct);
    *latitudeDeg = phi * RAD_TO_DEG;
    *longitudeDeg = std::atan2(y, x) * RAD_TO_DEG;
    const double sp = std::sin(phi);
    const double w = 1.0 - WGS84_E2 * sp * sp;
    if (w > 0.0) {
        *height = p / std::cos(phi) - WGS84_A / std::sqrt(w);
    }
    return true;
}

void geoToCart(double latitudeDeg, double longitudeDeg, double height, double* x, double* y, double* z)
{
    const double phi = latitudeDeg * DEG_TO_RAD;
    const double lambda = longitudeDeg * DEG_TO_RAD;
    const double n = normalRadius(latitudeDeg);
    *x = (n + height) * std::cos(phi) * std::cos(lambda);
    *y = (n + height) * std::cos(phi) * std::sin(lambda);
    *z = (n * WGS84_ONE_MINUS_E2 + height) * std::sin(phi);
}

// The rows are the unit vectors north, east and up in the earth-fixed frame. East has no Z
// component, so only two elements are set, and directionTo uses only those two.
void localRotation(double sinLat, double cosLat, double sinLon, double cosLon, PosBlockT* block)
{
    block->adRotNorth[0] = -sinLat * cosLon;
    block->adRotNorth[1] = -sinLat * sinLon;
    block->adRotNorth[2] = cosLat;
    block->adRotEast[0] = -sinLon;
    block->adRotEast[1] = cosLon;
    block->adRotUp[0] = cosLat * cosLon;
    block->adRotUp[1] = cosLat * sinLon;
    block->adRotUp[2] = sinLat;
}

// Returns 1 for a point on the earth's axis, before anything in the block is changed.
int16_t blockFromXyz(PosBlockT* block)
{
    const double x = block->adXyz[0];
    const double y = block->adXyz[1];
    const double z = block->adXyz[2];
    const double p = std::sqrt(x * x + y * y);
    if (!(p > 0.0)) {
        return 1;
    }
    // Preset because cartToGeo leaves the height unwritten when its radicand is not positive.
    double height = 0.0;
    cartToGeo(x, y, z, &block->adGeo[0], &block->adGeo[1], &height);
    if (!(radicand(block->adGeo[0]) > 0.0)) {
        return 1;
    }
    block->adGeo[2] = height;
    const double phi = block->adGeo[0] * DEG_TO_RAD;
    const double lambda = block->adGeo[1] * DEG_TO_RAD;
    localRotation(std::sin(phi), std::cos(phi), std::sin(lambda), std::cos(lambda), block);
    return 0;
}

int16_t blockFromGeo(PosBlockT* block)
{
    geoToCart(block->adGeo[0], block->adGeo[1], block->adGeo[2], &block->adXyz[0], &block->adXyz[1],
              &block->adXyz[2]);
    const double phi = block->adGeo[0] * DEG_TO_RAD;
    const double lambda = block->adGeo[1] * DEG_TO_RAD;
    localRotation(std::sin(phi), std::cos(phi), std::sin(lambda), std::cos(lambda), block);
    return 0;
}

// Turns the vector to the point into north, east and up components. The azimuth counts from north
// through east: n = -1 and e = -1 give -135, reported as 225 degrees. A point equal to the origin
// gets zenith 0 and distance 0.
void directionTo(const PosBlockT& from, const double point[3], double* zenithDeg, double* azimuthDeg,
                 double* distance)
{
    const double d[3] = {point[0] - from.adXyz[0], point[1] - from.adXyz[1], point[2] - from.adXyz[2]};
    const double n = from.adRotNorth[0] * d[0] + from.adRotNorth[1] * d[1] + from.adRotNorth[2] * d[2];
    const double e = from.adRotEast[0] * d[0] + from.adRotEast[1] * d[1];
    const double u = from.adRotUp[0] * d[0] + from.adRotUp[1] * d[1] + from.adRotUp[2] * d[2];
    double azimuth = std::atan2(e, n) * RAD_TO_DEG;
    if (azimuth < 0.0) {
        azimuth += 360.0;
    }
    *azimuthDeg = azimuth;
    *distance = std::sqrt(n * n + e * e + u * u);
    *zenithDeg = *distance > 0.0 ? std::acos(u / *distance) * RAD_TO_DEG : 0.0;
}

// Gives north, east and up of p minus q, then the straight distance. The angle differences become
// metres through the radii at the mean latitude; 0.001 degrees of latitude near the equator are
// about 110.6 m.
int16_t blockDifference(const PosBlockT& p, const PosBlockT& q, double difference[4])
{
    const double mean = (p.adGeo[0] + q.adGeo[0]) / 2.0;
    difference[0] = meridianRadius(mean) * (p.adGeo[0] - q.adGeo[0]) * DEG_TO_RAD;
    difference[1] = normalRadius(mean) * std::cos(mean * DEG_TO_RAD) * (p.adGeo[1] - q.adGeo[1]) * DEG_TO_RAD;
    difference[2] = p.adGeo[2] - q.adGeo[2];
    const double dx = p.adXyz[0] - q.adXyz[0];
    const double dy = p.adXyz[1] - q.adXyz[1];
    const double dz = p.adXyz[2] - q.adXyz[2];
    difference[3] = std::sqrt(dx * dx + dy * dy + dz * dz);
    return 0;
}

// Fills one term per frequency. The offsets, projected onto the direction of the signal, are
// added, and the direction-dependent pattern is subtracted. The pattern comes from the grid or
// from the harmonics, never from both.
int16_t antennaCorrection(const EngineAntennaT& antenna, double zenithDeg, double azimuthDeg, double terms[2])
{
    terms[0] = 0.0;
    terms[1] = 0.0;
    const uint32_t flags = antenna.ulFlags;
    if (flags & EngineAntennaT::OFFSETS) {
        const double z = zenithDeg * DEG_TO_RAD;
        const double alpha = azimuthDeg * DEG_TO_RAD;
        for (int f = 0; f < 2; ++f) {
            terms[f] = antenna.afOffsets[f][2] * std::cos(z);
            if (!(flags & EngineAntennaT::NO_HORIZONTAL_OFFSETS)) {
                terms[f] += antenna.afOffsets[f][0] * std::sin(z) * std::cos(alpha) +
                            antenna.afOffsets[f][1] * std::sin(z) * std::sin(alpha);
            }
        }
    }
    // The declared sizes are held within the table, so the indices below cannot leave it.
    const int rows = std::clamp<int>(antenna.unAzimuths, 0, EngineAntennaT::ROWS);
    const int columns = std::clamp<int>(antenna.unZeniths, 0, EngineAntennaT::COLUMNS);
    if ((flags & EngineAntennaT::GRID) && rows > 0 && columns > 0) {
        const double z = std::clamp(zenithDeg, 0.0, 90.0);
        double alpha = std::fmod(azimuthDeg, 360.0);
        if (alpha < 0.0) {
            alpha += 360.0;
        }
        // The columns span 0 to 90 degrees and the rows 0 to 360, both ends included. With 10
        // columns the step is 10 degrees, and zenith 47 gives i = 4 and fz = 0.7.
        const double zenithStep = columns > 1 ? 90.0 / (columns - 1) : 90.0;
        const double azimuthStep = rows > 1 ? 360.0 / (rows - 1) : 360.0;
        const int i = std::min(static_cast<int>(z / zenithStep), columns - 1);
        // At the last column or row the neighbour is the same cell, so the interpolation adds
        // nothing there.
        const int iNext = std::min(i + 1, columns - 1);
        const int j = std::min(static_cast<int>(alpha / azimuthStep), rows - 1);
        const int jNext = std::min(j + 1, rows - 1);
        const double fz = z / zenithStep - i;
        const double fa = alpha / azimuthStep - j;
        const int blocks = (flags & EngineAntennaT::GRID_SECOND_BLOCK) ? 2 : 1;
        for (int b = 0; b < blocks; ++b) {
            auto v = [&](int r, int c) { return static_cast<double>(antenna.afTable[b][r][c]); };
            // Interpolates along the zenith in two neighbouring azimuth rows, then between these
            // two results.
            const double v1 = v(j, i) + fz * (v(j, iNext) - v(j, i));
            const double v2 = v(jNext, i) + fz * (v(jNext, iNext) - v(jNext, i));
            terms[b] -= v1 + fa * (v2 - v1);
        }
    } else if ((flags & EngineAntennaT::HARMONICS) && !(flags & EngineAntennaT::GRID)) {
        // The factor is twice a degree in radians, so zenith angles from 0 to 90 degrees cover the
        // full range 0 to pi of the polar angle.
        const double theta = zenithDeg * 0.03490658503988659;
        const double lambda = azimuthDeg * DEG_TO_RAD;
        const bool normalise = (flags & EngineAntennaT::HARMONICS_NORMALISED) != 0;
        const int blocks = (flags & EngineAntennaT::HARMONICS_SECOND_BLOCK) ? 2 : 1;
        const int degrees = std::min<int>(antenna.unZeniths, EngineAntennaT::COLUMNS);
        const int coefficientRows = std::min<int>(antenna.unAzimuths, EngineAntennaT::ROWS);
        for (int b = 0; b < blocks; ++b) {
            double sum = 0.0;
            for (int n = 1; n <= degrees; ++n) {
                for (int k = 0; k < coefficientRows; ++k) {
                    // The orders are centred on the middle row: with 5 rows, k = 0 to 4 stands for
                    // m = -2 to 2. Orders beyond the degree have no function and are skipped.
                    const int m = k - (antenna.unAzimuths + 1) / 2 + 1;
                    if (std::abs(m) <= n) {
                        sum += legendre(theta, lambda, n, m, normalise) * antenna.afTable[b][k][n - 1];
                    }
                }
            }
            terms[b] -= sum;
        }
    }
    return 0;
}

// Values up to 20! are exact in a double; larger ones are multiplied on from there and rounded. A
// negative n gives 1.
double factorial(int n)
{
    static const double table[21] = {1.0,
                                     1.0,
                                     2.0,
                                     6.0,
                                     24.0,
                                     120.0,
                                     720.0,
                                     5040.0,
                                     40320.0,
                                     362880.0,
                                     3628800.0,
                                     39916800.0,
                                     479001600.0,
                                     6227020800.0,
                                     87178291200.0,
                                     1307674368000.0,
                                     20922789888000.0,
                                     355687428096000.0,
                                     6402373705728000.0,
                                     121645100408832000.0,
                                     2432902008176640000.0};
    if (n <= 20) {
        return n < 0 ? 1.0 : table[n];
    }
    double value = table[20];
    for (int i = 21; i <= n; ++i) {
        value *= i;
    }
    return value;
}

// Gives the associated Legendre function of cos(theta) times cos(m * lambda), or times sin(m *
// lambda) for a negative order. The angles are in radians.
double legendre(double theta, double lambda, int degree, int order, bool normalise)
{
    const int m = std::abs(order);
    if (degree < m) {
        return 0.0;
    }
    const double x = std::cos(theta);
    const double s = std::fabs(std::sin(theta));
    double pmm = 1.0;
    // Starts with the function whose degree equals the order; the recurrence below then raises the
    // degree by one each time. For degree 2 and order 0 it goes 1, x, (3 * x * x - 1) / 2.
    for (int i = 1; i <= m; ++i) {
        pmm *= (2.0 * i - 1.0) * s;
    }
    double value = pmm;
    if (degree > m) {
        double previous = pmm;
        double current = x * (2.0 * m + 1.0) * pmm;
        for (int l = m + 2; l <= degree; ++l) {
            const double next = (x * (2.0 * l - 1.0) * current - (l + m - 1.0) * previous) / (l - m);
            previous = current;
            current = next;
        }
        value = current;
    }
    if (normalise) {
        // The factor 2 applies to all orders but zero, the usual full normalisation of spherical
        // harmonics.
        value *= std::sqrt(factorial(degree - m) * (m == 0 ? 1.0 : 2.0) * (2.0 * degree + 1.0) / factorial(degree + m));
    }
    return value * (order >= 0 ? std::cos(m * lambda) : std::sin(m * lambda));
}

// Considers only the first 100 entries, and of these only the ones marked in use. The values are
// sorted in a copy, so the caller's order stays. Having none in use gives 0, which cannot be told
// from a true median of 0.
double median(int count, const uint8_t* use, const double* values)
{
    double used[100];
    int k = 0;
    for (int i = 0; i < count && i < 100; ++i) {
        if (use[i] != 0) {
            used[k++] = values[i];
        }
    }
    if (k == 0) {
        return 0.0;
    }
    std::stable_sort(used, used + k);
    // An even number of values gives the mean of the middle two: 1, 2, 3, 8 yields 2.5.
    return (k % 2 == 1) ? used[k / 2] : (used[k / 2 - 1] + used[k / 2]) / 2.0;
}

} // namespace POS::CAL
