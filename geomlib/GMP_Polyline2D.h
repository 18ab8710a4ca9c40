#pragma once
// The curve stations and offsets are computed on (geometry type 4): a
// sequence of paths; segments added one by one are grouped into paths by
// continuity, so a polyline with gaps keeps each connected run in its own
// path. Its segments are saved as a stream or into a part manager, path 0
// in the manager itself and path k in its child k-1.

#include "GMP_Polycurve.h"

#include <cstdint>

namespace GMP {

class PathC;
class PolylineData2DC;

class Polyline2DC : public PolycurveC, public HitTestC {
public:
    explicit Polyline2DC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    // The copy shares the source's path objects.
    Polyline2DC(const Polyline2DC& other);
    Polyline2DC& operator=(const Polyline2DC& other);
    ~Polyline2DC() override;

    TypeT GetGeometryType() const override { return ePolyline2D; }
    bool IsEmpty() const override;
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const override;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    const Point3DC* GetFromPoint() const override;
    const Point3DC* GetToPoint() const override;
    double GetLength() const override;
    // The segment whose extent holds the distance (0.0002 of slack at each
    // end) computes the point; S_FALSE when none does.
    [[nodiscard]] int32_t ComputePointAlongCurve(double distance, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const override;
    // The segment with the smallest offset gives station, offset and foot.
    [[nodiscard]] int32_t ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const override;
    // With lines only: the first segment that meets the line answers.
    [[nodiscard]] int32_t Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const override;
    [[nodiscard]] int32_t QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const override;
    [[nodiscard]] int32_t QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const override;

    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;
    // Also true when one of its paths was edited directly.
    bool IsDirty() const override;
    // Clearing also clears the paths' flags.
    void SetDirty(bool dirty) override;

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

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

    uint32_t GetPathCount() const;
    [[nodiscard]] int32_t GetPath(uint32_t index, RefCountPtrC<PathC>& path) const;
    [[nodiscard]] int32_t AddPath(const RefCountPtrC<PathC>& path);
    [[nodiscard]] int32_t InsertPath(const RefCountPtrC<PathC>& path, uint32_t index);
    [[nodiscard]] int32_t RemovePath(uint32_t index);
    [[nodiscard]] int32_t RemoveAllPathes();

protected:
    // Header steps with the size of the 2D object itself.
    [[nodiscard]] int32_t PrepareStreamToSavePolyObject(StreamC& stream, bool asNew, uint32_t& storedSize) const;
    [[nodiscard]] int32_t PrepareStreamToLoadPolyObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                        uint32_t& storedSize) const;
    uint32_t GetPolyStreamSize() const;

private:
    // The path holding a list index and the index within it.
    [[nodiscard]] int32_t FindPath(uint32_t index, RefCountPtrC<PathC>& path, uint32_t& local) const;
    template <class Apply>
    [[nodiscard]] int32_t TransformSegments(Apply apply);
    RefCountPtrC<PathC> NewPath() const;

    PolylineData2DC* m_data;
};

} // namespace GMP
