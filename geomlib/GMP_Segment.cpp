/*
 * Holds the two end points of a curve element and keeps their spatial reference in step with the
 * segment's own. Both point setters go through SetEndPoint, which checks the reference before
 * storing. Length and area are zero here, for derived elements to override, and the protected
 * checks let those elements validate stations and defining points.
 */
#include "GMP_Segment.h"

#include "GMP_CurveSupport.h"
#include "GMP_Numeric.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"

namespace GMP {

SegmentC::SegmentC()
{
    m_from.SetEmpty();
    m_to.SetEmpty();
}

SegmentC::SegmentC(const SegmentC& other) : CurveC(other)
{
    m_from.SetEmpty();
    m_to.SetEmpty();
    *this = other;
}

SegmentC& SegmentC::operator=(const SegmentC& other)
{
    if (this != &other) {
        // The base part is copied through GeometryC directly, so state added to CurveC would have
        // to be copied here as well.
        GeometryC::operator=(other);
        m_from = other.m_from;
        m_to = other.m_to;
    }
    return *this;
}

SegmentC::~SegmentC() = default;

bool SegmentC::IsEmpty() const
{
    return m_from.IsEmpty() || m_to.IsEmpty();
}

void SegmentC::SetEmpty()
{
    SetDirty(false);
    m_from.SetEmpty();
    m_to.SetEmpty();
}

int32_t SegmentC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    int32_t result = m_from.SetSpatialReference(reference);
    if (Failed(result) || Failed(result = m_to.SetSpatialReference(reference))) {
        return result;
    }
    // The segment's own reference changes last, only once both points have accepted the new one.
    return GeometryC::SetSpatialReference(reference);
}

int32_t SegmentC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    ProjectionHelperC helper;
    int32_t result = helper.Init(GetSpatialReference(), target, set);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = helper.Project(m_from)) || Failed(result = helper.Project(m_to))) {
        return result;
    }
    // Reached only when both points were projected; after an earlier failure the segment keeps its
    // old reference.
    return GeometryC::SetSpatialReference(target);
}

const Point3DC* SegmentC::GetFromPoint() const
{
    return &m_from;
}

const Point3DC* SegmentC::GetToPoint() const
{
    return &m_to;
}

double SegmentC::GetLength() const
{
    return 0.0;
}

double SegmentC::GetArea() const
{
    return 0.0;
}

// A refused point leaves the stored one and the dirty flag untouched.
int32_t SegmentC::SetEndPoint(Point3DC& stored, const Point3DC& point)
{
    const RefCountPtrC<SpatialReferenceC> own = GetSpatialReference();
    if (!ProjectionHelperC::CheckSpatialReference(own, point.GetSpatialReference())) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    stored = point;
    (void)stored.SetSpatialReference(own);  // never null
    SetDirty(true);
    return S_OK;
}

int32_t SegmentC::SetFromPoint(const Point3DC& point)
{
    return SetEndPoint(m_from, point);
}

int32_t SegmentC::SetToPoint(const Point3DC& point)
{
    return SetEndPoint(m_to, point);
}

int32_t SegmentC::IsExtensionValid(double station, CurveProjType type, SegmentExtension extension,
                                   StationRuleT rule) const
{
    double extent = 0.0;
    switch (type) {
    case eProjAlongX:
        // The extent is signed: a segment from X 10 to X 4 gives -6.
        extent = GetToPoint()->GetX() - GetFromPoint()->GetX();
        break;
    case eProjAlongY:
        if (!rule.alongY) {
            return E_NOTIMPL;
        }
        extent = GetToPoint()->GetY() - GetFromPoint()->GetY();
        break;
    case eProjAlongCurve:
        // The virtual call gives the element's own length; without an override the extent is 0.
        extent = GetLength();
        break;
    default:
        return E_NOTIMPL;
    }
    return curve::CheckExtension(station, extent, extension, rule.straight);
}

// Two passes fix the error order: a reference mismatch in the last point is reported before a NaN
// in the first. Z is not checked, and an empty list passes once the coordinate system does.
int32_t SegmentC::CheckDefiningPoints(std::initializer_list<const Point3DC*> points) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    for (const Point3DC* point : points) {
        if (!CheckSpatialReference(*point)) {
            return GMP_E_SPATIAL_REFERENCE;
        }
    }
    for (const Point3DC* point : points) {
        if (IsNAN(point->GetX()) || IsNAN(point->GetY())) {
            return E_INVALIDARG;
        }
    }
    return S_OK;
}

void SegmentC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

} // namespace GMP
