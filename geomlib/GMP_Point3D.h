#pragma once
// Point geometry (type 1): a geometry that is at the same time a vertex.

#include "GMP_Geometry.h"
#include "GMP_Vertex.h"

namespace GMP {

class Point3DC : public GeometryC, public VertexC, public HitTestC {
public:
    // An empty point; a null reference leaves it without one.
    Point3DC();
    explicit Point3DC(const RefCountPtrC<SpatialReferenceC>& reference);
    Point3DC(double x, double y, double z);
    explicit Point3DC(const VertexC& vertex);
    Point3DC(const Point3DC& other);
    Point3DC& operator=(const Point3DC& other);
    ~Point3DC() override;

    // Vertices compared; spatial references are not.
    bool operator==(const Point3DC& other) const;

    TypeT GetGeometryType() const override { return ePoint3D; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    [[nodiscard]] int32_t QueryVector(const Point3DC& other, VectorC& vector) const;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    [[nodiscard]] int32_t HitTest(const Point3DC& probe, double tolerance, GeometryPartType part, Point3DC* hit, double* distance,
                                  int32_t* index, bool* onBoundary, Dimension dimension) const override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

private:
    // Applies an operand to a copy; only an exact success is taken back.
    template <class Apply>
    [[nodiscard]] int32_t TransformCopy(Apply apply);
};

} // namespace GMP
