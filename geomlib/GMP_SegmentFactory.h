#pragma once
// Segments by geometry type code: the element classes a stored segment list
// may hold (codes 8 to 13), and full copies of a segment of any of them.

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {

class SegmentC;

// True for the codes of the line, arc, clothoid, both parabolas and the multipoint curve.
bool IsSegmentTypeValid(int32_t type);
// A new empty element of that type without spatial reference; null for another code.
RefCountPtrC<SegmentC> CreateSegment(int32_t type);
// A new element of the same class with the same definition, end points and reference.
[[nodiscard]] int32_t CopySegment(const SegmentC& segment, RefCountPtrC<SegmentC>& copy);

} // namespace GMP
