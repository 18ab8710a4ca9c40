#pragma once
// Abstract base of the curve elements that run from a from point to a to
// point. The stored points always carry the segment's own spatial reference.

#include "GMP_Curve.h"
#include "GMP_Point3D.h"

namespace GMP {

class SegmentC : public CurveC {
public:
    SegmentC();
    SegmentC(const SegmentC& other);
    SegmentC& operator=(const SegmentC& other);
    ~SegmentC() override;

    // Empty while either end point is empty.
    bool IsEmpty() const override;
    void SetEmpty() override;
    int32_t SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference) override;
    int32_t Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set) override;
    const Point3DC* GetFromPoint() const override;
    const Point3DC* GetToPoint() const override;
    // 0 for the plain segment; the elements override it.
    double GetLength() const override;

    virtual int32_t SetFromPoint(const Point3DC& point);
    virtual int32_t SetToPoint(const Point3DC& point);
    // Area between the element and its chord: 0 for the plain segment.
    virtual double GetArea() const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;

private:
    int32_t SetEndPoint(Point3DC& stored, const Point3DC& point);

    Point3DC m_from;
    Point3DC m_to;
};

} // namespace GMP
