#pragma once
// Reference ellipsoid: a name, the semi-major axis and the flattening.

#include "API_Base.h"

namespace CVT {

class EllipsoidImplC;

class EllipsoidC : public API::HandleT<EllipsoidC, EllipsoidImplC> {
public:
    EllipsoidC();
    // A null name leaves the name empty; a longer one keeps its first 32 characters.
    EllipsoidC(const char16_t* name, double semiMajorAxis, double flattening);
    EllipsoidC(const EllipsoidC& other);
    explicit EllipsoidC(API::ImplObjectC* impl);
    EllipsoidC& operator=(const EllipsoidC& other);
    ~EllipsoidC() override;

    const char16_t* GetName() const;
    void SetName(const char16_t* name);
    double GetSemiMajorAxis() const;
    void SetSemiMajorAxis(double a);
    // The flattening itself, not its inverse.
    double GetFlattening() const;
    void SetFlattening(double f);
};

} // namespace CVT
