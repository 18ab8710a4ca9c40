#pragma once
// Projection calculator: binds a projection definition to an ellipsoid and
// converts between latitude/longitude and northing/easting. It refers to the
// definition and the ellipsoid, which must outlive it; later changes to them
// are seen by the calculator.

#include "API_Base.h"

namespace CVT {

class MapProjectionImplC;
class ProjectionC;
class EllipsoidC;

class MapProjectionC : public API::HandleT<MapProjectionC, MapProjectionImplC> {
public:
    MapProjectionC(ProjectionC* projection, EllipsoidC* ellipsoid);
    MapProjectionC(const MapProjectionC& other);
    explicit MapProjectionC(API::ImplObjectC* impl);
    MapProjectionC& operator=(const MapProjectionC& other);
    ~MapProjectionC() override;

    // Both outputs are 0 before the calculation starts; an error leaves what
    // had been written by then.
    void Geo2Grid(double lat, double lon, double& north, double& east);
    void Grid2Geo(double north, double east, double& lat, double& lon);

    // The point is grid coordinates (northing, easting) when isGrid is true,
    // else latitude and longitude.
    double GetConvergence(bool isGrid, double c1, double c2);
    double GetPosScaleFactor(bool isGrid, double c1, double c2);
    double GetHgtScaleFactor(bool isGrid, double c1, double c2, double h);
};

} // namespace CVT
