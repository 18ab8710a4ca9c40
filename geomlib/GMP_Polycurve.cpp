/*
 * Finds the segment under a distance along a curve and supplies the argument checks shared by
 * geometries made of segments. The lookup goes through the virtual GetSegmentCount and GetSegment,
 * so it works for whatever storage a derived class uses. The free functions take the caller's
 * state as plain flags, and the first failed check decides the result. When nothing is wrong, the
 * query helpers answer E_NOTIMPL.
 */
#include "GMP_Polycurve.h"

#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"

namespace GMP {

PolycurveC::PolycurveC(const PolycurveC& other) : CurveC(other), SegmentCollectionC(other)
{
    *this = other;
}

// Segments are not copied here; a derived class has to copy its own, as Polyline2DC does with its
// data.
PolycurveC& PolycurveC::operator=(const PolycurveC& other)
{
    SetDirty(true);
    GeometryC::operator=(other);
    return *this;
}

bool PolycurveC::IsEmpty() const
{
    return GetSegmentCount() == 0;
}

void PolycurveC::SetEmpty()
{
    // The flag is cleared before the removal, so a change mark set by RemoveAllSegments remains.
    SetDirty(false);
    (void)RemoveAllSegments();  // SetEmpty answers nothing; IsEmpty tells what stayed
}

// Walks the segments with s as the start of the current one. With lengths 10 and 5, distance 10
// gives index 1 with start 10, distance 15 also gives index 1, and 15.1 gives E_FAIL. The outputs
// are written only on success.
int32_t PolycurveC::GetSegmentAtDistance(double distance, RefCountPtrC<SegmentC>& segment, uint32_t& index,
                                         double& start) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (IsNAN(distance) || distance < 0.0) {
        return E_INVALIDARG;
    }
    double s = 0.0;
    const uint32_t count = GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentC> candidate;
        if (Failed(GetSegment(i, candidate))) {
            return E_FAIL;
        }
        const double length = candidate->GetLength();
        // The end of the whole curve still lies on its last segment.
        if (distance - s < length || (i + 1 == count && distance - s <= length)) {
            segment = candidate;
            index = i;
            start = s;
            return S_OK;
        }
        s += length;
    }
    return E_FAIL;
}

int32_t CheckSegmentListQuery(bool empty, bool canCompute, bool sameReference)
{
    if (empty) {
        return E_FAIL;
    }
    if (!canCompute) {
        return GMP_E_COORD_SYSTEM;
    }
    return sameReference ? S_OK : GMP_E_SPATIAL_REFERENCE;
}

int32_t UncomputedPointQuery(bool empty, bool canCompute, bool sameReference, const Point3DC& point)
{
    const int32_t result = CheckSegmentListQuery(empty, canCompute, sameReference);
    if (Failed(result)) {
        return result;
    }
    return IsNAN(point.GetX()) || IsNAN(point.GetY()) ? E_INVALIDARG : E_NOTIMPL;
}

// The dimension is tested before the coordinates, so a 3D request with a NaN point gives
// E_NOTIMPL, while a 2D one gives E_INVALIDARG.
int32_t UncomputedDistanceQuery(bool empty, bool canCompute, bool sameReference, const Point3DC& point,
                                GeometryC::Dimension dimension)
{
    const int32_t result = CheckSegmentListQuery(empty, canCompute, sameReference);
    if (Failed(result)) {
        return result;
    }
    if (dimension != GeometryC::eDim2D) {
        return E_NOTIMPL;
    }
    // The three flags were checked above, so only the coordinate test is left.
    return UncomputedPointQuery(false, true, true, point);
}

// An empty curve of one's own is reported ahead of an empty partner, and both ahead of any
// reference problem.
int32_t UncomputedIntersection(bool empty, bool otherEmpty, bool canCompute, bool sameReference)
{
    if (empty) {
        return E_FAIL;
    }
    if (otherEmpty) {
        return E_INVALIDARG;
    }
    const int32_t result = CheckSegmentListQuery(false, canCompute, sameReference);
    return Failed(result) ? result : E_NOTIMPL;
}

int32_t UncomputedLineQuery(bool empty, bool canCompute)
{
    if (empty) {
        return E_FAIL;
    }
    return canCompute ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

} // namespace GMP
