#pragma once
// Rules for combining and re-projecting spatial references, and a transverse
// Mercator system made for the area of a geographic envelope.

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace CVT {
class EllipsoidC;
}

namespace GMP {

class EnvelopeC;
class GeoTransformationSetC;
class Point3DC;
class SpatialReferenceC;

class ProjectionHelperC {
public:
    ProjectionHelperC();
    ~ProjectionHelperC();

    // Prepares conversion from one reference into the other: E_INVALIDARG
    // for a missing reference, E_FAIL when CanProject refuses. Conversion
    // needs the coordinate converter of the conversion library, which this
    // build does not have yet: references that differ give E_NOTIMPL.
    int32_t Init(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                 const GeoTransformationSetC& set);
    // Converts the point in place and gives it the target reference.
    int32_t Project(Point3DC& point);
    int32_t Project(const Point3DC& in, Point3DC& out);
    RefCountPtrC<SpatialReferenceC> GetFromSpatialReference() const { return m_from; }
    RefCountPtrC<SpatialReferenceC> GetToSpatialReference() const { return m_to; }

    // Both absent, or both present with exactly equal flattening and semi-major axis.
    static bool IsDatumEqual(const CVT::EllipsoidC* a, const CVT::EllipsoidC* b);
    // Whether points can be converted from one reference into the other
    // under the set.
    static bool CanProject(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                           const GeoTransformationSetC& set);
    // Whether geometries in the two references can be computed together.
    static bool CheckSpatialReference(const RefCountPtrC<SpatialReferenceC>& a,
                                      const RefCountPtrC<SpatialReferenceC>& b);
    // A projected reference centred on a geographic area (X longitude,
    // Y latitude, radians).
    static int32_t CreateProjectedCoordinateSystem(const EnvelopeC& area, RefCountPtrC<SpatialReferenceC>& result);

private:
    RefCountPtrC<SpatialReferenceC> m_from;
    RefCountPtrC<SpatialReferenceC> m_to;
};

} // namespace GMP
