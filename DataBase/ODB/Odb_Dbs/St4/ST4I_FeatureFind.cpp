// Reading and finding features: steps through an index of the feature file
// or through the spatial query of an area find, under the feature filter
// and a record budget; the record comes out with its geometry payload.
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"

#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"

#include <cstdlib>
#include <cstring>

namespace {

// Frees the variable part a read handed to `f`.
void dropParts(ST4_FEATURE& f)
{
    std::free(f.pBlob);
    f.pBlob = nullptr;
    f.usBlobLen = 0;
}

// A feature a read fills for the caller: whatever variable part the read
// handed it goes with it, delivered or not (a delivery's copy may throw).
struct ReadFeatureT {
    ReadFeatureT() = default;
    ReadFeatureT(const ReadFeatureT&) = delete;
    ReadFeatureT& operator=(const ReadFeatureT&) = delete;
    ~ReadFeatureT() { dropParts(feature); }

    ST4_FEATURE feature;
};

// The current record of the feature file into `out` with both its parts;
// the image keeps the record part. 3346 when there is none or it is no
// feature; 3334 when a read the system refused keeps it from being read.
short readCurrentFeature(ST4_FEATURE& out)
{
    KRF_Context* ctx = ST4I_FeatureFile();
    if (ctx->currentRecord < 0) {
        return ST4_ERR_NO_DATA;
    }
    if (const ST4I_RecordState there = ST4I_CurrentStateAs(ctx, ST4I_FEATURE_TAG);
        there != ST4I_RecordState::Present) {
        return ST4I_AnswerFor(there, ST4_ERR_NO_DATA);
    }
    const std::int32_t number = ctx->currentRecord;
    dropParts(out);
    const short rc = ST4I_CopyRecord(&out, ST4_FEATURE::c_recordType, 1);
    ST4_FEATURE& image = ST4I_Session().images.feature;
    out.record() = image.record();
    image.pBlob = nullptr;  // the buffer is the reader's
    image.usBlobLen = 0;
    ctx->currentRecord = number;
    return ST4I_UnlessRefused(rc, ST4_ERR_NO_DATA);
}

// The geometry-type list of an active feature filter judges the type code
// the tree keeps for a rectangle (4 stands for 2D and 3D polylines, 8 for
// areas and type 7).
bool passesTreeType(std::int32_t code)
{
    const ST4I_STOREDFILTER<ST4_FEATUREFILTER>& stored = ST4I_Session().filters.feature;
    const ST4_FEATUREFILTER& f = stored.filter;
    if (stored.active == 0 || f.lRef2Mode == 0 || f.usRef2Count == 0) {
        return true;
    }
    const std::uint32_t mapped = code == 1 || code == 2 || code == 4 ? std::uint32_t(code) : code == 8 ? 6 : 0;
    bool match = false;
    for (std::uint16_t i = 0; i < f.usRef2Count && i < 18 && !match; ++i) {
        const std::uint32_t entry = f.aulRef2[i];
        match = entry == mapped || (mapped == 4 && entry == 5) || (mapped == 6 && entry == 7);
    }
    return f.lRef2Mode == 1 ? match : f.lRef2Mode == 2 ? !match : false;
}

// One step of an area iteration: the next object of the query that passes.
short readArea(ST4_FEATURE& out, int sequence, ST4_ITERATORSTATE& state, std::uint32_t budget)
{
    GMP::QuadTreeIteratorC* query = ST4I_SpatialIterator(state.recordNumber);
    if (query == nullptr) {
        return ST4_ERR_NO_DATA;
    }
    // A query that cannot start over has nothing to answer.
    if (sequence == ST4_SEQ_FIRST && query->Reset() != 0) {
        return ST4_ERR_NO_DATA;
    }
    RecordBudgetC records(budget);
    for (;;) {
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        if (query->Next(object, nullptr, true) != 0 || (object->GetType() & 0x1E) == 0) {
            return ST4_ERR_NO_DATA;
        }
        short rc = ST4_OK;
        if (passesTreeType(object->GetType())) {
            ST4I_FeatureFile()->currentRecord = std::int32_t(object->GetObjectID());
            if ((rc = readCurrentFeature(out)) != ST4_OK) {
                return rc;
            }
            rc = ST4I_MatchFeatureFilter(out, 0);
        } else {
            rc = ST4_ERR_NOT_FOUND;
        }
        if (rc == ST4_OK || rc == ST4_ERR_INVALID_DATA) {
            return rc;
        }
        if (records.isUsedUp()) {
            return ST4_ERR_BUDGET;
        }
        dropParts(out);
        if (sequence == ST4_SEQ_CURRENT) {
            return ST4_ERR_NO_DATA;
        }
    }
}

// One step through the feature file's read index.
short readIndexedFeature(ST4_FEATURE& out, int sequence, ST4_ITERATORSTATE& state, std::uint32_t budget)
{
    const short back = ST4I_ReadRecord(ST4_FEATURE::c_recordType, &out, &state);
    RecordBudgetC records(budget);
    const int direction = sequence == 1 || sequence == 3 ? 1 : sequence == 2 || sequence == 4 ? 2 : 0;
    // A feature that could not be read where the iteration stands (3334 from
    // the resume) is told, and no step is taken from a place not known; one
    // gone (3346) is not there.
    short rc = back == ST4_ERR_INVALID_DATA ? back
               : sequence != 0
                   ? ST4I_StepRecord(ST4I_SLOT_FEATURES, sequence, ST4_FEATURE::c_recordType, ST4I_FEATURE_TAG)
               : back == ST4_ERR_NOT_FOUND ? ST4_OK
                                           : back;
    if (rc != ST4_OK) {
        return rc;
    }
    for (;;) {
        // A feature that its key already rejects is not read.
        const bool keyRejects = ST4I_PretestFeatureFilter(ST4I_FeatureFile(), ST4I_Session().readIndex[ST4_FEATURE::c_recordType],
                                                          ST4I_Session().images.feature) != ST4_OK;
        if (!keyRejects) {
            if ((rc = readCurrentFeature(out)) != ST4_OK) {
                return rc;
            }
            if (const short verdict = ST4I_MatchFeatureFilter(out, 0);
                verdict == ST4_OK || verdict == ST4_ERR_INVALID_DATA) {
                return verdict;
            }
        }
        if (records.isUsedUp()) {
            // The caller gets the record examined last, whole.
            return keyRejects && (rc = readCurrentFeature(out)) != ST4_OK ? rc : ST4_ERR_BUDGET;
        }
        dropParts(out);
        if (direction == 0) {
            return ST4_ERR_NO_DATA;
        }
        if (const short stepped =
                ST4I_StepRecord(ST4I_SLOT_FEATURES, direction, ST4_FEATURE::c_recordType, ST4I_FEATURE_TAG);
            stepped != ST4_OK) {
            return stepped;
        }
    }
}

short openFeatures(short handle)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    return ST4I_OpenFileSlot(ST4I_SLOT_FEATURES) == ST4_OK ? ST4_OK : ST4_ERR_NO_DATA;
}

// The feature delivered: the caller's structure takes a copy of it with
// its payload, which reaches the project's feature geometry file.
void deliver(ST4_FEATURE& record, const ReadFeatureT& read)
{
    record = read.feature;
    if (record.pData != nullptr && record.pData->stream != nullptr) {
        record.pData->dataFile = ST4I_FeatureGeometryFile();
    }
}

// An area find: a spatial query over the feature filter's first area.
short areaFind(ST4_ITERATORSTATE& state, int restore)
{
    ST4I_SetGroupReadIndex(ST4_FEATURE::c_recordType, ST4I_AREA_INDEX);
    state.indexNumber = ST4I_AREA_INDEX;
    const ST4_FILTERRECT& area = ST4I_Session().filters.feature.filter.astRects[0];
    const int tree = area.ucCoordClass == 0 && area.ucCoordSysKind == 2   ? 0
                     : area.ucCoordClass == 1 && area.ucCoordSysKind == 3 ? 1
                     : area.ucCoordClass == 2 && area.ucCoordSysKind == 3 ? 2
                                                                          : -1;
    const auto fail = [&](short result) {
        state.recordNumber = 0;
        ST4I_SetGroupReadIndex(ST4_FEATURE::c_recordType, restore);
        ST4I_ForgetPosition(ST4_FEATURE::c_recordType);
        return result;
    };
    if (tree < 0) {
        return fail(ST4_ERR_INVALID_DATA);
    }
    const short loaded = ST4I_LoadOrCreateQuadTree(tree);
    if (loaded != ST4_OK) {
        return fail(loaded);
    }
    const double corners[4] = {area.adLow[0], area.adLow[1], area.adHigh[0], area.adHigh[1]};
    std::uint32_t entry = 0;
    if (ST4I_QueryQuadTree(tree, 30, area.lActive != 0, corners, false, 0, 0, entry) != ST4_OK) {
        return fail(ST4_ERR_NOT_FOUND);
    }
    state.recordNumber = entry;
    ST4I_RecordPosition(ST4_FEATURE::c_recordType, entry, ST4I_AREA_INDEX, 0);
    return ST4_OK;
}

// Index of each feature key.
int indexOfKey(ST4_KEYTYPE key)
{
    switch (key) {
    case ST4_KEY_FEATURE_NUMBER: return 19;
    case ST4_KEY_FEATURE_ID: return 1;
    case ST4_KEY_FEATURE_TIME: return 2;
    case ST4_KEY_FEATURE_TIME2: return 3;
    case ST4_KEY_FEATURE_APPL_TIME: return 4;
    case ST4_KEY_FEATURE_TYPE_ID: return 7;
    default: return -1;
    }
}

// Positions on the key of the caller's feature: 0; 3347 when nothing is
// at the key; 3346 when the key led to no feature (a filter may read on
// from there); 3334 when the feature there is damaged or a read the system
// refused cut the positioning short.
short positionFeature(ST4_FEATURE& record, int index, ST4_COMPTYPE comparison, ST4_FEATURE& read)
{
    KRF_Context* ctx = ST4I_FeatureFile();
    if (index == 19) {
        ctx->currentRecord = std::int32_t(record.ulFeatNum);
        // A feature that cannot be read is not missing.
        const short rc = readCurrentFeature(read);
        return rc != ST4_ERR_NO_DATA || comparison != ST4_COMP_EQUAL ? rc : ST4_ERR_NOT_FOUND;
    }
    record.szFeatId[48] = 0;
    // The key is built from the caller's values in the image; the image's
    // own values come back afterwards.
    ST4_FEATURE& image = ST4I_Session().images.feature;
    const ST4_FEATUREDATA kept = image.record();
    image.record() = record.record();
    image.pBlob = nullptr;
    image.usBlobLen = 0;
    ST4I_BindSession(ST4I_Session());
    std::uint8_t key[256] = {};
    const int built = KRF_GetFieldValue(ctx, index, ST4I_FieldList(ST4_FEATURE::c_recordType), -1, key);
    image.record() = kept;
    if (built != 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const short found = ST4I_SearchResult(KRF_FindKey(ctx, index, key, 'N', comparison));
    if (found != ST4_OK) {
        return found;
    }
    // Relations share the file: on to the first feature. A record that
    // cannot be told is not taken for a relation; an index that ends first
    // leads to no feature.
    if (const short onFeature = ST4I_StepToTag(ctx, index, 1, ST4I_FEATURE_TAG); onFeature != ST4_OK) {
        return onFeature;
    }
    return ST4I_UnlessRefused(readCurrentFeature(read), ST4_ERR_NOT_FOUND);
}

}  // namespace

short ST4I_ReadFeature(short handle, ST4_FEATURE& record, int sequence, ST4_ITERATORSTATE& state,
                       std::uint32_t budget)
{
    short rc = openFeatures(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    const ST4_ITERATORSTATE saved = state;
    ReadFeatureT read;
    const bool area = state.indexNumber == ST4I_AREA_INDEX;
    rc = area ? readArea(read.feature, sequence, state, budget) : readIndexedFeature(read.feature, sequence, state, budget);
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        return ST4I_EndFailedRead(ST4_FEATURE::c_recordType, &record, saved, state, rc);
    }
    if (!area) {
        state.recordNumber = std::uint32_t(ST4I_FeatureFile()->currentRecord);
        state.indexNumber = std::uint16_t(ST4I_Session().readIndex[ST4_FEATURE::c_recordType]);
    }
    ST4I_RecordPosition(ST4_FEATURE::c_recordType, state.recordNumber, state.indexNumber, sequence);
    deliver(record, read);
    return rc;
}

short ST4I_FindFeature(short handle, ST4_FEATURE& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key,
                       ST4_COMPTYPE comparison, std::uint32_t budget)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_FEATURES) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    ST4I_SESSION& s = ST4I_Session();
    const int restore = s.readIndex[ST4_FEATURE::c_recordType];
    const ST4I_STOREDFILTER<ST4_FEATUREFILTER>& filter = s.filters.feature;
    if (filter.active != 0 && key == ST4_KEY_AREA) {
        bool anyArea = false;
        for (const ST4_FILTERRECT& area : filter.filter.astRects) {
            anyArea = anyArea || area.lActive != 0;
        }
        if (!anyArea) {
            key = ST4_KEY_FEATURE_NUMBER;
        }
    }
    if (key == ST4_KEY_AREA) {
        return areaFind(state, restore);
    }
    const int index = indexOfKey(key);
    if (index < 0) {
        return ST4_ERR_INVALID_KEY;
    }
    ST4I_SetGroupReadIndex(ST4_FEATURE::c_recordType, index);
    state.indexNumber = std::uint16_t(index);
    ReadFeatureT read;
    rc = positionFeature(record, index, comparison, read.feature);
    if (rc == ST4_OK && filter.active == 0) {
        state.recordNumber = std::uint32_t(ST4I_FeatureFile()->currentRecord);
        ST4I_RecordPosition(ST4_FEATURE::c_recordType, state.recordNumber, index, 0);
        deliver(record, read);
        return ST4_OK;
    }
    if (rc == ST4_ERR_NOT_FOUND || rc == ST4_ERR_INVALID_DATA || (rc != ST4_OK && filter.active == 0)) {
        // Nothing at the key, a feature there that cannot be read, or no
        // filter to read on with (a key that led to no feature answers 3334
        // then).
        state.recordNumber = 0;
        ST4I_SetGroupReadIndex(ST4_FEATURE::c_recordType, restore);
        ST4I_ForgetPosition(ST4_FEATURE::c_recordType);
        return rc == ST4_ERR_NO_DATA ? ST4_ERR_INVALID_DATA : rc;
    }
    // The feature filter judges: the record at the key, else the next that
    // passes in the comparison's direction.
    state.recordNumber = rc == ST4_OK ? std::uint32_t(ST4I_FeatureFile()->currentRecord) : 0;
    if (rc == ST4_OK) {
        ST4I_RecordPosition(ST4_FEATURE::c_recordType, state.recordNumber, index, 0);
        rc = ST4I_ReadFeature(handle, record, ST4_SEQ_CURRENT, state, budget);
    }
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        const bool forward = comparison == ST4_COMP_EQUAL || comparison == ST4_COMP_GREATER ||
                             comparison == ST4_COMP_GREATER_EQUAL;
        rc = ST4I_ReadFeature(handle, record, forward ? ST4_SEQ_NEXT : ST4_SEQ_PREVIOUS, state, budget);
    }
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        state.recordNumber = 0;
        // A refused read is told: the features do not end there.
        return ST4I_UnlessRefused(rc, ST4_ERR_NOT_FOUND);
    }
    return rc;
}

short ST4_Read(short handle, ST4_FEATURE& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,
               unsigned long budget)
{
    return ST4I_ReadFeature(handle, record, sequence, state, std::uint32_t(budget));
}

short ST4_Find(short handle, ST4_FEATURE& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key, ST4_COMPTYPE comparison,
               unsigned long budget)
{
    return ST4I_FindFeature(handle, record, state, key, comparison, std::uint32_t(budget));
}
