// The point worker: steps over the point table in the views of point info,
// coordinate and both, under the point filter, by key or through a spatial
// query; and the main coordinate of a point.
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"

#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "GMP_QuadTreeIterator.h"
#include "GMP_QuadTreeObject.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A coordinate with either bit set is passed over both when ST4I_GetMainCoordinate gathers the
// records of a point and when selectMainCoordinate ranks them.
constexpr std::uint32_t kNotTaken = 0x80000001u;  // status bits 0 and 31

// The one point image of the session, shared by the functions below. Each successful read replaces
// its content, so a key or id needed after the next step has to be copied out first.
ST4I_POINTIMAGE& readPointImage()
{
    return ST4I_Session().images.point;
}

const ST4I_STOREDFILTER<ST4_PNTFILTER>& filter()
{
    return ST4I_Filters().point;
}

bool mainOnly()
{
    return filter().active != 0 && filter().filter.usMainOnly != 0;
}

// The part a record must carry to belong to the view. The combined point type yields 0, and since
// (flags & 0) == 0 holds for any flags, that view takes every record.
std::uint16_t viewBit(ST4_RECTYPE type)
{
    return type == ST4_PNTINFO::c_recordType ? ST4I_POINT_PART
           : type == ST4_COORD::c_recordType ? ST4I_COORD_PART
                                             : 0;
}

// The point id of a stored key (its text before the first newline).
std::string pointIdOfKey(const char* key)
{
    // A key "P1\n..." gives "P1"; a key without a newline gives its whole text.
    return std::string(key, std::strcspn(key, "\n"));
}

// Reads the current record of the point file into the image; with `parts`
// the coordinate's variable-length part too.
short readCurrentPoint(bool parts)
{
    KRF_Context* ctx = ST4I_PointFile();
    if (ctx->currentRecord < 0) {
        return ST4_ERR_NO_DATA;
    }
    // The number is put back after the copy, so that a following step starts from this record
    // whatever the copy did to the cursor.
    const std::int32_t number = ctx->currentRecord;
    const short rc = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, parts ? 1 : 0);
    ctx->currentRecord = number;
    return rc;
}

// Steps in the read index until a record of the view is current.
short viewStep(int sequence, ST4_RECTYPE type)
{
    KRF_Context* ctx = ST4I_PointFile();
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    // First (3) goes on as next (1) and last (4) as previous (2). Repeating 3 or 4 in the loop
    // would land on the same record again and never get past one that is not of the view.
    const int onward = sequence == 3 || sequence == 1 ? 1 : 2;
    int rc = KRF_ReadSequential(ctx, index, sequence);
    for (; rc == 0; rc = KRF_ReadSequential(ctx, index, onward)) {
        if (const short read = readCurrentPoint(false); read != ST4_OK) {
            return read;
        }
        if ((readPointImage().usInfFlags & viewBit(type)) == viewBit(type)) {
            return ST4_OK;
        }
    }
    // A step a refused read cut short is no end of the records.
    return ST4I_WalkResult(rc, ST4_ERR_NO_DATA);
}

// Steps on in `direction` until the point id differs from `id`.
short stepToNextPointId(int direction, const std::string& id, ST4_RECTYPE type)
{
    // The key search by point id runs on index 1, where the records of a point stand together. On
    // another index the records of one id need not be neighbours, so a single step is taken there.
    if (ST4I_Session().readIndex[std::size_t(type)] != 1) {
        return viewStep(direction, type);
    }
    short rc = ST4_OK;
    // The step comes before the comparison, so the current record is left even when it is the
    // point's only one. The id must be the caller's own copy, as each step overwrites the image.
    do {
        rc = viewStep(direction, type);
    } while (rc == ST4_OK && pointIdOfKey(readPointImage().szKey) == id);
    return rc;
}

// On index 1, steps on from the current record to one whose quality and
// coordinate classes pass the filter's lists; with coordinate-class mode 1
// a point is taken at the record that completes the listed classes.
short stepByCoordClass(int direction, ST4_RECTYPE type)
{
    const ST4I_STOREDFILTER<ST4_PNTFILTER>& stored = filter();
    const ST4_PNTFILTER& f = stored.filter;
    // Nothing is filtered here without a listed coordinate class or quality class, nor for
    // direction 0, which reads the current record and must not move off it.
    if (stored.active == 0 || (f.aucClasses[0] == 0 && f.usQualityCount == 0) || direction == 0) {
        return ST4_OK;
    }
    // The list ends at its first 0 or after three entries: classes {2, 5, 0} give wanted = 2.
    std::size_t wanted = 0;
    while (wanted < 3 && f.aucClasses[wanted] != 0) {
        ++wanted;
    }
    // The distinct classes that have passed within the current point. The set is emptied when the
    // id changes, so classes of two points never add up to one complete list.
    std::set<std::uint8_t> seen;
    std::string point;
    for (;;) {
        if (const short read = readCurrentPoint(false); read != ST4_OK) {
            return read;
        }
        char key[sizeof readPointImage().szKey];
        std::memcpy(key, readPointImage().szKey, sizeof key);
        std::uint8_t coordClass = 0;
        std::uint8_t qualityClass = 0;
        // The split takes both classes out of the key and leaves the point id in the local copy,
        // which is why the copy, not the image, is compared with the point below.
        ST4I_SplitPointKey(key, coordClass, qualityClass);
        if (key != point) {
            point = key;
            seen.clear();
        }
        const bool passes = (readPointImage().usInfFlags & viewBit(type)) == viewBit(type) &&
                            (f.lClassMode == 0 || ST4I_TestCoordClassList(coordClass) == ST4_OK) &&
                            (f.lQualityMode == 0 || ST4I_TestQualityClassList(qualityClass) == ST4_OK);
        if (passes) {
            if (f.lClassMode != 1) {
                return ST4_OK;
            }
            // With classes 1 and 2 listed (wanted = 2) and a point whose records have classes 1,
            // 1, 2, the first brings the set to one entry, the second is a duplicate and does not
            // count, and the third completes the list and is taken.
            if (seen.insert(coordClass).second && seen.size() >= wanted) {
                return ST4_OK;
            }
        }
        // This steps with the plain index read, not viewStep, because the view is already part of
        // the test above; a record outside the view still takes part in noticing a change of
        // point.
        if (const int stepped = KRF_ReadSequential(ST4I_PointFile(), 1, direction); stepped != 0) {
            return ST4I_WalkResult(stepped, ST4_ERR_NO_DATA);
        }
    }
}

// The point filter on the record the worker stands on; under main-only the
// record is replaced by its point's main coordinate.
short filterPointRecord(short handle, ST4_RECTYPE type, ST4_PNTCOORD& record, std::uint32_t candidate, int index)
{
    // Point info has no coordinate to replace, so that view goes through the ordinary filter even
    // under main-only.
    if (!mainOnly() || type == ST4_PNTINFO::c_recordType) {
        return ST4I_TestPointFilter(type, record, index);
    }
    if (record.stPntInfo.szPointId[0] == 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const std::string id = record.stPntInfo.szPointId;
    ST4_PNTCOORD main{};
    const short rc = ST4I_GetMainCoordinate(handle, id.c_str(), main);
    if (rc != ST4_OK) {
        // These two answers go back unchanged; the callers stop on ST4_ERR_INVALID_DATA, while the
        // others make them pass over the point.
        return rc == ST4_ERR_NO_DATA || rc == ST4_ERR_INVALID_DATA ? rc : ST4_ERR_NOT_FOUND;
    }
    // An iteration over single coordinates takes only the main ones.
    if (index != 1 && main.stCoord.ulTPntNum != candidate) {
        return ST4_ERR_NOT_FOUND;
    }
    // The record's own variable-length part is released before the assignment below overwrites the
    // pointer to it.
    if (record.stCoord.pBlob != nullptr) {
        (void)ST4I_FreeBlobs(handle, ST4I_TypeOf(record.stCoord), &record.stCoord, 1);
    }
    record = main;
    return ST4_OK;
}

// The steps of one call over a file index; the record taken stays under
// the cursor and its number in `candidate`.
short readByIndex(short handle, ST4_PNTCOORD& record, int sequence, ST4_RECTYPE type, RecordBudgetC& records,
                  std::uint32_t& candidate)
{
    KRF_Context* ctx = ST4I_PointFile();
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    // Sequence 0 reads the current record, 1 next, 2 previous, 3 first and 4 last. Direction
    // reduces this to 1 forward, 2 backward and 0 for no movement, and governs how the search goes
    // on after a record is turned down.
    const int direction = sequence == 1 || sequence == 3 ? 1 : sequence == 2 || sequence == 4 ? 2 : 0;
    const ST4_PNTFILTER& f = filter().filter;
    short rc = ST4_OK;
    if (sequence == 0) {
        rc = ctx->currentRecord >= 0 ? ST4_OK : ST4_ERR_NO_DATA;
    } else if (mainOnly() && index == 1 && (sequence == 1 || sequence == 2) && readCurrentPoint(false) == ST4_OK) {
        // The record the iteration stands on stood for its whole point.
        rc = stepToNextPointId(direction, pointIdOfKey(readPointImage().szKey), type);
    } else if ((sequence == 3 || sequence == 4) && index == 1 && filter().active != 0 && f.usIdCount == 1 &&
               f.pulPntNums == nullptr && f.pacPointIds != nullptr) {
        // One point id asked for: straight to its records.
        const std::string id(f.pacPointIds[0], strnlen(f.pacPointIds[0], sizeof(ST4_POINTID)));
        // The search may end on a key of another point, so the id of the record found is compared
        // before it counts as a hit.
        const int found = KRF_FindKey(ctx, 1, id.c_str(), 'S', 3);
        if (const short refused = ST4I_WalkResult(found); refused != ST4_OK) {
            rc = refused;
        } else {
            rc = found >= 0 && readCurrentPoint(false) == ST4_OK && pointIdOfKey(readPointImage().szKey) == id
                     ? ST4_OK
                     : ST4_ERR_NO_DATA;
        }
        // For last, the walk goes forward until the id changes and then one step back: with
        // records A, A, B it starts on the first A, stops on B and returns to the second A.
        if (rc == ST4_OK && sequence == 4) {
            // On to the id's last record: a walk a refused read cut short
            // has not found it.
            int stepped = 0;
            while ((stepped = KRF_ReadSequential(ctx, 1, 1)) == 0 && (rc = readCurrentPoint(false)) == ST4_OK &&
                   pointIdOfKey(readPointImage().szKey) == id) {
            }
            rc = rc == ST4_OK ? ST4I_WalkResult(stepped) : rc;
            if (rc == ST4_OK) {
                rc = ST4I_WalkResult(KRF_ReadSequential(ctx, 1, 2), ST4_ERR_NO_DATA);
            }
        }
        // The record reached may lack the part the view needs; the search then goes on in the
        // direction of the sequence, and the filter in the loop below judges whatever it arrives
        // at.
        if (rc == ST4_OK && readCurrentPoint(false) == ST4_OK &&
            (readPointImage().usInfFlags & viewBit(type)) != viewBit(type)) {
            rc = viewStep(direction, type);
        }
    } else {
        rc = viewStep(sequence, type);
    }
    // Each round takes the record under the cursor, copies it out and has the filter judge it; a
    // record turned down is released, charged to the budget and stepped over.
    while (rc == ST4_OK) {
        // This may move the cursor, so the candidate number is taken after it. Under main-only it
        // is left out: the choice among a point's records belongs to ST4I_GetMainCoordinate, which
        // tests the class lists itself.
        if (index == 1 && !mainOnly() && (rc = stepByCoordClass(direction, type)) != ST4_OK) {
            break;
        }
        candidate = std::uint32_t(ctx->currentRecord);
        // The variable-length part is read for the views that hand out a coordinate; point info
        // does without it.
        if ((rc = readCurrentPoint(type != ST4_PNTINFO::c_recordType)) != ST4_OK) {
            rc = ST4_ERR_NO_DATA;
            break;
        }
        if ((readPointImage().usInfFlags & viewBit(type)) != viewBit(type)) {
            rc = ST4_ERR_NO_DATA;  // not of the view
            break;
        }
        ST4I_PointImageOut(record);
        const std::string id = record.stPntInfo.szPointId;
        const short verdict = filterPointRecord(handle, type, record, candidate, index);
        if (verdict == ST4_OK || verdict == ST4_ERR_INVALID_DATA) {
            rc = verdict;  // a point a refused read keeps from being judged is not passed over
            break;
        }
        // The record was turned down, so its variable-length part is released before the next
        // round copies another record over it.
        if (record.stCoord.pBlob != nullptr) {
            (void)ST4I_FreeBlobs(handle, ST4I_TypeOf(record.stCoord), &record.stCoord, 1);
        }
        // Only records turned down are charged. With a budget of 1 the limit is 100: a hundred of
        // them are passed over and the next one ends the call with ST4_ERR_BUDGET.
        if (records.isUsedUp()) {
            rc = ST4_ERR_BUDGET;
            break;
        }
        // Reading the current record has no neighbour to try, so one turned down ends the call.
        if (direction == 0) {
            rc = ST4_ERR_NO_DATA;
            break;
        }
        // The filter may have read other records of the file, so the cursor is set back to the
        // candidate before stepping on from it.
        ctx->currentRecord = std::int32_t(candidate);
        rc = mainOnly() ? stepToNextPointId(direction, id, type) : viewStep(direction, type);
    }
    return rc;
}

// The steps of one call through a spatial query.
short readByArea(short handle, ST4_PNTCOORD& record, int sequence, ST4_RECTYPE type, RecordBudgetC& records,
                 std::uint32_t entry, std::uint32_t& candidate)
{
    // The entry is the iterator state's record number, which for an area iteration names the
    // spatial query and not a record of the point file.
    GMP::QuadTreeIteratorC* query = ST4I_SpatialIterator(entry);
    if (query == nullptr) {
        return ST4_ERR_NO_DATA;
    }
    // A query that cannot start over has nothing to answer.
    if (sequence == 3 && query->Reset() != 0) {
        return ST4_ERR_NO_DATA;
    }
    KRF_Context* ctx = ST4I_PointFile();
    for (;;) {
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        if (query->Next(object, nullptr, false) != 0 || object.Get() == nullptr) {
            return ST4_ERR_NO_DATA;
        }
        // The object ids of the query are record numbers of the point file, so the record is
        // reached directly, without a key search.
        candidate = object->GetObjectID();
        ctx->currentRecord = std::int32_t(candidate);
        if (readCurrentPoint(true) != ST4_OK) {
            return ST4_ERR_NO_DATA;
        }
        ST4I_PointImageOut(record);
        short verdict = filterPointRecord(handle, type, record, candidate, ST4I_AREA_INDEX);
        if (verdict == ST4_OK && mainOnly() && record.stCoord.ulTPntNum != candidate) {
            verdict = ST4_ERR_NOT_FOUND;
        }
        if (verdict == ST4_OK || verdict == ST4_ERR_INVALID_DATA) {
            return verdict;
        }
        if (record.stCoord.pBlob != nullptr) {
            (void)ST4I_FreeBlobs(handle, ST4I_TypeOf(record.stCoord), &record.stCoord, 1);
        }
        if (records.isUsedUp()) {
            return ST4_ERR_BUDGET;
        }
        if (sequence == 0) {
            return ST4_ERR_NO_DATA;
        }
    }
}

}  // namespace

void ST4I_PointImageOut(ST4_PNTCOORD& record)
{
    ST4I_CopyPointInfo(record.stPntInfo, 2);
    if ((readPointImage().usInfFlags & ST4I_COORD_PART) != 0) {
        (void)ST4I_CopyPointRecord(record.stCoord, 2);
    } else {
        // A point without a coordinate part gets an empty coordinate, so that no values or blob
        // pointer of a record copied earlier stay in the structure.
        record.stCoord = ST4_COORD();
    }
}

short ST4I_ReadPoint(short handle, ST4_PNTCOORD& record, int sequence, ST4_RECTYPE type, ST4_ITERATORSTATE& state,
                     std::uint32_t budget)
{
    if (type != ST4_PNTINFO::c_recordType && type != ST4_COORD::c_recordType && type != ST4_PNTCOORD::c_recordType) {
        return ST4_ERR_PARAMETER;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    // The release entry is checked for the whole point type whichever view is read, since the
    // three views share one table.
    if ((rc = ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType)) != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK) {
        return ST4_ERR_NO_DATA;
    }
    // Both are kept as the caller passed them. A failed read gives them back, and
    // ST4I_EndFailedRead needs them to find where the iteration stood.
    const ST4_PNTCOORD saved = record;
    const ST4_ITERATORSTATE savedState = state;
    short back = ST4I_ReadRecord(type, &record, &state);
    // The record the iteration stood on is gone. The sequence may be changed here, so that the
    // step below lands on a neighbour of the place it had.
    if (back == ST4_ERR_NO_DATA) {
        if (const short after = ST4I_SequenceAfterGone(type, state, sequence); after != ST4_OK) {
            back = after;
        }
    }
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    RecordBudgetC records(budget);
    std::uint32_t candidate = 0;
    // No step is taken from a point that could not be read where the
    // iteration stands: where it stands is not known then.
    rc = back == ST4_ERR_INVALID_DATA ? back
         : index == ST4I_AREA_INDEX   ? readByArea(handle, record, sequence, type, records, state.recordNumber, candidate)
                                      : readByIndex(handle, record, sequence, type, records, candidate);
    // A used-up budget is not treated as a failure: the position moves to the last record
    // examined, so that the next call goes on from there instead of examining the same records
    // again.
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        // Only a blob obtained during this call is released. If the pointer is still the caller's,
        // it goes back with the saved record and must stay valid.
        if (record.stCoord.pBlob != nullptr && record.stCoord.pBlob != saved.stCoord.pBlob) {
            (void)ST4I_FreeBlobs(handle, ST4I_TypeOf(record.stCoord), &record.stCoord, 1);
        }
        record = saved;
        return ST4I_EndFailedRead(type, &saved, savedState, state, rc);
    }
    if (index != ST4I_AREA_INDEX) {
        // The iteration stands on the record stepped to, also when the
        // main coordinate of its point was handed out instead.
        KRF_Context* ctx = ST4I_PointFile();
        // The image must hold the record stepped to before ST4I_RecordPosition runs, as that takes
        // the position from the image; the main coordinate lookup or the filter may have left
        // another state behind.
        ctx->currentRecord = std::int32_t(candidate);
        (void)readCurrentPoint(false);
        ctx->currentRecord = std::int32_t(candidate);
        state.recordNumber = candidate;
    }
    state.indexNumber = std::uint16_t(index);
    ST4I_RecordPosition(type, state.recordNumber, index, sequence);
    return rc;
}

// Kind 2 or 3 gives 3 with a height kind and 2 without; kind 4 gives 1 with a height kind and 0
// without. A result of 0 keeps a coordinate out of the choice in selectMainCoordinate.
int ST4I_DimensionOfCrs(std::uint8_t coordSysKind, std::uint8_t heightKind)
{
    switch (coordSysKind) {
    case 1: return 3;
    case 2: case 3: return heightKind != 0 ? 3 : 2;
    case 4: return heightKind != 0 ? 1 : 0;
    default: return 0;
    }
}

short ST4I_CalculateCQ(int kind, const ST4_COORD& c, float& quality)
{
    quality = 0;
    // Element 0 scales the root of the summed diagonal cofactors, elements 1, 4 and 6. For kind 2
    // with a scale of 0.5 and cofactors 9 and 16 the quality is sqrt(25) * 0.5 = 2.5; smaller is
    // better.
    const double s = c.afCofactors[0];
    const double xx = c.afCofactors[1];
    const double yy = c.afCofactors[4];
    const double zz = c.afCofactors[6];
    const std::uint8_t flags = c.ucAux13;
    // Bit 0x04 vouches for the height cofactor and bits 0x03 for the two plan cofactors. Height
    // and plan quality are refused for system kind 1, which has the spatial quality alone.
    if (kind == 1 && (flags & 0x04) != 0 && c.ucCoordSysKind != 1) {
        quality = float(std::sqrt(zz) * s);
    } else if (kind == 2 && (flags & 0x03) == 0x03 && c.ucCoordSysKind != 1) {
        quality = float(std::sqrt(xx + yy) * s);
    } else if (kind == 3 && (flags & 0x07) == 0x07) {
        quality = float(std::sqrt(xx + yy + zz) * s);
    } else {
        return ST4_ERR_QUALITY;
    }
    return ST4_OK;
}

namespace {

bool carriesCofactors(int dimension, std::uint8_t flags)
{
    // All bits of the dimension must be set: flags 0x07 satisfy dimension 2, flags 0x03 do not
    // satisfy dimension 3.
    const std::uint8_t needed = dimension == 1 ? 0x04 : dimension == 2 ? 0x03 : 0x07;
    return (flags & needed) == needed;
}

// Among the candidates of one quality class: the highest dimension, then
// the best quality where cofactors exist, else the latest time.
short selectMainCoordinate(const std::vector<ST4_PNTCOORD>& candidates, std::uint8_t qualityClass,
                           ST4_PNTCOORD& out)
{
    // Both arrays are indexed by dimension, 1 to 3. This first pass settles the dimension and the
    // measure to compare by; the second compares only candidates of that dimension.
    int counts[4] = {};
    bool cofactors[4] = {};
    const auto taken = [qualityClass](const ST4_COORD& c) {
        return c.ucQualityClass == qualityClass && (c.ulTPntStatus & kNotTaken) == 0;
    };
    for (const ST4_PNTCOORD& p : candidates) {
        const int d = ST4I_DimensionOfCrs(p.stCoord.ucCoordSysKind, p.stCoord.ucHeightKind);
        if (taken(p.stCoord) && d >= 1) {
            ++counts[d];
            // One candidate with cofactors is enough to have the whole dimension judged by
            // quality; those without them then drop out in the second pass, however recent they
            // are.
            cofactors[d] = cofactors[d] || carriesCofactors(d, p.stCoord.ucAux13);
        }
    }
    const int dimension = counts[3] != 0 ? 3 : counts[2] != 0 ? 2 : counts[1] != 0 ? 1 : 0;
    if (dimension == 0) {
        return ST4_ERR_NO_DATA;
    }
    const ST4_PNTCOORD* kept = nullptr;
    // The start value suits the measure: quality is minimised from 999999, time maximised from 0.
    // Both comparisons are strict, so of equal candidates the earlier one stays, and a candidate
    // that does not beat the start value is not kept.
    double best = cofactors[dimension] ? 999999.0 : 0.0;
    for (const ST4_PNTCOORD& p : candidates) {
        const ST4_COORD& c = p.stCoord;
        if (!taken(c) || ST4I_DimensionOfCrs(c.ucCoordSysKind, c.ucHeightKind) != dimension) {
            continue;
        }
        if (cofactors[dimension]) {
            float quality = 0;
            // The dimension serves directly as the quality kind: 1 height, 2 plan, 3 spatial.
            if (!carriesCofactors(dimension, c.ucAux13) || ST4I_CalculateCQ(dimension, c, quality) != ST4_OK) {
                continue;
            }
            if (quality < best) {
                best = quality;
                kept = &p;
            }
        } else if (c.dTime > best) {
            best = c.dTime;
            kept = &p;
        }
    }
    if (kept == nullptr) {
        return ST4_ERR_NO_DATA;
    }
    out = *kept;
    return ST4_OK;
}

}  // namespace

short ST4I_GetMainCoordinate(short handle, const char* pointId, ST4_PNTCOORD& out)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    out = ST4_PNTCOORD();
    if (pointId == nullptr || ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    const ST4I_STOREDFILTER<ST4_PNTFILTER>& stored = filter();
    // With collect, the records of quality class 35 are gathered and compared; without it, the
    // first one that passes is the answer.
    const bool collect = stored.active != 0 && stored.filter.usMainByQuality != 0;
    KRF_Context* ctx = ST4I_PointFile();
    // The file and the point image are given back as they were.
    const ST4I_POINTIMAGE savedImage = readPointImage();
    const std::int32_t savedRecord = ctx->currentRecord;

    const std::string id(pointId, strnlen(pointId, 48));
    std::vector<ST4_PNTCOORD> candidates;
    ST4_PNTCOORD answer{};
    bool answered = false;
    rc = ST4_OK;
    int found = KRF_FindKey(ctx, 1, id.c_str(), 'S', 3);
    while (found >= 0 && !answered) {
        if (readCurrentPoint(false) != ST4_OK) {
            rc = ST4_ERR_INVALID_DATA;
            break;
        }
        char key[sizeof readPointImage().szKey];
        std::memcpy(key, readPointImage().szKey, sizeof key);
        std::uint8_t coordClass = 0;
        std::uint8_t qualityClass = 0;
        // A different id, or a key that cannot be split, ends the search, because the records of
        // the id stand together on index 1.
        if (ST4I_SplitPointKey(key, coordClass, qualityClass) == 0 || key != id) {
            break;
        }
        const bool listed = (stored.filter.lQualityMode == 0 || ST4I_TestQualityClassList(qualityClass) == ST4_OK) &&
                            (stored.filter.lClassMode == 0 || ST4I_TestCoordClassList(coordClass) == ST4_OK);
        if (listed && (readPointImage().usInfFlags & ST4I_COORD_PART) != 0 &&
            (readPointImage().ulTPntStatus & kNotTaken) == 0) {
            ST4_PNTCOORD record{};
            ST4I_PointImageOut(record);
            const short verdict = ST4I_TestPointFilter(ST4_PNTCOORD::c_recordType, record, 1);
            if (verdict == ST4_ERR_INVALID_DATA) {
                rc = verdict;
                break;
            }
            if (verdict == ST4_OK) {
                // A record of another quality class ends the search. As the first to pass it is
                // the answer itself; after gathered class 35 records it is ignored, so classes 35,
                // 35, 30 leave two candidates to choose from.
                if (record.stCoord.ucQualityClass != 35) {
                    answer = record;
                    answered = candidates.empty();
                    break;
                }
                candidates.push_back(record);
                if (!collect) {
                    candidates.front().stCoord.ucMainMarker |= 1;
                    break;
                }
            }
        }
        found = KRF_ReadSequential(ctx, 1, 1);
    }
    if (rc == ST4_OK) {
        rc = ST4I_WalkResult(found);  // a refused read ended the search, not the id's last record
    }
    if (rc == ST4_OK) {
        // A single candidate needs no comparison and is handed out below.
        if (candidates.size() > 1 && collect) {
            rc = selectMainCoordinate(candidates, 35, out);
            if (rc == ST4_OK) {
                out.stCoord.ucMainMarker |= 1;
            }
        } else if (!candidates.empty()) {
            out = candidates.front();
        } else if (answered) {
            out = answer;
        } else {
            rc = ST4_ERR_NOT_FOUND;
        }
    }
    // Back onto the record that was current, in the index the point
    // iteration steps on.
    readPointImage() = savedImage;
    // The restore works from the image, so the saved image has to be back in place before it is
    // called.
    if (savedRecord > 0) {
        ctx->currentRecord = -1;
        (void)ST4I_RestoreTablePosition(ST4_PNTCOORD::c_recordType);
        // The restore may read into the image, so the saved content is written once more.
        readPointImage() = savedImage;
    }
    ctx->currentRecord = savedRecord;
    return rc;
}

short ST4_GetMain(short handle, const char* pointId, ST4_PNTCOORD& record)
{
    return ST4I_GetMainCoordinate(handle, pointId, record);
}

short ST4_Read(short handle, ST4_PNTCOORD& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,
               unsigned long budget)
{
    return ST4I_ReadPoint(handle, record, sequence, ST4I_TypeOf(record), state, std::uint32_t(budget));
}

short ST4_Read(short handle, ST4_PNTINFO& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,
               unsigned long budget)
{
    // The worker handles whole point records, so the caller's part is lent to one. It is copied
    // back on failure too, as the worker has then left or restored it as it was passed.
    ST4_PNTCOORD lent{};
    lent.stPntInfo = record;
    const short rc = ST4I_ReadPoint(handle, lent, sequence, ST4I_TypeOf(record), state, std::uint32_t(budget));
    record = lent.stPntInfo;
    return rc;
}

short ST4_Read(short handle, ST4_COORD& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,
               unsigned long budget)
{
    ST4_PNTCOORD lent{};
    // The caller's blob pointer travels along, which lets the worker tell it from one obtained
    // during the call and leave it alone on failure.
    lent.stCoord = record;
    const short rc = ST4I_ReadPoint(handle, lent, sequence, ST4I_TypeOf(record), state, std::uint32_t(budget));
    record = lent.stCoord;
    return rc;
}
