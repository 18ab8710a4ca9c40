#pragma once
// Implementation object of CVT::MapProjectionC.

#include "CVT_MapProjection.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

class ProjectionImplC;
class EllipsoidImplC;

class MapProjectionImplC : public API::ImplObjectC {
public:
    MapProjectionImplC() = default;
    MapProjectionImplC(const ProjectionImplC* projection, const EllipsoidImplC* ellipsoid)
        : m_projection(projection), m_ellipsoid(ellipsoid)
    {
    }
    MapProjectionImplC(const MapProjectionImplC& other) = default;
    MapProjectionImplC& operator=(const MapProjectionImplC& other) = default;
    ~MapProjectionImplC() override;

    API::BaseC* GetApiBase() const override;

    void geo2Grid(double lat, double lon, double& north, double& east);
    void grid2Geo(double north, double east, double& lat, double& lon);
    double convergence(bool isGrid, double c1, double c2);
    double posScaleFactor(bool isGrid, double c1, double c2);
    double hgtScaleFactor(bool isGrid, double c1, double c2, double h);

private:
    // Latitude and longitude of a point given either way; runs the forward
    // calculation on it so that the stored point values are those of the point.
    void calculateAt(bool isGrid, double c1, double c2);

    // Not owned: the definition and the ellipsoid outlive the calculator.
    const ProjectionImplC* m_projection = nullptr;
    const EllipsoidImplC* m_ellipsoid = nullptr;
    PointFactorsT m_factors;
    double m_hgtScaleFactor = 1.0;
};

} // namespace CVT
