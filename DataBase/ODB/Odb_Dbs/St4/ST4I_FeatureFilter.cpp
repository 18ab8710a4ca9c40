// The feature filter's test of one feature record.
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "GMP_Envelope.h"
#include "GMP_Geometry.h"
#include "GMP_SpatialReference.h"

#include <cstring>

namespace {

// An empty or absent list lets every feature through. Otherwise one exact, case-sensitive match is
// enough: with \"A1\" and \"B2\" listed, \"B2\" passes on the second turn and \"b2\" fails.
bool passesFeatureIds(const ST4_FEATUREFILTER& f, const char* id)
{
    if (f.usIdCount == 0 || f.pacFeatIds == nullptr) {
        return true;
    }
    for (std::uint16_t i = 0; i < f.usIdCount; ++i) {
        if (std::strncmp(f.pacFeatIds[i], id, sizeof(ST4_POINTID)) == 0) {
            return true;
        }
    }
    return false;
}

// usIdCount is the length of both the id list and the number list, so when both pointers are set
// the arrays must be equally long and a feature has to pass both.
bool passesNumbers(const ST4_FEATUREFILTER& f, std::uint32_t number)
{
    return f.usIdCount == 0 || f.pulFeatNums == nullptr ||
           ST4I_PassesList(1, f.usIdCount, f.pulFeatNums, number);
}

// The feature's geometry, built without refreshing locked geometry from its
// survey points.
GMP::RefCountPtrC<GMP::GeometryBaseC> geometryOf(ST4_FEATURE& feature)
{
    // The previous setting is saved and put back after the call, because it outlives this function
    // and a caller may already have switched the update off.
    const bool skipped = ST4_IsGeometryUpdateOnTheFlySkipped();
    ST4_SkipGeometryUpdateOnTheFly(true);
    GMP::RefCountPtrC<GMP::GeometryBaseC> geometry;
    if (feature.GetGeometry(geometry) != ST4_OK) {
        geometry = nullptr;
    }
    ST4_SkipGeometryUpdateOnTheFly(skipped);
    return geometry;
}

// One of the active areas overlaps the geometry's envelope (edges touching
// count), in real coordinates, in the tree's axis order, whatever the
// order of the area's corners; a geometry that cannot be built passes.
bool passesAreas(const ST4_FEATUREFILTER& f, ST4_FEATURE& feature)
{
    const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = geometryOf(feature);
    auto* object = dynamic_cast<GMP::GeometryC*>(geometry.Get());
    if (object == nullptr) {
        return true;
    }
    GMP::EnvelopeC envelope;
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> reference = object->GetSpatialReference();
    // Without a usable envelope the geometry can match no area, so it fails as soon as one area is
    // active. This differs from a geometry that could not be built, which has passed above.
    const bool bounded = object->GetEnvelope(envelope) >= 0 && !envelope.IsEmpty();
    bool anyActive = false;
    for (const ST4_FILTERRECT& area : f.astRects) {
        if (area.lActive == 0) {
            continue;
        }
        anyActive = true;
        // Coordinates are comparable only within the same system and datum kind; an area of
        // another kind is skipped but still counts as active.
        if (!bounded || !reference || area.ucCoordSysKind != int(reference->GetSystemKind()) ||
            area.ucCoordClass != int(reference->GetDatumKind())) {
            continue;
        }
        const GMP::EnvelopeC box = ST4I_AreaEnvelope(area.adLow, area.adHigh);
        // Both axes must overlap. An envelope with x from 10 to 20 meets an area from 20 to 30,
        // since 10 <= 30 and 20 >= 20.
        if (envelope.GetXMin() <= box.GetXMax() && envelope.GetXMax() >= box.GetXMin() &&
            envelope.GetYMin() <= box.GetYMax() && envelope.GetYMax() >= box.GetYMin()) {
            return true;
        }
    }
    return !anyActive;
}

}  // namespace

// Part 1 tests only the ulRef2 list, part 2 only the id, and 0 applies the whole filter. A
// rejected feature answers ST4_ERR_NOT_FOUND, which lets a reading loop go on to the next.
short ST4I_MatchFeatureFilter(ST4_FEATURE& feature, int part)
{
    ST4I_SESSION& s = *ST4I_Lib().current;
    const ST4I_STOREDFILTER<ST4_FEATUREFILTER>& stored = s.filters.feature;
    if (stored.active == 0) {
        return ST4_OK;
    }
    const ST4_FEATUREFILTER& f = stored.filter;
    bool passes = true;
    if (part != 2) {
        passes = ST4I_PassesList(f.lRef2Mode, f.usRef2Count, f.aulRef2, feature.ulRef2);
    }
    if (part != 1) {
        passes = passesFeatureIds(f, feature.szFeatId) && passes;
    }
    if (part != 0) {
        return passes ? ST4_OK : ST4_ERR_NOT_FOUND;
    }
    // The list criteria cost no file access and go first.
    passes = passes && passesNumbers(f, feature.ulFeatNum);
    const bool codes = f.ulCodeDescrCount != 0 && f.pulCodeDescrNums != nullptr;
    const bool groups = f.ulGroupCount != 0 && f.pulGroupNums != nullptr;
    if (passes && (codes || groups)) {
        const short coded = ST4I_OwnerHasCodes(3, feature.ulFeatNum, codes ? f.ulCodeDescrCount : 0,
                                               f.pulCodeDescrNums, f.ulGroupCount, f.pulGroupNums);
        // Any failure is returned as it came, so a read error is not mistaken for a feature that
        // merely lacks the codes.
        if (coded != ST4_OK) {
            return coded;
        }
    }
    passes = passes && ST4I_PassesMasks(feature.ulStatus, f.lStatusMode, f.ulStatusMask, f.lStatusExclMode,
                                        f.ulStatusExclMask);
    passes = passes && ST4I_PassesList(f.lTypeMode, f.usTypeCount, f.aucTypes, feature.ucFeatType);
    // An area iteration has chosen its records by area already.
    if (passes && s.readIndex[ST4_FEATURE::c_recordType] != ST4I_AREA_INDEX) {
        passes = passesAreas(f, feature);
    }
    return passes ? ST4_OK : ST4_ERR_NOT_FOUND;
}
