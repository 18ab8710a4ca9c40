// Adding points and coordinates: the point table keeps abstract points and
// their coordinates in one record layout, a point's first coordinate in the
// point's own record, every further one in a record of its own.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "SDI_NexoMdbInterface.h"

#include <cstdio>
#include <cstring>

namespace {

using PointData = SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA;

constexpr std::uint16_t kPointInfoPart = 0x4000;
constexpr std::uint16_t kCoordinatePart = 0x8000;
constexpr std::uint16_t kDeleted = 0x0001;
constexpr std::size_t kLongestId = 48;
constexpr int kPointSlot = 1;
constexpr std::uint8_t kSubClassKeepsLink = 6;

ST4I_SESSION& session()
{
    return *ST4I_Lib().current;
}

KRF_Context* pointFile()
{
    return session().slotContext[kPointSlot].get();
}

bool validId(const char* id)
{
    const std::size_t length = strnlen(id, kLongestId + 1);
    return length > 0 && length <= kLongestId;
}

// Reads point record `number` into the point image; false when there is none.
bool readPoint(std::uint32_t number)
{
    if (number == 0 || number > 0x7fffffffu) {
        return false;
    }
    pointFile()->currentRecord = std::int32_t(number);
    return ST4I_CopyRecord(nullptr, 28, 0) == ST4_OK;
}

// Whether record `number` carries the part (0x4000 point, 0x8000 coordinate).
bool numberInUse(std::uint32_t number, std::uint16_t part)
{
    return readPoint(number) && (session().images.point.usInfFlags & part) != 0;
}

// A point id is taken when a point-table record carries it in its key.
bool idTaken(const char* id)
{
    KRF_Context* ctx = pointFile();
    if (KRF_FindKey(ctx, 1, id, 'S', 3) < 0 || ST4I_CopyRecord(nullptr, 28, 0) != ST4_OK) {
        return false;
    }
    const char* key = session().images.point.szKey;
    const std::size_t length = std::strlen(id);
    return std::strncmp(key, id, length) == 0 && key[length] == '\n';
}

// The file's next record number, for a coordinate stored under its own.
short nextNumber(std::uint32_t& number)
{
    const int rc = KRF_NextRecordNumber(pointFile());
    if (rc != 0) {
        return rc == -38 ? ST4_ERR_NO_MORE_KEYS : ST4I_EngineResult(rc);
    }
    number = std::uint32_t(pointFile()->recordNumber);
    return ST4_OK;
}

// The spatial-index class of a coordinate when the session indexes points,
// its tree loaded (or made); 5 when the coordinate is not indexed.
short indexClass(const ST4_COORD& coord, int& tree)
{
    tree = session().quadTreeSwitch != 0 ? ST4I_CoordClassOfRecord(coord) : 5;
    if (tree > 2 || ST4I_LoadQuadTree(tree) == ST4_OK) {
        return ST4_OK;
    }
    const short rc = ST4I_CreateQuadTree(tree);
    return rc != ST4_OK ? rc : ST4I_LoadQuadTree(tree);
}

// Raw measurements of a coordinate: saved when given (or for sub-class 6),
// the link returned written back. A save undone by a later failure is
// marked deleted in the raw-measurement store.
class RawMeasurement {
public:
    RawMeasurement(ST4_COORD& coord, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
        : m_coord(coord), m_raw(raw), m_position(position)
    {
    }
    ~RawMeasurement()
    {
        if (m_saved && !m_kept) {
            ST4I_FillMdbPointData(&m_data, m_data.pointValue, m_data.pointId, true);
            std::memcpy(m_data.fileExtension, m_link, sizeof m_link);
            m_data.recordOffset = m_linkNumber;
            const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
            if (update != nullptr) {
                (void)update(nullptr, m_data);
            }
        }
    }
    RawMeasurement(const RawMeasurement&) = delete;
    RawMeasurement& operator=(const RawMeasurement&) = delete;

    short save(std::uint32_t recordNumber, const char* pointId)
    {
        if (m_raw == nullptr && m_coord.ucAux3 != kSubClassKeepsLink) {
            return ST4_OK;
        }
        ST4I_FillMdbPointData(&m_data, recordNumber, pointId, false);
        m_data.subClassMarker = m_coord.ucAux3 == kSubClassKeepsLink ? 5 : 0;
        ST4_COORD fresh = m_coord;  // a save, never an update of a link
        fresh.ulMdbRecNum = 0;
        std::memset(fresh.acMdbTag, 0, sizeof fresh.acMdbTag);
        if (ST4I_SaveMdbRecord(&m_data, fresh, m_raw, m_position) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        m_saved = true;
        std::memcpy(m_link, m_data.fileExtension, sizeof m_link);
        m_linkNumber = m_data.recordOffset;
        if (m_coord.ucAux3 != kSubClassKeepsLink) {
            std::memcpy(m_coord.acMdbTag, fresh.acMdbTag, sizeof m_coord.acMdbTag);
            m_coord.ulMdbRecNum = fresh.ulMdbRecNum;
        }
        return ST4_OK;
    }
    void keep() { m_kept = true; }

private:
    ST4_COORD& m_coord;
    const SDI::GPSMeasDataImplC* m_raw;
    const ODM::PositionC* m_position;
    PointData m_data{};
    char m_link[7] = {};
    std::uint32_t m_linkNumber = 0;
    bool m_saved = false;
    bool m_kept = false;
};

// An existing raw-measurement record given with the coordinate is pointed
// at the record the coordinate was stored in.
short relink(const ST4_COORD& coord, std::uint32_t recordNumber, const char* pointId)
{
    if (coord.ulMdbRecNum == 0 || coord.acMdbTag[0] == 0) {
        return ST4_OK;
    }
    PointData d;
    ST4I_FillMdbPointData(&d, recordNumber, pointId, false);
    std::snprintf(d.fileExtension, sizeof d.fileExtension, "%.4s", coord.acMdbTag);
    d.recordOffset = coord.ulMdbRecNum;
    const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
    return update != nullptr && update(nullptr, d) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}

// The session the coordinate belongs to counts it: that session's record is
// read, its counter raised and the record rewritten.
short countInSession(std::uint16_t sessionNumber)
{
    if (sessionNumber == 0) {
        return ST4_OK;
    }
    short rc = ST4I_OpenFileSlot(0);
    ST4_SESSIONINFO probe{};
    probe.usSessionNum = sessionNumber;
    if (rc == ST4_OK) {
        rc = ST4I_FindRecordByKey(5, &probe);
    }
    if (rc != ST4_OK) {
        return rc;
    }
    ++session().images.sessionInfo.ulPointCount;
    return ST4I_RewriteCurrent(0, ST4I_FieldList(5));
}

// Stores the point image: a new record under `number` (0: the file's next).
short storePointImage(std::uint32_t number)
{
    KRF_Context* ctx = pointFile();
    ctx->statusByte = 0;
    ctx->presetRecordNumber = number != 0 ? std::int32_t(number) : -1;
    ST4I_SetImageParts(28, true);
    const short rc = ST4I_AddRecord(kPointSlot, ST4I_FieldList(28));
    ST4I_SetImageParts(28, false);
    return rc;
}

// A point-table entry made in the tree is taken out again when the record
// it names is not stored.
class TreeEntry {
public:
    short add(int tree, const ST4_COORD& coord, std::uint32_t id)
    {
        if (tree > 2) {
            return ST4_OK;
        }
        m_tree = tree;
        m_x = coord.dX;
        m_y = coord.dY;
        m_id = id;
        return ST4I_AddPointToQuadTree(tree, m_x, m_y, m_id);
    }
    void keep() { m_tree = -1; }
    ~TreeEntry()
    {
        if (m_tree >= 0) {
            (void)ST4I_RemovePointFromQuadTree(m_tree, m_x, m_y, m_id);
        }
    }

private:
    int m_tree = -1;
    double m_x = 0;
    double m_y = 0;
    std::uint32_t m_id = 0;
};

short addPointInfo(ST4_PNTINFO& info, std::uint32_t remembered)
{
    if (!validId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (idTaken(info.szPointId)) {
        return ST4_ERR_DUPLICATE;
    }
    ST4I_POINTIMAGE& p = session().images.point;
    info.usInfFlags = std::uint16_t((info.usInfFlags | kPointInfoPart) & ~(kCoordinatePart | kDeleted));
    p = ST4I_POINTIMAGE();
    ST4I_CopyPointInfo(info, 1);
    if (!ST4I_MakePointKey(p.szKey, sizeof p.szKey, 0, 0)) {
        return ST4_ERR_INVALID_DATA;
    }
    const short rc = storePointImage(remembered);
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
    if (ST4I_CheckReferences(7, &coord, 1) != ST4_OK) {
        return ST4_ERR_RELATION;
    }
    ST4I_POINTIMAGE& p = session().images.point;
    if (!readPoint(coord.ulAPntNum)) {
        return ST4_ERR_RELATION;
    }
    char id[sizeof p.szKey];
    std::snprintf(id, sizeof id, "%.*s", ST4I_LineLength(p.szKey), p.szKey);
    const std::uint8_t qc = coord.ucQualityClass;
    if (qc != 35 && qc != 40 && qc != 50 && ST4I_FindPointKeyVariant(id, coord.ucCoordClass, qc) == ST4_OK) {
        return ST4_ERR_DUPLICATE;
    }
    if (!readPoint(coord.ulAPntNum)) {
        return ST4_ERR_RELATION;
    }
    const ST4I_POINTIMAGE point = p;
    const bool ownRecord = (point.usInfFlags & kCoordinatePart) != 0;
    std::uint32_t number = point.ulPntNum;
    short rc = ST4_OK;
    if (ownRecord && remembered == 0 && (rc = nextNumber(number)) != ST4_OK) {
        return rc;
    }
    if (ownRecord && remembered != 0) {
        number = remembered;
    }
    RawMeasurement measurement(coord, raw, position);
    if ((rc = measurement.save(number, id)) != ST4_OK) {
        return rc;
    }
    p = ST4I_POINTIMAGE();
    coord.ulTPntNum = number;
    std::snprintf(p.szKey, sizeof p.szKey, "%s", id);
    if (ST4I_CopyPointRecord(coord, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;  // the id and its classes do not fit the key
    }
    p.ulPntNum = ownRecord ? number : point.ulPntNum;
    p.usInfFlags = ownRecord ? kCoordinatePart : std::uint16_t(point.usInfFlags | kCoordinatePart);
    TreeEntry entry;
    if ((rc = entry.add(tree, coord, number)) != ST4_OK) {
        return rc;
    }
    if (ownRecord) {
        rc = storePointImage(number);
    } else {
        pointFile()->currentRecord = std::int32_t(number);
        ST4I_SetImageParts(28, true);
        rc = ST4I_RewritePointRecord();
        ST4I_SetImageParts(28, false);
    }
    if (rc == ST4_OK) {
        rc = relink(coord, number, id);
    }
    if (rc == ST4_OK) {
        rc = countInSession(coord.usAux1);
    }
    if (rc == ST4_OK) {
        entry.keep();
        measurement.keep();
        p.ulTPntNum = number;
    }
    return rc;
}

short addPointWithCoordinate(ST4_PNTCOORD& pair, std::uint32_t remembered, int tree,
                             const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    ST4_PNTINFO& info = pair.stPntInfo;
    ST4_COORD& coord = pair.stCoord;
    if (!validId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (idTaken(info.szPointId)) {
        return ST4_ERR_DUPLICATE;
    }
    if (ST4I_CheckReferences(28, &pair, 1) != ST4_OK) {
        return ST4_ERR_RELATION;
    }
    info.usInfFlags = std::uint16_t((info.usInfFlags | kPointInfoPart | kCoordinatePart) & ~kDeleted);
    std::uint32_t number = remembered;
    short rc = ST4_OK;
    if (number == 0 && (rc = nextNumber(number)) != ST4_OK) {
        return rc;
    }
    coord.ulTPntNum = number;
    coord.ulAPntNum = number;
    char id[sizeof info.szPointId];
    std::snprintf(id, sizeof id, "%s", info.szPointId);
    ST4I_POINTIMAGE& p = session().images.point;
    p = ST4I_POINTIMAGE();
    RawMeasurement measurement(coord, raw, position);
    if ((rc = measurement.save(number, id)) != ST4_OK) {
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
    TreeEntry entry;
    if ((rc = entry.add(tree, coord, number)) != ST4_OK) {
        return rc;
    }
    rc = storePointImage(number);
    if (rc == ST4_OK) {
        rc = relink(coord, number, id);
    }
    if (rc == ST4_OK) {
        rc = countInSession(coord.usAux1);
    }
    if (rc == ST4_OK) {
        entry.keep();
        measurement.keep();
        p.ulPntNum = number;
        p.ulTPntNum = number;
        p.ulAPntNum = number;
    }
    return rc;
}

}  // namespace

short ST4I_AddPoint(short handle, ST4_RECTYPE type, void* record, const SDI::GPSMeasDataImplC* raw,
                    const ODM::PositionC* position)
{
    if (type != 6 && type != 7 && type != 28) {
        return ST4_ERR_PARAMETER;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK || (rc = ST4I_EnsureTypeRelease(28)) != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(kPointSlot) != ST4_OK && (rc = ST4I_CreateFileSlot(kPointSlot)) != ST4_OK) {
        return rc;
    }
    ST4I_BindSession(session());
    auto* pair = static_cast<ST4_PNTCOORD*>(record);
    std::uint32_t given = 0;
    std::uint16_t part = kPointInfoPart;
    if (type == 6) {
        given = static_cast<ST4_PNTINFO*>(record)->ulPntNum;
    } else if (type == 7) {
        given = static_cast<ST4_COORD*>(record)->ulTPntNum;
        part = kCoordinatePart;
    } else {
        given = pair->stPntInfo.ulPntNum != 0 ? pair->stPntInfo.ulPntNum : pair->stCoord.ulTPntNum;
        part = pair->stPntInfo.ulPntNum != 0 ? kPointInfoPart : kCoordinatePart;
    }
    if (given != 0 && numberInUse(given, part)) {
        return ST4_ERR_DUPLICATE;
    }
    int tree = 5;
    if (type != 6 && (rc = indexClass(type == 7 ? *static_cast<ST4_COORD*>(record) : pair->stCoord, tree)) != ST4_OK) {
        return rc;
    }
    ST4I_WriteJournal journal;
    switch (type) {
    case 6:
        rc = addPointInfo(*static_cast<ST4_PNTINFO*>(record), given);
        break;
    case 7: {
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

short ST4_Add(short handle, ST4_PNTINFO& r) { return ST4I_AddPoint(handle, 6, &r, nullptr, nullptr); }
short ST4_Add(short handle, ST4_COORD& r, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    return ST4I_AddPoint(handle, 7, &r, raw, position);
}
short ST4_Add(short handle, ST4_PNTCOORD& r, const SDI::GPSMeasDataImplC* raw, const ODM::PositionC* position)
{
    return ST4I_AddPoint(handle, 28, &r, raw, position);
}

namespace {

// Rewrites the point record read last (with its part loaded) under the id
// `id`: its own key numbers, the caller's flags with bits 0, 14 and 15 kept.
short rewritePointUnder(const char* id, std::uint16_t callerFlags)
{
    ST4I_POINTIMAGE& p = session().images.point;
    std::uint8_t coordClass = 0;
    std::uint8_t qualityClass = 0;
    char key[sizeof p.szKey];
    std::memcpy(key, p.szKey, sizeof key);
    (void)ST4I_SplitPointKey(key, coordClass, qualityClass);
    std::snprintf(p.szKey, sizeof p.szKey, "%s", id);
    if (!ST4I_MakePointKey(p.szKey, sizeof p.szKey, coordClass, qualityClass)) {
        return ST4_ERR_INVALID_DATA;
    }
    constexpr std::uint16_t kKept = kPointInfoPart | kCoordinatePart | kDeleted;
    p.usInfFlags = std::uint16_t((callerFlags & ~kKept) | (p.usInfFlags & kKept));
    ST4I_SetImageParts(28, true);
    short rc = ST4I_RewritePointRecord();
    ST4I_SetImageParts(28, false);
    if (rc == ST4_OK && (p.ulMdbRecNum != 0 || p.acMdbTag[0] != 0)) {
        rc = ST4I_UpdateMdbRecord(0);
    }
    std::free(p.pBlob);
    p.pBlob = nullptr;
    p.usBlobLen = 0;
    return rc;
}

// Reads the current point record with its part; false at another point id.
bool readRecordOf(const char* id)
{
    ST4I_POINTIMAGE& p = session().images.point;
    if (ST4I_CopyRecord(nullptr, 28, 1) != ST4_OK) {
        return false;
    }
    const std::size_t length = std::strlen(id);
    if (std::strncmp(p.szKey, id, length) == 0 && p.szKey[length] == '\n') {
        return true;
    }
    std::free(p.pBlob);
    p.pBlob = nullptr;
    p.usBlobLen = 0;
    return false;
}

short updatePointInfo(ST4_PNTINFO& info)
{
    if (!validId(info.szPointId)) {
        return ST4_ERR_INVALID_DATA;
    }
    if (ST4I_FindRecordByKey(6, &info) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    ST4I_POINTIMAGE& p = session().images.point;
    const std::uint32_t point = info.ulPntNum;
    char oldId[sizeof p.szKey];
    std::snprintf(oldId, sizeof oldId, "%.*s", ST4I_LineLength(p.szKey), p.szKey);
    KRF_Context* ctx = pointFile();
    if (std::strcmp(oldId, info.szPointId) != 0) {
        // A new id must be free, but for an abstract point marked deleted.
        if (KRF_FindKey(ctx, 1, info.szPointId, 'S', 3) >= 0 && readRecordOf(info.szPointId)) {
            const bool deletedPoint = (p.usInfFlags & (kPointInfoPart | kDeleted)) == (kPointInfoPart | kDeleted);
            std::free(p.pBlob);
            p.pBlob = nullptr;
            if (!deletedPoint) {
                return ST4_ERR_DUPLICATE;
            }
        }
    }
    // The records of the point (its own and its coordinates'), found under
    // the old id; another point may hold the id as well (marked deleted).
    std::vector<std::int32_t> records;
    for (int rc = KRF_FindKey(ctx, 1, oldId, 'S', 3); rc >= 0; rc = KRF_ReadSequential(ctx, 1, 1)) {
        const std::int32_t number = ctx->currentRecord;
        if (!readRecordOf(oldId)) {
            break;
        }
        std::free(p.pBlob);
        p.pBlob = nullptr;
        if (p.ulPntNum == point || ((p.usInfFlags & kCoordinatePart) != 0 && p.ulAPntNum == point)) {
            records.push_back(number);
        }
        ctx->currentRecord = number;
    }
    for (const std::int32_t number : records) {
        ctx->currentRecord = number;
        if (ST4I_CopyRecord(nullptr, 28, 1) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        const short rc = rewritePointUnder(info.szPointId, info.usInfFlags);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    return ST4_OK;
}

}  // namespace

short ST4_Update(short handle, ST4_PNTINFO& info)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_BindSession(session());
    ST4I_WriteJournal journal;
    return journal.finish(updatePointInfo(info));
}
