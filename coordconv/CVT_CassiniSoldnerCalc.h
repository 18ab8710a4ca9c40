#pragma once
// Cassini-Soldner projection by its series in the longitude difference.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class CassiniSoldnerCalcC {
public:
    // Validates the definition.
    CassiniSoldnerCalcC(const CassiniSoldnerPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    // The point scale factor left in `factors` is the scale along grid north,
    // the only direction in which this projection is not true to scale.
    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double meridianArc(double phi) const;

    const CassiniSoldnerPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
    double m_m1;
    double m_m2;
    double m_m3;
    double m_m4;
    double m_arc0;
};

} // namespace CVT
