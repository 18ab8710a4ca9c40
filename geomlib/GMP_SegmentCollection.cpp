/*
 * Gives the fallback behaviour of a segment list for geometries that hold none: the count is 0,
 * the part manager is null and the remaining operations return E_NOTIMPL. Output parameters such
 * as the segment or the stream size are left untouched, so a caller must check the result before
 * using them.
 */
#include "GMP_SegmentCollection.h"

#include "GMP_Result.h"

namespace GMP {

// A geometry that holds segments replaces every one of these.

uint32_t SegmentCollectionC::GetSegmentCount() const
{
    // With a count of 0, a loop over the segments ends before it calls GetSegment, which fails
    // here.
    return 0;
}

int32_t SegmentCollectionC::GetSegment(uint32_t, RefCountPtrC<SegmentC>&) const
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::AddSegment(const SegmentC&)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::InsertSegment(const SegmentC&, uint32_t)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::InsertSegments(uint32_t, const RefCountPtrC<SegmentC>*, uint32_t)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::RemoveSegment(uint32_t)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::RemoveAllSegments()
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::UpdateSegment(uint32_t, const SegmentC&)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::LoadSegments(StreamC&)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::SaveSegments(SegmentsPartManagerC*)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::SaveSegments(StreamC&)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::GetStreamSizeForSegments(uint32_t&)
{
    return E_NOTIMPL;
}

int32_t SegmentCollectionC::SetSegmentsPartManager(SegmentsPartManagerC*)
{
    return E_NOTIMPL;
}

const SegmentsPartManagerC* SegmentCollectionC::GetSegmentsPartManager() const
{
    return nullptr;
}

} // namespace GMP
