#pragma once
// Interface of every geometry that holds an ordered list of segments: paths,
// polylines and the ring and area classes. The list may be paged into parts
// kept by a segment part manager.

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {

class SegmentC;
class SegmentsPartManagerC;
class StreamC;

class SegmentCollectionC {
public:
    virtual ~SegmentCollectionC() = default;

    virtual uint32_t GetSegmentCount() const;
    [[nodiscard]] virtual int32_t GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const;
    [[nodiscard]] virtual int32_t AddSegment(const SegmentC& segment);
    [[nodiscard]] virtual int32_t InsertSegment(const SegmentC& segment, uint32_t index);
    [[nodiscard]] virtual int32_t InsertSegments(uint32_t count, const RefCountPtrC<SegmentC>* segments, uint32_t index);
    [[nodiscard]] virtual int32_t RemoveSegment(uint32_t index);
    [[nodiscard]] virtual int32_t RemoveAllSegments();
    [[nodiscard]] virtual int32_t UpdateSegment(uint32_t index, const SegmentC& segment);
    [[nodiscard]] virtual int32_t LoadSegments(StreamC& stream);
    [[nodiscard]] virtual int32_t SaveSegments(SegmentsPartManagerC* manager);
    [[nodiscard]] virtual int32_t SaveSegments(StreamC& stream);
    [[nodiscard]] virtual int32_t GetStreamSizeForSegments(uint32_t& size);
    [[nodiscard]] virtual int32_t SetSegmentsPartManager(SegmentsPartManagerC* manager);
    virtual const SegmentsPartManagerC* GetSegmentsPartManager() const;

protected:
    SegmentCollectionC() = default;
    // The list itself belongs to the implementing geometry: nothing is copied here.
    SegmentCollectionC(const SegmentCollectionC&) {}
    SegmentCollectionC& operator=(const SegmentCollectionC&) { return *this; }
};

} // namespace GMP
