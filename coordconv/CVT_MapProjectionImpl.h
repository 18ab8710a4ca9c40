#pragma once
// Implementation object of CVT::MapProjectionC.

#include "CVT_MapProjection.h"
#include "CVT_ProjectionMath.h"

#include <memory>

namespace CVT {

class ProjectionImplC;
class EllipsoidImplC;

class MapProjectionImplC : public API::ImplObjectC {
public:
    MapProjectionImplC();
    MapProjectionImplC(const ProjectionImplC* projection, const EllipsoidImplC* ellipsoid);
    // A copy makes its own calculators.
    MapProjectionImplC(const MapProjectionImplC& other);
    MapProjectionImplC& operator=(const MapProjectionImplC& other);
    ~MapProjectionImplC() override;

    // Calculates on `projection` and `ellipsoid` from now on.
    void setDefinition(const ProjectionImplC* projection, const EllipsoidImplC* ellipsoid);
    const ProjectionImplC* projection() const { return m_projection; }
    const EllipsoidImplC* ellipsoid() const { return m_ellipsoid; }

    API::BaseC* GetApiBase() const override;

    void geo2Grid(double lat, double lon, double& north, double& east);
    void grid2Geo(double north, double east, double& lat, double& lon);
    double convergence(bool isGrid, double c1, double c2);
    double posScaleFactor(bool isGrid, double c1, double c2);
    double hgtScaleFactor(bool isGrid, double c1, double c2, double h);

private:
    class CalculatorC;

    // The calculator of the definition as it is now, for one direction: the
    // one made before while the definition has not changed since.
    const CalculatorC& calculator(PrjDirectionT direction);
    // A new calculator of the definition as it is now.
    [[gnu::noinline]] const CalculatorC& remake(PrjDirectionT direction);

    // Grid coordinates of a point; its scale and convergence to `factors`
    // when given.
    void project(double lat, double lon, double& north, double& east, PointFactorsT* factors);

    // Latitude and longitude of a point given either way; runs the forward
    // calculation on it so that the stored point values are those of the point.
    void calculateAt(bool isGrid, double c1, double c2);

    // Not owned: the definition and the ellipsoid outlive the calculator.
    const ProjectionImplC* m_projection = nullptr;
    const EllipsoidImplC* m_ellipsoid = nullptr;
    PointFactorsT m_factors;
    double m_hgtScaleFactor = 1.0;
    std::unique_ptr<CalculatorC> m_forward;
    std::unique_ptr<CalculatorC> m_inverse;
};

} // namespace CVT
