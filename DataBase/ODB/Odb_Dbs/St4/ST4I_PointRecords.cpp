// Adding points and coordinates: the point table keeps abstract points and
// their coordinates in one record layout, a point's first coordinate in the
// point's own record, every further one in a record of its own.
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "SDI_NexoMdbInterface.h"

#include "GMP_QuadTree.h"
#include "GMP_QuadTreeObject.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

using PointData = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

constexpr std::uint16_t kDeleted = ST4I_POINT_DELETED;
constexpr std::size_t kLongestId = 48;
constexpr std::uint8_t kSubClassKeepsLink = 6;

KRF_Context* pointFile()
{
    return ST4I_PointFile();
}

// Whether record `number` carries the part (0x4000 point, 0x8000 coordinate):
// 3340 taken, 0 free (no such record, or one without the part), or 3334 when
// a read that failed keeps the record from being read (it is not free).
short numberInUse(std::uint32_t number, std::uint16_t part)
{
    if (const short read = ST4I_ReadPointRecord(number); read != ST4_OK) {
        return read == ST4_ERR_NOT_FOUND ? ST4_OK : read;
    }
    return (ST4I_Session().images.point.usInfFlags & part) != 0 ? ST4_ERR_DUPLICATE : ST4_OK;
}

// A point id is taken when a point-table record carries it in its key:
// 3340 taken, 0 free, or what the search or read a refusal cut short answers
// (no id is free on a search that could not look).
short idTaken(const char* id)
{
    KRF_Context* ctx = pointFile();
    const int found = KRF_FindKey(ctx, 1, id, 'S', 3);
    if (found < 0) {
        return ST4I_WalkResult(found);
    }
    if (const short read = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0); read != ST4_OK) {
        return read;
    }
    const char* key = ST4I_Session().images.point.szKey;
    const std::size_t length = std::strlen(id);
    return std::strncmp(key, id, length) == 0 && key[length] == '\n' ? ST4_ERR_DUPLICATE : ST4_OK;
}

// The file's next record number, for a coordinate stored under its own.
short nextNumber(std::uint32_t& number)
{
    const int rc = KRF_NextRecordNumber(pointFile());
    if (rc != 0) {
        return ST4I_EngineResult(rc);
    }
    number = std::uint32_t(pointFile()->recordNumber);
    return ST4_OK;
}

// Raw measurements of a coordinate: saved when given (or for sub-class 6),
// the link returned written back unless sub-class 6. A later failure of the
// add marks the saved record deleted again (through the journal).
short saveRaw(ST4_COORD& coord, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position,
              std::uint32_t recordNumber, const char* pointId)
{
    if (raw == nullptr && coord.ucAux3 != kSubClassKeepsLink) {
        return ST4_OK;
    }
    PointData d;
    ST4I_FillMdbPointData(&d, recordNumber, pointId, false);
    d.subClassMarker = coord.ucAux3 == kSubClassKeepsLink ? 5 : 0;
    ST4_COORD fresh = coord;  // a save, never an update of a link
    fresh.ulMdbRecNum = 0;
    std::memset(fresh.acMdbTag, 0, sizeof fresh.acMdbTag);
    if (ST4I_SaveMdbRecord(&d, fresh, raw, position) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if (coord.ucAux3 != kSubClassKeepsLink) {
        std::memcpy(coord.acMdbTag, fresh.acMdbTag, sizeof coord.acMdbTag);
        coord.ulMdbRecNum = fresh.ulMdbRecNum;
    }
    return ST4_OK;
}

// The raw-measurement link a coordinate came with, taken before the add
// saves raw data of its own (which replaces the coordinate's link).
ST4_MDB_RECNUM givenLink(const ST4_COORD& coord)
{
    ST4_MDB_RECNUM link{};
    link.ulMdbRecNum = coord.ulMdbRecNum;
    std::memcpy(link.acMdbTag, coord.acMdbTag, sizeof link.acMdbTag);
    return link;
}

// An existing raw-measurement record given with the coordinate is pointed
// at the record the coordinate was stored in. A record the add saved itself
// was saved naming that record already and is not written again: its file
// need not be reachable under the job's own path (a log running under
// another name).
short relink(const ST4_MDB_RECNUM& given, std::uint32_t recordNumber, const char* pointId)
{
    if (given.ulMdbRecNum == 0 || given.acMdbTag[0] == 0) {
        return ST4_OK;
    }
    PointData d;
    ST4I_FillMdbPointData(&d, recordNumber, pointId, false);
    std::snprintf(d.fileExtension, sizeof d.fileExtension, "%.4s", given.acMdbTag);
    d.recordOffset = given.ulMdbRecNum;
    const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
    return update != nullptr && update(nullptr, d) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short addPointInfo(ST4_PNTINFO& info, std::uint32_t remembered)
{
    if (!ST4I_ValidPointId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (const short taken = idTaken(info.szPointId); taken != ST4_OK) {
        return taken;
    }
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    info.usInfFlags = std::uint16_t((info.usInfFlags | ST4I_POINT_PART) & ~(ST4I_COORD_PART | kDeleted));
    p = ST4I_POINTIMAGE();
    ST4I_CopyPointInfo(info, 1);
    if (!ST4I_MakePointKey(p.szKey, sizeof p.szKey, 0, 0)) {
        return ST4_ERR_INVALID_DATA;
    }
    const short rc = ST4I_StorePointImage(remembered);
    if (rc != ST4_OK) {
        return rc;
    }
    info.ulPntNum = std::uint32_t(pointFile()->recordNumber);
    p.ulPntNum = info.ulPntNum;
    return ST4_OK;
}

short addCoordinate(ST4_COORD& coord, std::uint32_t remembered, int tree, const SDI::GPSMeasDataImplC* raw,
                    const ODM::PositionC* position)
{
    if (const short held = ST4I_ReferencesHold(ST4_COORD::c_recordType, &coord, 1); held != ST4_OK) {
        return held;
    }
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    if (const short read = ST4I_ReadPointRecord(coord.ulAPntNum); read != ST4_OK) {
        return read == ST4_ERR_NOT_FOUND ? ST4_ERR_RELATION : read;
    }
    char id[sizeof p.szKey];
    std::snprintf(id, sizeof id, "%.*s", ST4I_LineLength(p.szKey), p.szKey);
    const std::uint8_t qc = coord.ucQualityClass;
    if (qc != 35 && qc != 40 && qc != 50) {
        const short held = ST4I_DuplicateIfFound(ST4I_FindPointKeyVariant(id, coord.ucCoordClass, qc));
        if (held != ST4_OK) {
            return held;
        }
    }
    if (const short read = ST4I_ReadPointRecord(coord.ulAPntNum); read != ST4_OK) {
        return read == ST4_ERR_NOT_FOUND ? ST4_ERR_RELATION : read;
    }
    const ST4I_POINTIMAGE point = p;
    const bool ownRecord = (point.usInfFlags & ST4I_COORD_PART) != 0;
    std::uint32_t number = point.ulPntNum;
    short rc = ST4_OK;
    if (ownRecord && remembered == 0 && (rc = nextNumber(number)) != ST4_OK) {
        return rc;
    }
    if (ownRecord && remembered != 0) {
        number = remembered;
    }
    const ST4_MDB_RECNUM given = givenLink(coord);
    if ((rc = saveRaw(coord, raw, position, number, id)) != ST4_OK) {
        return rc;
    }
    p = ST4I_POINTIMAGE();
    coord.ulTPntNum = number;
    std::snprintf(p.szKey, sizeof p.szKey, "%s", id);
    if (ST4I_CopyPointRecord(coord, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;  // the id and its classes do not fit the key
    }
    p.ulPntNum = ownRecord ? number : point.ulPntNum;
    p.usInfFlags = ownRecord ? ST4I_COORD_PART : std::uint16_t(point.usInfFlags | ST4I_COORD_PART);
    if ((rc = ST4I_MovePointInTree(number, 5, 0, 0, tree, coord.dX, coord.dY)) != ST4_OK) {
        return rc;
    }
    if (ownRecord) {
        rc = ST4I_StorePointImage(number);
    } else {
        pointFile()->currentRecord = std::int32_t(number);
        ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, true);
        rc = ST4I_RewritePointRecord();
        ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, false);
    }
    if (rc == ST4_OK) {
        rc = relink(given, number, id);
    }
    if (rc == ST4_OK) {
        rc = ST4I_CountInSession(coord.usAux1, 1);
    }
    if (rc == ST4_OK) {
        p.ulTPntNum = number;
    }
    return rc;
}

short addPointWithCoordinate(ST4_PNTCOORD& pair, std::uint32_t remembered, int tree,
                             const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    ST4_PNTINFO& info = pair.stPntInfo;
    ST4_COORD& coord = pair.stCoord;
    if (!ST4I_ValidPointId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (const short taken = idTaken(info.szPointId); taken != ST4_OK) {
        return taken;
    }
    if (const short held = ST4I_ReferencesHold(ST4_PNTCOORD::c_recordType, &pair, 1); held != ST4_OK) {
        return held;
    }
    info.usInfFlags = std::uint16_t((info.usInfFlags | ST4I_POINT_PART | ST4I_COORD_PART) & ~kDeleted);
    std::uint32_t number = remembered;
    short rc = ST4_OK;
    if (number == 0 && (rc = nextNumber(number)) != ST4_OK) {
        return rc;
    }
    coord.ulTPntNum = number;
    coord.ulAPntNum = number;
    char id[sizeof info.szPointId];
    std::snprintf(id, sizeof id, "%s", info.szPointId);
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    p = ST4I_POINTIMAGE();
    const ST4_MDB_RECNUM given = givenLink(coord);
    if ((rc = saveRaw(coord, raw, position, number, id)) != ST4_OK) {
        return rc;
    }
    if (!ST4I_MakePointKey(info.szPointId, sizeof info.szPointId, coord.ucCoordClass, coord.ucQualityClass)) {
        return ST4_ERR_INVALID_DATA;  // the id and its classes do not fit the key
    }
    info.ulPntNum = number;
    ST4I_CopyPointInfo(info, 1);
    std::snprintf(info.szPointId, sizeof info.szPointId, "%s", id);
    if (ST4I_CopyPointRecord(coord, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if ((rc = ST4I_MovePointInTree(number, 5, 0, 0, tree, coord.dX, coord.dY)) != ST4_OK) {
        return rc;
    }
    rc = ST4I_StorePointImage(number);
    if (rc == ST4_OK) {
        rc = relink(given, number, id);
    }
    if (rc == ST4_OK) {
        rc = ST4I_CountInSession(coord.usAux1, 1);
    }
    if (rc == ST4_OK) {
        p.ulPntNum = number;
        p.ulTPntNum = number;
        p.ulAPntNum = number;
    }
    return rc;
}

}  // namespace

bool ST4I_ValidPointId(const char* id)
{
    const std::size_t length = strnlen(id, kLongestId + 1);
    return length > 0 && length <= kLongestId;
}

KRF_Context* ST4I_PointFile()
{
    return ST4I_Session().slotContext[ST4I_SLOT_POINTS].get();
}

short ST4I_ReadPointRecord(std::uint32_t number)
{
    std::uint32_t key = number;
    return ST4I_NotFoundUnlessRefused(ST4I_FindRecordByKey(ST4_PNTCOORD::c_recordType, &key));
}

short ST4I_StorePointImage(std::uint32_t number)
{
    KRF_Context* ctx = pointFile();
    ctx->statusByte = 0;
    ctx->presetRecordNumber = number != 0 ? std::int32_t(number) : -1;
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, true);
    const short rc = ST4I_AddRecord(ST4I_SLOT_POINTS, ST4I_FieldList(ST4_PNTCOORD::c_recordType));
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, false);
    return rc;
}

short ST4I_CountInSession(std::uint16_t sessionNumber, int delta)
{
    if (sessionNumber == 0) {
        return ST4_OK;
    }
    short rc = ST4I_OpenFileSlot(ST4I_SLOT_SESSIONS);
    ST4_SESSIONINFO probe{};
    probe.usSessionNum = sessionNumber;
    if (rc == ST4_OK) {
        rc = ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &probe);
    }
    // A session that is gone counts nothing down; one that cannot be read
    // is reported, so that its count does not go wrong.
    if (rc != ST4_OK) {
        return delta < 0 && rc != ST4_ERR_INVALID_DATA ? ST4_OK : rc;
    }
    std::uint32_t& count = ST4I_Session().images.sessionInfo.ulPointCount;
    count = delta < 0 && count == 0 ? 0 : std::uint32_t(std::int64_t(count) + delta);
    return ST4I_RewriteCurrent(ST4I_SLOT_SESSIONS, ST4I_FieldList(ST4_SESSIONINFO::c_recordType));
}

namespace {

// Counts the coordinates of each session in the point file and writes the
// session records whose count differs.
short recount(KRF_Context* sessions, KRF_Context* points)
{
    ST4I_BindSession(ST4I_Session());
    std::map<std::uint16_t, std::uint32_t> counts;
    const ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    int rc = KRF_ReadSequential(points, 19, 3);
    for (; rc == 0; rc = KRF_ReadSequential(points, 19, 1)) {
        if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        if ((p.usInfFlags & ST4I_COORD_PART) != 0 && p.usAux1 != 0) {
            ++counts[p.usAux1];
        }
    }
    // Counts of a walk a refused read cut short are not written.
    if (const short walked = ST4I_WalkResult(rc); walked != ST4_OK) {
        return walked;
    }
    KRF_FieldDesc* fields = ST4I_FieldList(ST4_SESSIONINFO::c_recordType);
    std::uint32_t& stored = ST4I_Session().images.sessionInfo.ulPointCount;
    for (rc = KRF_ReadSequential(sessions, 19, 3); rc == 0; rc = KRF_ReadSequential(sessions, 19, 1)) {
        if (KRF_ReadCurrent(sessions, fields) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        const auto it = counts.find(std::uint16_t(sessions->currentRecord));
        const std::uint32_t counted = it != counts.end() ? it->second : 0;
        if (stored != counted) {
            stored = counted;
            const short written = ST4I_RewriteCurrent(ST4I_SLOT_SESSIONS, fields);
            if (written != ST4_OK) {
                return written;
            }
        }
    }
    return ST4I_WalkResult(rc);
}

}  // namespace

short ST4I_RecountSessions()
{
    if (ST4I_OpenFileSlot(ST4I_SLOT_SESSIONS) != ST4_OK || ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK) {
        return ST4_OK;  // no sessions, or no coordinates to count
    }
    // A file may be opened in the middle of an operation: its images, file
    // positions and journal stay as they were.
    ST4I_JournalPause outsideTheOperation;
    ST4I_IMAGES& images = ST4I_Session().images;
    const ST4I_POINTIMAGE pointImage = images.point;
    const ST4I_SESSIONINFOIMAGE sessionImage = images.sessionInfo;
    KRF_Context* sessions = ST4I_Session().slotContext[ST4I_SLOT_SESSIONS].get();
    KRF_Context* points = pointFile();
    const std::int32_t sessionPosition = sessions->currentRecord;
    const std::int32_t pointPosition = points->currentRecord;
    const short rc = recount(sessions, points);
    images.point = pointImage;
    images.sessionInfo = sessionImage;
    sessions->currentRecord = sessionPosition;
    points->currentRecord = pointPosition;
    return rc;
}

int ST4I_PointTreeOf(const ST4_COORD& coord)
{
    const int tree = ST4I_Session().quadTreeSwitch != 0 ? ST4I_CoordClassOfRecord(coord) : 5;
    return tree > 2 ? 5 : tree;
}

short ST4I_AddPointsToQuadTree(int tree)
{
    const short opened = ST4I_OpenFileSlot(ST4I_SLOT_POINTS);
    if (opened != ST4_OK) {
        return opened == ST4_ERR_NOT_FOUND_DB ? ST4_OK : opened;
    }
    GMP::QuadTreeC* index = ST4I_QuadTree(tree);
    if (index == nullptr) {
        return ST4_ERR_INVALID_DATA;
    }
    ST4I_BindSession(ST4I_Session());
    const ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    KRF_Context* points = pointFile();
    for (int rc = KRF_ReadSequential(points, 1, 3); rc == 0; rc = KRF_ReadSequential(points, 1, 1)) {
        ST4_COORD coord{};
        if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0) != ST4_OK ||
            ST4I_CopyPointRecord(coord, 0) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        if ((p.usInfFlags & ST4I_COORD_PART) == 0 || ST4I_PointTreeOf(coord) != tree) {
            continue;
        }
        if (index->AddObject(ST4I_TreePoint(p.dX, p.dY, p.ulTPntNum)) < 0) {
            return ST4_ERR_INVALID_DATA;
        }
    }
    return ST4_OK;
}

short ST4I_ReadyPointTree(int tree)
{
    return tree == 5 ? ST4_OK : ST4I_LoadOrCreateQuadTree(tree);
}

short ST4I_MovePointInTree(std::uint32_t id, int fromTree, double fromX, double fromY, int toTree, double toX,
                           double toY)
{
    if (fromTree == 5 && toTree == 5) {
        return ST4_OK;
    }
    auto move = [id](int from, double x0, double y0, int to, double x1, double y1) {
        ST4_COORD old{};
        old.ulTPntNum = id;
        old.dX = x0;
        old.dY = y0;
        ST4I_POINTIMAGE now{};
        now.ulTPntNum = id;
        now.dX = x1;
        now.dY = y1;
        return ST4I_UpdatePointQuadTree(old, now, std::uint8_t(from), std::uint8_t(to));
    };
    const short rc = move(fromTree, fromX, fromY, toTree, toX, toY);
    if (rc == ST4_OK) {
        ST4I_JournalUndo([=] { return move(toTree, toX, toY, fromTree, fromX, fromY) == ST4_OK; });
    }
    return rc;
}

short ST4I_AddPoint(short handle, ST4_RECTYPE type, void* record, const SDI::GPSMeasDataImplC* raw,
                    const ODM::PositionC* position)
{
    if (type != ST4_PNTINFO::c_recordType && type != ST4_COORD::c_recordType && type != ST4_PNTCOORD::c_recordType) {
        return ST4_ERR_PARAMETER;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK || (rc = ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType)) != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK && (rc = ST4I_CreateFileSlot(ST4I_SLOT_POINTS)) != ST4_OK) {
        return rc;
    }
    ST4I_BindSession(ST4I_Session());
    auto* pair = static_cast<ST4_PNTCOORD*>(record);
    std::uint32_t given = 0;
    std::uint16_t part = ST4I_POINT_PART;
    if (type == ST4_PNTINFO::c_recordType) {
        given = static_cast<ST4_PNTINFO*>(record)->ulPntNum;
    } else if (type == ST4_COORD::c_recordType) {
        given = static_cast<ST4_COORD*>(record)->ulTPntNum;
        part = ST4I_COORD_PART;
    } else {
        given = pair->stPntInfo.ulPntNum != 0 ? pair->stPntInfo.ulPntNum : pair->stCoord.ulTPntNum;
        part = pair->stPntInfo.ulPntNum != 0 ? ST4I_POINT_PART : ST4I_COORD_PART;
    }
    if (given != 0 && (rc = numberInUse(given, part)) != ST4_OK) {
        return rc;
    }
    const int tree =
        type == ST4_PNTINFO::c_recordType
            ? 5
            : ST4I_PointTreeOf(type == ST4_COORD::c_recordType ? *static_cast<ST4_COORD*>(record) : pair->stCoord);
    if ((rc = ST4I_ReadyPointTree(tree)) != ST4_OK) {
        return rc;
    }
    ST4I_WriteJournal journal;
    switch (type) {
    case ST4_PNTINFO::c_recordType: rc = addPointInfo(*static_cast<ST4_PNTINFO*>(record), given); break;
    case ST4_COORD::c_recordType: {
        // The caller's record keeps its values when the add fails.
        ST4_COORD coord = *static_cast<ST4_COORD*>(record);
        rc = addCoordinate(coord, given, tree, raw, position);
        if (rc == ST4_OK) {
            *static_cast<ST4_COORD*>(record) = coord;
        }
        break;
    }
    default: {
        ST4_PNTCOORD copy = *pair;
        rc = addPointWithCoordinate(copy, given, tree, raw, position);
        if (rc == ST4_OK) {
            *pair = copy;
        }
        break;
    }
    }
    return journal.finish(rc);
}

short ST4_Add(short handle, ST4_PNTINFO& r) { return ST4I_AddPoint(handle, ST4I_TypeOf(r), &r, nullptr, nullptr); }
short ST4_Add(short handle, ST4_COORD& r, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    return ST4I_AddPoint(handle, ST4I_TypeOf(r), &r, raw, position);
}
short ST4_Add(short handle, ST4_PNTCOORD& r, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    return ST4I_AddPoint(handle, ST4I_TypeOf(r), &r, raw, position);
}
