/*
 * Applies shifts, scale factors and rotations to arrays of points. Translation and scale treat
 * each axis on its own and share one loop, ApplyPerAxis; rotation mixes axes, so Apply works
 * through a matrix and decides which missing coordinates it can tolerate. TransformationC chains
 * the three through the output array, and its inverse undoes them in the opposite order. A NaN
 * coordinate stands for one that is missing, and the arithmetic keeps it missing.
 */
#include "GMP_TransformOperands.h"

#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"

#include <cmath>
#include <limits>

namespace GMP {

namespace {

// Smallest normal double: a rotation or matrix entry below it counts as none.
constexpr double kSmallest = std::numeric_limits<double>::min();

// An axis other than 0 or 1 yields Z, so callers must keep to 0..2.
double Coordinate(const Point3DC& p, int axis)
{
    return axis == 0 ? p.GetX() : (axis == 1 ? p.GetY() : p.GetZ());
}

// Calls op(value, axis) for X, Y and Z of each point. An empty count is an error here, not a
// successful no-op.
template <class Op>
int32_t ApplyPerAxis(uint32_t count, const Point3DC* in, Point3DC* out, Op op)
{
    if (count == 0 || in == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // All three results are worked out before SetCoords writes, which is what lets in and out
        // be the same array.
        const double x = op(in[i].GetX(), 0);
        const double y = op(in[i].GetY(), 1);
        const double z = op(in[i].GetZ(), 2);
        out[i].SetCoords(x, y, z);
    }
    return S_OK;
}

} // namespace

// Translation ---------------------------------------------------------------

TranslationC::TranslationC(double x, double y, double z) : m_shift{x, y, z}
{
}

void TranslationC::SetTranslations(double x, double y, double z)
{
    m_shift[0] = x;
    m_shift[1] = y;
    m_shift[2] = z;
}

void TranslationC::GetTranslations(double& x, double& y, double& z) const
{
    x = m_shift[0];
    y = m_shift[1];
    z = m_shift[2];
}

int32_t TranslationC::Move(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    return ApplyPerAxis(count, in, out, [this](double v, int axis) { return v + m_shift[axis]; });
}

int32_t TranslationC::MoveInverse(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    return ApplyPerAxis(count, in, out, [this](double v, int axis) { return v - m_shift[axis]; });
}

// Scale ---------------------------------------------------------------------

ScaleC::ScaleC(double x, double y, double z) : m_factor{x, y, z}
{
}

void ScaleC::SetScales(double x, double y, double z)
{
    m_factor[0] = x;
    m_factor[1] = y;
    m_factor[2] = z;
}

void ScaleC::GetScales(double& x, double& y, double& z) const
{
    x = m_factor[0];
    y = m_factor[1];
    z = m_factor[2];
}

int32_t ScaleC::Scale(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    return ApplyPerAxis(count, in, out, [this](double v, int axis) { return v * m_factor[axis]; });
}

int32_t ScaleC::ScaleInverse(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    // ApplyPerAxis repeats this test, but it has to come first here so that bad arguments give
    // E_INVALIDARG even when a factor is 0.
    if (count == 0 || in == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    if (m_factor[0] == 0.0 || m_factor[1] == 0.0 || m_factor[2] == 0.0) {
        return E_FAIL;
    }
    return ApplyPerAxis(count, in, out, [this](double v, int axis) { return v / m_factor[axis]; });
}

// Rotation ------------------------------------------------------------------

RotationC::RotationC(double x, double y, double z) : m_rotation{x, y, z}
{
}

void RotationC::SetRotations(double x, double y, double z)
{
    m_rotation[0] = x;
    m_rotation[1] = y;
    m_rotation[2] = z;
}

void RotationC::GetRotations(double& x, double& y, double& z) const
{
    x = m_rotation[0];
    y = m_rotation[1];
    z = m_rotation[2];
}

const double* RotationC::GetRotationMatrix(bool inverse) const
{
    const double ca = std::cos(m_rotation[0]), sa = std::sin(m_rotation[0]);
    const double cb = std::cos(m_rotation[1]), sb = std::sin(m_rotation[1]);
    const double cc = std::cos(m_rotation[2]), sc = std::sin(m_rotation[2]);
    // The product of the three single-axis turns, with X applied first, then Y, then Z. For a Z
    // rotation of pi/2 alone the rows become (0, 1, 0), (-1, 0, 0), (0, 0, 1), so the point (1, 0,
    // 0) goes to (0, -1, 0), a clockwise quarter turn.
    const double forward[9] = {
        cb * cc,  sa * sb * cc + ca * sc, sa * sc - ca * sb * cc, //
        -cb * sc, ca * cc - sa * sb * sc, ca * sb * sc + sa * cc, //
        sb,       -sa * cb,               ca * cb,
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The inverse of a rotation matrix is its transpose, so swapping row and column is
            // enough.
            m_matrix[r * 3 + c] = inverse ? forward[c * 3 + r] : forward[r * 3 + c];
        }
    }
    return m_matrix;
}

int32_t RotationC::Rotate(uint32_t count, const Point3DC* in, Point3DC* out, const Point3DC* centre) const
{
    return Apply(false, count, in, out, centre);
}

int32_t RotationC::RotateInverse(uint32_t count, const Point3DC* in, Point3DC* out, const Point3DC* centre) const
{
    return Apply(true, count, in, out, centre);
}

int32_t RotationC::Apply(bool inverse, uint32_t count, const Point3DC* in, Point3DC* out,
                         const Point3DC* centre) const
{
    if (count == 0 || in == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    const auto complete = [](const Point3DC& p) { return !IsNAN(p.GetX()) && !IsNAN(p.GetY()) && !IsNAN(p.GetZ()); };
    // A turn about X or Y mixes heights into the plan coordinates, so every point and the centre
    // must then have all three. This runs over the whole array before the first point is written.
    // A turn about Z alone skips it, so points without a height can still be rotated.
    if (std::fabs(m_rotation[0]) >= kSmallest || std::fabs(m_rotation[1]) >= kSmallest) {
        if (centre != nullptr && !complete(*centre)) {
            return GMP_E_COORD_SYSTEM;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (!complete(in[i])) {
                return GMP_E_COORD_SYSTEM;
            }
        }
    }
    const double origin[3] = {centre != nullptr ? centre->GetX() : 0.0, centre != nullptr ? centre->GetY() : 0.0,
                              centre != nullptr ? centre->GetZ() : 0.0};
    // Works on a copy because the returned pointer refers to the object's single matrix store,
    // which the next GetRotationMatrix call overwrites.
    double m[9];
    const double* matrix = GetRotationMatrix(inverse);
    for (int k = 0; k < 9; ++k) {
        m[k] = matrix[k];
    }
    // An axis is carried when its coordinate feeds another axis.
    const bool carried[3] = {std::fabs(m[3]) >= kSmallest || std::fabs(m[6]) >= kSmallest,
                             std::fabs(m[1]) >= kSmallest || std::fabs(m[7]) >= kSmallest,
                             std::fabs(m[2]) >= kSmallest || std::fabs(m[5]) >= kSmallest};
    RefCountPtrC<SpatialReferenceC> centreReference;
    if (centre != nullptr) {
        centreReference = centre->GetSpatialReference();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (centre != nullptr) {
            const RefCountPtrC<SpatialReferenceC> pointReference = in[i].GetSpatialReference();
            // Point and centre must agree in datum and system kind, since their coordinates are
            // subtracted. The test is made point by point, so when it fails the points before this
            // one have already been written.
            if (pointReference->GetDatumKind() != centreReference->GetDatumKind() ||
                pointReference->GetSystemKind() != centreReference->GetSystemKind()) {
                return GMP_E_SPATIAL_REFERENCE;
            }
        }
        double input[3];
        double d[3];
        for (int axis = 0; axis < 3; ++axis) {
            input[axis] = Coordinate(in[i], axis);
            d[axis] = input[axis] - origin[axis];
            // A missing value is tolerated only on an axis that feeds no other. Under a Z rotation
            // of pi/2, m[1] is 1 and m[3] is -1, so a missing X or Y fails, while a missing Z is
            // replaced by 0 to keep NaN out of the sums.
            if (IsNAN(d[axis])) {
                if (carried[axis]) {
                    return GMP_E_EMPTY;
                }
                d[axis] = 0.0;
            }
        }
        double result[3];
        for (int r = 0; r < 3; ++r) {
            const double v = m[r * 3] * d[0] + m[r * 3 + 1] * d[1] + m[r * 3 + 2] * d[2];
            // Restores NaN where the input had none to give, so the 0 used above never shows up as
            // a real coordinate.
            result[r] = IsNAN(input[r]) ? GetQuietNAN4Double() : v + origin[r];
        }
        out[i].SetCoords(result[0], result[1], result[2]);
    }
    return S_OK;
}

// Transformation ------------------------------------------------------------

TransformationC::TransformationC(const TranslationC& translation, const RotationC& rotation, const ScaleC& scale)
{
    SetParameters(translation, rotation, scale);
}

void TransformationC::SetParameters(const TranslationC& translation, const RotationC& rotation, const ScaleC& scale)
{
    m_translation = translation;
    m_rotation = rotation;
    m_scale = scale;
}

void TransformationC::GetParameters(TranslationC& translation, RotationC& rotation, ScaleC& scale) const
{
    translation = m_translation;
    rotation = m_rotation;
    scale = m_scale;
}

int32_t TransformationC::Transform(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    // Only the first step reads in; the later ones work in place on out. With a Z rotation of
    // pi/2, scale 2 and a shift of 10 in X, (1, 0) becomes (0, -1), then (0, -2), then (10, -2).
    int32_t result = m_rotation.Rotate(count, in, out, nullptr);
    if (Succeeded(result)) {
        result = m_scale.Scale(count, out, out);
    }
    if (Succeeded(result)) {
        result = m_translation.Move(count, out, out);
    }
    return result;
}

int32_t TransformationC::TransformInverse(uint32_t count, const Point3DC* in, Point3DC* out) const
{
    // Each step undoes the matching forward one, last first: (10, -2) returns through (0, -2) and
    // (0, -1) to (1, 0). If a scale factor is 0 the chain stops with E_FAIL, and out is left
    // holding the points already moved back.
    int32_t result = m_translation.MoveInverse(count, in, out);
    if (Succeeded(result)) {
        result = m_scale.ScaleInverse(count, out, out);
    }
    if (Succeeded(result)) {
        result = m_rotation.RotateInverse(count, out, out, nullptr);
    }
    return result;
}

} // namespace GMP
