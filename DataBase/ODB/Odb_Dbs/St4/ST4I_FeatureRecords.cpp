// Adding, updating and deleting features: the record with its geometry part,
// the segment parts and terrain data in the feature geometry file, and the
// feature's rectangle in the spatial index of its class.
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"

#include "GMP_Envelope.h"
#include "GMP_Geometry.h"
#include "GMP_Multipoint.h"
#include "GMP_Polycurve.h"
#include "GMP_Polyline3D.h"
#include "GMP_QuadTree.h"
#include "GMP_SegmentCollection.h"
#include "GMP_SegmentsPartManagerST4.h"
#include "GMP_TerrainModel.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kGeometryField = 19;

using GeometryPtr = GMP::RefCountPtrC<GMP::GeometryBaseC>;
using ManagerPtr = GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C>;

ST4_FEATURE& featureImage()
{
    return ST4I_Session().images.feature;
}

// The caller's feature into the session's image: the record part as it is
// (the image points at the caller's variable part, as every image does) and
// a copy of the payload.
void setImage(const ST4_FEATURE& from)
{
    ST4_FEATURE& im = featureImage();
    im.record() = from.record();
    if (im.pData != nullptr && from.pData != nullptr) {
        *im.pData = *from.pData;
    }
}

// Binds the image's two parts to the field list while a record is written.
class BoundParts {
public:
    BoundParts()
    {
        ST4I_SetImageParts(ST4_FEATURE::c_recordType, true);
        const FeatureDataC* data = featureImage().pData;
        KRF_FieldDesc& geometry = ST4I_FieldList(ST4_FEATURE::c_recordType)[kGeometryField];
        const bool present = data != nullptr && data->stream != nullptr && data->streamLength != 0;
        geometry.value = present ? data->stream : nullptr;
        geometry.length = present ? std::int16_t(data->streamLength) : 0;
    }
    ~BoundParts()
    {
        ST4I_SetImageParts(ST4_FEATURE::c_recordType, false);
        KRF_FieldDesc& geometry = ST4I_FieldList(ST4_FEATURE::c_recordType)[kGeometryField];
        geometry.value = nullptr;
        geometry.length = 0;
    }
    BoundParts(const BoundParts&) = delete;
    BoundParts& operator=(const BoundParts&) = delete;
};

// Features may share a name unless their geometry types are equal.
short nameRule(const char* name, int geometryType, std::uint32_t own)
{
    KRF_Context* ctx = ST4I_FeatureFile();
    std::vector<std::int32_t> numbers;
    if (const short walked = ST4I_EqualKeyRecords(ctx, 1, name, numbers, ST4I_FEATURE_TAG); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : numbers) {
        ctx->currentRecord = number;
        if (std::uint32_t(number) == own) {
            continue;
        }
        if (ST4I_ReadCurrentOf(ST4_FEATURE::c_recordType) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        if (int(featureImage().ulRef2) == geometryType) {
            return ST4_ERR_DUPLICATE;
        }
    }
    return ST4_OK;
}

// Made only where there is none: a file that is there and does not open
// (another opener holds it, it cannot be read) answers why.
short openOrCreateFeatureFile()
{
    const short opened = ST4I_OpenFileSlot(ST4I_SLOT_FEATURES);
    return opened == ST4_ERR_NOT_FOUND_DB ? ST4I_CreateFileSlot(ST4I_SLOT_FEATURES) : opened;
}

// Removes the parts a failed store wrote through its managers.
void removeParts(const ManagerPtr& manager, const ManagerPtr& alignment)
{
    for (const ManagerPtr* m : {&manager, &alignment}) {
        if (*m) {
            (void)(*m)->RemoveAllParts();
        }
    }
}

// A rectangle of the spatial index for a feature's envelope.
GMP::QuadTreeRectC rectangle(const GMP::EnvelopeC& envelope, std::uint32_t id, int geometryType)
{
    GMP::QuadTreeRectC rect;
    rect.SetEnvelope(envelope);
    rect.SetObjectID(id);
    const int type = ST4I_FeatureRectangleType(geometryType);
    if (type >= 0) {
        (void)rect.SetType(GMP::QuadTreeObjectC::TypeT(type));
    }
    return rect;
}

// The feature's rectangle in its class's tree, taken out again unless kept.
class TreeEntry {
public:
    short add(ST4_FEATURE& feature, std::uint32_t& number)
    {
        GeometryPtr geometry;
        if (feature.GetGeometry(geometry) != ST4_OK) {
            return ST4_OK;  // stored without an index entry
        }
        GMP::EnvelopeC envelope;
        const std::uint8_t tree = ST4I_FeatureGeometryClass(geometry, envelope);
        if (tree == 5) {
            return ST4_OK;
        }
        short rc = ST4I_LoadOrCreateQuadTree(tree);
        if (rc != ST4_OK) {
            return rc;
        }
        if (number == 0) {
            // The entry and the record carry one number.
            const int taken = KRF_NextRecordNumber(ST4I_FeatureFile());
            if (taken != 0) {
                return ST4I_EngineResult(taken);
            }
            number = std::uint32_t(ST4I_FeatureFile()->recordNumber);
        }
        m_rect = rectangle(envelope, number, geometry->GetGeometryType());
        GMP::QuadTreeC* index = ST4I_QuadTreeToChange(tree);
        if (index == nullptr || index->AddObject(m_rect) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        m_tree = tree;
        return ST4_OK;
    }
    void keep() { m_tree = -1; }
    ~TreeEntry()
    {
        if (m_tree >= 0 && ST4I_QuadTree(m_tree) != nullptr) {
            (void)ST4I_QuadTree(m_tree)->RemoveObject(m_rect);
        }
    }

private:
    int m_tree = -1;
    GMP::QuadTreeRectC m_rect;
};

// The stored geometry of the current feature record, as the update and
// delete paths see it: the record read with its parts, its geometry built
// and its managers kept.
struct StoredFeature {
    ST4_FEATURE feature;
    GeometryPtr geometry;
    GMP::EnvelopeC envelope;
    std::uint8_t treeClass = 5;

    short read()
    {
        if (ST4I_CopyRecord(&feature, ST4_FEATURE::c_recordType, 1) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        feature.record() = featureImage().record();
        // The image forgets the buffer the copy now owns.
        featureImage().pBlob = nullptr;
        featureImage().usBlobLen = 0;
        (void)feature.GetGeometry(geometry);
        if (!dynamic_cast<GMP::GeometryC*>(geometry.Get())) {
            geometry = nullptr;
        }
        treeClass = ST4I_FeatureGeometryClass(geometry, envelope);
        (void)ST4I_FreeBlobs(0, ST4I_TypeOf(feature), &feature, 1);
        return ST4_OK;
    }
};

short findFeature(ST4_FEATURE& r)
{
    return ST4I_NotFoundUnlessRefused(ST4I_FindRecordByKey(ST4_FEATURE::c_recordType, &r));
}

// The segment collection of a polycurve geometry's own segments, or null.
GMP::SegmentCollectionC* segmentsOf(const GeometryPtr& geometry)
{
    return dynamic_cast<GMP::SegmentCollectionC*>(geometry.Get());
}

// The new geometry replaces the stored one and is stored as an add stores
// it, unless it still reads its segments through the stored parts, which are
// then written back in place. The managers of stored parts that the new
// geometry no longer uses go to `retired`: their parts are removed once the
// record no longer names them.
short replaceGeometry(StoredFeature& stored, ManagerPtr& manager, ManagerPtr& alignment,
                      std::vector<ManagerPtr>& retired)
{
    FeatureDataC& data = *featureImage().pData;
    GeometryPtr now;
    (void)featureImage().GetGeometry(now);
    const ManagerPtr& oldMain = stored.feature.pData->segmentsManager;
    const ManagerPtr& oldAlignment = stored.feature.pData->alignmentSegmentsManager;
    auto* storedModel = dynamic_cast<GMP::TerrainModelC*>(stored.geometry.Get());
    if (!now) {
        if (storedModel != nullptr) {
            return storedModel->Delete() < 0 ? ST4_ERR_INVALID_DATA : ST4I_StoreFeatureGeometry(featureImage(), manager, alignment);
        }
        for (const ManagerPtr* old : {&oldMain, &oldAlignment}) {
            if (*old) {
                retired.push_back(*old);
            }
        }
        return ST4I_StoreFeatureGeometry(featureImage(), manager, alignment);
    }
    GMP::SegmentCollectionC* list = segmentsOf(now);
    if (list != nullptr && list->GetSegmentsPartManager() != nullptr && data.segmentsManager &&
        list->GetSegmentsPartManager() == data.segmentsManager.Get()) {
        // Edited through its own parts: they are written back in place.
        if (list->SaveSegments(data.segmentsManager.Get()) < 0) {
            return ST4_ERR_INVALID_DATA;
        }
        if (auto* polyline = dynamic_cast<GMP::Polyline3DC*>(now.Get()); polyline != nullptr) {
            GMP::SegmentCollectionC* vertical = polyline->GetVerticalAlignment();
            if (vertical == nullptr || !data.alignmentSegmentsManager ||
                vertical->SaveSegments(data.alignmentSegmentsManager.Get()) < 0) {
                return ST4_ERR_INVALID_DATA;
            }
        }
        return ST4I_WriteFeatureGeometryStream(now, data.segmentsManager.Get(), data.alignmentSegmentsManager.Get(),
                                               data.streamLength, data.stream);
    }
    for (const ManagerPtr* old : {&oldMain, &oldAlignment}) {
        if (*old) {
            retired.push_back(*old);
        }
    }
    // The stored model goes unless the new geometry is that model itself
    // (the payload that added it, or a copy read back and edited): its
    // store then writes it back in place.
    auto* nowModel = dynamic_cast<GMP::TerrainModelC*>(now.Get());
    const bool ownModel =
        storedModel != nullptr && (storedModel == nowModel || (nowModel != nullptr && storedModel->IsStoredAs(*nowModel)));
    if (storedModel != nullptr && !ownModel && storedModel->Delete() < 0) {
        return ST4_ERR_INVALID_DATA;
    }
    return ST4I_StoreFeatureGeometry(featureImage(), manager, alignment);
}

}  // namespace

KRF_Context* ST4I_FeatureFile()
{
    return ST4I_Session().slotContext[ST4I_SLOT_FEATURES].get();
}

short ST4I_AddFeature(short handle, ST4_FEATURE& r)
{
    r.ulRef2 = 0;  // the stored record takes the type of its geometry
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK || (rc = openOrCreateFeatureFile()) != ST4_OK) {
        return rc;
    }
    if (ST4I_ValidateRecord(ST4_FEATURE::c_recordType, &r) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if (r.ulFeatNum != 0) {
        // A number whose record cannot be read is not taken for free.
        const short held = ST4I_NotFoundUnlessRefused(ST4I_FindRecordByKey(ST4_FEATURE::c_recordType, &r));
        if (held != ST4_ERR_NOT_FOUND) {
            return held == ST4_OK ? ST4_ERR_DUPLICATE : held;
        }
    }
    if ((rc = nameRule(r.szFeatId, r.GetGeometryType(), 0)) != ST4_OK) {
        return rc;
    }
    if ((rc = ST4I_ReferencesHold(ST4_FEATURE::c_recordType, &r, 1)) != ST4_OK) {
        return rc;
    }
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    setImage(r);
    ManagerPtr manager;
    ManagerPtr alignment;
    if ((rc = ST4I_StoreFeatureGeometry(featureImage(), manager, alignment)) != ST4_OK) {
        removeParts(manager, alignment);
        return rc;
    }
    featureImage().ulRef2 = std::uint32_t(featureImage().GetGeometryType());
    std::uint32_t number = r.ulFeatNum;
    TreeEntry entry;
    ST4I_WriteJournal journal;
    if (s.quadTreeSwitch == 1) {
        rc = entry.add(featureImage(), number);
    }
    KRF_Context* ctx = ST4I_FeatureFile();
    if (rc == ST4_OK) {
        BoundParts parts;
        ctx->statusByte = ST4I_FEATURE_TAG;
        ctx->presetRecordNumber = number != 0 ? std::int32_t(number) : -1;
        rc = ST4I_AddRecord(ST4I_SLOT_FEATURES, ST4I_FieldList(ST4_FEATURE::c_recordType));
    }
    if (rc == ST4_OK) {
        rc = ST4I_ChangeTableCount(ST4_FEATURE::c_recordType, 1);
    }
    if (journal.finish(rc) != ST4_OK) {
        removeParts(manager, alignment);
        return rc;
    }
    entry.keep();
    number = std::uint32_t(ctx->recordNumber);
    featureImage().ulFeatNum = number;
    r.ulFeatNum = number;
    for (const ManagerPtr* m : {&manager, &alignment}) {
        if (*m) {
            (*m)->SetID(std::int32_t(number));
        }
    }
    return ST4_OK;
}

short ST4I_UpdateFeature(short handle, ST4_FEATURE& r)
{
    if (r.pData == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_FEATURES) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    if (ST4I_ValidateRecord(ST4_FEATURE::c_recordType, &r) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if ((rc = findFeature(r)) != ST4_OK) {
        return rc;
    }
    StoredFeature stored;
    if ((rc = stored.read()) != ST4_OK) {
        return rc;
    }
    if ((rc = nameRule(r.szFeatId, r.GetGeometryType(), r.ulFeatNum)) != ST4_OK) {
        return rc;
    }
    if ((rc = ST4I_ReferencesHold(ST4_FEATURE::c_recordType, &r, 1)) != ST4_OK) {
        return rc;
    }
    if ((rc = findFeature(r)) != ST4_OK) {
        return rc;
    }
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    setImage(r);
    ManagerPtr manager;
    ManagerPtr alignment;
    std::vector<ManagerPtr> retired;
    ST4I_WriteJournal journal;
    // A failure leaves the stored feature as it was: the parts stored for the
    // new geometry go again.
    const auto fail = [&](short result) {
        (void)journal.finish(result);
        removeParts(manager, alignment);
        return result;
    };
    if ((rc = replaceGeometry(stored, manager, alignment, retired)) != ST4_OK) {
        return fail(rc);
    }
    GeometryPtr now;
    (void)featureImage().GetGeometry(now);
    const int type = featureImage().GetGeometryType();
    if (s.quadTreeSwitch == 1) {
        GMP::EnvelopeC envelope;
        const std::uint8_t treeClass = ST4I_FeatureGeometryClass(now, envelope);
        rc = ST4I_UpdateFeatureQuadTree(r.ulFeatNum, r.ulFeatNum, stored.envelope, envelope, stored.treeClass,
                                        treeClass, ST4I_FeatureRectangleType(type));
        if (rc != ST4_OK) {
            return fail(rc);
        }
        // A rewrite that fails puts the rectangle back where the record has it.
        const std::uint32_t id = r.ulFeatNum;
        const GMP::EnvelopeC was = stored.envelope;
        const std::uint8_t wasClass = stored.treeClass;
        const int wasType = ST4I_FeatureRectangleType(stored.geometry ? stored.geometry->GetGeometryType() : 0);
        ST4I_JournalUndo([=] {
            return ST4I_UpdateFeatureQuadTree(id, id, envelope, was, treeClass, wasClass, wasType) == ST4_OK;
        });
    }
    // The lookup reads the stored record part into the image; the new one
    // goes back over it (the payload keeps the new stream).
    if ((rc = findFeature(r)) != ST4_OK) {
        return fail(rc);
    }
    featureImage().record() = r.record();
    featureImage().ulRef2 = std::uint32_t(type);
    BoundParts parts;
    ST4I_FeatureFile()->statusByte = ST4I_FEATURE_TAG;
    if ((rc = ST4I_RewriteCurrent(ST4I_SLOT_FEATURES, ST4I_FieldList(ST4_FEATURE::c_recordType))) != ST4_OK) {
        return fail(rc);
    }
    (void)journal.finish(ST4_OK);
    // The record names the new geometry: the old parts go. A part that
    // cannot be removed is reported; the feature is updated all the same.
    for (const ManagerPtr& old : retired) {
        if (old->RemoveAllParts() < 0) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}

short ST4I_DeleteFeature(short handle, ST4_FEATURE& r)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_FEATURES) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    if ((rc = findFeature(r)) != ST4_OK) {
        return rc;
    }
    if ((rc = ST4I_CheckDeleteReferences(ST4_FEATURE::c_recordType, &r, 2)) != ST4_OK) {
        return rc;
    }
    if ((rc = findFeature(r)) != ST4_OK) {
        return rc;
    }
    StoredFeature stored;
    if (stored.read() != ST4_OK || r.pData == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    GMP::GeometryBaseC* geometry = stored.geometry.Get();
    const int type = geometry != nullptr ? geometry->GetGeometryType() : 0;
    if (type == 7) {
        return ST4_ERR_NOT_IMPLEMENTED;
    }
    const bool polycurve = dynamic_cast<GMP::PolycurveC*>(geometry) != nullptr;
    if ((type == 2 && dynamic_cast<GMP::MultipointC*>(geometry) == nullptr) ||
        ((type == 4 || type == 5 || type == 6) && !polycurve) ||
        (type == 5 && dynamic_cast<GMP::Polyline3DC*>(geometry) == nullptr) ||
        (type == 15 && dynamic_cast<GMP::TerrainModelC*>(geometry) == nullptr)) {
        return ST4_ERR_INVALID_DATA;
    }
    // The caller's payload learns the stored managers when it held none.
    FeatureDataC& data = *r.pData;
    if (polycurve && !data.segmentsManager) {
        data.segmentsManager = stored.feature.pData->segmentsManager;
        data.alignmentSegmentsManager = stored.feature.pData->alignmentSegmentsManager;
    }
    ST4I_WriteJournal journal;
    if (ST4I_Session().quadTreeSwitch == 1 && stored.treeClass != 5) {
        if ((rc = ST4I_LoadQuadTree(stored.treeClass)) != ST4_OK) {
            return journal.finish(rc);
        }
        const int tree = stored.treeClass;
        const GMP::QuadTreeRectC entry = rectangle(stored.envelope, r.ulFeatNum, type);
        GMP::QuadTreeC* index = ST4I_QuadTreeToChange(tree);
        if (index == nullptr || index->RemoveObject(entry) != 0) {
            return journal.finish(ST4_ERR_INVALID_DATA);
        }
        // A later step that fails puts the rectangle back with the record.
        ST4I_JournalUndo([tree, entry] {
            GMP::QuadTreeC* index = ST4I_QuadTree(tree);
            return index != nullptr && index->AddObject(entry) == 0;
        });
    }
    if ((rc = findFeature(r)) != ST4_OK ||
        ST4I_DeleteCurrent(ST4I_SLOT_FEATURES, ST4I_FieldList(ST4_FEATURE::c_recordType)) != ST4_OK) {
        return journal.finish(ST4_ERR_INVALID_DATA);
    }
    if ((rc = ST4I_ChangeTableCount(ST4_FEATURE::c_recordType, -1)) != ST4_OK) {
        return journal.finish(rc);
    }
    // The parts in the geometry file go last, inside the journal: a
    // geometry that cannot go (one found damaged is left whole) brings the
    // record, its count and its rectangle back.
    if (polycurve) {
        GMP::SegmentCollectionC* lists[2] = {dynamic_cast<GMP::SegmentCollectionC*>(geometry), nullptr};
        if (type == 5) {
            lists[1] = static_cast<GMP::Polyline3DC*>(geometry)->GetVerticalAlignment();
        }
        const ManagerPtr* managers[2] = {&data.segmentsManager, &data.alignmentSegmentsManager};
        for (int i = 0; i < 2; ++i) {
            if (*managers[i]) {
                if ((*managers[i])->RemoveAllParts() < 0) {
                    return journal.finish(ST4_ERR_INVALID_DATA);
                }
                if (lists[i] != nullptr && lists[i]->RemoveAllSegments() < 0) {
                    return journal.finish(ST4_ERR_INVALID_DATA);
                }
            }
        }
    } else if (type == 15 && static_cast<GMP::TerrainModelC*>(geometry)->Delete() < 0) {
        return journal.finish(ST4_ERR_INVALID_DATA);
    }
    return journal.finish(ST4_OK);
}

short ST4_Add(short handle, ST4_FEATURE& r, std::uint32_t) { return ST4I_AddFeature(handle, r); }
short ST4_Update(short handle, ST4_FEATURE& r, std::uint32_t) { return ST4I_UpdateFeature(handle, r); }
short ST4_DelByKey(short handle, ST4_FEATURE& r, std::uint32_t) { return ST4I_DeleteFeature(handle, r); }

short ST4I_AddFeaturesToQuadTree(int tree)
{
    const short opened = ST4I_OpenFileSlot(ST4I_SLOT_FEATURES);
    if (opened != ST4_OK) {
        return opened == ST4_ERR_NOT_FOUND_DB ? ST4_OK : opened;
    }
    GMP::QuadTreeC* index = ST4I_QuadTree(tree);
    if (index == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    KRF_Context* ctx = ST4I_FeatureFile();
    for (int rc = KRF_ReadSequential(ctx, 19, 3); rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (const short unread = ST4I_AnswerFor(current.state, ST4_OK); unread != ST4_OK) {
            return unread;  // it may well be a feature of the tree
        }
        if (current.tag != ST4I_FEATURE_TAG) {
            continue;  // a relation
        }
        const auto number = std::uint32_t(ctx->currentRecord);
        StoredFeature stored;
        if (stored.read() != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        if (stored.treeClass != tree || stored.envelope.IsEmpty()) {
            continue;
        }
        if (index->AddObject(rectangle(stored.envelope, number, stored.geometry->GetGeometryType())) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}
