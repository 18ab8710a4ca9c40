#pragma once
// Three-dimensional vector with length, azimuth, mathematical angle and
// inclination; NaN components are unset.

#include "GMP_Geometry.h"

namespace GMP {

class VectorC {
public:
    VectorC();
    VectorC(double x, double y, double z);
    VectorC(const VectorC& other) = default;
    VectorC& operator=(const VectorC& other) = default;

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void SetZ(double z) { m_z = z; }
    void SetComponents(double x, double y, double z);
    [[nodiscard]] int32_t GetComponents(double* x, double* y, double* z) const;

    // Empty when X or Y is unset and Z is unset.
    bool IsEmpty() const;
    void SetEmpty();

    // eDim2D plan length, eDim3D spatial length, NaN otherwise.
    double GetLength(GeometryC::Dimension dimension) const;
    // From +Y towards +X, in [0, 2pi).
    double GetAzimuth() const;
    // From +X towards +Y, in [0, 2pi).
    double GetMathAngle() const;
    // From the zenith.
    double GetInclination() const;

private:
    double m_x;
    double m_y;
    double m_z;
};

} // namespace GMP
