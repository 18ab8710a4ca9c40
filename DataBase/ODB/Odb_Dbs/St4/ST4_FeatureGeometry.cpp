// A feature's live geometry: built once from the stored stream, fitted to
// the job's coordinate system records, its large segment lists reconnected
// to the project's feature geometry file, and refreshed from the survey
// points it is locked to; or set by the caller for the next store.
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"

#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_TESSELModel.h"
#include "GMP_Area2D.h"
#include "GMP_DataFile.h"
#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline3D.h"
#include "GMP_SegmentCollection.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TerrainModel.h"

#include <cstring>
#include <new>

namespace {

using GeometryPtr = GMP::RefCountPtrC<GMP::GeometryBaseC>;
using ReferencePtr = GMP::RefCountPtrC<GMP::SpatialReferenceC>;
using ManagerPtr = GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C>;

// The types SetGeometry accepts, the same ones emptyGeometry can build. Keep the two in step, or a
// feature could be given a geometry that cannot be built again from its stream.
bool handled(int type)
{
    return type == 1 || type == 2 || type == 4 || type == 5 || type == 6 || type == 15;
}

// An empty geometry of a stored type (3334 for a type not handled here).
short emptyGeometry(int type, FeatureDataC& data, GeometryPtr& geometry)
{
    switch (type) {
    case 1: geometry = new GMP::Point3DC(); break;
    case 2: geometry = new GMP::MultipointC(); break;
    case 4: geometry = new GMP::Polyline2DC(); break;
    case 5: geometry = new GMP::Polyline3DC(); break;
    case 6: geometry = new GMP::Area2DC(); break;
    case 7: return ST4_ERR_NOT_IMPLEMENTED;
    case 15: {
        // A terrain model is tied to the data file before its stream is loaded, so a payload
        // without one is refused here.
        if (!data.dataFile) {
            return ST4_ERR_NOT_FOUND_DB;
        }
        (void)data.dataFile->Open(nullptr);
        auto* model = new GMP::TerrainModelC(nullptr);
        // The counted pointer takes the model before SetDataFile can fail, so the early return
        // still releases it.
        geometry = model;
        if (model != nullptr && model->SetDataFile(data.dataFile.Get()) < 0) {
            return ST4_ERR_INVALID_DATA;
        }
        break;
    }
    default: return ST4_ERR_INVALID_DATA;
    }
    return geometry ? ST4_OK : ST4_ERR_MEMORY;
}

// The records of the job's coordinate system as conversion objects; each
// flag says whether its record was there to map.
struct CoordinateSystem {
    // Each object is meaningful only while its flag is true; a record with number 0 leaves the
    // flag false, and the object must then not be handed on.
    CVT::EllipsoidC ellipsoid;
    CVT::ProjectionC projection;
    CVT::GeoidModelC geoid;
    CVT::TESSELModelC tessel;
    bool hasEllipsoid = false;
    bool hasProjection = false;
    bool hasGeoid = false;
    bool hasTessel = false;

    explicit CoordinateSystem(const ST4I_IMAGES& im)
    {
        hasEllipsoid = FeatureDataC::MapST4Ellipsoid2Nexo(im.ellipsoid, ellipsoid);
        hasProjection = FeatureDataC::MapST4MapProjection2Nexo(im.mapProjection, projection);
        hasGeoid = FeatureDataC::MapST4GeoidModel2Nexo(im.geoidModel, geoid);
        hasTessel = FeatureDataC::MapST4TESSEL2Nexo(im.tessel, tessel);
    }
};

// A new spatial reference of another kind that keeps the old one's
// coordinate reference system.
template <class Reference, class... Args>
short replacement(const GMP::SpatialReferenceC& old, ReferencePtr& made, Args... args)
{
    made = new Reference(args...);
    if (!made) {
        return ST4_ERR_MEMORY;
    }
    // Only the coordinate reference system comes across; ellipsoid, projection and height kind are
    // for the caller to set. `made` is already filled when this step fails, so callers must test
    // the result first.
    return made->SetCoordinateReferenceSystem(old.GetCoordinateReferenceSystem()) < 0 ? ST4_ERR_INVALID_DATA
                                                                                        : ST4_OK;
}

// Fits the loaded geometry's spatial reference to the job's coordinate
// system; `used` is the reference the geometry has afterwards.
short fitSpatialReference(GMP::GeometryC& geometry, const ST4I_IMAGES& im, ReferencePtr& used)
{
    // Works in one of two ways: it changes the existing reference in place, which the geometry
    // already holds, or builds one of another kind in `made` and installs it at the end. Which one
    // depends on the reference's type and on the records the job has.
    const ReferencePtr s = geometry.GetSpatialReference();
    used = s;
    if (!s) {
        return ST4_ERR_INVALID_DATA;
    }
    const CoordinateSystem cs(im);
    ReferencePtr made;
    short rc = ST4_OK;
    switch (s->GetType()) {
    case GMP::SpatialReferenceC::eGeographic:
        // A geographic reference with datum kind 0 stays as loaded, whatever ellipsoid the job
        // has.
        if (int(s->GetDatumKind()) == 0) {
            break;
        }
        if (cs.hasEllipsoid) {
            rc = s->SetReferenceEllipsoid(&cs.ellipsoid) < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
        } else {
            // With no ellipsoid record the geographic reference cannot be completed, so an unknown
            // one of system kind 3 takes its place.
            rc = replacement<GMP::UnknownCoordinateSystemC>(*s, made, GMP::SpatialReferenceC::CoordSystemKindT(3));
        }
        break;
    case GMP::SpatialReferenceC::eUnknown:
        // An unknown reference can only be raised to a definite kind with an ellipsoid. Given one,
        // any system kind but 3 becomes geographic; kind 3 becomes projected if there is a
        // projection too, and otherwise stays unknown.
        if (!cs.hasEllipsoid) {
            break;
        }
        if (int(s->GetSystemKind()) != 3) {
            rc = replacement<GMP::GeographicCoordinateSystemC>(*s, made);
            if (rc == ST4_OK && made->SetReferenceEllipsoid(&cs.ellipsoid) < 0) {
                rc = ST4_ERR_INVALID_DATA;
            }
        } else if (cs.hasProjection) {
            rc = replacement<GMP::ProjectedCoordinateSystemC>(*s, made);
            // The cast may yield null when the replacement failed; the test of rc that comes first
            // in the next condition keeps it from being used.
            auto* projected = static_cast<GMP::ProjectedCoordinateSystemC*>(made.Get());
            if (rc == ST4_OK && (made->SetReferenceEllipsoid(&cs.ellipsoid) < 0 ||
                                 projected->SetProjection(&cs.projection) < 0)) {
                rc = ST4_ERR_INVALID_DATA;
            }
            // Ellipsoid and projection are required, but geoid and TESSEL model are extras: a
            // missing or refused one does not fail the load.
            if (rc == ST4_OK) {
                (void)(cs.hasGeoid && projected->SetGeoidModel(&cs.geoid));
                (void)(cs.hasTessel && projected->SetTESSELModel(&cs.tessel));
                (void)made->SetHeightKind(s->GetHeightKind());  // copied as given already; a refusal keeps that
            }
        }
        break;
    case GMP::SpatialReferenceC::eProjected:
        // Both records are needed to keep the reference projected, and it is then updated in
        // place. If either is missing, as with an ellipsoid but no projection, it is replaced by
        // an unknown one of kind 3.
        if (cs.hasEllipsoid && cs.hasProjection) {
            auto* projected = static_cast<GMP::ProjectedCoordinateSystemC*>(s.Get());
            if (s->SetReferenceEllipsoid(&cs.ellipsoid) < 0 || projected->SetProjection(&cs.projection) < 0) {
                return ST4_ERR_INVALID_DATA;
            }
            (void)(cs.hasGeoid && projected->SetGeoidModel(&cs.geoid));
            (void)(cs.hasTessel && projected->SetTESSELModel(&cs.tessel));
        } else {
            rc = replacement<GMP::UnknownCoordinateSystemC>(*s, made, GMP::SpatialReferenceC::CoordSystemKindT(3));
            if (rc == ST4_OK) {
                (void)made->SetHeightKind(s->GetHeightKind());  // copied as given already; a refusal keeps that
            }
        }
        break;
    default:
        return ST4_ERR_INVALID_DATA;
    }
    // `made` is empty when the reference was kept or changed in place, and `used` then still names
    // the old one. The caller passes `used` on to the segment managers.
    if (rc == ST4_OK && made) {
        (void)geometry.SetSpatialReference(made);
        used = made;
    }
    return rc;
}

// One segment list after the object: its own inline segments, or the
// manager of its segments in the feature geometry file.
short loadSegments(GMP::StreamC& stream, GMP::SegmentCollectionC& list, const ReferencePtr& reference,
                   std::uint32_t featureNumber, ManagerPtr& manager)
{
    // Cleared first, so a null manager after success tells the caller that the segments were
    // inline.
    manager = nullptr;
    std::uint8_t flag = 0;
    if (stream.Read(&flag, 1) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // The flag byte 1 means the segments are reached through a manager; any other value means they
    // follow in the stream itself.
    if (flag != 1) {
        return list.LoadSegments(stream) < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
    }
    manager = new GMP::SegmentsPartManagerST4C();
    if (!manager) {
        return ST4_ERR_MEMORY;
    }
    if (manager->SetSpatialReference(reference) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // The feature number serves as the manager's ID. Reference and ID are set before Load, while
    // the data file is attached later by reconnectSegments.
    manager->SetID(std::int32_t(featureNumber));
    return manager->Load(stream) < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
}

short reconnectSegments(GMP::GeometryBaseC& geometry, GMP::StreamC& stream, FeatureDataC& data,
                        const ReferencePtr& reference, std::uint32_t featureNumber)
{
    // Reads the lists in stream order: the main one, then for a 3D polyline that of its vertical
    // alignment. Both are read before the data file is touched, since only then is it known
    // whether a manager needs it.
    auto* main = dynamic_cast<GMP::SegmentCollectionC*>(&geometry);
    GMP::SegmentCollectionC* alignment = nullptr;
    const bool threeD = geometry.GetGeometryType() == GMP::GeometryBaseC::ePolyline3D;
    if (threeD) {
        auto* polyline = dynamic_cast<GMP::Polyline3DC*>(&geometry);
        alignment = polyline != nullptr ? polyline->GetVerticalAlignment() : nullptr;
    }
    if (main == nullptr || (threeD && alignment == nullptr)) {
        return ST4_ERR_INVALID_DATA;
    }
    short rc = loadSegments(stream, *main, reference, featureNumber, data.segmentsManager);
    // Drops a manager left by an earlier attempt; a 2D geometry does not set this one again.
    data.alignmentSegmentsManager = nullptr;
    if (rc == ST4_OK && threeD) {
        rc = loadSegments(stream, *alignment, reference, featureNumber, data.alignmentSegmentsManager);
    }
    // With all segments inline the geometry is complete, and a payload without a data file is
    // still accepted.
    if (rc != ST4_OK || (!data.segmentsManager && !data.alignmentSegmentsManager)) {
        return rc;
    }
    if (!data.dataFile) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    (void)data.dataFile->Open(nullptr);
    const std::pair<GMP::SegmentCollectionC*, GMP::SegmentsPartManagerST4C*> lists[] = {
        {main, data.segmentsManager.Get()}, {alignment, data.alignmentSegmentsManager.Get()}};
    for (const auto& [list, manager] : lists) {
        // For 2D geometries the alignment entry has a null list as well as a null manager, so this
        // test also guards the list pointer used below.
        if (manager == nullptr) {
            continue;
        }
        // The manager gets its data file before the list gets the manager, so the list is never
        // given one without a file.
        if (manager->SetDataFile(data.dataFile.Get()) < 0 || list->SetSegmentsPartManager(manager) < 0) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}

// Refreshes a locked geometry from its survey points, the point filter off
// meanwhile so that points it hides are still found.
short refreshLocked(FeatureDataC& data, short handle, const GeometryPtr& geometry)
{
    std::uint16_t filter = 0;
    (void)ST4_GetPntFilterActive(handle, filter);
    (void)ST4_SetPntFilterActive(handle, 0);
    // The result is looked at only after the filter is put back, so a failed refresh restores the
    // caller's setting too.
    const std::int32_t rc = data.UpdateLockedGeometry(handle, geometry);
    (void)ST4_SetPntFilterActive(handle, filter);
    return rc < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
}

}  // namespace

short ST4_FEATURE::SetGeometry(const GMP::GeometryBaseC* geometry)
{
    if (pData == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    // Null is accepted and drops the live geometry; GetGeometry then falls back on the stream, if
    // the payload still has one.
    if (geometry != nullptr) {
        const int type = geometry->GetGeometryType();
        // Type 7 is told apart from unknown types by its own result, as in emptyGeometry.
        if (type == GMP::GeometryBaseC::eType7) {
            return ST4_ERR_NOT_IMPLEMENTED;
        }
        if (!handled(type)) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    // Shared, not copied: the counted object takes one more reference.
    pData->geometry = const_cast<GMP::GeometryBaseC*>(geometry);
    return ST4_OK;
}

// The first successful call builds the geometry in stages: an empty object of the stored type, its
// load from the stream, the fit to the job's coordinate system, the segment lists, and the refresh
// from survey points. The result is kept in the payload and later calls return that same object,
// so callers share it and see each other's changes.
short ST4_FEATURE::GetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>& out)
{
    if (pData == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    FeatureDataC& data = *pData;
    // A geometry given through SetGeometry also ends here, ahead of any stored stream.
    if (data.geometry) {
        out = data.geometry;
        return ST4_OK;
    }
    if (data.stream == nullptr || data.streamLength < 14) {
        return ST4_ERR_NO_DATA;
    }
    short handle = -1;
    // The coordinate system records and survey points come from the project, so it must be open.
    // The stream is kept on this return, and a later call can succeed once the project is open
    // again.
    if (!data.GetDatabaseID(handle) || ST4I_CheckProjectHandle(handle) != ST4_OK) {
        return ST4_ERR_NO_DATA;
    }
    std::int16_t type = 0;
    std::memcpy(&type, data.stream + 12, sizeof type);
    GeometryPtr geometry;
    short rc = emptyGeometry(type, data, geometry);
    if (rc != ST4_OK) {
        return rc;
    }
    auto* object = dynamic_cast<GMP::GeometryC*>(geometry.Get());
    // This stream object is used twice: Load reads the geometry from it, and reconnectSegments
    // goes on from there with the segment lists, so the two must run in this order.
    GMP::StreamC stream(data.stream, data.streamLength, false);
    if (object == nullptr || object->Load(stream) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    ReferencePtr reference;
    // Comes before the segment lists because their managers are given the reference that results
    // from the fit.
    if ((rc = fitSpatialReference(*object, ST4I_Lib().current->images, reference)) != ST4_OK) {
        return rc;
    }
    // Only polylines and areas have segment lists after the object; points, multipoints and
    // terrain models are complete once loaded.
    if ((type == 4 || type == 5 || type == 6) &&
        (rc = reconnectSegments(*geometry, stream, data, reference, ulFeatNum)) != ST4_OK) {
        return rc;
    }
    data.FreeStream();
    // The refresh runs only for features with status bit 4 set, unless it is switched off:
    // ulStatus 6 (4 + 2) has the bit, 3 (2 + 1) does not.
    if (!ST4_IsGeometryUpdateOnTheFlySkipped() && (ulStatus & 4) != 0 &&
        (rc = refreshLocked(data, handle, geometry)) != ST4_OK) {
        return rc;
    }
    // Stored last, so a geometry that failed at an earlier stage is never returned by a later
    // call.
    data.geometry = geometry;
    out = geometry;
    return ST4_OK;
}
