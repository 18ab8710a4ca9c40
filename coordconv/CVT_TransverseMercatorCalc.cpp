#include "CVT_TransverseMercatorCalc.h"

#include "CVT_Error.h"

namespace CVT {

namespace {

// A point may lie this far (about one degree) beyond the half zone width.
constexpr double kZoneTolerance = 0.01745329251994;

std::array<double, 4> meridianArcSeries(double n)
{
    const double n2 = n * n;
    const double n4 = n2 * n2;
    return {-1.5 * (n - 0.125 * n2 * n), 0.9375 * (n2 - 0.25 * n4), -0.7291666666666666 * n2 * n, 0.615234375 * n4};
}

std::array<double, 4> footpointSeries(double n)
{
    const double n2 = n * n;
    const double n4 = n2 * n2;
    return {1.5 * n - 0.84375 * n2 * n, 1.3125 * n2 - 1.71875 * n4, 1.5729166666666665 * n2 * n, 2.142578125 * n4};
}

} // namespace

void TransverseMercatorCalcC::validate(const TransverseMercatorPrjParamImplC& p, PrjDirectionT direction)
{
    const bool forward = direction == PrjDirectionT::Forward;
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Transverse Mercator Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter(forward ? "Invalid Transverse Mercator Projection Parameter:Central Meridian"
                                      : "Invalid Transverse Mercator Projection Parameter: Central Meridian");
    }
    // The scale factor itself is tested: a negative one mirrors the grid and
    // is no valid definition.
    if (outsideRange(p.scale0, 0.9, 1.1)) {
        throwInvalidParameter(forward ? "Invalid Transverse Mercator Projection Parameter:Scale Factor"
                                      : "Invalid Transverse Mercator Projection Parameter: Scale Factor");
    }
    if (p.zoneWidth <= 0.0 || p.zoneWidth > 2.001 * kPi) {
        throwInvalidParameter(forward ? "Invalid Transverse Mercator Projection Parameter:zone width"
                                      : "Invalid Transverse Mercator Projection Parameter: zone width");
    }
}

void TransverseMercatorCalcC::validateUtm(const UtmPrjParamImplC& p, PrjDirectionT direction)
{
    if (p.zoneNumber < 1 || p.zoneNumber > 60) {
        throwInvalidParameter(direction == PrjDirectionT::Forward
                                  ? "Invalid Universe Transverse Mercator Projection Parameter: zone number"
                                  : "Invalid Universal Transverse Mercator Projection Parameter");
    }
}

TransverseMercatorPrjParamImplC TransverseMercatorCalcC::utmParameters(const UtmPrjParamImplC& p)
{
    TransverseMercatorPrjParamImplC tm;
    tm.falseE = 500000.0;
    tm.falseN = p.hemisphere != UtmPrjParamC::Northern ? 10000000.0 : 0.0;
    tm.phi0 = 0.0;
    tm.lambda0 = (6.0 * p.zoneNumber - 183.0) * kPi * 0.005555555555555556;
    tm.scale0 = 0.9996;
    tm.zoneWidth = kPi * 0.03333333333333333;
    return tm;
}

TransverseMercatorCalcC::TransverseMercatorCalcC(const TransverseMercatorPrjParamImplC& p,
                                                 const EllipsoidShapeC& ellipsoid)
    : m_p(p),
      m_ell(ellipsoid),
      m_a((0.015625 * ellipsoid.n * ellipsoid.n + 0.25) * ellipsoid.n * ellipsoid.n + 1.0),
      m_series(meridianArcSeries(ellipsoid.n)),
      m_footpointSeries(footpointSeries(ellipsoid.n))
{
    const double n = ellipsoid.n;
    m_arcScale = ellipsoid.a / (1.0 + n);
    m_inverseA = 1.0 / m_a;
    m_muPerMetre = (1.0 + n) / (m_a * ellipsoid.a * p.scale0);
    m_inverseK0A = 1.0 / (p.scale0 * ellipsoid.a);
    m_m0 = p.phi0 == 0.0 ? 0.0 : meridianArc(p.phi0, std::sin(p.phi0), std::cos(p.phi0)) * p.scale0;
}

double TransverseMercatorCalcC::meridianArc(double phi, double sinPhi, double cosPhi) const
{
    return m_arcScale * (m_a * phi + m_series.ofSineCosine(sinPhi, cosPhi));
}

TransverseMercatorCalcC::PointTermsT TransverseMercatorCalcC::pointTerms(double lat, double lon) const
{
    double s = 0.0;
    double cosLat = 0.0;
    sineAndCosine(lat, s, cosLat);
    return pointTerms(lon, s, cosLat);
}

TransverseMercatorCalcC::PointTermsT TransverseMercatorCalcC::pointTerms(double lon, double s, double cosLat) const
{
    const double dl = normalizedLongitudeDifference(lon, m_p.lambda0);
    if (std::fabs(dl) - kZoneTolerance > m_p.zoneWidth / 2.0) {
        throwOutside("Point outside zone width");
    }
    const double nPhi = m_ell.a / std::sqrt(1.0 - m_ell.e2 * s * s);
    const double tanLat = s / cosLat;
    const double al = cosLat * dl;
    return {dl, s, cosLat, nPhi, tanLat * tanLat, m_ell.ep2 * cosLat * cosLat, al * al, al};
}

// The series below are in Horner form in the square of the distance from the
// central meridian (al², d²), with their divisors as factors.
void TransverseMercatorCalcC::gridOf(double lat, const PointTermsT& k, double& north, double& east) const
{
    const double k0 = m_p.scale0;
    const double t = k.t;
    const double c = k.c;
    const double al2 = k.al2;
    east = m_p.falseE
        + k0 * k.nPhi * k.al
            * (1.0
               + al2
                   * ((1.0 - t + c) * 0.16666666666666666
                      + (5.0 - 18.0 * t + t * t + 14.0 * c - 58.0 * c * t) * al2 * 0.008333333333333333));
    north = m_p.falseN
        + k0
            * (meridianArc(lat, k.s, k.cosLat)
               + k.nPhi * k.s * k.dl * k.al
                   * (0.5
                      + al2
                          * ((5.0 - t + 9.0 * c + 4.0 * c * c) * 0.041666666666666664
                             + (61.0 - 58.0 * t + t * t + 270.0 * c - 330.0 * c * t) * al2 * 0.001388888888888889)))
        - m_m0;
}

void TransverseMercatorCalcC::geo2Grid(double lat, double lon, double& north, double& east) const
{
    gridOf(lat, pointTerms(lat, lon), north, east);
}

void TransverseMercatorCalcC::geo2Grid(double lat, double lon, double& north, double& east,
                                       PointFactorsT& factors) const
{
    const PointTermsT k = pointTerms(lat, lon);
    gridOf(lat, k, north, east);
    factors = factorsOf(k);
}

PointFactorsT TransverseMercatorCalcC::factorsOf(const PointTermsT& k) const
{
    const double t = k.t;
    const double c = k.c;
    const double al2 = k.al2;
    PointFactorsT factors;
    factors.scale = m_p.scale0
        * (1.0
           + al2
               * ((1.0 + c) * 0.5
                  + al2
                      * ((5.0 - 4.0 * t + 42.0 * c + 13.0 * c * c - 28.0 * m_ell.ep2) * 0.041666666666666664
                         + (61.0 - 148.0 * t + 16.0 * t * t) * al2 * 0.001388888888888889)));
    factors.convergence = k.dl * k.s
        * (1.0 + al2 * ((1.0 + 3.0 * c + 2.0 * c * c) * 0.3333333333333333 + (2.0 - t) * al2 * 0.06666666666666667));
    return factors;
}

void TransverseMercatorCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    // The inverse series undo the forward ones only near the central
    // meridian and drift apart further out, the faster the nearer the pole
    // (0.12 m at 6.9 degrees and 46 N, 15 mm at 5.7 degrees and 80 N,
    // kilometres at 30 degrees). Where the first terms they leave out may
    // come to SERIES_GOOD_TO, the series' answer starts Newton steps on the
    // forward series, so that a point taken into the grid comes back to the
    // millimetre wherever the zone reaches.
    const SeriesAnswerT answer = inverseSeries(north, east, lat, lon);
    const double seriesMiss = answer.miss;
    if (seriesMiss < SERIES_GOOD_TO) {
        return;
    }
    // The map is conformal: near the point a step of dφ and dλ goes to the
    // grid as k·(M·dφ, N·cos φ·dλ) turned by the convergence γ (true north
    // lies γ west of grid north east of the central meridian), so the step's
    // derivatives come with the point's forward evaluation. The series'
    // scale and convergence follow the series' own derivatives closely within
    // a few degrees of the meridian; further out, where a step so taken gains
    // less than a factor 1000, the derivatives are taken by differences.
    try {
        // The series' latitude lies near the footpoint latitude: its sine and
        // cosine by the angle sum from the footpoint's.
        const double belowFootpoint = answer.footpoint - lat;
        double sinLat = 0.0;
        double cosLat = 0.0;
        if (std::fabs(belowFootpoint) <= kSmallAngle) {
            double sinBelow = 0.0;
            double cosBelow = 0.0;
            smallAngleSineAndCosine(belowFootpoint, sinBelow, cosBelow);
            sinLat = answer.sinFootpoint * cosBelow - answer.cosFootpoint * sinBelow;
            cosLat = answer.cosFootpoint * cosBelow + answer.sinFootpoint * sinBelow;
        } else {
            sineAndCosine(lat, sinLat, cosLat);
        }
        double lastMissSquared = 0.0;
        bool conformalStep = true;
        for (int step = 0; step < MOST_REFINEMENTS; ++step) {
            const PointTermsT k = step == 0 ? pointTerms(lon, sinLat, cosLat) : pointTerms(lat, lon);
            double n = 0.0, e = 0.0;
            gridOf(lat, k, n, e);
            const double dN = north - n;
            const double dE = east - e;
            // Compared squared: the miss itself is never needed.
            const double missSquared = dN * dN + dE * dE;
            if (missSquared < REFINED_TO * REFINED_TO) {
                return;
            }
            conformalStep = conformalStep && (step == 0 || missSquared < 1e-6 * lastMissSquared);
            lastMissSquared = missSquared;
            if (conformalStep) {
                const PointFactorsT f = factorsOf(k);
                double sinGamma = 0.0;
                double cosGamma = 0.0;
                anyAngleSineAndCosine(f.convergence, sinGamma, cosGamma);
                // Meridian radius M = N·(1 − e²)/(1 − e²·sin²φ).
                const double meridianRadius = k.nPhi * (1.0 - m_ell.e2) / (1.0 - m_ell.e2 * k.s * k.s);
                lat += (cosGamma * dN - sinGamma * dE) / (f.scale * meridianRadius);
                lon += (sinGamma * dN + cosGamma * dE) / (f.scale * k.nPhi * k.cosLat);
                // From within a centimetre one such step leaves the point
                // far nearer than REFINED_TO: no evaluation to check it.
                if (seriesMiss < SETTLED_IN_ONE_STEP) {
                    return;
                }
                continue;
            }
            double nPhi = 0.0, ePhi = 0.0, nLambda = 0.0, eLambda = 0.0;
            constexpr double h = 1e-7; // rad: about 0.6 m, where the series are smooth to well below that
            geo2Grid(lat + h, lon, nPhi, ePhi);
            geo2Grid(lat, lon + h, nLambda, eLambda);
            const double a = (nPhi - n) / h, b = (nLambda - n) / h;
            const double c = (ePhi - e) / h, d = (eLambda - e) / h;
            const double determinant = a * d - b * c;
            if (!(std::fabs(determinant) > 0.0)) {
                return;
            }
            lat += (d * dN - b * dE) / determinant;
            lon += (a * dE - c * dN) / determinant;
        }
    } catch (const ErrorC&) {
        // A step beyond the zone: the series' answer stands.
    }
}

TransverseMercatorCalcC::SeriesAnswerT TransverseMercatorCalcC::inverseSeries(double north, double east, double& lat,
                                                                              double& lon) const
{
    const double mu = (north - m_p.falseN + m_m0) * m_muPerMetre;
    // Footpoint latitude: the fixed point of φ = μ − S(φ)/m_a. Started from
    // the inverse series of μ (within about 1e-14 rad of it) the iteration
    // settles in one step instead of five. One sine-cosine pair serves the
    // whole of it: the start lies less than 0.01 rad from μ (any ellipsoid of
    // a flattening below about 1/150), its sine and cosine follow from μ's by
    // the angle sum with the series of the difference, and those of the
    // settled latitude from the start's by the last step (at most 1e-10 rad:
    // the next terms are below 1e-20).
    double sinMu = 0.0;
    double cosMu = 0.0;
    sineAndCosine(mu, sinMu, cosMu);
    const double offset = m_footpointSeries.ofSineCosine(sinMu, cosMu);
    double from = mu + offset; // the latitude the last step started from, its sine and cosine
    double sinFrom = 0.0;
    double cosFrom = 0.0;
    if (std::fabs(offset) <= kSmallAngle) {
        double sinOffset = 0.0;
        double cosOffset = 0.0;
        smallAngleSineAndCosine(offset, sinOffset, cosOffset);
        sinFrom = sinMu * cosOffset + cosMu * sinOffset;
        cosFrom = cosMu * cosOffset - sinMu * sinOffset;
    } else {
        sineAndCosine(from, sinFrom, cosFrom);
    }
    double phi1 = mu - m_series.ofSineCosine(sinFrom, cosFrom) * m_inverseA;
    if (std::fabs(phi1 - from) > 1e-10) {
        phi1 = iterateUntilStable(phi1, 1e-10, [&](double phi) {
            from = phi;
            sineAndCosine(phi, sinFrom, cosFrom);
            return mu - m_series.ofSineCosine(sinFrom, cosFrom) * m_inverseA;
        });
    }
    const double step = phi1 - from;
    const double sin1 = sinFrom + cosFrom * step;
    const double cos1 = cosFrom - sinFrom * step;
    const double inverseCos1 = 1.0 / cos1;
    const double tan1 = sin1 * inverseCos1;
    const double c1 = m_ell.ep2 * cos1 * cos1;
    const double t1 = tan1 * tan1;
    // (east − E0)/(k0·N(φ1)) with N = a/√(1 − e²·sin²φ1).
    const double d = (east - m_p.falseE) * std::sqrt(1.0 - m_ell.e2 * sin1 * sin1) * m_inverseK0A;
    const double d2 = d * d;

    lat = phi1
        - tan1 * d2
            * ((1.0 + c1) * 0.5
               - d2
                   * ((5.0 + 3.0 * t1 + 6.0 * c1 - 6.0 * t1 * c1 - 3.0 * c1 * c1 - 9.0 * t1 * c1 * c1)
                          * 0.041666666666666664
                      - (61.0 + 90.0 * t1 + 45.0 * t1 * t1 + 107.0 * c1 - 162.0 * t1 * c1 - 45.0 * t1 * t1 * c1) * d2
                          * 0.001388888888888889));
    lon = m_p.lambda0
        + d
            * (1.0
               - d2
                   * ((1.0 + 2.0 * t1 + c1) * 0.16666666666666666
                      - (5.0 + 6.0 * c1 + 28.0 * t1 + 24.0 * t1 * t1 + 8.0 * t1 * c1) * d2 * 0.008333333333333333))
            * inverseCos1;
    // The first terms left out, in metres on the ground: d⁷ of the longitude
    // and d⁸ of the latitude.
    const double d6 = d2 * d2 * d2;
    const double miss = m_ell.a * d6
        * (std::fabs(d) * (61.0 + t1 * (662.0 + t1 * (1320.0 + 720.0 * t1))) * 1.984126984126984e-4
           + std::fabs(tan1) * d2 * (1385.0 + t1 * (3633.0 + t1 * (4095.0 + 1575.0 * t1))) * 2.48015873015873e-5);
    return {miss, phi1, sin1, cos1};
}

} // namespace CVT
