#pragma once
// Operands of the Move, Rotate, Scale and Transform operations. Each works on
// arrays of points; the input and output arrays may be the same.

#include <cstdint>

namespace GMP {

class Point3DC;

class TranslationC {
public:
    TranslationC(double x = 0.0, double y = 0.0, double z = 0.0);

    double GetXTranslation() const { return m_shift[0]; }
    double GetYTranslation() const { return m_shift[1]; }
    double GetZTranslation() const { return m_shift[2]; }
    void SetXTranslation(double x) { m_shift[0] = x; }
    void SetYTranslation(double y) { m_shift[1] = y; }
    void SetZTranslation(double z) { m_shift[2] = z; }
    void SetTranslations(double x, double y, double z);
    void GetTranslations(double& x, double& y, double& z) const;

    [[nodiscard]] int32_t Move(uint32_t count, const Point3DC* in, Point3DC* out) const;
    [[nodiscard]] int32_t MoveInverse(uint32_t count, const Point3DC* in, Point3DC* out) const;

private:
    double m_shift[3];
};

class ScaleC {
public:
    ScaleC(double x = 1.0, double y = 1.0, double z = 1.0);

    double GetXScale() const { return m_factor[0]; }
    double GetYScale() const { return m_factor[1]; }
    double GetZScale() const { return m_factor[2]; }
    void SetXScale(double x) { m_factor[0] = x; }
    void SetYScale(double y) { m_factor[1] = y; }
    void SetZScale(double z) { m_factor[2] = z; }
    void SetScales(double x, double y, double z);
    void GetScales(double& x, double& y, double& z) const;

    [[nodiscard]] int32_t Scale(uint32_t count, const Point3DC* in, Point3DC* out) const;
    // E_FAIL, writing nothing, when a factor is exactly 0.
    [[nodiscard]] int32_t ScaleInverse(uint32_t count, const Point3DC* in, Point3DC* out) const;

private:
    double m_factor[3];
};

class RotationC {
public:
    // Rotations about X, Y and Z in radians; a positive rotation about Z
    // turns clockwise (the sense azimuths grow in).
    RotationC(double x = 0.0, double y = 0.0, double z = 0.0);

    double GetXRotation() const { return m_rotation[0]; }
    double GetYRotation() const { return m_rotation[1]; }
    double GetZRotation() const { return m_rotation[2]; }
    void SetXRotation(double x) { m_rotation[0] = x; }
    void SetYRotation(double y) { m_rotation[1] = y; }
    void SetZRotation(double z) { m_rotation[2] = z; }
    void SetRotations(double x, double y, double z);
    void GetRotations(double& x, double& y, double& z) const;

    // Recomputes the forward matrix (or its transpose) into the object's one
    // matrix store and returns its nine values in row order; a later call
    // overwrites what an earlier one returned.
    const double* GetRotationMatrix(bool inverse) const;

    // About `centre`, or the origin when null.
    [[nodiscard]] int32_t Rotate(uint32_t count, const Point3DC* in, Point3DC* out, const Point3DC* centre) const;
    [[nodiscard]] int32_t RotateInverse(uint32_t count, const Point3DC* in, Point3DC* out, const Point3DC* centre) const;

private:
    [[nodiscard]] int32_t Apply(bool inverse, uint32_t count, const Point3DC* in, Point3DC* out, const Point3DC* centre) const;

    mutable double m_matrix[9] = {};
    double m_rotation[3];
};

class TransformationC {
public:
    TransformationC(const TranslationC& translation = TranslationC(), const RotationC& rotation = RotationC(),
                    const ScaleC& scale = ScaleC());

    void SetParameters(const TranslationC& translation, const RotationC& rotation, const ScaleC& scale);
    void GetParameters(TranslationC& translation, RotationC& rotation, ScaleC& scale) const;

    // Rotate, then scale, then move.
    [[nodiscard]] int32_t Transform(uint32_t count, const Point3DC* in, Point3DC* out) const;
    // Move back, scale back, rotate back.
    [[nodiscard]] int32_t TransformInverse(uint32_t count, const Point3DC* in, Point3DC* out) const;

private:
    TranslationC m_translation;
    RotationC m_rotation;
    ScaleC m_scale;
};

} // namespace GMP
