// Geometry locked to survey points: each vertex names a stored point record
// and takes that point's main coordinate again, projected into the
// geometry's spatial reference; vertices whose point is gone or cannot be
// projected are dropped, which may shorten, split or empty paths and rings.
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "GMP_Area2D.h"
#include "GMP_CoordSysDef.h"
#include "GMP_Multipoint.h"
#include "GMP_Numeric.h"
#include "GMP_Path.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_Result.h"
#include "GMP_Ring.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"

#include <cstdlib>
#include <cstring>

namespace {

using ReferencePtr = GMP::RefCountPtrC<GMP::SpatialReferenceC>;
using SegmentPtr = GMP::RefCountPtrC<GMP::SegmentC>;

// Bit 0 of either word rules a record out; GetSurveyPoint tests the record found by number and
// then the main coordinate.
bool unusable(const ST4_PNTCOORD& p)
{
    return (p.stPntInfo.usInfFlags & 0x0001) != 0 || (p.stCoord.ulTPntStatus & 0x01) != 0;
}

// A vertex looked up again: found (its point is there) and good (found and
// projected into the geometry's reference).
struct Resolved {
    GMP::Point3DC point;
    bool found = false;
    bool good = false;
};

}  // namespace

// Works in two lookups: the number finds a record, and that record's point id finds the main
// coordinate. On failure point keeps its old values. On success its reference is m_spGC for
// coordinate class 0 and that of the active coordinate system for other classes.
std::int32_t FeatureDataC::GetSurveyPoint(short handle, std::uint32_t pointNumber, GMP::Point3DC& point)
{
    if (pointNumber == 0) {
        return GMP::E_FAIL;
    }
    ST4_PNTCOORD p{};
    p.stPntInfo.ulPntNum = pointNumber;
    ST4_ITERATORSTATE state{};
    const short found = ST4_Find(handle, p, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0);
    // Only the id is needed from this record. The pointer is cleared because p goes into the
    // second lookup and its blob is freed again afterwards; a stale pointer could be freed twice.
    std::free(p.stCoord.pBlob);
    p.stCoord.pBlob = nullptr;
    // The id must end within 54 bytes: 53 characters pass, 54 do not.
    if (found != ST4_OK || unusable(p) || ::strnlen(p.stPntInfo.szPointId, sizeof p.stPntInfo.szPointId) >= 54) {
        return GMP::E_FAIL;
    }
    // p supplies the id and also receives the next result, so the id is copied out first.
    char id[sizeof p.stPntInfo.szPointId];
    std::memcpy(id, p.stPntInfo.szPointId, sizeof id);
    const short main = ST4I_GetMainCoordinate(handle, id, p);
    std::free(p.stCoord.pBlob);
    if (main != ST4_OK || unusable(p)) {
        return GMP::E_FAIL;
    }
    // A missing part stays NaN and the call still succeeds: the plane values for system kinds 0
    // and 4, the height for height kind 0.
    const double nan = GMP::GetQuietNAN4Double();
    double x = nan;
    double y = nan;
    double z = nan;
    if (p.stCoord.ucCoordSysKind != 0 && p.stCoord.ucCoordSysKind != 4) {
        x = p.stCoord.dY;  // east first in geometry
        y = p.stCoord.dX;
    }
    if (p.stCoord.ucHeightKind != 0) {
        z = p.stCoord.dZ;
    }
    point.SetID(std::int32_t(p.stPntInfo.ulPntNum));
    point.SetCoords(x, y, z);
    (void)point.SetSpatialReference(p.stCoord.ucCoordClass == 0 ? m_spGC
                                                                : GMP::GetActiveCoordSysDef()->GetSpatialReference());
    return GMP::S_OK;
}

namespace {

Resolved resolve(FeatureDataC& data, short handle, const GMP::Point3DC& vertex, const ReferencePtr& reference)
{
    Resolved r;
    r.found = data.GetSurveyPoint(handle, std::uint32_t(vertex.GetID()), r.point) >= 0;
    const GMP::GeoTransformationSetC* set = GMP::GetActiveCoordSysDef()->GetGeoTransformationSet();
    // A missing transformation set leaves found true and good false, which a polyline treats as a
    // break in the path rather than a vanished point.
    r.good = r.found && set != nullptr && r.point.Project(reference, *set) >= 0;
    return r;
}

// Refreshes the inner rings of a ring or the rings of an area: each in
// turn, an emptied one removed.
template <class Rings>
std::int32_t refreshRings(FeatureDataC& data, short handle, Rings& rings)
{
    // The index advances only past a ring that stays: if ring 1 of three is emptied, ring 2 slides
    // to index 1 and is handled next. A failure returns at once, with earlier rings already
    // refreshed.
    for (std::uint32_t i = 0; i < rings.GetRingCount();) {
        const GMP::RefCountPtrC<GMP::RingC> ring = rings.GetRing(i);
        if (!ring || data.UpdateLockedRing(handle, ring) < 0) {
            return GMP::E_FAIL;
        }
        if (ring->GetSegmentCount() == 0) {
            if (rings.RemoveRing(i) < 0) {
                return GMP::E_FAIL;
            }
        } else {
            ++i;
        }
    }
    return GMP::S_OK;
}

}  // namespace

std::int32_t FeatureDataC::UpdateMultipoint(short handle, GMP::MultipointC& multipoint)
{
    for (std::uint32_t i = 0; i < multipoint.GetPointCount();) {
        const GMP::Point3DC* point = multipoint.GetPoint(i);
        if (point == nullptr) {
            return GMP::E_FAIL;
        }
        GMP::Point3DC work;
        // Any lookup failure drops the point. There is no projection here: UpdatePoint gets the
        // point in the reference GetSurveyPoint gave it.
        if (GetSurveyPoint(handle, std::uint32_t(point->GetID()), work) != GMP::S_OK) {
            if (multipoint.RemovePoints(i, 1) < 0) {
                return GMP::E_FAIL;
            }
            continue;
        }
        if (multipoint.UpdatePoint(i, work) < 0) {
            return GMP::E_FAIL;
        }
        ++i;
    }
    return GMP::S_OK;
}

// Checks the start of segment 0, then the end of each segment. atStart means that first start is
// still to be checked; changed means the segment in hand has a moved vertex not yet written back.
std::int32_t FeatureDataC::UpdateLockedRing(short handle, const GMP::RefCountPtrC<GMP::RingC>& ring)
{
    if (!ring) {
        return GMP::E_INVALIDARG;
    }
    const ReferencePtr reference = ring->GetSpatialReference();
    if (!reference) {
        return GMP::E_FAIL;
    }
    std::uint32_t j = 0;
    bool atStart = true;
    bool changed = false;
    SegmentPtr segment;
    while (j < ring->GetSegmentCount()) {
        const std::uint32_t n = ring->GetSegmentCount();
        // At segment 0 with its start already checked, the segment in hand is kept, because its
        // new start point may not be written back yet.
        if ((j > 0 || atStart) && (ring->GetSegment(j, segment) < 0 || !segment)) {
            return GMP::E_FAIL;
        }
        const bool start = j == 0 && atStart;
        const GMP::Point3DC* vertex = start ? segment->GetFromPoint() : segment->GetToPoint();
        if (vertex == nullptr) {
            return GMP::E_FAIL;
        }
        const Resolved r = resolve(*this, handle, *vertex, reference);
        if (r.good) {
            // changed carries over from the start to the end of segment 0, so a moved start is
            // written even when the end has not moved.
            changed = changed || !(*vertex == r.point);
            if (start) {
                atStart = false;
                if (segment->SetFromPoint(r.point) < 0) {  // written back with the end
                    return GMP::E_FAIL;
                }
                continue;
            }
            if (changed && (segment->SetToPoint(r.point) < 0 || ring->UpdateSegment(j, *segment) < 0)) {
                return GMP::E_FAIL;
            }
            ++j;
            changed = false;
            continue;
        }
        // A dropped start is folded onto the segment's end. Of five segments, segment 0 is then
        // removed and the new first start is checked; with one or two, the segment stays at zero
        // length and its end is checked next.
        if (start) {
            const GMP::Point3DC* end = segment->GetToPoint();
            if (end == nullptr || segment->SetFromPoint(GMP::Point3DC(*end)) < 0 ||
                ring->UpdateSegment(0, *segment) < 0) {
                return GMP::E_FAIL;
            }
            if (n <= 2) {
                atStart = false;
                continue;
            }
        } else if (j == 0 && n <= 2) {
            // With so few segments a dropped first end is folded onto the start instead, and the
            // walk over this ring stops; inner rings are still refreshed below.
            if (segment->SetToPoint(GMP::Point3DC(*segment->GetFromPoint())) < 0 ||
                ring->UpdateSegment(0, *segment) < 0) {
                return GMP::E_FAIL;
            }
            break;
        }
        if (ring->RemoveSegment(j) < 0) {
            return GMP::E_FAIL;
        }
        if (j == 0) {
            atStart = true;
        }
    }
    return refreshRings(*this, handle, *ring);
}

// Each ring projects into its own reference, so none is read from the area. An area that loses all
// its rings still counts as success.
std::int32_t FeatureDataC::UpdateLockedArea(short handle, const GMP::RefCountPtrC<GMP::Area2DC>& area)
{
    if (!area) {
        return GMP::E_INVALIDARG;
    }
    return refreshRings(*this, handle, *area);
}

// A vertex whose point is gone costs its segment, while one that cannot be projected breaks the
// path. A tail cut off is inserted at i + 1, so the outer loop walks it next.
std::int32_t FeatureDataC::UpdateLockedPolyline(short handle, const GMP::RefCountPtrC<GMP::Polyline2DC>& polyline)
{
    if (!polyline) {
        return GMP::E_INVALIDARG;
    }
    const ReferencePtr reference = polyline->GetSpatialReference();
    if (!reference) {
        return GMP::E_FAIL;
    }
    for (std::uint32_t i = 0; i < polyline->GetPathCount();) {
        GMP::RefCountPtrC<GMP::PathC> path;
        if (polyline->GetPath(i, path) < 0 || !path) {
            return GMP::E_FAIL;
        }
        std::uint32_t j = 0;
        bool atStart = true;
        bool changed = false;
        bool startKept = true;
        // Taken before the walk, so a longer path that shrinks to one segment is not treated as
        // single and can still be emptied.
        const bool single = path->GetSegmentCount() == 1;
        SegmentPtr segment;
        bool done = false;
        while (!done && j < path->GetSegmentCount()) {
            if ((j > 0 || atStart) && (path->GetSegment(j, segment) < 0 || !segment)) {
                return GMP::E_FAIL;
            }
            const bool start = j == 0 && atStart;
            const GMP::Point3DC* vertex = start ? segment->GetFromPoint() : segment->GetToPoint();
            if (vertex == nullptr) {
                return GMP::E_FAIL;
            }
            const Resolved r = resolve(*this, handle, *vertex, reference);
            if (r.good) {
                changed = changed || !(*vertex == r.point);
                if (start) {
                    atStart = false;
                    startKept = true;
                    if (segment->SetFromPoint(r.point) < 0) {
                        return GMP::E_FAIL;
                    }
                    continue;
                }
                if (changed && (segment->SetToPoint(r.point) < 0 || path->UpdateSegment(j, *segment) < 0)) {
                    return GMP::E_FAIL;
                }
                ++j;
                changed = false;
                continue;
            }
            changed = false;
            if (start) {
                if (segment->SetFromPoint(GMP::Point3DC(*segment->GetToPoint())) < 0 ||
                    path->UpdateSegment(0, *segment) < 0) {
                    return GMP::E_FAIL;
                }
                startKept = false;
            }
            // A path of one segment keeps it at zero length when one end survives. With the start
            // dropped, the end is checked next; with both dropped, the code below removes the
            // segment and then the path.
            if (j == 0 && single) {
                if (atStart) {
                    atStart = false;
                    continue;
                }
                if (startKept) {
                    if (segment->SetToPoint(GMP::Point3DC(*segment->GetFromPoint())) < 0 ||
                        path->UpdateSegment(0, *segment) < 0) {
                        return GMP::E_FAIL;
                    }
                    done = true;
                    continue;
                }
            }
            if (!r.found) {
                if (path->RemoveSegment(j) < 0) {
                    return GMP::E_FAIL;
                }
                atStart = j == 0;
                continue;
            }
            // Found but not projectable: the path breaks at the vertex.
            GMP::RefCountPtrC<GMP::PathC> rest;
            if (j > 0) {
                // Take five segments over vertices 0 to 5 with vertex 3 bad, so j is 2. The path
                // keeps segments 0 and 1, and rest starts with segment 2. Removing segments 2 and
                // 3, which touch the bad vertex, leaves segment 4 as the new path.
                if (path->Split(j - 1, rest) < 0) {
                    return GMP::E_FAIL;
                }
            } else if (!atStart && startKept) {
                // The start is good but the next vertex is not. Segment 0 shrinks to zero length
                // at the start, and the remainder becomes the next path, where the bad vertex is
                // met again as its start.
                if (path->Split(0, rest) < 0 ||
                    segment->SetToPoint(GMP::Point3DC(*segment->GetFromPoint())) < 0 ||
                    path->UpdateSegment(0, *segment) < 0 ||
                    (rest && rest->GetSegmentCount() > 0 && polyline->InsertPath(rest, i + 1) < 0)) {
                    return GMP::E_FAIL;
                }
                done = true;
                continue;
            } else {
                rest = path;
            }
            if (!rest || rest->RemoveSegment(0) < 0) {
                return GMP::E_FAIL;
            }
            if (!atStart && rest->GetSegmentCount() > 0) {
                SegmentPtr next;
                // This segment still begins at the bad vertex, so it is folded onto its end and
                // removed as well.
                if (rest->GetSegment(0, next) < 0 || !next ||
                    next->SetFromPoint(GMP::Point3DC(*next->GetToPoint())) < 0 ||
                    rest->UpdateSegment(0, *next) < 0 || rest->RemoveSegment(0) < 0) {
                    return GMP::E_FAIL;
                }
            }
            if (j == 0) {
                atStart = true;
                continue;
            }
            if (rest->GetSegmentCount() > 0 && polyline->InsertPath(rest, i + 1) < 0) {
                return GMP::E_FAIL;
            }
            done = true;
        }
        if (path->GetSegmentCount() == 0) {
            (void)polyline->RemovePath(i);
        } else {
            ++i;
        }
    }
    return GMP::S_OK;
}

std::int32_t FeatureDataC::UpdateLockedGeometry(short handle, const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry)
{
    if (!geometry) {
        return GMP::E_INVALIDARG;
    }
    switch (geometry->GetGeometryType()) {
    case GMP::GeometryBaseC::ePoint3D: {
        auto* point = dynamic_cast<GMP::Point3DC*>(geometry.Get());
        // A lone point is overwritten in place without projection; if its record is gone, the
        // failure is returned and the point is unchanged.
        return point == nullptr ? GMP::E_FAIL : GetSurveyPoint(handle, std::uint32_t(point->GetID()), *point);
    }
    case GMP::GeometryBaseC::eMultipoint: {
        auto* multipoint = dynamic_cast<GMP::MultipointC*>(geometry.Get());
        return multipoint == nullptr ? GMP::E_FAIL : UpdateMultipoint(handle, *multipoint);
    }
    case GMP::GeometryBaseC::ePolyline2D:
    case GMP::GeometryBaseC::ePolyline3D: {
        GMP::RefCountPtrC<GMP::Polyline2DC> polyline;
        polyline.AssignChecked(geometry.Get());
        return UpdateLockedPolyline(handle, polyline);
    }
    case GMP::GeometryBaseC::eArea2D: {
        GMP::RefCountPtrC<GMP::Area2DC> area;
        area.AssignChecked(geometry.Get());
        return UpdateLockedArea(handle, area);
    }
    default:
        return GMP::E_FAIL;
    }
}
