#pragma once
// Implementation object of CVT::EllipsoidC. Nothing is validated: the
// calculations that use an ellipsoid yield what their formulas give.

#include "CVT_Ellipsoid.h"
#include "CVT_Name.h"

namespace CVT {

class EllipsoidImplC : public API::ImplObjectC {
public:
    EllipsoidImplC() = default;
    EllipsoidImplC(const char16_t* name, double a, double f) : name(name), semiMajorAxis(a), flattening(f) {}
    EllipsoidImplC(const EllipsoidImplC& other) = default;
    EllipsoidImplC& operator=(const EllipsoidImplC& other) = default;
    ~EllipsoidImplC() override;

    API::BaseC* GetApiBase() const override;

    NameC name;
    double semiMajorAxis = 0.0;
    double flattening = 0.0;
};

} // namespace CVT
