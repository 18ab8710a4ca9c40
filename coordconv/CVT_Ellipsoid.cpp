/*
 * Forwards the public ellipsoid handle to its implementation object, which holds the name,
 * semi-major axis and flattening. Accessors reach the fields through GetImpl and apply no checks
 * or conversions of their own.
 */
#include "CVT_Ellipsoid.h"

#include "API_HandleT.h"
#include "CVT_EllipsoidImpl.h"

// Explicit instantiation needs the complete implementation type, so it stands after the include of
// CVT_EllipsoidImpl.h.
template class API::HandleT<CVT::EllipsoidC, CVT::EllipsoidImplC>;

namespace CVT {

EllipsoidImplC::~EllipsoidImplC() = default;

API::BaseC* EllipsoidImplC::GetApiBase() const
{
    return lazyApiBase<EllipsoidC>();
}

EllipsoidC::EllipsoidC() = default;

EllipsoidC::EllipsoidC(const char16_t* name, double semiMajorAxis, double flattening)
    : HandleT(new EllipsoidImplC(name, semiMajorAxis, flattening))
{
}

EllipsoidC::EllipsoidC(const EllipsoidC& other) = default;

EllipsoidC::EllipsoidC(API::ImplObjectC* impl) : HandleT(impl)
{
}

EllipsoidC& EllipsoidC::operator=(const EllipsoidC& other) = default;

EllipsoidC::~EllipsoidC() = default;

const char16_t* EllipsoidC::GetName() const
{
    return GetImpl()->name.get();
}

void EllipsoidC::SetName(const char16_t* name)
{
    GetImpl()->name.set(name);
}

double EllipsoidC::GetSemiMajorAxis() const
{
    return GetImpl()->semiMajorAxis;
}

void EllipsoidC::SetSemiMajorAxis(double a)
{
    GetImpl()->semiMajorAxis = a;
}

double EllipsoidC::GetFlattening() const
{
    return GetImpl()->flattening;
}

void EllipsoidC::SetFlattening(double f)
{
    // Expects the flattening itself, about 0.00335 for WGS84; passing the inverse, about 298, is
    // stored without complaint.
    GetImpl()->flattening = f;
}

} // namespace CVT
