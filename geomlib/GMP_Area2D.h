#pragma once
// Plane area (geometry type 6): a list of outer rings, each of which may hold
// holes, which may hold islands, and so on. As a curve its segments are those
// of its outer rings numbered one after the other; a segment added to it
// joins the last ring when it continues it and opens a new ring otherwise.

#include "GMP_Polycurve.h"
#include "GMP_Ring.h"
#include "GMP_RingCollection.h"

namespace GMP {

class Area2DC : public PolycurveC, public HitTestC, public RingCollectionC {
public:
    explicit Area2DC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    // The rings are shared with the source; the part manager is not copied.
    Area2DC(const Area2DC& other);
    Area2DC& operator=(const Area2DC& other);
    ~Area2DC() override;

    TypeT GetGeometryType() const override { return eArea2D; }
    // True without a ring (rings without segments count).
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    // Only outer rings; no parent link is set.
    [[nodiscard]] int32_t AddRing(const RefCountPtrC<RingC>& ring) override;
    // Outer rings less their holes plus the islands in them.
    double GetArea() const override;
    // Perimeters of the outer rings.
    double GetLength() const override;

    const Point3DC* GetFromPoint() const override { return nullptr; }
    const Point3DC* GetToPoint() const override { return nullptr; }
    [[nodiscard]] int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const override;
    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;
    [[nodiscard]] int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const override;
    [[nodiscard]] int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const override;
    [[nodiscard]] int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const override;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    uint32_t GetSegmentCount() const override;
    [[nodiscard]] int32_t GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const override;
    [[nodiscard]] int32_t AddSegment(const SegmentC& segment) override;
    [[nodiscard]] int32_t InsertSegment(const SegmentC& segment, uint32_t index) override;
    [[nodiscard]] int32_t InsertSegments(uint32_t count, const RefCountPtrC<SegmentC>* segments, uint32_t index) override;
    [[nodiscard]] int32_t RemoveSegment(uint32_t index) override;
    [[nodiscard]] int32_t RemoveAllSegments() override;
    [[nodiscard]] int32_t UpdateSegment(uint32_t index, const SegmentC& segment) override;
    [[nodiscard]] int32_t LoadSegments(StreamC& stream) override;
    [[nodiscard]] int32_t SaveSegments(SegmentsPartManagerC* manager) override;
    [[nodiscard]] int32_t SaveSegments(StreamC& stream) override;
    [[nodiscard]] int32_t GetStreamSizeForSegments(uint32_t& size) override;
    [[nodiscard]] int32_t SetSegmentsPartManager(SegmentsPartManagerC* manager) override;
    const SegmentsPartManagerC* GetSegmentsPartManager() const override;

protected:
    // The ring whose range of area indices holds `index`, and the index within it.
    [[nodiscard]] int32_t GetRingBySegmentIndex(uint32_t index, RefCountPtrC<RingC>& ring, uint32_t* ringIndex = nullptr) const;

private:
    // Runs a ring's segment operation at the ring's own index and marks the
    // area changed when it succeeds.
    template <class Operation>
    [[nodiscard]] int32_t OnRingAt(uint32_t index, Operation operation);

    RefCountPtrC<SegmentsPartManagerC> m_manager;
};

} // namespace GMP
