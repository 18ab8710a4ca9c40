#pragma once
// Closed boundary (geometry type 17): a path whose last segment, when it does
// not end at the first point, is followed by an implicit straight closing
// segment. A ring is outer (an area's boundary, or an island in a hole) or
// inner (a hole) and holds rings of the other kind nested in it. It computes
// its signed area and perimeter, and is persisted as a segment stream or in
// paged segment storage, always in its closed form.

#include "GMP_Path.h"
#include "GMP_Point3D.h"
#include "GMP_RingCollection.h"

namespace GMP {

class RingC : public PathC, public RingCollectionC {
public:
    enum RingTypeT : int32_t { eRingInner = 1, eRingOuter = 2 };

    // A null reference leaves the ring without one of its own.
    explicit RingC(const RefCountPtrC<SpatialReferenceC>& reference = nullptr);
    // A ring of its own, without parent, sharing the source's nested rings.
    RingC(const RingC& other);
    // Path and nested rings (shared) of the source, its closure, start point
    // and type; the target keeps its own parent link.
    RingC& operator=(const RingC& other);
    ~RingC() override;

    TypeT GetGeometryType() const override { return eRing; }
    void SetEmpty() override;
    [[nodiscard]] int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    [[nodiscard]] int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;

    RingTypeT GetType() const { return m_type; }
    // Refused while the ring is nested or holds nested rings.
    [[nodiscard]] int32_t SetType(RingTypeT type);
    RefCountPtrC<RingC> GetParentRing() const;
    bool IsClosed() const { return m_closed; }

    // Only rings of the other type; the added ring's parent becomes this ring.
    [[nodiscard]] int32_t AddRing(const RefCountPtrC<RingC>& ring) override;
    // Positive for an outer ring, negative for an inner one, whichever way
    // it runs, with the nested rings' areas added; NaN when it cannot be computed.
    double GetArea() const override;
    // Perimeter with the closing segment; nested rings do not count.
    double GetLength() const override;

    // The closing segment, when the ring is open, is counted last.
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

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    // Version 1.1: the 1.0 record (two headers) followed by the ring type, so
    // that a stand-alone ring reads back with its type. Nested rings take the
    // type of their depth whatever was stored.
    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override;
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

protected:
    [[nodiscard]] int32_t SetParentRing(const RingC* parent);
    void OnRingLeaving(RingC& ring) override;

private:
    friend class RingCollectionC;
    class ClosedForSaving;

    void ClearRingData();
    RingTypeT OppositeType() const { return m_type == eRingOuter ? eRingInner : eRingOuter; }
    // Start point and closed flag from the path's segments.
    [[nodiscard]] int32_t ApplyClosureRule();
    [[nodiscard]] int32_t MakeClosingSegment(RefCountPtrC<SegmentC>& segment) const;
    // Removes the path's segment 0 together with the vertex it starts at.
    [[nodiscard]] int32_t DropFirstVertex();
    // Reads the ring record; `storedType` is 0 for a record without one.
    [[nodiscard]] int32_t LoadRecord(StreamC& stream, RingTypeT& storedType);
    // The segment stream; the stored type is taken when `takeStoredType`.
    [[nodiscard]] int32_t LoadSegmentsAs(StreamC& stream, bool takeStoredType);

    bool m_closed = false;
    Point3DC m_start;
    RingC* m_parent = nullptr;
    RingTypeT m_type = eRingOuter;
};

} // namespace GMP
