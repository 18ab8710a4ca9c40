// Updating points and coordinates: a point's new id or flags go into every
// record of the point; a coordinate takes new values, a new class or another
// point, its record split from the old point's abstract point when the two
// shared it. Raw-measurement records, the spatial index of points, the code
// instances of a point and the session counts follow. Every step is
// journalled: a failing later step puts the earlier ones back.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "SDI_NexoMdbInterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using PointData = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

constexpr std::uint16_t kPointUpdatesPointInfoPart = ST4I_POINT_PART;
constexpr std::uint16_t kPointUpdatesCoordinatePart = ST4I_COORD_PART;
constexpr std::uint16_t kPointUpdatesDeleted = ST4I_POINT_DELETED;
constexpr int kNoTree = 5;

ST4I_POINTIMAGE& pointImage()
{
    return ST4I_Session().images.point;
}

void freePart(ST4I_POINTIMAGE& p)
{
    std::free(p.pBlob);
    p.pBlob = nullptr;
    p.usBlobLen = 0;
}

// The point id of a point key (the text before its first newline).
struct PointId {
    explicit PointId(const char* key) { std::snprintf(text, sizeof text, "%.*s", ST4I_LineLength(key), key); }
    char text[sizeof ST4I_POINTIMAGE::szKey];
};

bool linked(std::uint32_t mdbNumber, const char* tag)
{
    return mdbNumber != 0 || tag[0] != 0;
}

// Rewrites record `number` of the point table from the point image, its
// parts and its stored extension part kept.
short rewritePointImage(std::uint32_t number)
{
    ST4I_PointFile()->currentRecord = std::int32_t(number);
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, true);
    const short rc = ST4I_RewritePointRecord();
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, false);
    return rc;
}

// Reads the current point record with its part: 0 at the point id `id`;
// 3347 at another (nothing kept); what the read answers when it fails.
short readRecordOf(const char* id)
{
    ST4I_POINTIMAGE& p = pointImage();
    if (const short rc = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1); rc != ST4_OK) {
        return rc;
    }
    const std::size_t length = std::strlen(id);
    if (std::strncmp(p.szKey, id, length) == 0 && p.szKey[length] == '\n') {
        return ST4_OK;
    }
    freePart(p);
    return ST4_ERR_NOT_FOUND;
}

// The records of point `point` (its own and its coordinates'), found under
// its id `id` in index order, into `records`; another point may hold the id
// as well (marked deleted). 0, or what the read that cut the walk short
// answers: a list that is not whole is no list to rewrite.
short recordsOfPoint(const char* id, std::uint32_t point, std::vector<std::int32_t>& records)
{
    KRF_Context* ctx = ST4I_PointFile();
    ST4I_POINTIMAGE& p = pointImage();
    records.clear();
    int rc = KRF_FindKey(ctx, 1, id, 'S', 3);
    for (; rc >= 0; rc = KRF_ReadSequential(ctx, 1, 1)) {
        const std::int32_t number = ctx->currentRecord;
        const short read = readRecordOf(id);
        if (read == ST4_ERR_NOT_FOUND) {
            return ST4_OK;  // past the id's records
        }
        if (read != ST4_OK) {
            return read;
        }
        freePart(p);
        if (p.ulPntNum == point || ((p.usInfFlags & kPointUpdatesCoordinatePart) != 0 && p.ulAPntNum == point)) {
            records.push_back(number);
        }
        ctx->currentRecord = number;
    }
    return ST4I_WalkResult(rc);
}

// Rewrites the point record read last (with its part loaded) under the id
// `id`: its own key numbers, the caller's flags with bits 0, 14 and 15 kept;
// its raw-measurement record takes the new id.
short rewritePointUnder(const char* id, std::uint16_t callerFlags)
{
    ST4I_POINTIMAGE& p = pointImage();
    const std::uint32_t number = std::uint32_t(ST4I_PointFile()->currentRecord);
    std::uint8_t coordClass = 0;
    std::uint8_t qualityClass = 0;
    char oldId[sizeof p.szKey];
    std::memcpy(oldId, p.szKey, sizeof oldId);
    (void)ST4I_SplitPointKey(oldId, coordClass, qualityClass);
    std::snprintf(p.szKey, sizeof p.szKey, "%s", id);
    if (!ST4I_MakePointKey(p.szKey, sizeof p.szKey, coordClass, qualityClass)) {
        freePart(p);
        return ST4_ERR_INVALID_DATA;
    }
    constexpr std::uint16_t kKept = kPointUpdatesPointInfoPart | kPointUpdatesCoordinatePart | kPointUpdatesDeleted;
    p.usInfFlags = std::uint16_t((callerFlags & ~kKept) | (p.usInfFlags & kKept));
    short rc = rewritePointImage(number);
    if (rc == ST4_OK && linked(p.ulMdbRecNum, p.acMdbTag)) {
        rc = ST4I_UpdateMdbRecord(0);
        if (rc == ST4_OK) {
            ST4I_JournalRawRecord(p.acMdbTag, p.ulMdbRecNum, number, oldId, (p.ulTPntStatus & 0x01) != 0);
        }
    }
    freePart(p);
    return rc;
}

short updatePointInfo(ST4_PNTINFO& info)
{
    if (!ST4I_ValidPointId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (const short found = ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &info); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    ST4I_POINTIMAGE& p = pointImage();
    const std::uint32_t point = info.ulPntNum;
    const PointId oldId(p.szKey);
    if (std::strcmp(oldId.text, info.szPointId) != 0) {
        // A new id must be free, but for an abstract point marked deleted. Only
        // a search that found no entry says it is free: one cut short by a
        // refused read is reported.
        const int found = KRF_FindKey(ST4I_PointFile(), 1, info.szPointId, 'S', 3);
        if (const short refused = ST4I_WalkResult(found); refused != ST4_OK) {
            return refused;
        }
        const short held = found >= 0 ? readRecordOf(info.szPointId) : ST4_ERR_NOT_FOUND;
        if (held != ST4_OK && held != ST4_ERR_NOT_FOUND) {
            return held;
        }
        if (held == ST4_OK) {
            const bool deletedPoint = (p.usInfFlags & (kPointUpdatesPointInfoPart | kPointUpdatesDeleted)) == (kPointUpdatesPointInfoPart | kPointUpdatesDeleted);
            freePart(p);
            if (!deletedPoint) {
                return ST4_ERR_DUPLICATE;
            }
        }
    }
    std::vector<std::int32_t> records;
    if (const short walked = recordsOfPoint(oldId.text, point, records); walked != ST4_OK) {
        return walked;
    }
    for (const std::int32_t number : records) {
        ST4I_PointFile()->currentRecord = number;
        if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        const short rc = rewritePointUnder(info.szPointId, info.usInfFlags);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    return ST4_OK;
}

// The point `point` (id `id`) loses the record it shared with a coordinate
// moved to another point: its first other coordinate record (in index order)
// takes the abstract point over and the point's number, or a new record of
// its own is added. Its code instances follow the new number.
short rehomePoint(std::uint32_t point, const char* id, std::uint16_t pointFlags)
{
    ST4I_POINTIMAGE& p = pointImage();
    std::vector<std::int32_t> others;
    if (const short walked = recordsOfPoint(id, point, others); walked != ST4_OK) {
        return walked;
    }
    std::erase(others, std::int32_t(point));
    std::uint32_t newNumber = 0;
    if (!others.empty()) {
        newNumber = std::uint32_t(others.front());
        for (const std::int32_t number : others) {
            ST4I_PointFile()->currentRecord = number;
            if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1) != ST4_OK) {
                return ST4_ERR_INVALID_DATA;
            }
            if (std::uint32_t(number) == newNumber) {
                p.usInfFlags |= kPointUpdatesPointInfoPart;
            }
            p.ulAPntNum = newNumber;
            const short rc = rewritePointImage(std::uint32_t(number));
            freePart(p);
            if (rc != ST4_OK) {
                return rc;
            }
        }
    } else {
        p = ST4I_POINTIMAGE();
        std::snprintf(p.szKey, sizeof p.szKey, "%s", id);
        (void)ST4I_MakePointKey(p.szKey, sizeof p.szKey, 0, 0);  // shorter than any coordinate's key
        p.usInfFlags = std::uint16_t((pointFlags | kPointUpdatesPointInfoPart) & ~kPointUpdatesCoordinatePart);
        const short rc = ST4I_StorePointImage(0);
        if (rc != ST4_OK) {
            return rc;
        }
        newNumber = std::uint32_t(ST4I_PointFile()->recordNumber);
    }
    return ST4I_MoveCodeInstances(point, newNumber);
}

// The raw-measurement record of a coordinate with raw data: the linked one
// updated, or a new one saved, for record `number` of point `pointId`.
short saveUpdatedRaw(ST4_COORD& coord, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position,
              std::uint32_t number, const char* pointId, const char* storedId, bool storedMark)
{
    PointData d;
    ST4I_FillMdbPointData(&d, number, pointId, (coord.ulTPntStatus & 0x01) != 0);
    const ST4_MDB_RECNUM link{coord.ulMdbRecNum, {coord.acMdbTag[0], coord.acMdbTag[1], coord.acMdbTag[2],
                                                  coord.acMdbTag[3]}};
    if (ST4I_SaveMdbRecord(&d, coord, raw, position) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if (linked(link.ulMdbRecNum, link.acMdbTag)) {
        char tag[5] = {};
        std::memcpy(tag, link.acMdbTag, sizeof link.acMdbTag);
        ST4I_JournalRawRecord(tag, link.ulMdbRecNum, number, storedId, storedMark);
    }
    return ST4_OK;
}

short updateCoordinate(ST4_COORD& coord, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    const bool linkGiven = linked(coord.ulMdbRecNum, coord.acMdbTag);
    const bool rawPresent = raw != nullptr || linkGiven;
    if (const short found = ST4I_FindRecordByKey(ST4_COORD::c_recordType, &coord); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    ST4I_POINTIMAGE& p = pointImage();
    const ST4I_POINTIMAGE before = p;
    const std::uint32_t number = coord.ulTPntNum;
    const PointId storedId(before.szKey);
    const bool storedMark = (before.ulTPntStatus & 0x01) != 0;
    ST4_COORD stored{};
    (void)ST4I_CopyPointRecord(stored, 2);
    p = before;
    if (!rawPresent && before.ulMdbRecNum != 0 && before.acMdbTag[0] != 0) {
        // The link is removed: the raw-measurement record is marked deleted.
        if (ST4I_UpdateMdbRecord(1) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        ST4I_JournalRawRecord(before.acMdbTag, before.ulMdbRecNum, number, storedId.text, storedMark);
        coord.ulMdbRecNum = 0;
        std::memset(coord.acMdbTag, 0, sizeof coord.acMdbTag);
    }
    if (rawPresent && linkGiven) {
        // Measured values stay as they were measured.
        const ST4_COORD given = coord;
        coord = stored;
        coord.ulAPntNum = given.ulAPntNum;
        coord.ulTPntStatus = given.ulTPntStatus;
        coord.ucAvgFlags = given.ucAvgFlags;
        coord.usBlobLen = given.usBlobLen;
        coord.pBlob = given.pBlob;
        coord.ucMainMarker = given.ucMainMarker;
    }
    const bool classChanged = coord.ucQualityClass != stored.ucQualityClass;
    if (const short held = ST4I_ReferencesHold(ST4_COORD::c_recordType, &coord, 2); held != ST4_OK) {
        return held;
    }
    const std::uint32_t oldPoint = before.ulAPntNum;
    const std::uint32_t target = coord.ulAPntNum == 0 ? oldPoint : coord.ulAPntNum;
    const bool otherPoint = target != oldPoint;
    PointId targetId = storedId;
    if (otherPoint) {
        const short read = ST4I_ReadPointRecord(target);
        if (read == ST4_ERR_INVALID_DATA) {
            return read;
        }
        if (read != ST4_OK || (p.usInfFlags & kPointUpdatesPointInfoPart) == 0) {
            return ST4_ERR_RELATION;
        }
        targetId = PointId(p.szKey);
    }
    const std::uint8_t qc = coord.ucQualityClass;
    if ((otherPoint || classChanged) && qc != 35 && qc != 40 && qc != 50) {
        const short held = ST4I_DuplicateIfFound(ST4I_FindPointKeyVariant(targetId.text, coord.ucCoordClass, qc));
        if (held != ST4_OK) {
            return held;
        }
    }
    coord.ulAPntNum = target;
    coord.ulTPntNum = number;
    const bool sharesPoint = (before.usInfFlags & kPointUpdatesPointInfoPart) != 0;
    short rc = ST4_OK;
    if (otherPoint && sharesPoint && (rc = rehomePoint(oldPoint, storedId.text, before.usInfFlags)) != ST4_OK) {
        return rc;
    }
    // The record: its number kept, the key and coordinate given; the point's
    // abstract part kept only where the record stays with that point.
    p = ST4I_POINTIMAGE();
    std::snprintf(p.szKey, sizeof p.szKey, "%s", targetId.text);
    if (ST4I_CopyPointRecord(coord, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;  // the id and its classes do not fit the key
    }
    p.ulPntNum = before.ulPntNum;
    p.usInfFlags = !otherPoint && sharesPoint ? before.usInfFlags : kPointUpdatesCoordinatePart;
    if (rawPresent && (rc = saveUpdatedRaw(coord, raw, position, number, targetId.text, storedId.text, storedMark)) != ST4_OK) {
        return rc;
    }
    if (ST4I_MovePointInTree(number, ST4I_PointTreeOf(stored), stored.dX, stored.dY, ST4I_PointTreeOf(coord),
                             coord.dX, coord.dY) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if ((rc = rewritePointImage(number)) != ST4_OK) {
        return rc;
    }
    // A coordinate given to another session is counted there instead.
    if (coord.usAux1 != stored.usAux1 && (rc = ST4I_CountInSession(stored.usAux1, -1)) == ST4_OK) {
        rc = ST4I_CountInSession(coord.usAux1, 1);
    }
    return rc;
}

// One worker for both overloads: point infos and coordinates.
short updatePoint(short handle, ST4_RECTYPE type, void* record, const SDI::GPSMeasDataImplC* raw,
                  const ODM::PositionC* position)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_BindSession(ST4I_Session());
    ST4I_WriteJournal journal;
    if (type == ST4_PNTINFO::c_recordType) {
        return journal.finish(updatePointInfo(*static_cast<ST4_PNTINFO*>(record)));
    }
    // The caller's record keeps its values when the update fails.
    ST4_COORD coord = *static_cast<ST4_COORD*>(record);
    const short result = journal.finish(updateCoordinate(coord, raw, position));
    if (result == ST4_OK) {
        *static_cast<ST4_COORD*>(record) = coord;
    }
    return result;
}

}  // namespace

short ST4_Update(short handle, ST4_PNTINFO& info)
{
    return updatePoint(handle, ST4_PNTINFO::c_recordType, &info, nullptr, nullptr);
}

short ST4_Update(short handle, ST4_COORD& coord, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    return updatePoint(handle, ST4_COORD::c_recordType, &coord, raw, position);
}
