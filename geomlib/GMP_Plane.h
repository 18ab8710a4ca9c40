#pragma once
// Inclined plane in space (geometry type 18): a point of the plane and a
// normal, optionally bounded by a closed perimeter curve lying in the plane.
// It gives vertical, horizontal and perpendicular distances of points,
// projects points onto itself and tests whether a point lies within its
// perimeter. It is not persistent.

#include "GMP_Geometry.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Point3D.h"
#include "GMP_Vector.h"

namespace GMP {

class PlaneC : public GeometryC {
public:
    PlaneC() = default;
    PlaneC(const PlaneC& other);
    PlaneC& operator=(const PlaneC& other);
    ~PlaneC() override = default;

    TypeT GetGeometryType() const override { return ePlane; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    // eDimHeight: vertical distance, eDim2D: horizontal distance along the
    // normal's plan direction, eDim3D: perpendicular distance; never negative.
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    // A plane has no envelope: the envelope is emptied, 0x80140211.
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    // Point, second point and perimeter go into the new reference; the
    // normal follows the two points.
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    [[nodiscard]] int32_t Create(const Point3DC& point, const VectorC& normal);
    // The normal runs from the first point to the second.
    [[nodiscard]] int32_t Create(const Point3DC& first, const Point3DC& second);
    [[nodiscard]] int32_t QueryNormal(VectorC& normal) const;
    // Null for an empty plane.
    virtual const Point3DC* GetFromPoint() const;
    // The foot of the perpendicular from the point; the output keeps its
    // identifier and spatial reference.
    [[nodiscard]] virtual int32_t ProjectPointToPlane(const Point3DC& point, Point3DC& foot) const;
    // The point's foot on the plane lies within the perimeter (on it
    // included); true everywhere without perimeter; false on any failure.
    bool Contains(const Point3DC& point) const;
    // A closed curve with complete points, or an empty curve for none.
    [[nodiscard]] int32_t SetPerimeter(const MultipointCurveC& perimeter);
    const MultipointCurveC& GetPerimeter() const { return m_perimeter; }

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override { return 0; }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

private:
    // Number of crossings of the levelled perimeter by rays from `foot`,
    // starting at the angle after `angle`; the angle used is written back.
    // S_FALSE when no angle gave an answer.
    [[nodiscard]] static int32_t CountCrossings(const MultipointCurveC& levelled, const Point3DC& foot, double& angle,
                                                uint32_t& crossings);

    Point3DC m_point;
    Point3DC m_second;
    VectorC m_normal;
    MultipointCurveC m_perimeter;
};

} // namespace GMP
