// The functions of MAT_Survey.h that need the ellipsoid, the sun or the
// active coordinate system.
#include "mathkit/MAT_Survey.h"

#include "mathkit/MAT_Plane.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Error.h"
#include "CVT_MapProjection.h"
#include "CVT_Projection.h"

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>

namespace MAT {

using namespace PLANE;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180;

constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_F = 1 / 298.257223563;

// Length in the unit of the semi-major axis, and the azimuth in radians at the first point,
// clockwise from north.
struct GeodesicT {
    double distance;
    double azimuth;
};

// Geodesic between two points of an ellipsoid by Vincenty's inverse
// formulae; nothing when the iteration does not settle (nearly antipodal).
std::optional<GeodesicT> geodesicInverse(double lat1, double lon1, double lat2, double lon2, double a, double f)
{
    const double b = a * (1 - f);
    // Vincenty's formulae work on the auxiliary sphere, so both geodetic latitudes are first
    // turned into reduced latitudes.
    const double u1 = std::atan((1 - f) * std::tan(lat1));
    const double u2 = std::atan((1 - f) * std::tan(lat2));
    const double sinU1 = std::sin(u1), cosU1 = std::cos(u1), sinU2 = std::sin(u2), cosU2 = std::cos(u2);
    const double l = lon2 - lon1;
    double lambda = l;
    double sinSigma = 0, cosSigma = 0, sigma = 0, cos2Alpha = 0, cos2SigmaM = 0;
    for (int iteration = 0;; ++iteration) {
        // Close to antipodal points lambda may swing without settling; the limit ends the loop and
        // the caller reports the line as not computable.
        if (iteration == 200) {
            return std::nullopt;
        }
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        sinSigma = std::hypot(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
        // Coinciding points have no direction, and the division by sinSigma below would fail, so
        // they leave here with zero distance and azimuth.
        if (sinSigma == 0) {
            return GeodesicT{0, 0};
        }
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cos2Alpha = 1 - sinAlpha * sinAlpha;
        cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0; // on the equator
        const double c = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda = l + (1 - c) * f * sinAlpha *
                         (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // A change of 1e-13 radians is about 0.0006 mm on the earth's surface (6378137 m times
        // 1e-13).
        if (std::fabs(lambda - previous) < 1e-13) {
            break;
        }
    }
    // uSq is the squared second eccentricity scaled by cos2Alpha; bigA and bigB are series in it
    // that turn the arc on the sphere into a length on the ellipsoid.
    const double uSq = cos2Alpha * (a * a - b * b) / (b * b);
    const double bigA = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
    const double bigB = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
    const double deltaSigma =
        bigB * sinSigma *
        (cos2SigmaM + bigB / 4 *
                          (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                           bigB / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
    const double azimuth = std::atan2(cosU2 * std::sin(lambda), cosU1 * sinU2 - sinU1 * cosU2 * std::cos(lambda));
    return GeodesicT{b * bigA * (sigma - deltaSigma), normalise(azimuth)};
}

// The position as WGS84 latitude and longitude, converted through the
// active coordinate system when it is in another system.
std::optional<std::pair<double, double>> wgs84LatLon(const SDI::PositionC& pos)
{
    const SDI::CoordinateReferenceSystemC& crs = pos.GetCRS();
    // A position already in the target system needs no active coordinate system, so this case
    // works even when none can be used.
    if (crs.GetSystemKind() == SYSTEM_ELLIPSOIDAL && crs.GetDatumKind() == DATUM_WGS84) {
        return std::pair{pos.GetCoords().GetOrd1(), pos.GetCoords().GetOrd2()};
    }
    try {
        CVT::ActiveCoordSysC system;
        // The copy only provides an object for the conversion to fill; the caller's position stays
        // as it is.
        SDI::PositionC wgs(pos);
        system.Convert2WGS84EllipsoidalPosition(pos, wgs);
        return std::pair{wgs.GetCoords().GetOrd1(), wgs.GetCoords().GetOrd2()};
    } catch (const CVT::ErrorC&) {
        return std::nullopt;
    }
}

// A WGS84 position as latitude, longitude (radians) and ellipsoidal
// height: an ellipsoidal one as it is, an earth-centred cartesian one
// (X, Y, Z) converted; none for any other kind.
std::optional<std::array<double, 3>> wgs84Ellipsoidal(const SDI::PositionC& pos)
{
    const SDI::CoordinateReferenceSystemC& crs = pos.GetCRS();
    const std::array<double, 3> ords{pos.GetCoords().GetOrd1(), pos.GetCoords().GetOrd2(), pos.GetCoords().GetOrd3()};
    // Unlike wgs84LatLon, nothing is converted between datums here: a position on another datum
    // gives no result, even when it is ellipsoidal.
    if (crs.GetDatumKind() != DATUM_WGS84) {
        return std::nullopt;
    }
    if (crs.GetSystemKind() == SYSTEM_ELLIPSOIDAL) {
        return ords;
    }
    if (crs.GetSystemKind() == SYSTEM_CARTESIAN) {
        std::array<double, 3> ellipsoidal{};
        CVT::EllipsoidShapeC::wgs84().toEllipsoidal(ords.data(), ellipsoidal.data());
        return ellipsoidal;
    }
    return std::nullopt;
}

// Reduction of grid distances by the active coordinate system: the mean
// scale factor of its projection along a line (Simpson's rule over the
// ends and the middle; 1 without a projection) and the Gaussian radius
// sqrt(M N) of its ellipsoid at the line's middle (without a projection,
// where no latitude is known, the mean radius (2a + b) / 3).
struct ReductionT {
    double scale = 1.0;
    double radius = 0.0;
};

std::optional<ReductionT> reductionAlong(PointT from, PointT to)
{
    try {
        CVT::ActiveCoordSysC system;
        CVT::EllipsoidC* ellipsoid = system.GetRefEllipsoid();
        // Without a reference ellipsoid the WGS84 figures stand in, so a mean radius is still
        // available.
        const double a = ellipsoid != nullptr ? ellipsoid->GetSemiMajorAxis() : WGS84_A;
        const double f = ellipsoid != nullptr ? ellipsoid->GetFlattening() : WGS84_F;
        CVT::ProjectionC* projection = system.GetProjection();
        ReductionT reduction;
        if (projection == nullptr || ellipsoid == nullptr || projection->GetProjectionKind() == CVT::PrjUndefined) {
            // With b = a(1 - f), (2a + b) / 3 becomes a(3 - f) / 3; for WGS84 that is about
            // 6371008.8 m. The scale keeps its default of 1.
            reduction.radius = a * (3 - f) / 3;
            return reduction;
        }
        CVT::MapProjectionC calculator(projection, ellipsoid);
        const PointT middle = 0.5 * (from + to);
        // Simpson's weights 1, 4, 1 over 6 catch the curved change of scale along the line, which
        // the ends alone would miss. The flag true says that the arguments are grid northing and
        // easting.
        reduction.scale = (calculator.GetPosScaleFactor(true, from.n, from.e) +
                           4 * calculator.GetPosScaleFactor(true, middle.n, middle.e) +
                           calculator.GetPosScaleFactor(true, to.n, to.e)) / 6;
        double lat = 0, lon = 0;
        calculator.Grid2Geo(middle.n, middle.e, lat, lon);
        // With M = a(1 - e2) / w^1.5 and N = a / w^0.5, the root of M N reduces to a sqrt(1 - e2)
        // / w.
        const double e2 = f * (2 - f);
        const double w = 1 - e2 * std::sin(lat) * std::sin(lat);
        reduction.radius = a * std::sqrt(1 - e2) / w; // sqrt(M N)
        return reduction;
    } catch (const CVT::ErrorC&) {
        return std::nullopt;
    }
}

// Ground (kind 2) or ellipsoid (kind 4) distance per metre of grid
// distance at the mean height `height`; 1 for the grid.
double kindPerGrid(DistanceKindT kind, const ReductionT& r, double height)
{
    if (kind == DIST_REDUCED) {
        return 1 / r.scale;
    }
    if (kind == DIST_GROUND) {
        // Dividing by the scale leads from grid to ellipsoid, and (radius + height) / radius lifts
        // the result to the ground. With scale 0.9996, radius 6371000 and height 500, 1000 m of
        // grid are about 1000.400 m on the ellipsoid and 1000.479 m on the ground.
        return (r.radius + height) / (r.radius * r.scale);
    }
    return 1.0;
}

// Only these kinds need the active coordinate system; other kinds keep the plain grid distance.
bool reduces(DistanceKindT kind) { return kind == DIST_REDUCED || kind == DIST_GROUND; }

// The mean height of the ends that have one; 0 when neither has.
double meanHeight(const SDI::PositionC& a, const SDI::PositionC& b)
{
    // An end without a height is left out of both sum and count: 400 and none give 400, not 200.
    const bool ha = hasHeight(a), hb = hasHeight(b);
    const double sum = (ha ? a.GetCoords().GetOrd3() : 0.0) + (hb ? b.GetCoords().GetOrd3() : 0.0);
    return ha || hb ? sum / ((ha ? 1 : 0) + (hb ? 1 : 0)) : 0.0;
}

} // namespace

// Computes the line between two positions. With computeOn 1 it is the WGS84 geodesic, and kind
// plays no part; otherwise it is the plane line between grid positions, reduced as kind asks. The
// grade is a zenith angle: 0 is up, PI/2 level, PI down. The return code tells which outputs carry
// a result, and the two unnamed numbers are ignored.
long Inverse(double& bearing, double& grade, double& slopeDist, double& horizDist, double& heightDiff,
             const SDI::PositionC& from, const SDI::PositionC& to, DistanceKindT kind, double, double, long computeOn)
{
    // The outputs are set before the first return, so each early exit leaves zeros and a level
    // grade rather than the caller's old values.
    bearing = slopeDist = horizDist = heightDiff = 0;
    grade = PI / 2;
    const SDI::CoordinateReferenceSystemC& a = from.GetCRS();
    const SDI::CoordinateReferenceSystemC& b = to.GetCRS();
    const bool heights = hasHeight(from) && hasHeight(to);
    // If either end has only a height, the line is vertical: straight up or down by the height
    // difference, with equal heights counted as up. Both heights are needed for it.
    if (a.GetSystemKind() == SYSTEM_HEIGHT_ONLY || b.GetSystemKind() == SYSTEM_HEIGHT_ONLY) {
        if (!heights) {
            return RC_NOT_COMPUTABLE;
        }
        heightDiff = to.GetCoords().GetOrd3() - from.GetCoords().GetOrd3();
        slopeDist = std::fabs(heightDiff);
        grade = heightDiff >= 0 ? 0.0 : PI;
        return RC_HEIGHT_ONLY;
    }
    double distance = 0, azimuth = 0;
    double fromHeight = from.GetCoords().GetOrd3();
    double toHeight = to.GetCoords().GetOrd3();
    if (computeOn == 1) {
        const std::optional<std::array<double, 3>> p = wgs84Ellipsoidal(from);
        const std::optional<std::array<double, 3>> q = wgs84Ellipsoidal(to);
        if (!p || !q) {
            return RC_NOT_COMPUTABLE;
        }
        const std::optional<GeodesicT> g = geodesicInverse((*p)[0], (*p)[1], (*q)[0], (*q)[1], WGS84_A, WGS84_F);
        if (!g) {
            return RC_NOT_COMPUTABLE;
        }
        distance = g->distance;
        azimuth = g->azimuth;
        // The heights are taken again from the converted positions, because the third ordinate of
        // a cartesian position is Z and not a height.
        fromHeight = (*p)[2];
        toHeight = (*q)[2];
    } else {
        if (a.GetSystemKind() != SYSTEM_GRID || b.GetSystemKind() != SYSTEM_GRID) {
            return RC_NOT_COMPUTABLE;
        }
        const PointT d = pointOf(to) - pointOf(from);
        distance = length(d);
        azimuth = bearingOf(d);
        // Coinciding points skip the reduction, so they are reported as the same position even
        // when no coordinate system is available.
        if (reduces(kind) && distance >= SAME_POSITION_TOLERANCE) {
            const std::optional<ReductionT> reduction = reductionAlong(pointOf(from), pointOf(to));
            if (!reduction) {
                return RC_NOT_COMPUTABLE;
            }
            distance *= kindPerGrid(kind, *reduction, meanHeight(from, to));
        }
    }
    if (heights) {
        // This is set before the distance test, so points one above the other return
        // RC_SAME_POSITION and still carry their height difference.
        heightDiff = toHeight - fromHeight;
    }
    if (distance < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    bearing = azimuth;
    horizDist = distance;
    slopeDist = std::hypot(distance, heightDiff);
    // The horizontal distance comes first in atan2 to give the angle from the zenith: 100 m across
    // and 100 m up give PI/4, with a slope of 141.42 m. Without heights the difference is 0, so
    // the grade is level and the slope equals the horizontal distance.
    grade = std::atan2(distance, heightDiff);
    return heights ? RC_PLANE_AND_HEIGHT : RC_PLANE;
}

// Stores the result of the other Inverse in a measurement. Only the two codes with a plane part
// keep their values; for the others, including RC_HEIGHT_ONLY, the fields become zero with a level
// grade, and the caller must go by the code.
long Inverse(SDI::RexaMeasDataC& meas, const SDI::PositionC& from, const SDI::PositionC& to, DistanceKindT kind,
             double, long computeOn)
{
    double bearing = 0, grade = 0, slope = 0, horizontal = 0, dh = 0;
    const long code = Inverse(bearing, grade, slope, horizontal, dh, from, to, kind, 0, 0, computeOn);
    const bool valid = code == RC_PLANE || code == RC_PLANE_AND_HEIGHT;
    meas.SetHorizontalAngle(valid ? bearing : 0.0);
    meas.SetVerticalAngle(valid ? grade : PI / 2);
    meas.SetSlopeDistance(valid ? slope : 0.0);
    meas.SetHorizontalDistance(valid ? horizontal : 0.0);
    meas.SetHeightDiff(valid ? dh : 0.0);
    return code;
}

// Sets out a point from a grid position by bearing and distance, where kind says on which surface
// the distance was measured. When it returns RC_HEIGHT_ONLY or RC_NOT_COMPUTABLE, out has not been
// touched.
long Traverse(SDI::PositionC& out, const SDI::PositionC& from, double horizDist, double bearing, bool withHeight,
              double heightDiff, DistanceKindT kind)
{
    const unsigned short dims = from.GetNumOfDimensions();
    if (from.GetCRS().GetSystemKind() == SYSTEM_HEIGHT_ONLY || dims < 2) {
        return RC_HEIGHT_ONLY;
    }
    if (!isGrid(from)) {
        return RC_NOT_COMPUTABLE;
    }
    // The copy lets the caller pass the same object as from and out; the start's system and height
    // are still read after out is assigned.
    const SDI::PositionC start(from);
    // A leg this short returns the start unchanged, without adding heightDiff. The absolute value
    // lets negative distances through, which run against the bearing.
    if (std::fabs(horizDist) < SAME_POSITION_TOLERANCE) {
        out = start;
        return RC_SAME_POSITION;
    }
    const PointT origin = pointOf(start);
    double grid = horizDist;
    // Inverse goes from grid to ground or ellipsoid, so here the factor divides. The ground
    // reduction uses the height halfway along the leg: start 500 and heightDiff 20 give 510, and a
    // start without height counts as 0.
    if (reduces(kind)) {
        // The scale along the leg depends on where it ends: a few rounds
        // settle it far below a millimetre.
        const double height = hasHeight(start) ? start.GetCoords().GetOrd3() + (withHeight ? heightDiff / 2 : 0.0) : 0.0;
        for (int round = 0; round < 4; ++round) {
            const std::optional<ReductionT> reduction = reductionAlong(origin, origin + grid * unit(bearing));
            if (!reduction) {
                return RC_NOT_COMPUTABLE;
            }
            // Each round starts again from horizDist, so the factor is applied once and does not
            // build up. For an ellipsoid distance of 1000 m at scale 0.9996, grid becomes 999.6.
            grid = horizDist / kindPerGrid(kind, *reduction, height);
        }
    }
    out = planeResult(start, origin + grid * unit(bearing));
    // A height difference needs a start height to build on; without one it is dropped and the code
    // says RC_PLANE.
    if (withHeight && hasHeight(start)) {
        out.SetCRS(start.GetCRS());
        out.GetCoords().SetOrd3(start.GetCoords().GetOrd3() + heightDiff);
        return RC_PLANE_AND_HEIGHT;
    }
    return RC_PLANE;
}

// Gives the angle between grid north and true north at the position. On false, gamma keeps the
// caller's value.
bool CalcMeridianConvergence(const SDI::PositionC& pos, double& gamma)
{
    try {
        CVT::ActiveCoordSysC system;
        CVT::ProjectionC* projection = system.GetProjection();
        CVT::EllipsoidC* ellipsoid = system.GetRefEllipsoid();
        if (projection == nullptr || ellipsoid == nullptr || projection->GetProjectionKind() == CVT::PrjUndefined) {
            return false;
        }
        CVT::MapProjectionC calculator(projection, ellipsoid);
        const SDI::CoordinateReferenceSystemC& crs = pos.GetCRS();
        // Local grid coordinates go straight to the calculator. Other positions are first
        // converted to local latitude and longitude, and the flag false tells the calculator so.
        if (crs.GetSystemKind() == SYSTEM_GRID && crs.GetDatumKind() == DATUM_LOCAL) {
            gamma = calculator.GetConvergence(true, pos.GetCoords().GetOrd1(), pos.GetCoords().GetOrd2());
            return true;
        }
        SDI::PositionC local(pos);
        system.Convert2LocalEllipsoidalPosition(pos, local);
        gamma = calculator.GetConvergence(false, local.GetCoords().GetOrd1(), local.GetCoords().GetOrd2());
        return true;
    } catch (const CVT::ErrorC&) {
        return false;
    }
}

// Takes latitude and longitude in radians, east positive, and returns the azimuth clockwise from
// north.
double SunAzimuth(double latitude, double longitude, std::time_t utc)
{
    // The sun's apparent place from the low-precision solar theory
    // (accurate to about 0.01 degree between 1950 and 2050).
    const double days = static_cast<double>(utc) / 86400.0;
    // Julian centuries since the epoch J2000.0; 2440587.5 is the Julian date of the Unix epoch.
    // For utc 946728000, days is 10957.5 and t is 0.
    const double t = (days + 2440587.5 - 2451545.0) / 36525.0;
    const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0) * DEG;
    const double m = (357.52911 + t * (35999.05029 - 0.0001537 * t)) * DEG;
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double centre = (std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                           std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289) * DEG;
    const double omega = (125.04 - 1934.136 * t) * DEG;
    // The last term corrects the true longitude for aberration and nutation, which gives the
    // apparent longitude.
    const double lambda = l0 + centre - (0.00569 + 0.00478 * std::sin(omega)) * DEG;
    // The mean obliquity is written as 23 degrees, 26 minutes and 21.448 seconds, less its slow
    // change with t.
    const double epsilon0 = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double epsilon = (epsilon0 + 0.00256 * std::cos(omega)) * DEG;
    const double declination = std::asin(std::sin(epsilon) * std::sin(lambda));
    const double y = std::pow(std::tan(epsilon / 2), 2);
    const double equationOfTime = y * std::sin(2 * l0) - 2 * e * std::sin(m) +
                                  4 * e * y * std::sin(m) * std::cos(2 * l0) - 0.5 * y * y * std::sin(4 * l0) -
                                  1.25 * e * e * std::sin(2 * m); // radians of hour angle
    // floor rather than truncation keeps the fraction positive before 1970: -0.25 days gives 0.75,
    // which is 18:00.
    const double dayFraction = days - std::floor(days);
    // At 12:00 UTC the bracket is 0, at 18:00 it is PI/2. The angle need not be brought into one
    // turn, since only its sine and cosine are used.
    const double hourAngle = (dayFraction * 2 * PI - PI) + equationOfTime + longitude;
    const double azimuthFromSouth = std::atan2(
        std::sin(hourAngle), std::cos(hourAngle) * std::sin(latitude) - std::tan(declination) * std::cos(latitude));
    // atan2 counts from south towards west, so half a turn is added to count from north. A sun due
    // south gives 0 there and PI here.
    return normalise(azimuthFromSouth + PI);
}

// Reads the system clock on each call, so the result holds for the moment of the call. On
// RC_NOT_COMPUTABLE, azimuth is left alone.
long CalcWGS84SunAzimuth(double& azimuth, const SDI::PositionC& pos)
{
    const std::optional<std::pair<double, double>> latLon = wgs84LatLon(pos);
    if (!latLon) {
        return RC_NOT_COMPUTABLE;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    azimuth = SunAzimuth(latLon->first, latLon->second, now);
    return RC_OK;
}

} // namespace MAT
