#pragma once
// Re-projection of points from one spatial reference into another through a
// coordinate converter prepared from a transformation set (between two grids
// of different projections, through the geographic coordinates of the from
// grid's datum, one converter for each grid); the rules for
// combining and re-projecting references; and a transverse Mercator system
// made for the area of a geographic envelope.
//
// With device conversions off, helpers prepared from the same set (and the
// same projected reference and grid directories) share a process converter;
// the process keeps those of the last two preparations. Preparing for
// anything else makes a new one, so a helper keeps converting as it was
// prepared whatever other helpers are prepared later.

#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <memory>

namespace CVT {
class EllipsoidC;
class ProjectionC;
}

namespace GMP {

struct ProjectionHelperDataC;
class EnvelopeC;
class GeoTransformationSetC;
class Point3DC;
class SpatialReferenceC;

class ProjectionHelperC {
public:
    ProjectionHelperC();
    // A copy converts with the same converter and references.
    ProjectionHelperC(const ProjectionHelperC& other);
    ProjectionHelperC& operator=(const ProjectionHelperC& other);
    ~ProjectionHelperC();

    // Prepares conversion from one reference into the other: E_INVALIDARG
    // for a missing reference (or a grid file path of 260 characters or
    // more, or a grid file name that leaves its grid directory), E_FAIL
    // when CanProject refuses, 0x80140210 when the converter cannot be
    // prepared. The references are kept even when it fails.
    [[nodiscard]] int32_t Init(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                               const GeoTransformationSetC& set);
    // Converts the point in place and gives it the target reference; E_FAIL
    // for an empty point or without a successful Init, 0x80140210 when the
    // conversion fails (the point is left as it was).
    [[nodiscard]] int32_t Project(Point3DC& point);
    [[nodiscard]] int32_t Project(const Point3DC& in, Point3DC& out);
    RefCountPtrC<SpatialReferenceC> GetFromSpatialReference() const;
    RefCountPtrC<SpatialReferenceC> GetToSpatialReference() const;

    // Later Inits prepare a converter of their own instead of the shared one.
    static void UseDeviceConversions(bool use);
    // Drops the process converters (helpers prepared with them keep them).
    static void UnInitialize();

    // Both absent, or both present with exactly equal flattening and semi-major axis.
    static bool IsDatumEqual(const CVT::EllipsoidC* a, const CVT::EllipsoidC* b);
    // Both absent, or both present of one kind with exactly equal
    // parameters (the names are not compared).
    static bool IsProjectionEqual(const CVT::ProjectionC* a, const CVT::ProjectionC* b);
    // Whether points can be converted from one reference into the other
    // under the set.
    static bool CanProject(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                           const GeoTransformationSetC& set);
    // Whether geometries in the two references can be computed together.
    static bool CheckSpatialReference(const RefCountPtrC<SpatialReferenceC>& a,
                                      const RefCountPtrC<SpatialReferenceC>& b);
    // A projected reference centred on a geographic area (X longitude,
    // Y latitude, radians): a transverse Mercator about the area's centre,
    // zone width half the larger extent, at most pi. A point goes into it
    // and back to a tenth of a millimetre out to about 57 degrees from its
    // central meridian (the grids' inverse series refined on their forward
    // ones, CVT_TransverseMercatorCalc.h); further out the transverse
    // Mercator's series fold over and at 90 degrees it has no image, so a
    // plane for the whole earth cannot keep every point. Its grid north
    // turns from true north by the meridian convergence, about the
    // longitude from the centre times the sine of the latitude (5 degrees
    // at 7 degrees and 46 N): a direction or distance that must hold at a
    // point is taken in a plane laid at that point.
    [[nodiscard]] static int32_t CreateProjectedCoordinateSystem(const EnvelopeC& area, RefCountPtrC<SpatialReferenceC>& result);

private:
    std::unique_ptr<ProjectionHelperDataC> m_data;
};

} // namespace GMP
