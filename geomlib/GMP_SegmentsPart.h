#pragma once
// One part of a paged segment list: a run of consecutive segments held as
// the byte image that is stored as one data-file object. The image is a
// 56-byte header (count, size of the closing vertex record, length, plan
// envelope, reserved), one 13-byte index entry per segment (stream offset of
// its from vertex, type code, length) and the segment stream
// V0 B0 V1 B1 ... Vn of vertex records and element objects. Read from its
// start the part yields the image; writing an image at its start rebuilds it.

#include "GMP_RefCountPtr.h"
#include "GMP_Stream.h"
#include "GMP_Transform.h"

#include <cstdint>

namespace GMP {

class EnvelopeC;
class GeoTransformationSetC;
class SegmentC;
class SegmentsPartDataC;
class SpatialReferenceC;

class SegmentsPartC : public StreamC, public TransformC {
public:
    static constexpr uint32_t kHeaderSize = 56;
    static constexpr uint32_t kEntrySize = 13;

    // 0 takes the data file's object size.
    explicit SegmentsPartC(uint32_t maximumSize = 0);
    SegmentsPartC(const SegmentsPartC& other);
    SegmentsPartC& operator=(const SegmentsPartC& other);
    ~SegmentsPartC() override;

    // A write at the start takes a whole part image; one elsewhere inside the
    // index is refused; the segment stream is written only within the room left.
    [[nodiscard]] int32_t Write(const void* source, uint32_t length) override;
    using StreamC::Insert;
    // The stream is changed only through the segment operations.
    [[nodiscard]] int32_t Insert(const void* source, uint32_t length, StreamC& overflow) override;
    [[nodiscard]] int32_t Cut(uint32_t count) override;
    int32_t Clear() override;
    bool IsDirty() const override;
    void SetDirty(bool dirty) override;

    // Never null: a part without one takes a new unknown grid reference.
    virtual RefCountPtrC<SpatialReferenceC> GetSpatialReference() const;
    // Stored as is, without re-projecting the segments.
    [[nodiscard]] virtual int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference);
    [[nodiscard]] virtual int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set);

    [[nodiscard]] int32_t Move(const TranslationC& translation) override;
    [[nodiscard]] int32_t Rotate(const RotationC& rotation, const Point3DC* centre) override;
    [[nodiscard]] int32_t Scale(const ScaleC& scale) override;
    [[nodiscard]] int32_t Transform(const TransformationC& transformation) override;

    void SetID(int32_t id);
    int32_t GetID() const;
    void SetFirstSegmentIndex(uint32_t index);
    uint32_t GetFirstSegmentIndex() const;
    uint32_t GetSegmentCount() const;
    // The first index for an empty part.
    uint32_t GetLastSegmentIndex() const;
    double GetLength() const;
    [[nodiscard]] int32_t GetEnvelope(EnvelopeC& envelope) const;

    // Indexes are positions in the whole list: a part holds first to last.
    [[nodiscard]] int32_t GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment);
    [[nodiscard]] int32_t AddSegment(const SegmentC& segment);
    // Inserts before the segment at index, which then starts where the new
    // one ends. When the part has no room, trailing segments (and maybe the
    // new one) move to `spill` and `moved` is set.
    [[nodiscard]] int32_t InsertSegment(const SegmentC& segment, uint32_t index, SegmentsPartC& spill, bool& moved);
    [[nodiscard]] int32_t UpdateSegment(uint32_t index, const SegmentC& segment, SegmentsPartC& spill, bool& moved);
    [[nodiscard]] int32_t RemoveSegments(uint32_t first, uint32_t count);
    [[nodiscard]] int32_t RemoveAllSegments();

private:
    struct EntryT {
        uint32_t offset = 0;
        uint8_t type = 0;
        double length = 0.0;
    };

    uint32_t ImageSize() const;
    uint32_t StreamSize() const;
    // Where the next appended segment's from vertex lies.
    uint32_t GetSegmentStreamOffset() const;
    [[nodiscard]] int32_t CanAdd(const SegmentC& segment) const;
    [[nodiscard]] int32_t ReadEntry(uint32_t local, EntryT& entry);
    [[nodiscard]] int32_t WriteEntry(uint32_t local, const EntryT& entry);
    [[nodiscard]] int32_t InsertEntry(uint32_t local, const EntryT& entry);
    [[nodiscard]] int32_t RemoveEntries(uint32_t local, uint32_t count);
    [[nodiscard]] int32_t ShiftEntryOffsets(uint32_t fromLocal, int64_t delta);
    void WriteHeader();
    void ResetImage();
    void UniteEnvelope(const SegmentC& segment);
    void RebuildEnvelope();
    [[nodiscard]] int32_t VertexSizeAt(uint32_t streamOffset, uint32_t& size);
    // Moves trailing segments to `spill` so that the new segment (`lead` as
    // stored, `shiftedOld` the segment it comes before) finds room.
    [[nodiscard]] int32_t Overflow(const SegmentC& segment, uint32_t index, const SegmentC& lead, const SegmentC& shiftedOld,
                                   int64_t needed, SegmentsPartC& spill);

    SegmentsPartDataC* m_data;
};

} // namespace GMP
