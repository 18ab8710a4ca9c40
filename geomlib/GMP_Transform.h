#pragma once
// Interfaces shared by the geometries: transforms and hit tests.

#include <cstdint>

namespace GMP {

class TranslationC;
class RotationC;
class ScaleC;
class TransformationC;
class Point3DC;

class TransformC {
public:
    virtual ~TransformC() = default;
    virtual int32_t Move(const TranslationC& translation) = 0;
    virtual int32_t Rotate(const RotationC& rotation, const Point3DC* centre) = 0;
    virtual int32_t Scale(const ScaleC& scale) = 0;
    virtual int32_t Transform(const TransformationC& transformation) = 0;
};

class HitTestC {
public:
    // Which part of a geometry a hit test probes.
    enum GeometryPartType : int32_t { ePartAny = 0 };

    HitTestC() = default;
    // The copy takes nothing from the other object.
    HitTestC(const HitTestC&) {}
    HitTestC& operator=(const HitTestC&) { return *this; }
    virtual ~HitTestC() = default;

    // Geometries that compute no hit test answer E_NOTIMPL.
    virtual int32_t HitTest(const Point3DC& probe, double tolerance, GeometryPartType part, Point3DC* hit,
                            double* distance, int32_t* index, bool* onBoundary, int32_t dimension) const;
};

} // namespace GMP
