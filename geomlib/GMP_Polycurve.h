#pragma once
// Abstract curve made of a segment collection: the polylines and the area
// class derive from it. It adds the station lookup over its segments.

#include "GMP_Curve.h"
#include "GMP_SegmentCollection.h"

namespace GMP {

class Point3DC;
class SegmentC;

class PolycurveC : public CurveC, public SegmentCollectionC {
public:
    PolycurveC() = default;
    PolycurveC(const PolycurveC& other);
    // Marks the curve changed, then assigns the geometry part.
    PolycurveC& operator=(const PolycurveC& other);
    ~PolycurveC() override = default;

    bool IsEmpty() const override;
    void SetEmpty() override;

    // The segment under a distance along the curve and the distance at which
    // it starts; a distance on a shared end belongs to the following segment,
    // the total length to the last one.
    [[nodiscard]] int32_t GetSegmentAtDistance(double distance, RefCountPtrC<SegmentC>& segment, uint32_t& index,
                                               double& start) const;
};

// Checks the segment-list curves make, in this order, before a distance,
// projection or intersection query: E_FAIL when empty, 0x80140211 when the
// reference is no grid, 0x80140210 when the references differ.
[[nodiscard]] int32_t CheckSegmentListQuery(bool empty, bool canCompute, bool sameReference);

// Answers of the segment-list geometries (paths, rings, areas, terrain
// models) to the point and line queries they do not compute: the checks in
// the order the callers rely on, then E_NOTIMPL.
[[nodiscard]] int32_t UncomputedPointQuery(bool empty, bool canCompute, bool sameReference, const Point3DC& point);
[[nodiscard]] int32_t UncomputedDistanceQuery(bool empty, bool canCompute, bool sameReference, const Point3DC& point,
                                              GeometryC::Dimension dimension);
[[nodiscard]] int32_t UncomputedIntersection(bool empty, bool otherEmpty, bool canCompute, bool sameReference);
[[nodiscard]] int32_t UncomputedLineQuery(bool empty, bool canCompute);

} // namespace GMP
