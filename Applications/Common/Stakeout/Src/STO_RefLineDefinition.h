#pragma once
// What the user entered for a new reference line or arc, the check of that
// input, and the object built from it. The new/edit screen gathers its lines
// into a RefLineInputT; Check answers whether the input makes an object and
// which line to put right; Build turns it into the feature the job stores:
// feature type, definition record ("ReferenceLines"/"ReferenceArcs") and a
// Polyline2DC of one segment.
//
// Points are taken in the local grid when all of them have local grid
// coordinates, else all in the geographic frame; a line by azimuth and
// distance and every arc are then constructed in a plane projected around
// them and turned back into geographic coordinates, so the stored geometry
// stays geographic. A stored object is only renamed: its check ends after
// the name and its build changes the name alone.
#include "STO_RefLineAccessors.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"
#include "utilkit/String.h"

#include <vector>

namespace ODM {
class DbDatabaseC;
class DbFeatureC;
}

namespace STO {

// A plane projected around a geographic point, for constructions with
// angles and distances on geographic points, and the way back. Centred on
// the construction's first point, its north and its metres are those at that
// point, so an azimuth and a distance entered there are kept.
class GeographicPlaneC {
public:
    GeographicPlaneC();

    // False when the plane cannot be made.
    [[nodiscard]] bool Open(const GMP::Point3DC& centre);
    [[nodiscard]] bool ToPlane(GMP::Point3DC& point) const;
    // The segment, built in the plane, back into the geographic frame.
    [[nodiscard]] bool Back(GMP::SegmentC& segment) const;
    const GMP::RefCountPtrC<GMP::SpatialReferenceC>& Plane() const { return m_plane; }

private:
    GMP::RefCountPtrC<GMP::SpatialReferenceC> m_geographic;
    GMP::RefCountPtrC<GMP::SpatialReferenceC> m_plane;
    GMP::GeoTransformationSetC m_transformations;
};

// Builds `segment` from `places` with `construct` (its result answered): in
// the places' own reference, or, for geographic places, in a plane
// projected around them and turned back into the geographic frame.
template <class Construct>
int32_t ConstructInPlane(GMP::SegmentC& segment, std::vector<GMP::Point3DC> places, bool geographic,
                         Construct construct)
{
    if (!geographic) {
        (void)segment.SetSpatialReference(places.front().GetSpatialReference()); // Create checks it
        return construct(places);
    }
    GeographicPlaneC plane;
    if (!plane.Open(places.front())) {
        return GMP::E_FAIL;
    }
    for (GMP::Point3DC& place : places) {
        if (!plane.ToPlane(place)) {
            return GMP::E_FAIL;
        }
    }
    (void)segment.SetSpatialReference(plane.Plane()); // Create checks it
    const int32_t result = construct(places);
    if (GMP::Failed(result)) {
        return result;
    }
    return plane.Back(segment) ? result : GMP::E_FAIL;
}

// The lines of the input page, by id.
enum RefInputLineT : int {
    RIL_NONE = 0,
    RIL_NAME = 1,
    RIL_METHOD = 2,
    RIL_START = 3,
    RIL_END = 4,
    RIL_AZIMUTH = 5,
    RIL_HDIST = 6,
    RIL_GRADE = 7,
    RIL_DHEIGHT = 8,
    RIL_SECOND = 9,
    RIL_RADIUS = 10,
};

struct RefLineInputT {
    ManageKindT kind = MK_LINES;
    // A RefLineMethodT or a RefArcMethodT, by kind.
    int method = 0;
    // The object being renamed; null for a new one.
    ODM::DbFeatureRefC stored;
    ODM::DbApplicationRefC application;
    StringC name;
    ODM::DbTechnicalPointRefC start;
    ODM::DbTechnicalPointRefC second;
    ODM::DbTechnicalPointRefC end;
    double azimuth = 0.0;       // survey azimuth, radians
    double hDistGrid = 0.0;     // metres
    double grade = 0.0;         // vertical angle from the zenith, radians
    double dHeight = 0.0;       // metres
    double radius = 0.0;        // metres; positive turns right (clockwise)
};

class RefLineDefinitionC {
public:
    // The input check's answer: 0 valid; 1 or 2 refused, with the line to
    // focus (RIL_NONE: none). The refusal's message has been shown.
    struct VerdictT {
        long result = 0;
        RefInputLineT focus = RIL_NONE;
    };

    // Name first (66 empty, 65 taken by any feature of the job but the
    // object itself), then for a new object its points: missing (463), the
    // same point twice (5402), two places within 5 cm (5411) or without a
    // plane position (465), an arc radius shorter than half the chord
    // (5407 with the shortest radius).
    [[nodiscard]] static VerdictT Check(const RefLineInputT& input, ODM::DbDatabaseC* database);
    // The checks of a new object's points alone, as Check makes them after
    // the name.
    [[nodiscard]] static VerdictT CheckPoints(const RefLineInputT& input);

    // Fills `feature` (the screen's working copy) from the input; false,
    // `feature` partly filled, when no object can be built (465; 5404 for an
    // arc through three points on one straight line, `focus` then names the
    // second point's line).
    [[nodiscard]] static bool Build(const RefLineInputT& input, ODM::DbFeatureC& feature, RefInputLineT& focus);
};

} // namespace STO
