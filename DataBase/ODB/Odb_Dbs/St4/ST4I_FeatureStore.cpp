// A feature's geometry as the stored stream of its record, the segments of
// large polylines and areas and the data of terrain models in the project's
// feature geometry file, and the spatial indexes of points and features.
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Geometry.h"
#include "GMP_Multipoint.h"
#include "GMP_Polyline3D.h"
#include "GMP_QuadTree.h"
#include "GMP_SegmentCollection.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_TerrainModel.h"

#include <cstdlib>
#include <new>

namespace {

using ManagerPtr = GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C>;

// The segment collections a geometry stores: its own and, for a 3D
// polyline, its vertical alignment's. False when the object is not of the
// class its type names.
struct SegmentLists {
    // The same object as the geometry, seen as a segment collection. Both pointers are borrowed
    // and hold only while the geometry lives.
    GMP::SegmentCollectionC* main = nullptr;
    // Null means there is no second list; the size, move and write steps test this pointer rather
    // than the geometry type.
    GMP::SegmentCollectionC* alignment = nullptr;
};

bool segmentListsOf(GMP::GeometryBaseC* geometry, SegmentLists& lists)
{
    lists.main = dynamic_cast<GMP::SegmentCollectionC*>(geometry);
    // The stream interface is demanded here because ST4I_StoreFeatureGeometry later calls
    // GetStreamSize through that cast without testing it again.
    if (geometry == nullptr || lists.main == nullptr || dynamic_cast<GMP::PersistStreamC*>(geometry) == nullptr) {
        return false;
    }
    if (geometry->GetGeometryType() == GMP::GeometryBaseC::ePolyline3D) {
        auto* polyline = dynamic_cast<GMP::Polyline3DC*>(geometry);
        lists.alignment = polyline != nullptr ? polyline->GetVerticalAlignment() : nullptr;
        // False here still leaves `main` set, so callers must go by the result and not by the
        // pointers.
        return lists.alignment != nullptr;
    }
    return true;
}

bool hasSegmentLists(GMP::GeometryBaseC::TypeT type)
{
    return type == GMP::GeometryBaseC::ePolyline2D || type == GMP::GeometryBaseC::ePolyline3D ||
           type == GMP::GeometryBaseC::eArea2D;
}

// Inline size of one segment list (3334 when it cannot tell).
short inlineSize(GMP::SegmentCollectionC* list, std::uint32_t& size)
{
    size = 0;
    return list != nullptr && list->GetStreamSizeForSegments(size) >= 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

// Moves one segment list into a new parts manager on the feature file.
short moveToDataFile(GMP::SegmentCollectionC& list, GMP::DataFileC* file, ManagerPtr& manager)
{
    manager = new GMP::SegmentsPartManagerST4C();
    if (!manager) {
        return ST4_ERR_MEMORY;
    }
    if (file == nullptr) {
        return ST4_ERR_NOT_FOUND_DB;
    }
    // The order matters: the segments are saved through the manager before the list is emptied,
    // and a save that fails stops the chain while the list still holds them.
    if (manager->SetDataFile(file) < 0 || list.SaveSegments(manager.Get()) < 0 || list.RemoveAllSegments() < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    // The emptied list is tied to the manager, which from now on stands for its segments.
    return list.SetSegmentsPartManager(manager.Get()) < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
}

// Size of one segment list in the stream: its manager's or its inline form.
short storedSegmentSize(GMP::SegmentCollectionC* list, GMP::SegmentsPartManagerST4C* manager, std::uint32_t& size)
{
    // A list with a manager counts with the manager's own stream form, since its segments are no
    // longer inline.
    if (manager != nullptr) {
        size = manager->GetStreamSize();
        return ST4_OK;
    }
    return inlineSize(list, size);
}

// The flag byte and then the manager or the inline segments.
short writeSegments(GMP::StreamC& stream, GMP::SegmentCollectionC* list, GMP::SegmentsPartManagerST4C* manager)
{
    // Flag 1 says that a manager's data follows, 0 that the segments themselves do. Sizes and
    // writing both go by whether the manager is null, so the same manager must be passed to
    // storedSegmentSize and to this function.
    const std::uint8_t flag = manager != nullptr ? 1 : 0;
    if (stream.Write(&flag, 1) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    const std::int32_t rc = manager != nullptr ? manager->Save(stream, true, true) : list->SaveSegments(stream);
    return rc < 0 ? ST4_ERR_INVALID_DATA : ST4_OK;
}

// One object leaves tree `from` and enters tree `to` (5: no tree), or moves
// inside one tree.
template <class Object>
short moveInTrees(const Object& old, const Object& now, std::uint8_t from, std::uint8_t to)
{
    // The two classes select the work: 5 to 5 does nothing, 5 to 2 only adds, 2 to 5 only removes,
    // 2 to 2 updates in place, and 2 to 3 removes from tree 2 and then adds to tree 3.
    if (from == 5 && to == 5) {
        return ST4_OK;
    }
    short rc = ST4_OK;
    if (from != 5) {
        // The source tree is loaded but not created on failure: an object to be removed or updated
        // has to be in a tree that exists already.
        if ((rc = ST4I_LoadQuadTree(from)) != ST4_OK) {
            return rc;
        }
        GMP::QuadTreeC* tree = ST4I_QuadTreeToChange(from);
        if (tree == nullptr) {
            return ST4_ERR_INVALID_DATA;
        }
        if (from == to) {
            return tree->UpdateObject(old, now) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
        }
        if (tree->RemoveObject(old) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    if (to == 5) {
        return ST4_OK;
    }
    // The target tree, unlike the source, may be made on demand, as the object may be the first of
    // its class.
    if ((rc = ST4I_LoadOrCreateQuadTree(to)) != ST4_OK) {
        return rc;
    }
    GMP::QuadTreeC* tree = ST4I_QuadTreeToChange(to);
    return tree != nullptr && tree->AddObject(now) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

}  // namespace

short ST4I_LoadOrCreateQuadTree(int tree)
{
    // A tree that was there and does not load (damaged, or of another
    // format) may have held points and features: they are in the records.
    const bool replaces = ST4I_QuadTreeReplaces(tree);
    // Whether a tree is being replaced was asked before this load and the create below, as the
    // answer concerns the tree that was there before a new one is made.
    const short loaded = ST4I_LoadQuadTree(tree);
    if (loaded == ST4_OK || ST4I_QuadTreeFileReadOnly()) {
        return loaded;
    }
    short rc = ST4I_CreateQuadTree(tree, replaces);
    if (rc != ST4_OK || (rc = ST4I_LoadQuadTree(tree)) != ST4_OK) {
        return rc;
    }
    // A tree made where none was before stays empty; only a replacement is refilled from the
    // records, after it has loaded.
    return replaces ? ST4I_RebuildQuadTree(tree) : ST4_OK;
}

// Works in two steps: it first decides whether bulky data goes to the geometry file, then has
// ST4I_WriteFeatureGeometryStream build the stream. A manager left null tells the writer to put
// that list inline, which is why both must be null on entry.
short ST4I_StoreFeatureGeometry(ST4_FEATURE& feature, ManagerPtr& manager, ManagerPtr& alignmentManager)
{
    FeatureDataC* data = feature.pData;
    if (data == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    GMP::RefCountPtrC<GMP::GeometryBaseC> geometry;
    (void)feature.GetGeometry(geometry);  // only the object counts
    // A payload without geometry skips to the writer, which then clears the stored stream.
    if (geometry) {
        const GMP::GeometryBaseC::TypeT type = geometry->GetGeometryType();
        GMP::DataFileC* file = ST4I_FeatureGeometryFile();
        if (type == GMP::GeometryBaseC::eType7) {
            return ST4_ERR_NOT_IMPLEMENTED;
        }
        if (type == GMP::GeometryBaseC::eMultipoint && dynamic_cast<GMP::MultipointC*>(geometry.Get()) == nullptr) {
            return ST4_ERR_INVALID_DATA;
        }
        if (hasSegmentLists(type)) {
            SegmentLists lists;
            std::uint32_t main = 0;
            std::uint32_t alignment = 0;
            if (!segmentListsOf(geometry.Get(), lists) || inlineSize(lists.main, main) != ST4_OK ||
                (lists.alignment != nullptr && inlineSize(lists.alignment, alignment) != ST4_OK)) {
                return ST4_ERR_INVALID_DATA;
            }
            // Measures the stream as if everything stayed inline, with one flag byte for each
            // list. An object of 100 bytes with lists of 5000 and 800 gives 100 + 5001 + 801 =
            // 5902.
            std::uint32_t size = dynamic_cast<GMP::PersistStreamC*>(geometry.Get())->GetStreamSize() + main + 1;
            if (lists.alignment != nullptr) {
                size += alignment + 1;
            }
            // The limit applies to the sum, so both lists move or neither does, even when just one
            // of them is large.
            if (size >= GMP::DataFileC::GetMaxObjectSize()) {
                short rc = moveToDataFile(*lists.main, file, manager);
                if (rc == ST4_OK && lists.alignment != nullptr) {
                    rc = moveToDataFile(*lists.alignment, file, alignmentManager);
                }
                if (rc != ST4_OK) {
                    return rc;
                }
            }
        } else if (type == GMP::GeometryBaseC::eTerrainModel) {
            auto* model = dynamic_cast<GMP::TerrainModelC*>(geometry.Get());
            if (model == nullptr) {
                return ST4_ERR_INVALID_DATA;
            }
            // A terrain model needs the geometry file whatever its size, while a polyline or area
            // needs it only once its lists have to move.
            if (file == nullptr) {
                return ST4_ERR_NOT_FOUND_DB;
            }
            std::int32_t rc = 0;
            if (model->IsEmpty()) {
                rc = model->SetDataFile(file);
                // Store is skipped when the file could not be set, so the first failure is the one
                // kept.
                rc = rc < 0 ? rc : model->Store(nullptr, nullptr);
            } else {
                rc = model->Store(file, nullptr);
            }
            if (rc < 0) {
                return ST4_ERR_INVALID_DATA;
            }
        } else if (type != GMP::GeometryBaseC::ePoint3D && type != GMP::GeometryBaseC::eMultipoint) {
            // 3D points and multipoints pass with nothing moved; types not handled above are
            // refused before a stream is written.
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4I_WriteFeatureGeometryStream(geometry, manager.Get(), alignmentManager.Get(), data->streamLength,
                                           data->stream);
}

// `stream` belongs to the caller and is resized with realloc or released with free, so on entry it
// must be null or come from the malloc family.
short ST4I_WriteFeatureGeometryStream(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry,
                                      GMP::SegmentsPartManagerST4C* manager,
                                      GMP::SegmentsPartManagerST4C* alignmentManager, std::uint16_t& streamLength,
                                      std::uint8_t*& stream)
{
    if (!geometry) {
        std::free(stream);
        stream = nullptr;
        streamLength = 0;
        return ST4_OK;
    }
    auto* object = dynamic_cast<GMP::GeometryC*>(geometry.Get());
    if (object == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    SegmentLists lists;
    // False is normal here for a point or multipoint, which has no lists; the next test picks out
    // the one type for which it is an error.
    const bool segmented = segmentListsOf(geometry.Get(), lists);
    if (!segmented && geometry->GetGeometryType() == GMP::GeometryBaseC::ePolyline3D) {
        return ST4_ERR_INVALID_DATA;  // a 3D polyline without its vertical alignment
    }
    std::uint32_t main = 0;
    std::uint32_t alignment = 0;
    if (segmented && (storedSegmentSize(lists.main, manager, main) != ST4_OK ||
                      (lists.alignment != nullptr &&
                       storedSegmentSize(lists.alignment, alignmentManager, alignment) != ST4_OK))) {
        return ST4_ERR_INVALID_DATA;
    }
    // The sum is 64 bits wide so that it cannot wrap before the range test. The 2 is added for
    // every geometry: a 3D polyline uses both bytes as flags, a 2D one uses one, and a point
    // neither. For example, 200 + 5000 + 1000 + 2 = 6202.
    const std::uint64_t length = std::uint64_t(object->GetStreamSize()) + main + alignment + 2;
    // The stream is the record's geometry part, and the whole record lives in
    // the record engine's buffer: a stream that does not fit is refused, never
    // cut short.
    if (length > ST4I_MAX_GEOMETRY_STREAM) {
        return ST4_ERR_RANGE;
    }
    auto* buffer = static_cast<std::uint8_t*>(std::realloc(stream, std::size_t(length)));
    // A failed realloc leaves the old block allocated, so it is freed here and pointer and length
    // are cleared together.
    if (buffer == nullptr) {
        std::free(stream);
        stream = nullptr;
        streamLength = 0;
        return ST4_ERR_MEMORY;
    }
    stream = buffer;
    // The range test above keeps the length at 30002 or less, so it fits 16 bits unchanged. From
    // here on a failure leaves the caller a buffer it must still free, but whose content is not a
    // complete stream.
    streamLength = std::uint16_t(length);
    GMP::StreamC out(buffer, std::uint32_t(length), false);
    out.Clear();
    // The stream's order is the object, then flag and data of the main list, then flag and data of
    // the vertical alignment.
    if (object->Save(out, true, true) < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    if (segmented) {
        short rc = writeSegments(out, lists.main, manager);
        if (rc == ST4_OK && lists.alignment != nullptr) {
            rc = writeSegments(out, lists.alignment, alignmentManager);
        }
        return rc;
    }
    return ST4_OK;
}

short ST4I_UpdatePointQuadTree(const ST4_COORD& old, const ST4I_POINTIMAGE& now, std::uint8_t oldClass,
                               std::uint8_t newClass)
{
    // A point moved inside its tree keeps its identifier.
    const std::uint32_t id = oldClass == newClass ? old.ulTPntNum : now.ulTPntNum;
    // With old number 7 and new number 9, a move inside class 1 updates the point under 7, while a
    // move from class 1 to 2 removes 7 and adds 9.
    return moveInTrees(ST4I_TreePoint(old.dX, old.dY, old.ulTPntNum), ST4I_TreePoint(now.dX, now.dY, id), oldClass,
                       newClass);
}

short ST4I_UpdateFeatureQuadTree(std::uint32_t oldId, std::uint32_t newId, const GMP::EnvelopeC& oldEnvelope,
                                 const GMP::EnvelopeC& newEnvelope, std::uint8_t oldClass, std::uint8_t newClass,
                                 int rectangleType)
{
    // An empty envelope counts as being in no tree, whatever class was passed: an empty old one
    // with a filled new one becomes a plain add.
    if (oldEnvelope.IsEmpty()) {
        oldClass = 5;
    }
    if (newEnvelope.IsEmpty()) {
        newClass = 5;
    }
    GMP::QuadTreeRectC old;
    old.SetEnvelope(oldEnvelope);
    old.SetObjectID(oldId);
    GMP::QuadTreeRectC now;
    now.SetEnvelope(newEnvelope);
    now.SetObjectID(newId);
    (void)now.SetType(GMP::QuadTreeObjectC::TypeT(rectangleType));  // only 2, 4, 8, 16 are taken
    // Unlike a point, a feature updated inside one tree takes its new identifier along with the
    // new envelope.
    return moveInTrees(old, now, oldClass, newClass);
}

int ST4I_FeatureRectangleType(int geometryType)
{
    switch (geometryType) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4:
    case 5: return 4;
    case 6:
    case 7: return 8;
    // Type 3 and values outside 0 to 7 end here.
    default: return -1;
    }
}

std::uint8_t ST4I_FeatureGeometryClass(const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry,
                                       GMP::EnvelopeC& envelope)
{
    envelope = GMP::EnvelopeC();
    auto* object = dynamic_cast<GMP::GeometryC*>(geometry.Get());
    // A null geometry passes through the cast as null, so it needs no test of its own.
    if (object == nullptr || object->GetEnvelope(envelope) < 0 || envelope.IsEmpty()) {
        envelope = GMP::EnvelopeC();
        return 5;
    }
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> reference = object->GetSpatialReference();
    if (!reference) {
        // The envelope stays filled in this case, so the class, not the envelope, tells whether
        // the feature belongs in a tree.
        return 5;
    }
    return std::uint8_t(ST4I_CoordClass(int(reference->GetSystemKind()), int(reference->GetDatumKind())));
}
