#pragma once
// Hotine oblique Mercator on the ellipsoid: the skew coordinates counted from
// the centre (oblique Mercator) or rotated onto the grid and counted from the
// natural origin (rectified skew orthomorphic).

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class ObliqueMercatorCalcC {
public:
    enum class GridT {
        SkewFromCentre, // unrotated, northing counted from the centre
        RotatedByAzimuth, // rotated by the azimuth of the central line
        RotatedBySkewAngle, // rotated by the skew angle
    };

    // The range checks shared by both kinds and the first zone of Alaska.
    static void validate(const SkewOrthoFieldsT& p);

    // Derives the constants; throws 20 for a centre on the equator or a pole
    // and for an impossible angle.
    ObliqueMercatorCalcC(const SkewOrthoFieldsT& p, GridT grid, const EllipsoidShapeC& ellipsoid,
                         PrjDirectionT direction);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double t(double phi) const;

    const SkewOrthoFieldsT& m_p;
    const EllipsoidShapeC& m_ell;
    GridT m_grid;
    double m_bigA;
    double m_bigB;
    double m_h;
    double m_gamma0;
    double m_lambda0;
    double m_uc;
    double m_rotation;
};

} // namespace CVT
