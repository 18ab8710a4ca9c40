#pragma once
// Transverse Mercator (and UTM through derived parameters) on an ellipsoid.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class TransverseMercatorCalcC {
public:
    static void validate(const TransverseMercatorPrjParamImplC& p, PrjDirectionT direction);
    static void validateUtm(const UtmPrjParamImplC& p, PrjDirectionT direction);
    // The transverse Mercator parameters of a UTM zone (not validated).
    static TransverseMercatorPrjParamImplC utmParameters(const UtmPrjParamImplC& p);

    TransverseMercatorCalcC(const TransverseMercatorPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    // Throws 21 for a point more than about one degree beyond the half zone width.
    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    // The same without the point's scale and convergence.
    void geo2Grid(double lat, double lon, double& north, double& east) const;
    // The inverse of geo2Grid to SERIES_GOOD_TO wherever the zone reaches:
    // the inverse series, refined to REFINED_TO where the terms they leave
    // out may reach SERIES_GOOD_TO.
    void grid2Geo(double north, double east, double& lat, double& lon) const;

    static constexpr double SERIES_GOOD_TO = 5e-5; // m
    static constexpr double REFINED_TO = 1e-6;     // m
    static constexpr double SETTLED_IN_ONE_STEP = 1e-2; // m of the series' miss
    static constexpr int MOST_REFINEMENTS = 6;

private:
    // What the inverse series give beside the point: how far (m) the first
    // terms they leave out may take it, and the footpoint latitude with its
    // sine and cosine.
    struct SeriesAnswerT {
        double miss;
        double footpoint;
        double sinFootpoint;
        double cosFootpoint;
    };
    SeriesAnswerT inverseSeries(double north, double east, double& lat, double& lon) const;
    // What the forward series of a point are made of.
    struct PointTermsT {
        double dl;     // longitude from the central meridian
        double s;      // sin φ
        double cosLat; // cos φ
        double nPhi;   // radius of curvature in the prime vertical
        double t;      // tan² φ
        double c;      // e'² cos² φ
        double al2;    // (cos φ · dl)²
        double al;     // cos φ · dl
    };
    PointTermsT pointTerms(double lat, double lon) const;
    PointTermsT pointTerms(double lon, double sinLat, double cosLat) const;
    void gridOf(double lat, const PointTermsT& k, double& north, double& east) const;
    PointFactorsT factorsOf(const PointTermsT& k) const;

    // Meridian arc from sin φ and cos φ.
    double meridianArc(double phi, double sinPhi, double cosPhi) const;

    const TransverseMercatorPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
    // Meridian arc in units of a/(1+n): m_a·φ + Σ c[k]·sin(2(k+1)φ).
    double m_a;
    SineSeries4C m_series;
    // Latitude from the rectifying latitude μ: μ + Σ c[k]·sin(2(k+1)μ).
    SineSeries4C m_footpointSeries;
    double m_m0;
    // Factors of every point, taken once: a/(1+n), 1/m_a, μ per metre of
    // northing and 1/(k0·a).
    double m_arcScale;
    double m_inverseA;
    double m_muPerMetre;
    double m_inverseK0A;
};

} // namespace CVT
