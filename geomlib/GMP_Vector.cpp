/*
 * Holds three components and derives lengths and angles from them on request, with NaN standing
 * for a missing component and passed on by the lengths.
 */
#include "GMP_Vector.h"

#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"

#include <cmath>

namespace GMP {

VectorC::VectorC() : m_x(GetQuietNAN4Double()), m_y(GetQuietNAN4Double()), m_z(GetQuietNAN4Double())
{
}

VectorC::VectorC(double x, double y, double z) : m_x(x), m_y(y), m_z(z)
{
}

void VectorC::SetComponents(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

int32_t VectorC::GetComponents(double* x, double* y, double* z) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (x != nullptr) {
        *x = m_x;
    }
    if (y != nullptr) {
        *y = m_y;
    }
    if (z != nullptr) {
        *z = m_z;
    }
    return S_OK;
}

bool VectorC::IsEmpty() const
{
    // A vector with only a height, or only a plan part, still counts as set, so GetComponents can
    // succeed and hand out NaN.
    return (IsNAN(m_x) || IsNAN(m_y)) && IsNAN(m_z);
}

void VectorC::SetEmpty()
{
    m_x = m_y = m_z = GetQuietNAN4Double();
}

double VectorC::GetLength(GeometryC::Dimension dimension) const
{
    const double plan = (IsNAN(m_x) || IsNAN(m_y)) ? GetQuietNAN4Double() : std::sqrt(m_x * m_x + m_y * m_y);
    switch (dimension) {
    case GeometryC::eDim2D:
        return plan;
    case GeometryC::eDim3D:
        return (IsNAN(plan) || IsNAN(m_z)) ? GetQuietNAN4Double() : std::sqrt(plan * plan + m_z * m_z);
    default:
        return GetQuietNAN4Double();
    }
}

double VectorC::GetAzimuth() const
{
    // Swapping the arguments measures from +Y instead of +X: the vector (1,0) has azimuth pi/2 but
    // mathematical angle 0.
    return GMP_PolarAngle(m_y, m_x);
}

double VectorC::GetMathAngle() const
{
    return GMP_PolarAngle(m_x, m_y);
}

double VectorC::GetInclination() const
{
    const double length = GetLength(GeometryC::eDim3D);
    if (IsNAN(length)) {
        return length;
    }
    // A zero vector has no direction; answering 0 avoids dividing by its length. Otherwise a level
    // vector gives pi/2 and one pointing straight down gives pi.
    if (!(length > 0.0)) {
        return 0.0;
    }
    return std::acos(m_z / length);
}

} // namespace GMP
