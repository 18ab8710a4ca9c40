#pragma once
// Ordered sequence of segments of any kind (geometry type 16), stored in
// parts so that a path of any length fits object data files. It keeps its
// count, length, envelope and end points as segments are edited; it makes
// no continuity test and computes no stations itself (a polyline does).

#include "GMP_Curve.h"
#include "GMP_SegmentCollection.h"

namespace GMP {

class PathDataC;

class PathC : public CurveC, public SegmentCollectionC, public HitTestC {
public:
    // A null reference leaves the path without one of its own.
    explicit PathC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    PathC(const PathC& other);
    PathC& operator=(const PathC& other);
    ~PathC() override;

    TypeT GetGeometryType() const override { return ePath; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    // Taken from the first and last segments when not known yet.
    const Point3DC* GetFromPoint() const override;
    const Point3DC* GetToPoint() const override;
    // NaN without segments or outside a grid.
    double GetLength() const override;
    [[nodiscard]] int32_t ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const override;
    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;
    [[nodiscard]] int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const override;
    [[nodiscard]] int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const override;
    [[nodiscard]] int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const override;

    // Only the 6-byte object: segments go through SaveSegments.
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    uint32_t GetSegmentCount() const override;
    // A new segment decoded from the path's storage.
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

    // Keeps segments 0 to index; the rest go to a new path handed out in `tail`.
    [[nodiscard]] int32_t Split(uint32_t index, RefCountPtrC<PathC>& tail);

private:
    // Applies a transformation to copies of every segment and, when all
    // succeed, rebuilds the path from them.
    template <class Apply>
    [[nodiscard]] int32_t TransformSegments(Apply apply);
    void UniteEnvelope(const EnvelopeC& envelope);
    // Widens the envelope by that of a segment or a part of segments.
    template <class SourceT>
    void UniteEnvelopeOf(const SourceT& source);

    PathDataC* m_data;
};

} // namespace GMP
