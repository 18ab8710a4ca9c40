// Key lookup and uniqueness checks.
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"

#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {


// Types read by the record copy (transformations and map projections with
// their variable part).
bool readByCopy(ST4_RECTYPE type)
{
    // A type listed here is read by ST4I_CopyRecord; one left out is read straight through its
    // field list, so a new type with a variable part belongs in this list.
    switch (type) {
    case ST4_PNTINFO::c_recordType:
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType:
    case ST4_FEATURE::c_recordType:
    case ST4_FEATURERELATION::c_recordType:
    case ST4_FEATURE_RESULTS::c_recordType:
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
    case ST4_TRANSFORM::c_recordType:
    case ST4_MAPPRJ::c_recordType:
    case ST4_PNT_RESULTS::c_recordType:
    case ST4_APPLICATION::c_recordType:
    case ST4_REXA_MEASUREMENT::c_recordType:
    case ST4_ATTRIB_INSTANCE::c_recordType:
    case ST4_ATTACHMENT::c_recordType: return true;
    default:
        return false;
    }
}

// Reads the current record of the type's file into its image.
short readCurrentRecord(ST4_RECTYPE type)
{
    // The field lists point into a session's images, so the session is bound before either way of
    // reading.
    ST4I_BindSession(ST4I_Session());
    if (readByCopy(type)) {
        // Point info and coordinate are two parts of one stored record and share one image, so
        // both are read as the combined type. The null target leaves the result in the session's
        // image, where the callers look for it.
        const ST4_RECTYPE copyType =
            type == ST4_PNTINFO::c_recordType || type == ST4_COORD::c_recordType ? ST4_PNTCOORD::c_recordType : type;
        return ST4I_CopyRecord(nullptr, copyType,
                               type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType ? 1 : 0);
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    if (KRF_ReadCurrent(ctx, fields) == 0) {
        return ST4_OK;
    }
    ST4I_ResetZeroByteParts(fields);
    // The engine's reason is dropped here: a removed record and a broken one give the same answer.
    // Callers that must tell them apart ask afterwards, through ST4I_RecordStatus or
    // ST4I_UnreadState.
    return ST4_ERR_INVALID_DATA;
}

}  // namespace

// Writes a record's number into the image of its type, so that the image names the record it was
// filled from. The type must have an image: for one without, ST4I_ImageRecord gives null and the
// copy below would write through it.
[[gnu::hot]] void ST4I_SetImageNumber(ST4_RECTYPE type, std::int32_t number)
{
    if (type == ST4_PNTINFO::c_recordType || type == ST4_COORD::c_recordType || type == ST4_PNTCOORD::c_recordType) {
        // A point image carries the number twice, and both fields are set together to stay equal.
        ST4I_Session().images.point.ulPntNum = std::uint32_t(number);
        ST4I_Session().images.point.ulTPntNum = std::uint32_t(number);
    } else if (type == ST4_SESSIONINFO::c_recordType) {
        // Session numbers are 16 bits wide, so just the low 16 bits of the number are kept.
        ST4I_Session().images.sessionInfo.rec.usSessionNum = std::uint16_t(number);
    } else {
        // The remaining structures start with their 32-bit record number, which is why one copy to
        // the start of the image serves them all. A structure with another first field needs a
        // branch of its own, here and in ST4I_RecordKey.
        const auto key = std::uint32_t(number);
        std::memcpy(ST4I_ImageRecord(type), &key, sizeof key);
    }
}

namespace {

// Ends the text after at most `length` characters, and inside the array whatever `length` is: for
// char[97] and 96 the zero goes to index 96. A shorter text keeps its own earlier end.
template <std::size_t N>
void cut(char (&text)[N], std::size_t length)
{
    text[std::min(length, N - 1)] = 0;
}

// The kind becomes an unsigned byte, so a negative kind, which ST4I_FindRecordByKey takes as "no
// tag to check", would come out as a large tag. Use it for types that have a kind.
std::uint8_t lookupTagOf(ST4_RECTYPE type)
{
    return std::uint8_t(ST4I_TypeInfo(type)->kind);
}

// The name key of a type, its name field cut first; false for other types.
// A code-list name is keyed behind its kind's digit, as its stored key is.
bool nameKey(ST4_RECTYPE type, void* record, std::string& key)
{
    // With kind 3 and the name "Road" the key is "3Road". ST4I_SkipForeignRecords compares just
    // the first byte of a stored key with the kind, so kinds of code-list types must stay one
    // digit.
    const auto codeKey = [&](auto& name, std::size_t length) {
        cut(name, length);
        key = std::to_string(lookupTagOf(type)) + name;
    };
    // Coordinate system names are keyed without a kind digit, so equal names of different types
    // lie side by side in the index; the walks in ST4I_CheckUnique therefore check the tag of each
    // entry they stop on.
    if (ST4I_WithNamedCoordSys(type, record, [&](auto& r) {
            cut(r.szName, 96);
            key = r.szName;
        })) {
        return true;
    }
    switch (type) {
    case ST4_CODEGROUP::c_recordType:
        codeKey(static_cast<ST4_CODEGROUP*>(record)->szGroupName, 96);
        return true;
    case ST4_CODE_DESCRIPTOR::c_recordType:
        codeKey(static_cast<ST4_CODE_DESCRIPTOR*>(record)->szCodeId, 48);
        return true;
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
        codeKey(static_cast<ST4_ATTRIB_DESCRIPTOR*>(record)->szAttrName, 96);
        return true;
    case ST4_TRF_CONTROL::c_recordType:
        // A control point pair has no name; its key is the transformation number in decimal, so
        // number 12 gives "12", and several pairs can share it.
        key = std::to_string(static_cast<ST4_TRF_CONTROL*>(record)->ulTrfNum);
        return true;
    default:
        return false;
    }
}

}  // namespace

// Types other than code group and code descriptor get the attribute descriptor's key, so pass one
// of these three. The pointer leads into the session's image, and the next read of that type
// changes the text behind it.
const char* ST4I_CodeKeyOfImage(ST4_RECTYPE type)
{
    ST4I_IMAGES& im = ST4I_Session().images;
    return type == ST4_CODEGROUP::c_recordType         ? im.codeGroup.szKey
           : type == ST4_CODE_DESCRIPTOR::c_recordType ? im.codeDescriptor.szKey
                                                       : im.attribDescriptor.szKey;
}

// Gives the number from the start of a caller's record, the counterpart of ST4I_SetImageNumber.
// The bytes are copied instead of cast because the record's type is not known here. The result is
// unsigned and unchecked: zero and values above the signed range are left to the caller.
std::uint32_t ST4I_RecordKey(ST4_RECTYPE type, const void* record)
{
    if (type == ST4_SESSIONINFO::c_recordType) {
        return static_cast<const ST4_SESSIONINFO*>(record)->usSessionNum;
    }
    std::uint32_t key = 0;
    std::memcpy(&key, record, sizeof key);
    return key;
}

// Leads to the structure inside the image, not to the key or extension that may follow it. Point
// info, coordinate and the combined type share one image, so reading one replaces the others. Null
// means the type has no image, which ST4I_FindRecordByKey answers as not implemented.
[[gnu::hot]] void* ST4I_ImageRecord(ST4_RECTYPE type)
{
    ST4I_IMAGES& im = ST4I_Session().images;
    switch (type) {
    case ST4_SESSIONINFO::c_recordType: return &im.sessionInfo.rec;
    case ST4_PNTINFO::c_recordType:
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType: return &im.point;
    case ST4_FEATURE::c_recordType: return &im.feature;
    case ST4_FEATURERELATION::c_recordType: return &im.featureRelation;
    case ST4_FEATURE_RESULTS::c_recordType: return &im.featureResults;
    case ST4_CODEGROUP::c_recordType: return &im.codeGroup.rec;
    case ST4_CODE_DESCRIPTOR::c_recordType: return &im.codeDescriptor.rec;
    case ST4_ATTRIB_DESCRIPTOR::c_recordType: return &im.attribDescriptor.rec;
    case ST4_TRFSET::c_recordType: return &im.trfSet.rec;
    case ST4_TRANSFORM::c_recordType: return &im.transform;
    case ST4_MAPPRJ::c_recordType: return &im.mapProjection;
    case ST4_REFELLIPS::c_recordType: return &im.ellipsoid;
    case ST4_GEOIDMODEL::c_recordType: return &im.geoidModel;
    case ST4_FREECODE::c_recordType: return &im.freeCode;
    case ST4_TRF_CONTROL::c_recordType: return &im.trfControl.rec;
    case ST4_TESSEL::c_recordType: return &im.tessel;
    case ST4_PNT_RESULTS::c_recordType: return &im.pointResults.rec;
    case ST4_APPLICATION::c_recordType: return &im.application.rec;
    case ST4_VECTOR::c_recordType: return &im.vector;
    case ST4_REXA_CORRECTION::c_recordType: return &im.correction.rec;
    case ST4_INSTRUMENT_INFO::c_recordType: return &im.instrumentInfo.rec;
    case ST4_INSTRUMENT_SETUP::c_recordType: return &im.instrumentSetup.rec;
    case ST4_REXA_CALIBRATION::c_recordType: return &im.calibration.rec;
    case ST4_REXA_MEASUREMENT::c_recordType: return &im.measurement.rec;
    case ST4_CODE_INSTANCE::c_recordType: return &im.codeInstance;
    case ST4_ATTRIB_INSTANCE::c_recordType: return &im.attribInstance;
    case ST4_ROAD_STATIONING::c_recordType: return &im.stationing.rec;
    case ST4_ROAD_STATION_EQUATION::c_recordType: return &im.stationEquation;
    case ST4_GPS_REFERENCESTATION::c_recordType: return &im.referenceStation.rec;
    case ST4_ATTACHMENT::c_recordType: return &im.attachment;
    default: return nullptr;
    }
}

// The caller sets the current record of the type's file first; the result lands in the session's
// image.
short ST4I_ReadCurrentOf(ST4_RECTYPE type)
{
    return readCurrentRecord(type);
}

// Sorts engine results by what a lookup may conclude. Gone means there is no such record, Damaged
// that something is there but broken, and a negative code not listed here is Refused, which says
// nothing about whether the record exists. Zero and positive results count as Present.
ST4I_RecordState ST4I_StateOf(int engineResult)
{
    switch (engineResult) {
    case KRF_FAILED:
    case KRF_NO_CURRENT_RECORD:
    case KRF_INVALID_CONTEXT:
        return ST4I_RecordState::Gone;
    case KRF_SHORT_READ:
    case KRF_BROKEN_RECORD:
    case KRF_BAD_IMAGE:
    case KRF_BAD_CHECKSUM:
    case KRF_CORRUPT_PAGE:
    case KRF_DAMAGED_FILE:
    case KRF_PAGE_BEFORE_FILE:
    case KRF_PAGE_PAST_END:
        return ST4I_RecordState::Damaged;
    default:
        return engineResult >= 0 ? ST4I_RecordState::Present : ST4I_RecordState::Refused;
    }
}

// The caller chooses what a missing record means: ST4_ERR_NOT_FOUND for a lookup, ST4_OK for a
// walk that just drops it. Damaged and Refused both become ST4_ERR_INVALID_DATA, so an unreadable
// record is not reported as missing.
short ST4I_AnswerFor(ST4I_RecordState state, short gone)
{
    switch (state) {
    case ST4I_RecordState::Present: return ST4_OK;
    case ST4I_RecordState::Gone: return gone;
    case ST4I_RecordState::Damaged:
    case ST4I_RecordState::Refused: break;
    }
    return ST4_ERR_INVALID_DATA;
}

ST4I_CurrentStatusT ST4I_CurrentStatus(KRF_Context* ctx)
{
    const ST4I_RecordState state = ST4I_StateOf(KRF_GetCurrentStatus(ctx));
    // The status byte counts only when the status call succeeded. The -1 otherwise lies outside
    // the range of a byte, so callers can compare the tag with a real one without looking at the
    // state first.
    return {state, state == ST4I_RecordState::Present ? int(ctx->statusByte) : -1};
}

// A readable record with another tag is reported as Gone, so a walk ends on it as if no record
// were left; Damaged and Refused pass through and stay errors.
ST4I_RecordState ST4I_CurrentStateAs(KRF_Context* ctx, int tag)
{
    const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
    return current.state == ST4I_RecordState::Present && current.tag != tag ? ST4I_RecordState::Gone
                                                                              : current.state;
}

// Starts with the record the engine stands on and does not move when that one already fits. With
// tags 4, 4, 7 and a search for 7 it steps twice. The tag must not be negative, since -1 is also
// what an unreadable record reports and would end the loop as a success.
short ST4I_StepToTag(KRF_Context* ctx, int index, int direction, int tag)
{
    for (ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx); current.tag != tag;
         current = ST4I_CurrentStatus(ctx)) {
        if (current.state != ST4I_RecordState::Present) {
            return ST4I_AnswerFor(current.state, ST4_ERR_NOT_FOUND);
        }
        if (const short stepped = ST4I_WalkResult(KRF_ReadSequential(ctx, index, direction), ST4_ERR_NOT_FOUND);
            stepped != ST4_OK) {
            return stepped;
        }
    }
    return ST4_OK;
}

// Explains a read that has just failed. If the status is readable and the tag fits, the record
// exists and its content is at fault: Damaged. Another tag means the read failed on a record of a
// different type: Gone. A negative tag accepts any type.
ST4I_RecordState ST4I_UnreadState(KRF_Context* ctx, int tag)
{
    const std::int32_t number = ctx->currentRecord;
    const ST4I_CurrentStatusT there = ST4I_CurrentStatus(ctx);
    // The position is put back so that the caller can go on from the record it asked about.
    ctx->currentRecord = number;
    if (there.state != ST4I_RecordState::Present) {
        return there.state;
    }
    return tag < 0 || there.tag == tag ? ST4I_RecordState::Damaged : ST4I_RecordState::Gone;
}

// Gathers the record numbers of all entries with this key before any of them is read, because the
// callers' reads move the current record and would disturb a walk in progress. An empty list with
// ST4_OK means the key does not occur.
short ST4I_EqualKeyRecords(KRF_Context* ctx, int index, const void* key, std::vector<std::int32_t>& records,
                           int tag)
{
    records.clear();
    // The first entry past the equal ones ends the walk.
    const int past = KRF_FindKey(ctx, index, key, 'N', 2);
    if (const short refused = ST4I_WalkResult(past); refused != ST4_OK) {
        return refused;
    }
    // With equal entries 10 and 11 followed by record 15, `end` is 15 and the loop collects 10 and
    // 11. When nothing follows the equal entries, -1 matches no record and the walk runs to the
    // end of the index.
    const std::int32_t end = past == 0 ? ctx->currentRecord : -1;
    int rc = KRF_FindKey(ctx, index, key, 'N', 1);
    for (; rc == 0 && ctx->currentRecord != end; rc = KRF_ReadSequential(ctx, index, 1)) {
        records.push_back(ctx->currentRecord);
    }
    return ST4I_WalkedRecords(ctx, rc, records, tag);
}

// Turns the engine result that ended a walk into an answer, then keeps the records of one tag; a
// negative tag keeps them all. The check moves the current record, so callers set it again before
// they read.
short ST4I_WalkedRecords(KRF_Context* ctx, int engineResult, std::vector<std::int32_t>& records, int tag)
{
    const short walked = ST4I_WalkResult(engineResult);
    if (walked != ST4_OK || tag < 0) {
        return walked;
    }
    // An index named them: one removed since is of no tag; one whose tag
    // cannot be read may well carry it.
    short answer = ST4_OK;
    std::erase_if(records, [&](std::int32_t number) {
        ctx->currentRecord = number;
        const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
        // The first failure is kept while the filter runs on. An unreadable record still drops out
        // of the list, and the error returned tells the caller that the list is not complete.
        if (answer == ST4_OK) {
            answer = ST4I_AnswerFor(current.state, ST4_OK);
        }
        return current.tag != tag;
    });
    return answer;
}

// Looks a record up by the number at the start of `record`. On success the session's image holds
// it, with its number set, and the engine stands on it; the caller's record is not filled.
short ST4I_FindRecordByKey(ST4_RECTYPE type, void* record)
{
    if (type == ST4_PROJECT::c_recordType) {
        int node = -1;
        const short rc = ST4I_FindProjectInList(*static_cast<ST4_PROJECT*>(record), node);
        if (rc == ST4_OK) {
            ST4_PROJECT& project = ST4I_Session().project;
            // Copying the list's entry over the session's project replaces its slot states too.
            // The state of this one slot belongs to the session, so it is saved and put back.
            const std::uint8_t globalState = project.aucSlotState[ST4I_SLOT_TRFSET];
            project = ST4I_Lib().currentContext->currentProjectList().nodes[std::size_t(node)];
            project.aucSlotState[ST4I_SLOT_TRFSET] = globalState;
        }
        return rc;
    }
    const short check = ST4I_CheckType(type);
    // The type check's own error goes first; a valid type without an image has nowhere to be read
    // into.
    if (check != ST4_OK || ST4I_ImageRecord(type) == nullptr) {
        return check != ST4_OK ? check : ST4_ERR_NOT_IMPLEMENTED;
    }
    const int slot = ST4I_SessionSlot(type);
    const short opened = ST4I_OpenFileSlot(slot);
    if (ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS) && opened == ST4_ERR_FORMAT) {
        return ST4_ERR_FORMAT;
    }
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const std::uint32_t key = ST4I_RecordKey(type, record);
    // Zero names no record, and a number above 0x7fffffff would turn negative in the engine's
    // signed record number.
    if (key == 0 || key > 0x7fffffffu) {
        return ST4_ERR_NOT_FOUND;
    }
    ctx->currentRecord = std::int32_t(key);
    const int kind = ST4I_TypeInfo(type)->kind;
    if (readCurrentRecord(type) != ST4_OK) {
        // A record of the type that is there but cannot be read is a refused
        // read.
        const short there = ST4I_RecordStatus(ctx, std::int32_t(key), kind);
        return there == ST4_OK ? ST4_ERR_INVALID_DATA : there;
    }
    // Types that share a file share its numbering, so a valid number can lead to a record of
    // another type. A negative kind has no tag to compare.
    if (kind >= 0 && ctx->statusByte != kind) {
        return ST4_ERR_NOT_FOUND;
    }
    // The flags mean something for point types alone, which is why both tests below look at the
    // type first. A stored point may lack its info or its coordinate part; asking for the absent
    // part is "not found" although the record exists.
    const std::uint16_t flags = ST4I_Session().images.point.usInfFlags;
    if ((type == ST4_PNTINFO::c_recordType && (flags & ST4I_POINT_PART) == 0) ||
        (type == ST4_COORD::c_recordType && (flags & ST4I_COORD_PART) == 0)) {
        return ST4_ERR_NOT_FOUND;
    }
    // Set again so that the caller goes on from this record, whatever the read did to the
    // position.
    ctx->currentRecord = std::int32_t(key);
    ST4I_SetImageNumber(type, std::int32_t(key));
    return ST4_OK;
}

// Leaves the engine on `number`, unlike ST4I_UnreadState, which restores the position. A negative
// tag accepts a record of any type.
short ST4I_RecordStatus(KRF_Context* ctx, std::int32_t number, int tag)
{
    ctx->currentRecord = number;
    const ST4I_CurrentStatusT status = ST4I_CurrentStatus(ctx);
    if (status.state != ST4I_RecordState::Present) {
        return ST4I_AnswerFor(status.state, ST4_ERR_NOT_FOUND);
    }
    return tag < 0 || status.tag == tag ? ST4_OK : ST4_ERR_NOT_FOUND;
}

short ST4I_NotFoundUnlessRefused(short lookup)
{
    return ST4I_UnlessRefused(lookup, ST4_ERR_NOT_FOUND);
}

// Turns a search into a uniqueness answer: found is a duplicate, not found is free. Other errors
// pass through, so a search that failed does not count as a free name.
short ST4I_DuplicateIfFound(short search)
{
    return search == ST4_OK ? ST4_ERR_DUPLICATE : search == ST4_ERR_NOT_FOUND ? ST4_OK : search;
}

short ST4I_SkipForeignRecords(int slot, ST4_RECTYPE type, int step, std::uint8_t tag)
{
    // Steps 3 and 4 choose where to land and must not be repeated for each skipped record: the
    // walk goes on with 1 after 3 and with 2 after 4. Steps 1 and 2 stay as they are.
    const int direction = step == 3 ? 1 : step == 4 ? 2 : step;
    KRF_Context* ctx = ST4I_SlotContext(slot);
    // The step landed on a record an index names: one that cannot be read
    // (or its tag) is not taken for a record of another type.
    if (ST4I_CodeListType(type) && ST4I_Session().readIndex[std::size_t(type)] == 1) {
        // The key the step landed on tells the kind (a record of another
        // kind does not read as one of this).
        std::uint8_t key[256] = {};
        const bool ofKind = KRF_GetCurrentKey(ctx, 1, key, int(sizeof key)) == 0 && key[0] == '0' + tag;
        if (!ofKind) {
            // Code-list keys begin with the kind's digit, so each kind forms one block in the
            // index. The first key with another digit shows that the block is left, and no
            // skipping is needed.
            return ST4_ERR_NOT_FOUND;
        }
        if (readCurrentRecord(type) == ST4_OK) {
            return ST4_OK;
        }
        return ST4I_AnswerFor(ST4I_UnreadState(ctx, tag), ST4_ERR_NOT_FOUND);
    }
    // In other files or indexes the types may be mixed, so foreign records are stepped over until
    // one fits.
    return ST4I_StepToTag(ctx, ST4I_Session().readIndex[std::size_t(type)], direction, tag);
}

void ST4I_ReturnToRecord(int slot, int /*step*/, ST4_RECTYPE /*type*/, std::int32_t recordNumber)
{
    // A failed step leaves the engine without a current record; the record
    // that was current is made current again by its number.
    if (recordNumber > 0) {
        ST4I_SlotContext(slot)->currentRecord = recordNumber;
    }
}

// Moves from the current record along the index the session last chose for this type. A tag of 0
// takes whatever record comes next. After a failure the old position is restored, so a caller at
// the end of the index can still step the other way.
[[gnu::hot]] short ST4I_StepRecord(int slot, int step, ST4_RECTYPE type, std::uint8_t tag)
{
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const std::int32_t remembered = ctx->currentRecord;
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    short rc = ST4I_WalkResult(KRF_ReadSequential(ctx, index, step), ST4_ERR_NOT_FOUND);
    if (rc == ST4_OK && tag != 0) {
        rc = ST4I_SkipForeignRecords(slot, type, step, tag);
    }
    if (rc != ST4_OK) {
        ST4I_ReturnToRecord(slot, step, type, remembered);
    }
    return rc;
}

// A stored key is the name, a newline and, as its last character, the kind. A null `searchKey`
// compares the kind alone and kind 0 the name alone; with neither, nothing matches. The stored key
// "3ROAD\n2" matches "3ROAD" with kind 2 or 0, but not with kind 1.
short ST4I_MatchCodeKey(const char* searchKey, int kind, const char* storedKey)
{
    if (searchKey != nullptr) {
        const std::size_t idLength = std::strcspn(storedKey, "\n");
        // The lengths must agree as well, or "3ROA" would match as a prefix of "3ROAD".
        if (std::strlen(searchKey) != idLength || std::strncmp(searchKey, storedKey, idLength) != 0) {
            return ST4_ERR_NOT_FOUND;
        }
        if (kind == 0) {
            return ST4_OK;
        }
    } else if (kind == 0) {
        return ST4_ERR_NOT_FOUND;
    }
    const std::size_t length = std::strlen(storedKey);
    return length > 0 && storedKey[length - 1] == '0' + kind ? ST4_OK : ST4_ERR_NOT_FOUND;
}

// ST4_OK means a record was found, not that the name is free; ST4I_DuplicateIfFound turns that
// round. Mode 1 wants an exact match, other modes settle for the nearest entry of the type. The
// name in `record` is shortened in place, and the file must already be open, as nothing here opens
// it.
short ST4I_CheckUnique(ST4_RECTYPE type, void* record, int mode)
{
    std::string key;
    if (!(ST4I_CodeListType(type) || ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS)) ||
        !nameKey(type, record, key)) {
        const short check = ST4I_CheckType(type);
        return check != ST4_OK ? check : ST4_ERR_NOT_IMPLEMENTED;
    }
    ST4I_SESSION& s = ST4I_Session();
    const int slot = ST4I_CodeListType(type) ? s.codeListSlot : s.coordSysSlot;
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const std::uint8_t tag = lookupTagOf(type);
    // Descriptors of one name may differ in their intended use, so it is part of the comparison;
    // the other types have no such kind.
    const int kind =
        type == ST4_CODE_DESCRIPTOR::c_recordType ? static_cast<ST4_CODE_DESCRIPTOR*>(record)->ucIntendedUse : 0;
    short result = ST4_ERR_NOT_FOUND;
    if (type == ST4_CODE_DESCRIPTOR::c_recordType) {
        // Name and kind: the entries of the name, in index order.
        const int searchMode = mode == 4 ? 4 : 3;
        int rc = KRF_FindKey(ctx, 1, key.c_str(), 'S', searchMode);
        if (const short refused = ST4I_WalkResult(rc); refused != ST4_OK) {
            return refused;
        }
        while (rc >= 0) {
            if (const ST4I_RecordState state = ST4I_CurrentStateAs(ctx, tag); state != ST4I_RecordState::Present) {
                // Past the descriptors, or on one that cannot be told.
                result = ST4I_AnswerFor(state, ST4_ERR_NOT_FOUND);
                break;
            }
            if (readCurrentRecord(ST4_CODE_DESCRIPTOR::c_recordType) != ST4_OK) {
                result = ST4I_AnswerFor(ST4I_UnreadState(ctx, tag), ST4_ERR_NOT_FOUND);
                break;
            }
            const char* stored = ST4I_CodeKeyOfImage(ST4_CODE_DESCRIPTOR::c_recordType);
            const bool sameName = ST4I_MatchCodeKey(key.c_str(), 0, stored) == ST4_OK;
            if (mode != 1) {
                result = ST4_OK;  // positioned on the nearest descriptor
                break;
            }
            if (!sameName) {
                // Entries of one name lie together in the index, so the first different name ends
                // the search with nothing found.
                break;
            }
            // An intended use of 0 accepts any stored kind. For ROAD with kind 2 and stored kinds
            // 1 and 2, the first entry is passed and the second one matches.
            if (ST4I_MatchCodeKey(key.c_str(), kind, stored) == ST4_OK) {
                result = ST4_OK;
                break;
            }
            rc = KRF_ReadSequential(ctx, 1, 1);
        }
        if (rc < 0) {
            result = ST4I_WalkResult(rc, ST4_ERR_NOT_FOUND);  // a step a refused read cut short
        }
    } else if (mode == 1) {
        // Equal keys of the code list carry the same type digit, so that its
        // first entry of the tag is its first entry.
        std::vector<std::int32_t> numbers;
        if (const short walked = ST4I_EqualKeyRecords(ctx, 1, key.c_str(), numbers, tag); walked != ST4_OK) {
            return walked;
        }
        if (!numbers.empty()) {
            ctx->currentRecord = numbers.front();
            result = readCurrentRecord(type) == ST4_OK ? ST4_OK : ST4_ERR_INVALID_DATA;
            // ST4I_SetImageNumber below takes its number from the current record, so it must be
            // this one again after the read.
            ctx->currentRecord = numbers.front();
        }
    } else {
        int rc = KRF_FindKey(ctx, 1, key.c_str(), 'S', mode);
        if (const short refused = ST4I_WalkResult(rc); refused != ST4_OK) {
            return refused;
        }
        // The walk continues to the side the mode searched on: direction 2 for modes 4 and 5,
        // otherwise 1.
        const int direction = mode == 4 || mode == 5 ? 2 : 1;
        while (rc >= 0) {
            const ST4I_CurrentStatusT current = ST4I_CurrentStatus(ctx);
            if (current.state != ST4I_RecordState::Present) {
                return ST4I_AnswerFor(current.state, ST4_ERR_NOT_FOUND);
            }
            if (current.tag == tag) {
                const std::int32_t number = ctx->currentRecord;
                result = readCurrentRecord(type) == ST4_OK ? ST4_OK : ST4_ERR_INVALID_DATA;
                ctx->currentRecord = number;
                break;
            }
            if (ST4I_CodeListType(type)) {
                // In a code list another tag means the block of this kind is left, so nothing is
                // found. Coordinate system types are mixed in their index, and there the walk goes
                // on to the next entry.
                break;
            }
            rc = KRF_ReadSequential(ctx, 1, direction);
        }
        if (rc < 0) {
            result = ST4I_WalkResult(rc, ST4_ERR_NOT_FOUND);
        }
    }
    if (result == ST4_OK) {
        ST4I_SetImageNumber(type, ctx->currentRecord);
    }
    return result;
}

// Finds a coordinate of the point id in the wanted quality class by trying up to four key forms in
// turn. On success the match is the current record and its data are in the point image.
short ST4I_FindPointKeyVariant(const char* pointId, int /*coordClass*/, int qualityClass)
{
    if (ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_POINTS);
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    const std::size_t idLength = std::strlen(pointId);
    for (int variant = 0; variant <= 3; ++variant) {
        char key[64];
        // Each try starts from the bare id again, because ST4I_MakePointKey extends the key in
        // place.
        std::snprintf(key, sizeof key, "%s", pointId);
        if (!ST4I_MakePointKey(key, sizeof key, variant, qualityClass)) {
            continue;
        }
        int rc = KRF_FindKey(ctx, 1, key, 'S', 3);
        std::uint32_t point = 0;
        bool first = true;
        for (; rc >= 0; rc = KRF_ReadSequential(ctx, 1, 1)) {
            if (const short read = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0); read != ST4_OK) {
                return read;
            }
            // Only coordinates of this point id count.
            if (std::strncmp(p.szKey, pointId, idLength) != 0 || p.szKey[idLength] != '\n') {
                // The test for a newline right after the id keeps "P1" from accepting "P10".
                break;
            }
            if ((p.usInfFlags & ST4I_COORD_PART) == 0) {
                continue;
            }
            if (first) {
                // The first coordinate met fixes the point. Once a coordinate with another
                // ulAPntNum follows, this try ends, so a second point with the same id is not
                // mixed in.
                point = p.ulAPntNum;
                first = false;
            } else if (p.ulAPntNum != point) {
                break;
            }
            // A coordinate whose lowest status bit is set is passed over, even when its quality
            // class fits.
            if ((p.ulTPntStatus & 0x01) == 0 && p.ucQualityClass == std::uint8_t(qualityClass)) {
                return ST4_OK;
            }
        }
        // A try that a refused read cut short cannot tell there is none.
        if (const short refused = ST4I_WalkResult(rc); refused != ST4_OK) {
            return refused;
        }
    }
    return ST4_ERR_NOT_FOUND;
}

// Looks for another record that makes the same link; ST4_OK means there is one. `record` must not
// lie in the session's image, because each candidate is read into that image and compared with it.
short ST4I_FindDuplicateLink(ST4_RECTYPE type, const void* record)
{
    if (type != ST4_FEATURERELATION::c_recordType && type != ST4_CODE_INSTANCE::c_recordType &&
        type != ST4_ATTRIB_INSTANCE::c_recordType) {
        return ST4_ERR_PARAMETER;
    }
    const int slot = type == ST4_FEATURERELATION::c_recordType ? 16 : 14;
    if (ST4I_OpenFileSlot(slot) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    ST4I_SESSION& s = ST4I_Session();
    ST4I_BindSession(s);
    KRF_Context* ctx = ST4I_SlotContext(slot);
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    const std::uint8_t tag = lookupTagOf(type);
    const std::uint32_t ownKey = ST4I_RecordKey(type, record);
    std::vector<std::int32_t> candidates;
    short walked = ST4_OK;
    if (type == ST4_FEATURERELATION::c_recordType) {
        const auto& r = *static_cast<const ST4_FEATURERELATION*>(record);
        walked = ST4I_EqualKeyRecords(ctx, 5, &r.ulChildNum, candidates, tag);
    } else if (type == ST4_CODE_INSTANCE::c_recordType) {
        const auto& r = *static_cast<const ST4_CODE_INSTANCE*>(record);
        // The key of this index is built from owner type and owner number in the image, so both
        // are placed there before KRF_GetFieldValue composes it.
        s.images.codeInstance.ucOwnerType = r.ucOwnerType;
        s.images.codeInstance.ulOwnerNum = r.ulOwnerNum;
        std::uint8_t key[256] = {};
        if (KRF_GetFieldValue(ctx, 2, fields, -1, key) == 0) {
            walked = ST4I_EqualKeyRecords(ctx, 2, key, candidates, tag);
        }
    } else {
        const auto& r = *static_cast<const ST4_ATTRIB_INSTANCE*>(record);
        walked = ST4I_EqualKeyRecords(ctx, 1, &r.ulCodeInstNum, candidates, tag);
    }
    if (walked != ST4_OK) {
        return walked;
    }
    for (std::int32_t number : candidates) {
        ctx->currentRecord = number;
        // The record's own entry is left out, so a stored link that is being changed does not
        // count as its own duplicate.
        if (std::uint32_t(number) == ownKey) {
            continue;
        }
        if (const short read = readCurrentRecord(type); read != ST4_OK) {
            return read;
        }
        // The index matched one side of the link; the other side is compared here. If child 7
        // hangs under parents 3 and 5, a new link from 7 to 5 finds both records and equals just
        // the second.
        bool same = false;
        if (type == ST4_FEATURERELATION::c_recordType) {
            const auto& r = *static_cast<const ST4_FEATURERELATION*>(record);
            same = s.images.featureRelation.ulChildNum == r.ulChildNum &&
                   s.images.featureRelation.ulParentNum == r.ulParentNum;
        } else if (type == ST4_CODE_INSTANCE::c_recordType) {
            const auto& r = *static_cast<const ST4_CODE_INSTANCE*>(record);
            const ST4_CODE_INSTANCE& c = s.images.codeInstance;
            same = c.ulCodeDescrNum == r.ulCodeDescrNum && c.ulOwnerNum == r.ulOwnerNum &&
                   c.ucOwnerType == r.ucOwnerType;
        } else {
            const auto& r = *static_cast<const ST4_ATTRIB_INSTANCE*>(record);
            same = s.images.attribInstance.ulCodeInstNum == r.ulCodeInstNum &&
                   s.images.attribInstance.ulAttrDescrNum == r.ulAttrDescrNum;
        }
        if (same) {
            return ST4_OK;
        }
    }
    return ST4_ERR_NOT_FOUND;
}
