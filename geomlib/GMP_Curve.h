#pragma once
// Interface of every one-dimensional geometry: stations and offsets along a
// curve, projection of points onto it, intersections, normals and tangents.

#include "GMP_Geometry.h"

namespace GMP {

class LineC;
class Point3DC;
class Point3DCollectionC;

class CurveC : public GeometryC {
public:
    // How a station is measured.
    enum CurveProjType : int32_t { eProjAlongX = 0, eProjAlongY = 1, eProjAlongCurve = 2 };
    // Which stations outside the element are accepted.
    enum SegmentExtension : int32_t {
        eExtNone = 0,
        eExtBoth = 1,
        eExtBeforeStart = 2,
        eExtAfterEnd = 3,
        eExtCurveBoth = 4,
        eExtCurveBeforeStart = 5,
        eExtCurveAfterEnd = 6,
    };

    CurveC() = default;
    CurveC(const CurveC& other) = default;
    CurveC& operator=(const CurveC& other) = default;
    ~CurveC() override = default;

    // The base answers null, NaN and E_NOTIMPL; the elements replace them.
    virtual const Point3DC* GetFromPoint() const;
    virtual const Point3DC* GetToPoint() const;
    virtual double GetLength() const;
    [[nodiscard]] virtual int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                         SegmentExtension extension) const;
    [[nodiscard]] virtual int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                                      SegmentExtension extension, double* station, double* offset,
                                                      double* direction) const;
    [[nodiscard]] virtual int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                            double* station) const;
    [[nodiscard]] virtual int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const;
    [[nodiscard]] virtual int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const;
};

} // namespace GMP
