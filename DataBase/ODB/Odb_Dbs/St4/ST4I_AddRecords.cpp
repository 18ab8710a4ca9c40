// The Add family: one exported overload per record structure, one worker
// driven by a table of what each type checks, in which order, and what it
// keeps in its file's table header. The point structures have their own
// worker (ST4I_PointRecords.cpp).
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

enum class AddStore : std::uint8_t { Project, CodeList, CoordSys };

// The checks of an add, run in the order a type lists them.
enum AddCheck : std::uint8_t {
    End,
    Validate,     // the type's text rules (3334)
    Number,       // a given record number must be free (3340)
    NameUnique,   // the type's name rule (3340)
    Link,         // no other record links the same two keys (3340)
    References,   // every key the record stores names a record (3350)
    SingleTrfSet, // a project holds one coordinate system (3340)
};

struct AddRule {
    ST4_RECTYPE type;
    std::size_t size;  // of the structure
    AddStore store;
    bool release;      // the release table gets an entry for the type
    AddCheck checks[6];
};

#define RULE(structure, store, release, ...) \
    {structure::c_recordType, sizeof(structure), AddStore::store, release, {__VA_ARGS__, End}}
const AddRule kAddRules[] = {
    RULE(ST4_FREECODE, Project, false, Number, Validate, References),
    RULE(ST4_CODEGROUP, CodeList, true, Number, NameUnique),
    RULE(ST4_CODE_DESCRIPTOR, CodeList, true, References, Number, NameUnique),
    RULE(ST4_ATTRIB_DESCRIPTOR, CodeList, true, References, Number, NameUnique),
    RULE(ST4_CODE_INSTANCE, Project, false, Validate, Number, Link, References),
    RULE(ST4_ATTRIB_INSTANCE, Project, false, Number, Link, References),
    RULE(ST4_PNT_RESULTS, Project, true, Validate, Number, References),
    RULE(ST4_APPLICATION, Project, true, Validate, Number, References),
    RULE(ST4_VECTOR, Project, false, Validate, NameUnique, Number, References),
    RULE(ST4_REXA_CORRECTION, Project, true, Validate, Number, References),
    RULE(ST4_INSTRUMENT_INFO, Project, true, Validate, Number, References),
    RULE(ST4_INSTRUMENT_SETUP, Project, true, Validate, Number, References),
    RULE(ST4_REXA_MEASUREMENT, Project, true, Validate, Number, References),
    RULE(ST4_REXA_CALIBRATION, Project, true, Validate, Number, References),
    RULE(ST4_REFELLIPS, CoordSys, false, Number, NameUnique),
    RULE(ST4_GEOIDMODEL, CoordSys, false, Number, NameUnique),
    RULE(ST4_TESSEL, CoordSys, false, Number, NameUnique),
    RULE(ST4_MAPPRJ, CoordSys, false, Number, NameUnique),
    RULE(ST4_TRANSFORM, CoordSys, false, Number, NameUnique, References),
    RULE(ST4_TRF_CONTROL, CoordSys, true, Number, References),
    RULE(ST4_TRFSET, CoordSys, true, SingleTrfSet, Number, NameUnique, References),
    RULE(ST4_FEATURERELATION, Project, false, Number, Link, References),
    RULE(ST4_FEATURE_RESULTS, Project, false, Validate, Number, References),
    RULE(ST4_ROAD_STATIONING, Project, true, Number, References),
    RULE(ST4_ROAD_STATION_EQUATION, Project, false, Number, References),
    RULE(ST4_GPS_REFERENCESTATION, Project, true, Validate, Number, References),
    RULE(ST4_ATTACHMENT, Project, false, Validate, Number, References),
};
#undef RULE

const AddRule& addRuleOf(ST4_RECTYPE type)
{
    for (const AddRule& rule : kAddRules) {
        if (rule.type == type) {
            return rule;
        }
    }
    return kAddRules[0];  // every caller passes a type of the table
}

short selectAddStore(AddStore store, short handle)
{
    return store == AddStore::CoordSys ? ST4I_SelectTrfStore(handle) : ST4I_CheckProjectHandle(handle);
}

// Opens the type's file, creating it where the store allows.
short openOrCreate(AddStore store, int slot)
{
    const short rc = ST4I_OpenFileSlot(slot);
    if (rc == ST4_OK) {
        return ST4_OK;
    }
    if ((store == AddStore::CoordSys && rc != ST4_ERR_NOT_FOUND_DB) ||
        (store == AddStore::CodeList && slot != ST4I_SLOT_CODELIST)) {
        return rc;
    }
    return ST4I_CreateFileSlot(slot);
}

// Coordinate-system records kept by name (ST4I_WithNamedCoordSys): the
// global store holds a name once; a project may hold versions of one name
// that differ in their time stamps. `own` is the record's own number (an
// update), 0 for an add.
short sameNameRule(ST4_RECTYPE type, void* record, std::uint32_t own)
{
    // The lookup reads into the type's image: the caller's values are kept.
    const short found = ST4I_CheckUnique(type, record, 1);
    if (found != ST4_OK) {
        return ST4_OK;
    }
    ST4I_SESSION& s = ST4I_Session();
    KRF_Context* ctx = s.slotContext[std::size_t(s.coordSysSlot)].get();
    const std::uint8_t tag = std::uint8_t(ST4I_TypeInfo(type)->kind);
    if (s.coordSysSlot == ST4I_SLOT_TRFSET) {
        return std::uint32_t(ctx->currentRecord) != own ? ST4_ERR_DUPLICATE : ST4_OK;
    }
    const double stamp = ST4I_NamedCoordSysTime(type, record);
    const std::string name = ST4I_NamedCoordSysName(type, record);
    std::vector<std::int32_t> numbers;
    if (const short walked = ST4I_EqualKeyRecords(ctx, 1, name.c_str(), numbers, tag); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : numbers) {
        ctx->currentRecord = number;
        if (const short read = ST4I_ReadCurrentOf(type); read != ST4_OK) {
            return read;
        }
        if (std::uint32_t(number) != own && ST4I_NamedCoordSysTime(type, ST4I_ImageRecord(type)) == stamp) {
            return ST4_ERR_DUPLICATE;
        }
    }
    return ST4_OK;
}

// The code number (index 2 of the code list) is unique unless it is the
// largest signed 32-bit value, which stands for none.
short codeNumberRule(const ST4_CODE_DESCRIPTOR& r, std::uint32_t own)
{
    if (r.ulShortcut == 2147483647u) {
        return ST4_OK;
    }
    KRF_Context* ctx = ST4I_Session().slotContext[std::size_t(ST4I_Session().codeListSlot)].get();
    std::vector<std::int32_t> numbers;
    const int kind = ST4I_TypeInfo(ST4_CODE_DESCRIPTOR::c_recordType)->kind;
    if (const short walked = ST4I_EqualKeyRecords(ctx, 2, &r.ulShortcut, numbers, kind); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : numbers) {
        if (std::uint32_t(number) != own) {
            return ST4_ERR_DUPLICATE;
        }
    }
    return ST4_OK;
}

// No other attribute of the same code descriptor has the name.
short attributeNameRule(const ST4_ATTRIB_DESCRIPTOR& r, std::uint32_t own)
{
    KRF_Context* ctx = ST4I_Session().slotContext[std::size_t(ST4I_Session().codeListSlot)].get();
    const ST4_ATTRIB_DESCRIPTOR& image = ST4I_Session().images.attribDescriptor.rec;
    char name[sizeof r.szAttrName];
    std::snprintf(name, sizeof name, "%s", r.szAttrName);
    std::vector<std::int32_t> numbers;
    const int kind = ST4I_TypeInfo(ST4_ATTRIB_DESCRIPTOR::c_recordType)->kind;
    if (const short walked = ST4I_EqualKeyRecords(ctx, 2, &r.ulCodeDescrNum, numbers, kind); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : numbers) {
        ctx->currentRecord = number;
        if (ST4I_ReadCurrentOf(ST4_ATTRIB_DESCRIPTOR::c_recordType) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        if (std::uint32_t(number) != own && std::strcmp(image.szAttrName, name) == 0) {
            return ST4_ERR_DUPLICATE;
        }
    }
    return ST4_OK;
}

short vectorNameRule(const ST4_VECTOR& r, std::uint32_t own)
{
    KRF_Context* ctx = ST4I_Session().slotContext[ST4I_SLOT_VECTORS].get();
    std::vector<std::int32_t> numbers;
    if (const short walked = ST4I_EqualKeyRecords(ctx, 1, r.szVectorId, numbers); walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : numbers) {
        if (std::uint32_t(number) != own) {
            return ST4_ERR_DUPLICATE;
        }
    }
    return ST4_OK;
}

short uniqueNameRule(ST4_RECTYPE type, void* record, std::uint32_t own)
{
    switch (type) {
    case ST4_CODEGROUP::c_recordType: {
        const short rc = ST4I_CheckUnique(ST4_CODEGROUP::c_recordType, record, 1);
        if (rc == ST4_OK) {
            return std::uint32_t(ST4I_Session().slotContext[std::size_t(ST4I_Session().codeListSlot)]->currentRecord) != own
                       ? ST4_ERR_DUPLICATE
                       : ST4_OK;
        }
        return rc == ST4_ERR_NOT_FOUND ? ST4_OK : rc;
    }
    case ST4_CODE_DESCRIPTOR::c_recordType: {
        auto& r = *static_cast<ST4_CODE_DESCRIPTOR*>(record);
        short rc = codeNumberRule(r, own);
        std::uint32_t found = 0;
        if (rc == ST4_OK) {
            rc = ST4I_ValidateCodeDescriptorText(r, found);
            rc = rc == ST4_OK ? (found != own ? ST4_ERR_DUPLICATE : ST4_OK) : rc == ST4_ERR_NOT_FOUND ? ST4_OK : rc;
        }
        return rc;
    }
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
        return attributeNameRule(*static_cast<ST4_ATTRIB_DESCRIPTOR*>(record), own);
    case ST4_VECTOR::c_recordType: return vectorNameRule(*static_cast<ST4_VECTOR*>(record), own);
    default:
        return sameNameRule(type, record, own);
    }
}

// A project holds one coordinate system: counter 3 of its header.
short singleTrfSetRule()
{
    ST4I_SESSION& s = ST4I_Session();
    if (s.coordSysSlot != ST4I_SLOT_COORDSYS) {
        return ST4_OK;
    }
    ST4I_TABLEHEADER header;
    if (ST4I_ReadTableHeader(s.slotContext[ST4I_SLOT_COORDSYS].get(), &header, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    return header.aulCounts[3] == 0 ? ST4_OK : ST4_ERR_DUPLICATE;
}

// Whether the record number the caller gives is taken by a record of the
// type: 3340 when it is, 0 when it is free (no record of the type is there),
// 3334 when the status could not be read. Only the stored record's status
// byte is read: the record itself is not wanted, and a number the caller
// takes fresh is mostly free.
short numberTaken(ST4_RECTYPE type, const void* record)
{
    const std::uint32_t key = ST4I_RecordKey(type, record);
    if (key == 0 || key > 0x7fffffffu) {
        return ST4_OK;
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    return ST4I_DuplicateIfFound(ST4I_RecordStatus(ctx, std::int32_t(key), ST4I_TypeInfo(type)->kind));
}

// The answer of an add that failed with `failed` after the number check was
// passed over: that check's refusal where it has one, as if it had run in
// its place.
short answerAfterNumber(ST4_RECTYPE type, const void* record, short failed)
{
    const short taken = numberTaken(type, record);
    return taken != ST4_OK ? taken : failed;
}

short runAddCheck(AddCheck check, ST4_RECTYPE type, void* record)
{
    switch (check) {
    case Validate:
        return ST4I_ValidateRecord(type, record) == ST4_OK ? ST4_OK : ST4_ERR_INVALID_DATA;
    case Number:
        return numberTaken(type, record);
    case NameUnique:
        return uniqueNameRule(type, record, 0);
    case Link:
        return ST4I_DuplicateIfFound(ST4I_FindDuplicateLink(type, record));
    case References:
        return ST4I_ReferencesHold(type, record, 1);
    case SingleTrfSet:
        return singleTrfSetRule();
    case End:
        break;
    }
    return ST4_OK;
}

// Packed parameters of a transformation or map projection, the record's
// variable-length part while it is stored.
struct PackedParameters {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint16_t length = 0;
};

short packParameters(ST4_RECTYPE type, const void* record, PackedParameters& packed)
{
    std::uint8_t* out = nullptr;
    short rc = ST4_OK;
    if (type == ST4_TRANSFORM::c_recordType) {
        const auto& r = *static_cast<const ST4_TRANSFORM*>(record);
        rc = ST4I_PackTransformParams(r.abParams, out, packed.length, r.ucKind);
    } else {
        const auto& r = *static_cast<const ST4_MAPPRJ*>(record);
        rc = ST4I_PackMapProjectionParams(r.abParams, out, packed.length, r.ucKind);
    }
    packed.bytes.reset(out);
    if (rc == ST4_ERR_PARAMETER) {
        packed.length = 0;  // a kind without parameters stores none
        return ST4_OK;
    }
    return rc;
}

}  // namespace

short ST4I_UniqueAmongOthers(ST4_RECTYPE type, void* record, std::uint32_t own)
{
    return uniqueNameRule(type, record, own);
}

// Copies a structure into its type's session image, with its key texts.
void ST4I_CopyIntoImage(ST4_RECTYPE type, const void* record)
{
    ST4I_IMAGES& im = ST4I_Session().images;
    switch (type) {
    case ST4_CODEGROUP::c_recordType:
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: ST4I_StoreKeyedText(type, const_cast<void*>(record), 1); break;
    case ST4_CODE_DESCRIPTOR::c_recordType:
        ST4I_StoreKeyedText(type, const_cast<void*>(record), 1);
        im.codeDescriptor.ulImageValue = 0;
        break;
    case ST4_GEOIDMODEL::c_recordType:
        ST4I_CopyGeoidModelRecord(static_cast<ST4_GEOIDMODEL*>(const_cast<void*>(record)), 1);
        break;
    case ST4_TESSEL::c_recordType: ST4I_CopyTesselRecord(static_cast<ST4_TESSEL*>(const_cast<void*>(record)), 1); break;
    case ST4_TRF_CONTROL::c_recordType:
        im.trfControl.rec = *static_cast<const ST4_TRF_CONTROL*>(record);
        std::snprintf(im.trfControl.szKey, sizeof im.trfControl.szKey, "%d", int(im.trfControl.rec.ulTrfNum));
        break;
    default:
        std::memcpy(ST4I_ImageRecord(type), record, addRuleOf(type).size);
        break;
    }
}

[[gnu::hot]] void ST4I_CopyFromImage(ST4_RECTYPE type, void* record)
{
    ST4I_IMAGES& im = ST4I_Session().images;
    switch (type) {
    case ST4_CODEGROUP::c_recordType:
    case ST4_CODE_DESCRIPTOR::c_recordType:
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: ST4I_StoreKeyedText(type, record, 2); break;
    case ST4_GEOIDMODEL::c_recordType: ST4I_CopyGeoidModelRecord(static_cast<ST4_GEOIDMODEL*>(record), 2); break;
    case ST4_TESSEL::c_recordType: ST4I_CopyTesselRecord(static_cast<ST4_TESSEL*>(record), 2); break;
    case ST4_TRF_CONTROL::c_recordType: {
        auto& r = *static_cast<ST4_TRF_CONTROL*>(record);
        r = im.trfControl.rec;
        unsigned number = 0;
        if (std::sscanf(im.trfControl.szKey, "%u", &number) == 1) {
            r.ulTrfNum = number;
        }
        break;
    }
    default:
        std::memcpy(record, ST4I_ImageRecord(type), addRuleOf(type).size);
        break;
    }
}

bool ST4I_AddKeepsRelease(ST4_RECTYPE type)
{
    const AddRule& rule = addRuleOf(type);
    return rule.type == type && rule.release;
}

// The general add worker of every structure but the points and features.
short ST4I_AddTyped(short handle, ST4_RECTYPE type, void* record)
{
    const AddRule& rule = addRuleOf(type);
    short rc = ST4_OK;
    if (rule.store != AddStore::Project && (rc = ST4I_ValidateRecord(type, record)) != ST4_OK) {
        return rc;
    }
    if ((rc = selectAddStore(rule.store, handle)) != ST4_OK) {
        return rc;
    }
    if (rule.release && (rc = ST4I_EnsureTypeRelease(type)) != ST4_OK) {
        return rc;
    }
    const int slot = ST4I_SessionSlot(type);
    if ((rc = openOrCreate(rule.store, slot)) != ST4_OK) {
        return rc;
    }
    // The number check runs only for an add that fails: the engine refuses
    // a number a record holds, so a free number (as nearly every given one
    // is, taken fresh from the file) is not looked up before. The answer is
    // the same as with every check in its order.
    bool numberPassed = false;
    auto answer = [&](short failed) { return numberPassed ? answerAfterNumber(type, record, failed) : failed; };
    for (const AddCheck* check = rule.checks; *check != End; ++check) {
        if (*check == Number) {
            numberPassed = true;
        } else if ((rc = runAddCheck(*check, type, record)) != ST4_OK) {
            return answer(rc);
        }
    }
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    const std::uint32_t given = ST4I_RecordKey(type, record);
    ST4I_CopyIntoImage(type, record);
    PackedParameters packed;
    if ((type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) &&
        (rc = packParameters(type, record, packed)) != ST4_OK) {
        return answer(rc);
    }
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    ST4I_SetImageParts(type, true);
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        fields[3].value = packed.length != 0 ? packed.bytes.get() : nullptr;
        fields[3].length = std::int16_t(packed.length);
    }
    KRF_Context* ctx = s.slotContext[std::size_t(slot)].get();
    const int kind = ST4I_TypeInfo(type)->kind;
    ctx->statusByte = kind >= 0 ? std::uint8_t(kind) : 0;
    ctx->presetRecordNumber = given != 0 ? std::int32_t(given) : -1;

    ST4I_WriteJournal journal;
    rc = ST4I_AddRecord(slot, fields);
    ST4I_SetImageParts(type, false);
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        fields[3].value = nullptr;
        fields[3].length = 0;
    }
    if (rc == ST4_OK) {
        rc = ST4I_ChangeTableCount(type, 1);
    }
    if (journal.finish(rc) != ST4_OK) {
        return answer(rc);
    }
    const auto number = std::uint32_t(ctx->recordNumber);
    std::memcpy(ST4I_ImageRecord(type), &number, sizeof number);
    std::memcpy(record, &number, sizeof number);
    return ST4_OK;
}

short ST4I_AddSessionInfo(short handle, ST4_SESSIONINFO& record)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK || (ST4I_OpenFileSlot(ST4I_SLOT_SESSIONS) != ST4_OK &&
                         (rc = ST4I_CreateFileSlot(ST4I_SLOT_SESSIONS)) != ST4_OK)) {
        return rc;
    }
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    s.images.sessionInfo.rec = record;
    s.images.sessionInfo.ulPointCount = 0;
    s.images.sessionInfo.usValue = 0;
    KRF_Context* ctx = s.slotContext[ST4I_SLOT_SESSIONS].get();
    ctx->statusByte = std::uint8_t(ST4I_TypeInfo(ST4_SESSIONINFO::c_recordType)->kind);
    ctx->presetRecordNumber = -1;
    ST4I_WriteJournal journal;
    rc = ST4I_AddRecord(ST4I_SLOT_SESSIONS, ST4I_FieldList(ST4_SESSIONINFO::c_recordType));
    // Coordinates name their session by a 16-bit number: a record number that
    // does not fit is refused, never cut.
    if (rc == ST4_OK && ctx->recordNumber > 0xFFFF) {
        rc = ST4_ERR_NO_MORE_KEYS;
    }
    if (journal.finish(rc) != ST4_OK) {
        return rc;
    }
    s.images.sessionInfo.rec.usSessionNum = std::uint16_t(ctx->recordNumber);
    record.usSessionNum = std::uint16_t(ctx->recordNumber);
    return ST4_OK;
}

short ST4_Add(short handle, ST4_SESSIONINFO& r) { return ST4I_AddSessionInfo(handle, r); }
short ST4_Add(short handle, ST4_FREECODE& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_CODEGROUP& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_CODE_DESCRIPTOR& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_ATTRIB_DESCRIPTOR& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_CODE_INSTANCE& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_ATTRIB_INSTANCE& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_PNT_RESULTS& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_APPLICATION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_VECTOR& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_REXA_CORRECTION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_INSTRUMENT_INFO& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_INSTRUMENT_SETUP& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_REXA_MEASUREMENT& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_REXA_CALIBRATION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_REFELLIPS& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_GEOIDMODEL& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_TESSEL& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_MAPPRJ& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_TRANSFORM& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_TRF_CONTROL& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_TRFSET& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_FEATURERELATION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_FEATURE_RESULTS& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_ROAD_STATIONING& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_ROAD_STATION_EQUATION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_GPS_REFERENCESTATION& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Add(short handle, ST4_ATTACHMENT& r) { return ST4I_AddTyped(handle, ST4I_TypeOf(r), &r); }
