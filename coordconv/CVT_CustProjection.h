#pragma once
// Calculator of the country-specific projections, straight from their
// parameter object. The country formulas carry their own ellipsoids.

#include "API_Base.h"

namespace CVT {

class CustProjectionImplC;
class CustomizedPrjParamC;

class CustProjectionC : public API::HandleT<CustProjectionC, CustProjectionImplC> {
public:
    // Copies the parameters.
    explicit CustProjectionC(const CustomizedPrjParamC& parameters);
    CustProjectionC(const CustProjectionC& other);
    explicit CustProjectionC(API::ImplObjectC* impl);
    CustProjectionC& operator=(const CustProjectionC& other);
    ~CustProjectionC() override;

    // Both outputs are 0 before the calculation starts; an error leaves what
    // had been written by then.
    void Geo2Grid(double lat, double lon, double& north, double& east) const;
    void Grid2Geo(double north, double east, double& lat, double& lon) const;
};

} // namespace CVT
