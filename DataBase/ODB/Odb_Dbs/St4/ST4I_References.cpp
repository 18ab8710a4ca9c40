// Referential checks and record validation.
#include "ODB/Odb_Dbs/St4/ST4I_References.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// How a reference must hold.
enum Need : std::uint8_t { Optional, Required, RequiredInMode1 };

// One outgoing reference: the member holding the key (32-bit unless wide is
// false), the type it names, and whether 0 is allowed.
struct OutgoingRef {
    ST4_RECTYPE type;
    std::size_t offset;
    bool wide;
    ST4_RECTYPE target;  // 6: a point-info part, 7: a coordinate part
    Need need;
};

#define REF(type, structure, member, target, need) \
    {type, offsetof(structure, member), sizeof(structure::member) == 4, target, need}

constexpr OutgoingRef kOutgoing[] = {
    REF(7, ST4_COORD, ulAPntNum, 6, RequiredInMode1),
    REF(7, ST4_COORD, ulApplNum, 42, Optional),
    REF(7, ST4_COORD, usAux6, 20, Optional),
    REF(7, ST4_COORD, usAux1, 5, Optional),
    REF(9, ST4_FEATURE, ulApplNum, 42, Optional),
    REF(11, ST4_FEATURERELATION, ulParentNum, 9, Required),
    REF(11, ST4_FEATURERELATION, ulChildNum, 9, Required),
    REF(12, ST4_FEATURE_RESULTS, ulApplNum, 42, Required),
    REF(12, ST4_FEATURE_RESULTS, ulFeatNum, 9, Required),
    REF(15, ST4_CODE_DESCRIPTOR, ulGroupNum, 14, Optional),
    REF(17, ST4_ATTRIB_DESCRIPTOR, ulCodeDescrNum, 15, Required),
    REF(20, ST4_TRFSET, ulRef1, 23, Optional),
    REF(20, ST4_TRFSET, ulRef2, 22, Optional),
    REF(20, ST4_TRFSET, ulRef3, 21, Optional),
    REF(20, ST4_TRFSET, ulRef5, 21, Optional),
    REF(20, ST4_TRFSET, ulRef4, 21, Optional),
    REF(20, ST4_TRFSET, ulRef6, 32, Optional),
    REF(20, ST4_TRFSET, ulRef7, 40, Optional),
    REF(33, ST4_FREECODE, ulApplNum, 42, Optional),
    REF(36, ST4_TRF_CONTROL, ulTrfNum, 21, Required),
    REF(41, ST4_PNT_RESULTS, ulApplNum, 42, Required),
    REF(41, ST4_PNT_RESULTS, ulTPntNum, 7, Optional),
    REF(42, ST4_APPLICATION, ulInfo, 45, Optional),
    REF(42, ST4_APPLICATION, ulSet, 46, Optional),
    REF(43, ST4_VECTOR, ulAttr3, 7, Optional),
    REF(43, ST4_VECTOR, ulAttr5, 7, Optional),
    REF(46, ST4_INSTRUMENT_SETUP, lTPntNum, 7, Required),
    REF(46, ST4_INSTRUMENT_SETUP, lInfNum, 45, Required),
    REF(46, ST4_INSTRUMENT_SETUP, lAttr1, 7, Optional),
    REF(46, ST4_INSTRUMENT_SETUP, lAttr2, 7, Optional),
    REF(47, ST4_REXA_CALIBRATION, lInfNum, 45, Required),
    REF(48, ST4_REXA_MEASUREMENT, ulApplNum, 42, Required),
    REF(48, ST4_REXA_MEASUREMENT, ulCorrNum, 44, Required),
    REF(48, ST4_REXA_MEASUREMENT, ulCalNum, 47, Required),
    REF(48, ST4_REXA_MEASUREMENT, ulTPntNum, 7, Required),
    REF(48, ST4_REXA_MEASUREMENT, ulSetupNum, 46, Required),
    REF(49, ST4_CODE_INSTANCE, ulCodeDescrNum, 15, Required),
    REF(50, ST4_ATTRIB_INSTANCE, ulCodeInstNum, 49, Required),
    REF(50, ST4_ATTRIB_INSTANCE, ulAttrDescrNum, 17, Required),
    REF(52, ST4_ROAD_STATIONING, ulCLineNum, 9, Required),
    REF(52, ST4_ROAD_STATIONING, ulPLineNum, 9, Required),
    REF(53, ST4_ROAD_STATION_EQUATION, ulCLineNum, 9, Required),
    REF(54, ST4_GPS_REFERENCESTATION, ulAttr1, 7, Optional),
};
#undef REF

// The rows of a type are found by a search: the table is in type order.
struct ByType {
    constexpr bool operator()(const OutgoingRef& row, ST4_RECTYPE type) const { return row.type < type; }
    constexpr bool operator()(ST4_RECTYPE type, const OutgoingRef& row) const { return type < row.type; }
    constexpr bool operator()(const OutgoingRef& a, const OutgoingRef& b) const { return a.type < b.type; }
};
static_assert(std::is_sorted(std::begin(kOutgoing), std::end(kOutgoing), ByType()));

// Every type with rows above, and those whose records name no other
// record or whose references have a rule of their own below (a pair's
// coordinate part, a composed transformation's components).
bool referencesHandled(ST4_RECTYPE type)
{
    const auto [first, last] = std::equal_range(std::begin(kOutgoing), std::end(kOutgoing), type, ByType());
    if (first != last) {
        return true;
    }
    switch (type) {
    case 6: case 14: case 21: case 28: case 44: case 45: case 55:
        return true;
    default:
        return false;
    }
}

std::uint32_t keyAt(const void* record, std::size_t offset, bool wide)
{
    const auto* bytes = static_cast<const std::uint8_t*>(record) + offset;
    if (wide) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    std::uint16_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// Looks one reference up: the target record becomes the current one of its
// type. 0, 3347, or 3352 from the coordinate-system file.
short lookUp(ST4_RECTYPE target, std::uint32_t key)
{
    if (target == 5) {
        ST4_SESSIONINFO probe{};
        probe.usSessionNum = std::uint16_t(key);
        return ST4I_FindRecordByKey(5, &probe);
    }
    const short rc = ST4I_FindRecordByKey(target, &key);
    if (rc == ST4_OK && target == 6 && (ST4I_Session().images.point.usInfFlags & 0x0001) != 0) {
        return ST4_ERR_NOT_FOUND;  // a point marked deleted takes no new coordinate
    }
    return rc;
}

short checkRow(const OutgoingRef& row, const void* record, int mode)
{
    const std::uint32_t key = keyAt(record, row.offset, row.wide);
    if (key == 0) {
        const bool required = row.need == Required || (row.need == RequiredInMode1 && mode == 1);
        return required ? ST4_ERR_NOT_FOUND : ST4_OK;
    }
    if (row.target != 20) {
        return lookUp(row.target, key);
    }
    // The coordinate system of a coordinate lives in the project's own file;
    // the session's choice of file comes back whatever the look-up answers.
    ST4I_SESSION& s = ST4I_Session();
    const int chosen = s.coordSysSlot;
    s.coordSysSlot = ST4I_SLOT_COORDSYS;
    const short rc = lookUp(20, key);
    s.coordSysSlot = chosen;
    return rc;
}

short checkRows(ST4_RECTYPE type, const void* record, int mode)
{
    const auto [first, last] = std::equal_range(std::begin(kOutgoing), std::end(kOutgoing), type, ByType());
    for (auto row = first; row != last; ++row) {
        const short rc = checkRow(*row, record, mode);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    return ST4_OK;
}

short checkCodeInstanceOwner(const ST4_CODE_INSTANCE& r)
{
    const ST4_RECTYPE owner = r.ucOwnerType == 1 ? 6 : r.ucOwnerType == 2 ? 33 : r.ucOwnerType == 3 ? 9 : 0;
    if (owner == 0) {
        return ST4_OK;
    }
    return r.ulOwnerNum == 0 ? ST4_ERR_NOT_FOUND : ST4I_FindRecordByKey(owner, const_cast<std::uint32_t*>(&r.ulOwnerNum));
}

// The two component transformations a kind-5 transformation names.
void components(const ST4_TRANSFORM& t, std::uint32_t (&numbers)[2])
{
    std::memcpy(numbers, t.abParams, sizeof numbers);
}

}  // namespace

short ST4I_CheckReferences(ST4_RECTYPE type, const void* record, int mode)
{
    if (!referencesHandled(type)) {
        const short check = ST4I_CheckType(type);
        return check != ST4_OK ? check : ST4_ERR_NOT_IMPLEMENTED;
    }
    switch (type) {
    case 28: {
        // The pair carries its own point info: its coordinate's other references.
        ST4_COORD coord = static_cast<const ST4_PNTCOORD*>(record)->stCoord;
        coord.ulAPntNum = 0;
        return checkRows(7, &coord, 2);
    }
    case 20: {
        ST4I_IMAGES& im = ST4I_Session().images;
        im.ellipsoid = {};
        im.mapProjection = {};
        im.transform = {};
        im.geoidModel = {};
        im.tessel = {};
        break;
    }
    case 21: {
        const auto& t = *static_cast<const ST4_TRANSFORM*>(record);
        if (t.ucKind != 5) {
            return ST4_OK;
        }
        std::uint32_t numbers[2];
        components(t, numbers);
        for (std::uint32_t n : numbers) {
            if (n != 0 && lookUp(21, n) != ST4_OK) {
                return ST4_ERR_NOT_FOUND;
            }
        }
        return ST4_OK;
    }
    case 36: {
        const std::uint32_t key = static_cast<const ST4_TRF_CONTROL*>(record)->ulTrfNum;
        return key == 0 ? ST4_ERR_NOT_FOUND : lookUp(21, key);
    }
    case 49: {
        const short rc = checkRows(49, record, mode);
        return rc != ST4_OK ? rc : checkCodeInstanceOwner(*static_cast<const ST4_CODE_INSTANCE*>(record));
    }
    default:
        break;
    }
    return checkRows(type, record, mode);
}

short ST4I_ReferencesHold(ST4_RECTYPE type, const void* record, int mode)
{
    return ST4I_UnlessRefused(ST4I_CheckReferences(type, record, mode), ST4_ERR_RELATION);
}

namespace {

// One incoming reference: records of `referring` in `slot` whose member
// names the deleted key. Found through `index` (exact key, every entry of
// that key examined) or, with index 0, by a scan of the file.
struct IncomingRef {
    ST4_RECTYPE deleted;
    ST4_RECTYPE referring;
    int index;
    bool (*names)(const ST4I_IMAGES& im, std::uint32_t key);
};

const IncomingRef kIncoming[] = {
    {6, 49, 2, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeInstance.ucOwnerType == 1 && im.codeInstance.ulOwnerNum == k; }},
    {7, 46, 0, [](const ST4I_IMAGES& im, std::uint32_t k) {
         const ST4_INSTRUMENT_SETUP& r = im.instrumentSetup.rec;
         return std::uint32_t(r.lTPntNum) == k || std::uint32_t(r.lAttr1) == k || std::uint32_t(r.lAttr2) == k; }},
    {7, 43, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.vector.ulAttr3 == k || im.vector.ulAttr5 == k; }},
    {7, 41, 1, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.pointResults.rec.ulTPntNum == k; }},
    {7, 54, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.referenceStation.rec.ulAttr1 == k; }},
    {9, 53, 3, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.stationEquation.ulCLineNum == k; }},
    {9, 52, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.stationing.rec.ulPLineNum == k || im.stationing.rec.ulCLineNum == k; }},
    {9, 11, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureRelation.ulParentNum == k; }},
    {9, 11, 5, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureRelation.ulChildNum == k; }},
    {9, 49, 2, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeInstance.ucOwnerType == 3 && im.codeInstance.ulOwnerNum == k; }},
    {9, 12, 1, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureResults.ulFeatNum == k; }},
    {14, 15, 6, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeDescriptor.rec.ulGroupNum == k; }},
    {15, 49, 1, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeInstance.ulCodeDescrNum == k; }},
    {15, 17, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribDescriptor.rec.ulCodeDescrNum == k; }},
    {17, 50, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribInstance.ulAttrDescrNum == k; }},
    {33, 49, 2, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.codeInstance.ucOwnerType == 2 && im.codeInstance.ulOwnerNum == k; }},
    {42, 28, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return (im.point.usInfFlags & 0x8000) != 0 && im.point.ulApplNum == k; }},
    {42, 41, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.pointResults.rec.ulApplNum == k; }},
    {42, 48, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulApplNum == k; }},
    {42, 33, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.freeCode.ulApplNum == k; }},
    {42, 9, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.feature.ulApplNum == k; }},
    {42, 12, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.featureResults.ulApplNum == k; }},
    {44, 48, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulCorrNum == k; }},
    {45, 42, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.application.rec.ulInfo == k; }},
    {45, 46, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return std::uint32_t(im.instrumentSetup.rec.lInfNum) == k; }},
    {45, 47, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return std::uint32_t(im.calibration.rec.lInfNum) == k; }},
    {46, 48, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulSetupNum == k; }},
    {46, 42, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.application.rec.ulSet == k; }},
    {47, 48, 0, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.measurement.rec.ulCalNum == k; }},
    {49, 50, 1, [](const ST4I_IMAGES& im, std::uint32_t k) { return im.attribInstance.ulCodeInstNum == k; }},
};

// The records of a slot to examine for one incoming reference (of the
// referring type's tag, where it has one) into `records`: 0, or 3334 when a
// refused read cut their walk short.
short candidates(KRF_Context* ctx, const IncomingRef& row, std::uint32_t key, std::vector<std::int32_t>& records)
{
    const int tag = ST4I_TypeInfo(row.referring)->kind;
    records.clear();
    if (row.index == 0) {
        int rc = KRF_ReadSequential(ctx, 19, 3);
        for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
            records.push_back(ctx->currentRecord);
        }
        return ST4I_WalkedRecords(ctx, rc, records, tag);
    }
    if (row.referring == 49 && row.index == 2) {
        // The compound owner key, built from the owner kind and number.
        ST4_CODE_INSTANCE& image = ST4I_Session().images.codeInstance;
        image.ucOwnerType = row.deleted == 6 ? 1 : row.deleted == 33 ? 2 : 3;
        image.ulOwnerNum = key;
        std::uint8_t compound[256] = {};
        ST4I_BindSession(ST4I_Session());
        if (KRF_GetFieldValue(ctx, 2, ST4I_FieldList(49), -1, compound) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        return ST4I_EqualKeyRecords(ctx, 2, compound, records, tag);
    }
    return ST4I_EqualKeyRecords(ctx, row.index, &key, records, tag);
}

short checkIncoming(const IncomingRef& row, std::uint32_t key)
{
    const int slot = ST4I_SessionSlot(row.referring);
    const short opened = ST4I_OpenFileSlot(slot);
    if (opened == ST4_ERR_NOT_FOUND_DB) {
        return ST4_OK;  // no file yet: nothing refers
    }
    if (opened != ST4_OK) {
        return opened;
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    std::vector<std::int32_t> records;
    if (const short walked = candidates(ctx, row, key, records); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : records) {
        ctx->currentRecord = number;
        if (const short read = ST4I_ReadCurrentOf(row.referring); read != ST4_OK) {
            return read;  // a record that cannot be read may well refer
        }
        if (row.names(ST4I_Session().images, key)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4_OK;
}

// Coordinates of a point block its deletion (when only marking: a live
// coordinate); the walk follows the point id in index 1 of the point file.
short checkPointCoordinates(std::uint32_t key, int mode)
{
    KRF_Context* ctx = ST4I_SlotContext(1);
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    ctx->currentRecord = std::int32_t(key);
    const short own = ST4I_CopyRecord(nullptr, 28, 0);
    if (own != ST4_OK) {
        return own == ST4_ERR_NO_DATA ? ST4_OK : own;
    }
    char id[64];
    std::snprintf(id, sizeof id, "%.*s", ST4I_LineLength(p.szKey), p.szKey);
    const std::size_t idLength = std::strlen(id);
    int rc = KRF_FindKey(ctx, 1, id, 'S', 3);
    for (; rc >= 0; rc = KRF_ReadSequential(ctx, 1, 1)) {
        if (const short read = ST4I_CopyRecord(nullptr, 28, 0); read != ST4_OK) {
            return read;  // a coordinate that cannot be read may well be the point's
        }
        if (std::strncmp(p.szKey, id, idLength) != 0 || p.szKey[idLength] != '\n') {
            break;
        }
        if ((p.usInfFlags & 0x8000) != 0 && p.ulAPntNum == key && (mode != 1 || p.ulTPntStatus == 0)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

// A kind-5 transformation other than `key` that names `key` as a component.
short checkComponentUse(std::uint32_t key)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
    ST4_TRANSFORM& t = ST4I_Session().images.transform;
    int rc = KRF_ReadSequential(ctx, 19, 3);
    for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
        const std::int32_t number = ctx->currentRecord;
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (const short unread = ST4I_AnswerFor(current.state, ST4_OK); unread != ST4_OK) {
            return unread;  // a record that cannot be read may well name it
        }
        if (current.tag != 17 || std::uint32_t(number) == key) {
            ctx->currentRecord = number;
            continue;
        }
        if (const short read = ST4I_CopyRecord(nullptr, 21, 1); read != ST4_OK) {
            return read;
        }
        ctx->currentRecord = number;
        std::uint32_t numbers[2];
        components(t, numbers);
        if (t.ucKind == 5 && (numbers[0] == key || numbers[1] == key)) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

}  // namespace

short ST4I_CheckTrfSetReferences(ST4_RECTYPE type, std::uint32_t key)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
    const ST4_TRFSET& set = ST4I_Session().images.trfSet.rec;
    int rc = KRF_ReadSequential(ctx, 19, 3);
    for (; rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        if (const short unread = ST4I_AnswerFor(current.state, ST4_OK); unread != ST4_OK) {
            return unread;
        }
        if (current.tag != 16) {
            continue;
        }
        const std::int32_t number = ctx->currentRecord;
        if (ST4I_ReadCurrentOf(20) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        ctx->currentRecord = number;
        const bool names = type == 21   ? (set.ulRef3 == key || set.ulRef4 == key || set.ulRef5 == key)
                           : type == 22 ? set.ulRef2 == key
                           : type == 23 ? set.ulRef1 == key
                           : type == 32 ? set.ulRef6 == key
                                        : set.ulRef7 == key;
        if (names) {
            return ST4_ERR_RELATION;
        }
    }
    return ST4I_WalkResult(rc);
}

short ST4I_CheckDeleteReferences(ST4_RECTYPE type, const void* record, int mode)
{
    const std::uint32_t key = ST4I_RecordKey(type, record);
    short rc = ST4_OK;
    switch (type) {
    case 6:
        rc = checkPointCoordinates(key, mode);
        break;
    case 21: {
        // Control point pairs of the transformation: any entry of its number.
        char text[16];
        std::snprintf(text, sizeof text, "%u", key);
        KRF_Context* ctx = ST4I_SlotContext(ST4I_Session().coordSysSlot);
        const int pair = KRF_FindKey(ctx, 1, text, 'S', 1);
        rc = pair == 0 ? ST4_ERR_RELATION : ST4I_WalkResult(pair);
        if (rc == ST4_OK) {
            rc = ST4I_CheckTrfSetReferences(21, key);
        }
        if (rc == ST4_OK) {
            rc = checkComponentUse(key);
        }
        break;
    }
    case 22: case 23: case 32: case 40:
        rc = ST4I_CheckTrfSetReferences(type, key);
        break;
    case 7: case 9: case 14: case 15: case 17: case 33: case 42: case 44: case 45: case 46: case 47: case 49:
        break;
    case 11: case 12: case 41: case 43: case 48: case 52: case 53: case 54: case 55:
        return ST4_OK;
    default:
        return ST4_ERR_PARAMETER;
    }
    for (const IncomingRef& row : kIncoming) {
        if (rc == ST4_OK && row.deleted == type) {
            rc = checkIncoming(row, key);
        }
    }
    // The delete workers rely on the record being current again.
    const int slot = ST4I_SessionSlot(type);
    ST4I_SlotContext(slot)->currentRecord = std::int32_t(key);
    return rc;
}

namespace {

bool within(const char* text, std::size_t limit, bool required)
{
    const std::size_t length = strnlen(text, limit + 1);
    return length <= limit && (!required || length > 0);
}

}  // namespace

short ST4I_ValidateRecord(ST4_RECTYPE type, const void* record)
{
    bool ok = true;
    switch (type) {
    case 42: ok = within(static_cast<const ST4_APPLICATION*>(record)->szApplId, 96, true); break;
    case 43: ok = within(static_cast<const ST4_VECTOR*>(record)->szVectorId, 48, true); break;
    case 41: ok = within(static_cast<const ST4_PNT_RESULTS*>(record)->szRole, 16, true); break;
    case 12: ok = within(static_cast<const ST4_FEATURE_RESULTS*>(record)->szRole, 16, true); break;
    case 45: {
        const auto& r = *static_cast<const ST4_INSTRUMENT_INFO*>(record);
        ok = within(r.szInstrId, 48, false) && within(r.szInstrType, 16, false) && within(r.szText1, 16, false) &&
             within(r.szText2, 16, false) && within(r.szText3, 16, false);
        break;
    }
    case 48: ok = within(static_cast<const ST4_REXA_MEASUREMENT*>(record)->szText, 48, false); break;
    case 40: {
        const auto& r = *static_cast<const ST4_TESSEL*>(record);
        ok = within(r.szName, 96, true) && within(r.szFileName1, 240, false) && within(r.szFileName2, 240, false);
        break;
    }
    case 23: ok = within(static_cast<const ST4_REFELLIPS*>(record)->szName, 96, true); break;
    case 32: {
        const auto& r = *static_cast<const ST4_GEOIDMODEL*>(record);
        ok = within(r.szName, 96, true) && within(r.szFileName, 240, false);
        break;
    }
    case 22: ok = within(static_cast<const ST4_MAPPRJ*>(record)->szName, 96, true); break;
    case 21: ok = within(static_cast<const ST4_TRANSFORM*>(record)->szName, 96, true); break;
    case 36: {
        const auto& r = *static_cast<const ST4_TRF_CONTROL*>(record);
        ok = within(r.szDstPointId, 48, true) && within(r.szSrcPointId, 48, true);
        break;
    }
    case 14: ok = within(static_cast<const ST4_CODEGROUP*>(record)->szGroupName, 96, true); break;
    case 20: ok = within(static_cast<const ST4_TRFSET*>(record)->szName, 96, true); break;
    case 15: {
        const auto& r = *static_cast<const ST4_CODE_DESCRIPTOR*>(record);
        ok = within(r.szCodeId, 48, true) && within(r.szDescription, 96, false);
        break;
    }
    case 17: ok = within(static_cast<const ST4_ATTRIB_DESCRIPTOR*>(record)->szAttrName, 96, true); break;
    case 9: ok = within(static_cast<const ST4_FEATURE*>(record)->szFeatId, 48, true); break;
    case 54: ok = within(static_cast<const ST4_GPS_REFERENCESTATION*>(record)->szText, 90, false); break;
    case 55: {
        const auto& r = *static_cast<const ST4_ATTACHMENT*>(record);
        ok = within(r.szFileName, 240, false) && within(r.szIdentifier, 48, false);
        break;
    }
    case 33: case 49: case 44: case 46: case 47:
        break;  // every record is accepted
    default:
        return ST4_ERR_PARAMETER;
    }
    return ok ? ST4_OK : ST4_ERR_INVALID_DATA;
}

short ST4I_ValidateCodeDescriptorText(ST4_CODE_DESCRIPTOR& record, std::uint32_t& foundKey)
{
    const short rc = ST4I_CheckUnique(15, &record, 1);
    if (rc == ST4_OK) {
        foundKey = ST4I_Session().images.codeDescriptor.rec.ulCodeDescrNum;
    }
    return rc;
}

int ST4I_CoordClass(int dimension, int heightKind)
{
    if (dimension == 2 && heightKind == 0) {
        return 0;
    }
    if (dimension == 3 && (heightKind == 1 || heightKind == 2)) {
        return heightKind;
    }
    return 5;
}

int ST4I_CoordClassOfRecord(const ST4_COORD& coord)
{
    return coord.ucQualityClass == 50 ? 5 : ST4I_CoordClass(coord.ucCoordSysKind, coord.ucCoordClass);
}
