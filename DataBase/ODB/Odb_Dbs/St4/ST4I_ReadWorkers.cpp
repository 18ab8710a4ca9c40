// Iteration positions and the read workers of every record type but points
// and features; the ST4_Read family.
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"

#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "SDI_NexoMdbInterface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool pointType(ST4_RECTYPE type)
{
    return type == ST4_PNTINFO::c_recordType || type == ST4_COORD::c_recordType || type == ST4_PNTCOORD::c_recordType;
}

// How a worker makes the type's store current.
enum class Select { Project, CodeList, TrfStore };

// What the read of a type needs besides the schema.
struct ReadMember {
    ST4_RECTYPE type;
    Select select;
    bool release;        // its release-table entry is made sure of
    std::size_t size;    // bytes of its structure
};

const ReadMember kMembers[] = {
    {ST4_FREECODE::c_recordType, Select::Project, false, sizeof(ST4_FREECODE)},
    {ST4_CODEGROUP::c_recordType, Select::CodeList, true, sizeof(ST4_CODEGROUP)},
    {ST4_CODE_DESCRIPTOR::c_recordType, Select::CodeList, true, sizeof(ST4_CODE_DESCRIPTOR)},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, Select::CodeList, true, sizeof(ST4_ATTRIB_DESCRIPTOR)},
    {ST4_CODE_INSTANCE::c_recordType, Select::Project, false, sizeof(ST4_CODE_INSTANCE)},
    {ST4_ATTRIB_INSTANCE::c_recordType, Select::Project, false, sizeof(ST4_ATTRIB_INSTANCE)},
    {ST4_APPLICATION::c_recordType, Select::Project, true, sizeof(ST4_APPLICATION)},
    {ST4_VECTOR::c_recordType, Select::Project, false, sizeof(ST4_VECTOR)},
    {ST4_REXA_CORRECTION::c_recordType, Select::Project, true, sizeof(ST4_REXA_CORRECTION)},
    {ST4_INSTRUMENT_INFO::c_recordType, Select::Project, true, sizeof(ST4_INSTRUMENT_INFO)},
    {ST4_INSTRUMENT_SETUP::c_recordType, Select::Project, true, sizeof(ST4_INSTRUMENT_SETUP)},
    {ST4_REXA_CALIBRATION::c_recordType, Select::Project, true, sizeof(ST4_REXA_CALIBRATION)},
    {ST4_GPS_REFERENCESTATION::c_recordType, Select::Project, true, sizeof(ST4_GPS_REFERENCESTATION)},
    {ST4_PNT_RESULTS::c_recordType, Select::Project, true, sizeof(ST4_PNT_RESULTS)},
    {ST4_FEATURE_RESULTS::c_recordType, Select::Project, false, sizeof(ST4_FEATURE_RESULTS)},
    {ST4_REXA_MEASUREMENT::c_recordType, Select::Project, true, sizeof(ST4_REXA_MEASUREMENT)},
    {ST4_ROAD_STATIONING::c_recordType, Select::Project, true, sizeof(ST4_ROAD_STATIONING)},
    {ST4_ROAD_STATION_EQUATION::c_recordType, Select::Project, false, sizeof(ST4_ROAD_STATION_EQUATION)},
    {ST4_FEATURERELATION::c_recordType, Select::Project, false, sizeof(ST4_FEATURERELATION)},
    {ST4_ATTACHMENT::c_recordType, Select::Project, false, sizeof(ST4_ATTACHMENT)},
    {ST4_TRFSET::c_recordType, Select::TrfStore, true, sizeof(ST4_TRFSET)},
    {ST4_TRANSFORM::c_recordType, Select::TrfStore, false, sizeof(ST4_TRANSFORM)},
    {ST4_MAPPRJ::c_recordType, Select::TrfStore, false, sizeof(ST4_MAPPRJ)},
    {ST4_REFELLIPS::c_recordType, Select::TrfStore, false, sizeof(ST4_REFELLIPS)},
    {ST4_GEOIDMODEL::c_recordType, Select::TrfStore, false, sizeof(ST4_GEOIDMODEL)},
    {ST4_TRF_CONTROL::c_recordType, Select::TrfStore, true, sizeof(ST4_TRF_CONTROL)},
    {ST4_TESSEL::c_recordType, Select::TrfStore, false, sizeof(ST4_TESSEL)},
};

// The member of a type, null for a type read otherwise: a table by type,
// made once (every read asks).
const ReadMember* memberOf(ST4_RECTYPE type)
{
    static const std::array<const ReadMember*, ST4I_RECTYPE_COUNT> byType = [] {
        std::array<const ReadMember*, ST4I_RECTYPE_COUNT> table{};
        for (const ReadMember& m : kMembers) {
            table[std::size_t(m.type)] = &m;
        }
        return table;
    }();
    return type >= 0 && type < ST4I_RECTYPE_COUNT ? byType[std::size_t(type)] : nullptr;
}

// The types whose iterations share one position (one file).
const ST4_RECTYPE kGroups[][8] = {
    {ST4_PNTCOORD::c_recordType, ST4_PNTINFO::c_recordType, ST4_COORD::c_recordType},
    {ST4_FEATURE::c_recordType, ST4_FEATURERELATION::c_recordType},
    {ST4_PNT_RESULTS::c_recordType, ST4_FEATURE_RESULTS::c_recordType},
    {ST4_CODEGROUP::c_recordType, ST4_CODE_DESCRIPTOR::c_recordType, ST4_ATTRIB_DESCRIPTOR::c_recordType},
    {ST4_TESSEL::c_recordType, ST4_TRFSET::c_recordType, ST4_TRANSFORM::c_recordType, ST4_MAPPRJ::c_recordType,
     ST4_REFELLIPS::c_recordType, ST4_GEOIDMODEL::c_recordType, ST4_TRF_CONTROL::c_recordType},
    {ST4_CODE_INSTANCE::c_recordType, ST4_ATTRIB_INSTANCE::c_recordType},
    {ST4_ROAD_STATIONING::c_recordType, ST4_ROAD_STATION_EQUATION::c_recordType},
    {ST4_GPS_REFERENCESTATION::c_recordType, ST4_INSTRUMENT_INFO::c_recordType, ST4_INSTRUMENT_SETUP::c_recordType,
     ST4_REXA_CALIBRATION::c_recordType},
    {ST4_FREECODE::c_recordType},
    {ST4_APPLICATION::c_recordType},
    {ST4_VECTOR::c_recordType},
    {ST4_REXA_CORRECTION::c_recordType},
    {ST4_REXA_MEASUREMENT::c_recordType},
    {ST4_ATTACHMENT::c_recordType},
};

// The group of a type, null for a type in none: a table by type, made once
// (every step of an iteration asks several times).
const ST4_RECTYPE* groupOf(ST4_RECTYPE type)
{
    static const std::array<const ST4_RECTYPE*, ST4I_RECTYPE_COUNT> byType = [] {
        std::array<const ST4_RECTYPE*, ST4I_RECTYPE_COUNT> table{};
        for (const auto& group : kGroups) {
            for (int i = 0; i < 8 && group[i] != 0; ++i) {
                table[std::size_t(group[i])] = group;
            }
        }
        return table;
    }();
    return type >= 0 && type < ST4I_RECTYPE_COUNT ? byType[std::size_t(type)] : nullptr;
}

template <typename Visit>
void forGroup(ST4_RECTYPE type, Visit visit)
{
    if (const ST4_RECTYPE* group = groupOf(type)) {
        for (int i = 0; i < 8 && group[i] != 0; ++i) {
            visit(group[i]);
        }
    }
}

[[gnu::hot]] void setReadIndex(ST4_RECTYPE type, int index)
{
    forGroup(type, [index](ST4_RECTYPE member) { ST4I_Session().readIndex[std::size_t(member)] = index; });
}

// Whether the file of the type has index `index` (19: the record numbers).
bool fileHasIndex(ST4_RECTYPE type, int index)
{
    if (index == 19) {
        return true;
    }
    const KRF_IndexDef* defs = ST4I_IndexDefs(ST4I_SessionSlot(type));
    for (; defs != nullptr && defs->indexNumber != 0; ++defs) {
        if (defs->indexNumber == index) {
            return true;
        }
    }
    return false;
}

// Types read with their variable-length parts.
bool hasParts(ST4_RECTYPE type)
{
    switch (type) {
    case ST4_COORD::c_recordType:
    case ST4_PNTCOORD::c_recordType:
    case ST4_FEATURERELATION::c_recordType:
    case ST4_FEATURE_RESULTS::c_recordType:
    case ST4_ATTRIB_DESCRIPTOR::c_recordType:
    case ST4_PNT_RESULTS::c_recordType:
    case ST4_APPLICATION::c_recordType:
    case ST4_REXA_MEASUREMENT::c_recordType:
    case ST4_ATTRIB_INSTANCE::c_recordType:
    case ST4_ATTACHMENT::c_recordType: return true;
    default:
        return false;
    }
}

std::uint8_t readTagOf(ST4_RECTYPE type)
{
    const int kind = ST4I_TypeInfo(pointType(type) ? ST4_PNTCOORD::c_recordType : type)->kind;
    return std::uint8_t(kind > 0 ? kind : 0);
}

// The key of the record in the type's image in `index` (19: its number).
[[gnu::hot]] void imageKey(ST4_RECTYPE type, int index, std::uint8_t (&key)[256])
{
    std::memset(key, 0, sizeof key);
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    if (index == 19) {
        std::memcpy(key, &ctx->currentRecord, sizeof ctx->currentRecord);
        return;
    }
    ST4I_BindSession(ST4I_Session());
    (void)KRF_GetFieldValue(ctx, index, ST4I_FieldList(pointType(type) ? ST4_PNTCOORD::c_recordType : type), -1, key);
}

// Whether the file of the type still stands where the iteration's last step
// left it: the type's position names record `number` and `index`, and the
// engine has that index on that record as the step saw it (no other
// operation moved the file or changed the record's entry since).
[[gnu::hot]] bool standsOn(ST4_RECTYPE type, std::uint32_t number, int index)
{
    const int positionType = ST4I_PositionType(type);
    if (positionType < 0) {
        return false;
    }
    const ST4I_POSITION& p = ST4I_Session().positions[std::size_t(positionType)];
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    std::uint8_t key[256];
    return p.recordNumber == number && p.indexNumber == index && ctx->currentRecord == std::int32_t(number) &&
           KRF_GetCurrentKey(ctx, index, key, int(sizeof key)) == 0;
}

// Brings the file of the type onto record `number` in `index` and reads the
// record into the type's image (without its variable-length parts). A file
// that still stands there is not searched again. 0; 3346 when the record is
// gone (none under its number, or its key no longer leads to it); 3334 when
// it is damaged or a read the system refused cut the return short.
short returnTo(ST4_RECTYPE type, std::uint32_t number, int index)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    const bool standing = index != 19 && standsOn(type, number, index);
    ctx->currentRecord = std::int32_t(number);
    if (ST4I_ReadCurrentOf(pointType(type) ? ST4_PNTCOORD::c_recordType : type) != ST4_OK) {
        const std::uint8_t tag = readTagOf(type);
        return ST4I_AnswerFor(ST4I_UnreadState(ctx, tag != 0 ? tag : -1), ST4_ERR_NO_DATA);
    }
    ST4I_SetImageNumber(type, std::int32_t(number));
    ctx->currentRecord = std::int32_t(number);
    if (index != 19 && !standing) {
        std::uint8_t key[256];
        imageKey(type, index, key);
        int rc = KRF_FindKey(ctx, index, key, 'N', 1);
        while (rc == 0 && ctx->currentRecord != std::int32_t(number)) {
            rc = KRF_ReadSequential(ctx, index, 1);
        }
        if (rc != 0) {
            return rc < 0 ? ST4I_WalkResult(rc, ST4_ERR_NO_DATA) : ST4_ERR_NO_DATA;
        }
    }
    return ST4_OK;
}

short selectStore(Select select, short handle)
{
    return select == Select::TrfStore ? ST4I_SelectTrfStore(handle) : ST4I_CheckProjectHandle(handle);
}

// First or last record of a code-list type (its kind `tag`) in index 1,
// whose keys begin with the kind's digit.
short positionOnCodeKind(ST4_RECTYPE type, std::uint8_t tag, int sequence, int slot)
{
    KRF_Context* ctx = ST4I_SlotContext(slot);
    char text[4];
    if (sequence == 3) {
        std::snprintf(text, sizeof text, "%u", unsigned(tag));
        const int found = KRF_FindKey(ctx, 1, text, 'S', 3);
        if (found < 0) {
            return ST4I_WalkResult(found, ST4_ERR_NO_DATA);
        }
    } else {
        std::snprintf(text, sizeof text, "%u", unsigned(tag + 1));
        const int found = KRF_FindKey(ctx, 1, text, 'S', 3);
        if (const short refused = ST4I_WalkResult(found); refused != ST4_OK) {
            return refused;
        }
        const int stepped = found >= 0 ? KRF_ReadSequential(ctx, 1, 2) : KRF_ReadSequential(ctx, 1, 4);
        if (stepped != 0) {
            return ST4I_WalkResult(stepped, ST4_ERR_NO_DATA);
        }
    }
    if (ST4I_ReadCurrentOf(type) != ST4_OK) {
        return ST4_ERR_NO_DATA;
    }
    return ST4I_CodeKeyOfImage(type)[0] == char('0' + tag) ? ST4_OK : ST4_ERR_NO_DATA;
}

// One step of the type's iteration in its read index; 0, 3346 at the end,
// 3334 when a read the system refused cut it short.
[[gnu::hot]] short step(ST4_RECTYPE type, int sequence)
{
    const int slot = ST4I_SessionSlot(type);
    const std::uint8_t tag = readTagOf(type);
    if (ST4I_CodeListType(type) && (sequence == 3 || sequence == 4) &&
        ST4I_Session().readIndex[std::size_t(type)] == 1) {
        return positionOnCodeKind(type, tag, sequence, slot);
    }
    return ST4I_UnlessRefused(ST4I_StepRecord(slot, sequence, type, tag), ST4_ERR_NO_DATA);
}

// The current record of the type's file into its image, with the parts the
// caller will own: the state the record was found in (Gone for none there or
// one of another type).
[[gnu::hot]] ST4I_RecordState readIndexedRecord(ST4_RECTYPE type)
{
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    if (ctx->currentRecord < 0) {
        return ST4I_RecordState::Gone;
    }
    if (const std::uint8_t tag = readTagOf(type); tag != 0) {
        if (const ST4I_RecordState state = ST4I_CurrentStateAs(ctx, tag); state != ST4I_RecordState::Present) {
            return state;
        }
    }
    const std::int32_t number = ctx->currentRecord;
    const short rc = hasParts(type) ? ST4I_CopyRecord(nullptr, type, 1) : ST4I_ReadCurrentOf(type);
    ctx->currentRecord = number;
    if (rc != ST4_OK) {
        return ST4I_UnreadState(ctx, -1);  // of the type's tag, or untagged
    }
    ST4I_SetImageNumber(type, number);
    return ST4I_RecordState::Present;
}

// The full filter test of a filtered type on its image; 0 for the others.
short testFilter(ST4_RECTYPE type)
{
    const void* image = ST4I_ImageRecord(type);
    switch (type) {
    case ST4_CODE_DESCRIPTOR::c_recordType: {
        // The intended use lives in the stored key text.
        ST4_CODE_DESCRIPTOR descriptor{};
        ST4I_CopyFromImage(ST4_CODE_DESCRIPTOR::c_recordType, &descriptor);
        return ST4I_TestCodeDescrFilter(descriptor, true, true);
    }
    case ST4_PNT_RESULTS::c_recordType: return ST4I_TestPntResFilter(*static_cast<const ST4_PNT_RESULTS*>(image), 0);
    case ST4_FEATURE_RESULTS::c_recordType:
        return ST4I_TestFeatResFilter(*static_cast<const ST4_FEATURE_RESULTS*>(image), 0);
    case ST4_APPLICATION::c_recordType: return ST4I_TestApplFilter(*static_cast<const ST4_APPLICATION*>(image), false);
    case ST4_REXA_MEASUREMENT::c_recordType:
        return ST4I_TestRexaMeasFilter(*static_cast<const ST4_REXA_MEASUREMENT*>(image), 0);
    default: return ST4_OK;
    }
}

// The key pre-test of a filtered type on the record its file stands on in
// the type's read index; 0 for the others.
short pretest(ST4_RECTYPE type)
{
    KRF_Context* file = ST4I_SlotContext(ST4I_SessionSlot(type));
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    void* image = ST4I_ImageRecord(type);
    switch (type) {
    case ST4_CODE_DESCRIPTOR::c_recordType:
        return ST4I_PretestCodeDescrFilter(file, index, *static_cast<ST4_CODE_DESCRIPTOR*>(image));
    case ST4_PNT_RESULTS::c_recordType:
        return ST4I_PretestPntResFilter(file, index, *static_cast<ST4_PNT_RESULTS*>(image));
    case ST4_FEATURE_RESULTS::c_recordType:
        return ST4I_PretestFeatResFilter(file, index, *static_cast<ST4_FEATURE_RESULTS*>(image));
    case ST4_APPLICATION::c_recordType:
        return ST4I_PretestApplFilter(file, index, *static_cast<ST4_APPLICATION*>(image));
    case ST4_REXA_MEASUREMENT::c_recordType:
        return ST4I_PretestRexaMeasFilter(file, index, *static_cast<ST4_REXA_MEASUREMENT*>(image));
    default: return ST4_OK;
    }
}

}  // namespace

int ST4I_PositionType(ST4_RECTYPE type)
{
    const ST4_RECTYPE* group = groupOf(type);
    return group != nullptr ? group[0] : -1;
}

namespace {

// ST4I_ReadRecord; with `stepping` for a caller that steps on from the
// record at once (next or previous): where the file still stands on it in
// the iteration's index, as the last step left it, the record is neither
// searched nor read (the step reads where it lands, and a step from a record
// another opener removed since lands on its neighbour all the same).
// `opened`: the caller opened the type's file in this call already.
[[gnu::hot]] short resumeIteration(ST4_RECTYPE type, const ST4_ITERATORSTATE* state, bool stepping, bool opened)
{
    if (state == nullptr || (state->recordNumber == 0 && state->indexNumber == 0)) {
        return ST4_OK;
    }
    if (state->recordNumber == 0) {
        setReadIndex(type, state->indexNumber);
        return ST4_OK;
    }
    const int positionType = ST4I_PositionType(type);
    if (positionType < 0) {
        return ST4_ERR_PARAMETER;
    }
    const int index = state->indexNumber;
    if (index == ST4I_AREA_INDEX || !fileHasIndex(type, index)) {
        // An area iteration keeps its place in its spatial query.
        setReadIndex(type, index);
        return ST4_ERR_NOT_FOUND;
    }
    // Every step returns to the iteration's own record: by its number, then
    // by its key in the index it steps on. Other operations on the file
    // (adds, updates, deletes, other iterations) may have moved the cursor.
    short rc = opened ? ST4_OK : ST4I_OpenFileSlot(ST4I_SessionSlot(type));
    if (rc != ST4_OK) {
        return rc;
    }
    if (stepping && standsOn(type, state->recordNumber, index)) {
        setReadIndex(type, index);
        return ST4_OK;
    }
    rc = returnTo(type, state->recordNumber, index);
    if (rc == ST4_OK) {
        ST4I_POSITION& p = ST4I_Session().positions[std::size_t(positionType)];
        p.recordNumber = state->recordNumber;
        p.indexNumber = std::uint16_t(index);
        imageKey(type, index, p.key);
    }
    // A record gone too: the step that follows goes by the iteration's own
    // index, not by the one another iteration of the file stepped on last.
    setReadIndex(type, index);
    return rc;
}

}  // namespace

short ST4I_ReadRecord(ST4_RECTYPE type, const void* /*record*/, const ST4_ITERATORSTATE* state)
{
    return resumeIteration(type, state, false, false);
}

short ST4I_SequenceAfterGone(ST4_RECTYPE type, const ST4_ITERATORSTATE& state, int& sequence)
{
    if (sequence != 1 && sequence != 2) {
        return ST4_OK;
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    const int index = state.indexNumber;
    // A damaged entry or a refused read on the way leaves the place of the
    // record gone unknown: a step from the first or the last record would
    // deliver again what the iteration delivered already.
    const auto known = [](ST4I_RecordState s) { return ST4I_AnswerFor(s, ST4_OK); };
    if (index == 19) {
        // A lookup of a missing number leaves the record-number index on the
        // next number that exists.
        ctx->currentRecord = std::int32_t(state.recordNumber);
        const ST4I_RecordState at = ST4I_StateOf(KRF_GetCurrentStatus(ctx));
        if (const short cut = known(at); cut != ST4_OK) {
            return cut;
        }
        if (sequence == 1 && at == ST4I_RecordState::Gone) {
            const ST4I_RecordState before = ST4I_StateOf(KRF_ReadSequential(ctx, 19, 2));
            if (const short cut = known(before); cut != ST4_OK) {
                return cut;
            }
            sequence = before == ST4I_RecordState::Present ? 1 : 3;
        }
        return ST4_OK;
    }
    const ST4I_POSITION& p = ST4I_Session().positions[std::size_t(ST4I_PositionType(type))];
    if (p.recordNumber != state.recordNumber || p.indexNumber != index) {
        return ST4_OK;  // its key is not known any more
    }
    // The index orders the entries of one key by their record numbers: the
    // first entry past the one gone is the first of a greater key, or of the
    // same key with a greater number.
    const auto onGoneKey = [&] {
        std::uint8_t at[sizeof p.key] = {};   // as the position's key, zeros past its length
        return KRF_GetCurrentKey(ctx, index, at, int(sizeof at)) == 0 && std::memcmp(at, p.key, sizeof at) == 0;
    };
    ST4I_RecordState past = ST4I_StateOf(KRF_FindKey(ctx, index, p.key, 'N', 3));
    while (past == ST4I_RecordState::Present && ctx->currentRecord < std::int32_t(state.recordNumber) &&
           onGoneKey()) {
        past = ST4I_StateOf(KRF_ReadSequential(ctx, index, 1));
    }
    if (const short cut = known(past); cut != ST4_OK) {
        return cut;
    }
    // Onto the neighbour on the side the step comes from; none there: the
    // step starts from the end of the index.
    if (sequence == 2) {
        sequence = past == ST4I_RecordState::Present ? 2 : 4;
        return ST4_OK;
    }
    const int onto = past == ST4I_RecordState::Present ? 2 : 4;
    const ST4I_RecordState before = ST4I_StateOf(KRF_ReadSequential(ctx, index, onto));
    if (const short cut = known(before); cut != ST4_OK) {
        return cut;
    }
    sequence = before == ST4I_RecordState::Present ? 1 : 3;
    return ST4_OK;
}

void ST4I_RecordPosition(ST4_RECTYPE type, std::uint32_t recordNumber, int index, int sequence)
{
    const int positionType = ST4I_PositionType(type);
    if (positionType < 0) {
        return;
    }
    ST4I_POSITION& p = ST4I_Session().positions[std::size_t(positionType)];
    p.recordNumber = recordNumber;
    p.indexNumber = std::uint16_t(index);
    p.lastSequence = sequence;
    if (index == ST4I_AREA_INDEX) {
        std::memset(p.key, 0, sizeof p.key);
        std::memcpy(p.key, &recordNumber, sizeof recordNumber);
    } else {
        imageKey(type, index, p.key);
    }
    setReadIndex(type, index);
}

void ST4I_ForgetPosition(ST4_RECTYPE type)
{
    const int positionType = ST4I_PositionType(type);
    if (positionType >= 0) {
        ST4I_Session().positions[std::size_t(positionType)].recordNumber = 0;
    }
}

short ST4I_EndFailedRead(ST4_RECTYPE type, const void* record, const ST4_ITERATORSTATE& saved,
                         ST4_ITERATORSTATE& state, short failure)
{
    ST4I_ForgetPosition(type);
    (void)ST4I_ReadRecord(type, record, &saved);  // the failure is the answer
    state = saved;
    return ST4I_UnlessRefused(failure, ST4_ERR_NO_DATA);
}

short ST4I_RestoreTablePosition(ST4_RECTYPE type)
{
    const short check = ST4I_CheckType(type);
    if (check != ST4_OK) {
        return check;
    }
    const bool listed = pointType(type) || type == ST4_SESSIONINFO::c_recordType ||
                        type == ST4_CODEGROUP::c_recordType || type == ST4_TRFSET::c_recordType ||
                        type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType ||
                        type == ST4_REFELLIPS::c_recordType || type == ST4_TRF_CONTROL::c_recordType;
    if (!listed) {
        return ST4_ERR_NOT_IMPLEMENTED;
    }
    const int index = ST4I_Session().readIndex[std::size_t(type)];
    const bool supported = index == 19 || (index == 1 && type != ST4_COORD::c_recordType) ||
                           (index == 3 && (type == ST4_COORD::c_recordType || type == ST4_PNTCOORD::c_recordType));
    if (!supported) {
        return ST4_ERR_BAD_INDEX;
    }
    const void* image = ST4I_ImageRecord(type);
    std::uint32_t number = 0;
    std::memcpy(&number, image, sizeof number);
    if (type == ST4_COORD::c_recordType) {
        number = ST4I_Session().images.point.ulTPntNum;
    } else if (type == ST4_SESSIONINFO::c_recordType) {
        number = ST4I_Session().images.sessionInfo.rec.usSessionNum;  // a 16-bit number
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SessionSlot(type));
    if (number == 0 || ctx->currentRecord == std::int32_t(number)) {
        return ST4_OK;
    }
    const short rc = returnTo(type, number, index);
    return pointType(type) && index == 19 ? rc : ST4_OK;
}

[[gnu::hot]] short ST4I_OpenTypeStore(short handle, ST4_RECTYPE type, bool& selected)
{
    selected = false;
    const ReadMember* member = memberOf(type);
    if (member == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    short rc = selectStore(member->select, handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (member->release && (rc = ST4I_EnsureTypeRelease(type)) != ST4_OK) {
        return rc;
    }
    selected = true;
    return ST4I_OpenFileSlot(ST4I_SessionSlot(type));
}

void ST4I_SetGroupReadIndex(ST4_RECTYPE type, int index)
{
    setReadIndex(type, index);
}

short ST4I_ReadTypeRecord(ST4_RECTYPE type)
{
    return ST4I_AnswerFor(readIndexedRecord(type), ST4_ERR_NO_DATA);
}

[[gnu::hot]] short ST4I_ReadTyped(short handle, ST4_RECTYPE type, void* record, int sequence, ST4_ITERATORSTATE& state,
                     std::uint32_t budget)
{
    const ReadMember* member = memberOf(type);
    if (member == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    bool selected = false;
    short rc = ST4I_OpenTypeStore(handle, type, selected);
    if (rc != ST4_OK) {
        // A file that is missing or will not open holds nothing to read;
        // coordinate-system files report why.
        return selected && (rc == ST4_ERR_NOT_FOUND_DB || member->select != Select::TrfStore) ? ST4_ERR_NO_DATA : rc;
    }
    const int slot = ST4I_SessionSlot(type);
    const ST4_ITERATORSTATE saved = state;
    short back = resumeIteration(type, &state, sequence == 1 || sequence == 2, true);
    if (back == ST4_ERR_NO_DATA) {
        if (const short after = ST4I_SequenceAfterGone(type, state, sequence); after != ST4_OK) {
            back = after;
        }
    }
    const bool filtered = type == ST4_CODE_DESCRIPTOR::c_recordType || type == ST4_PNT_RESULTS::c_recordType ||
                          type == ST4_FEATURE_RESULTS::c_recordType || type == ST4_APPLICATION::c_recordType ||
                          type == ST4_REXA_MEASUREMENT::c_recordType;
    RecordBudgetC records(budget);
    const int direction = sequence == 1 || sequence == 3 ? 1 : sequence == 2 || sequence == 4 ? 2 : 0;
    // Steps go on from a record gone (3346 from the resume), not from one
    // that could not be read there (3334): where the iteration stands is not
    // known then.
    rc = back == ST4_ERR_INVALID_DATA ? back
         : sequence != 0              ? step(type, sequence)
         : back == ST4_ERR_NOT_FOUND  ? ST4_OK
                                      : back;
    while (rc == ST4_OK) {
        // A record that its key already rejects is not read.
        const bool keyRejects = filtered && pretest(type) != ST4_OK;
        if (keyRejects) {
            ST4I_SetImageNumber(type, ST4I_SlotContext(slot)->currentRecord);
        } else {
            const ST4I_RecordState read = readIndexedRecord(type);
            if (read == ST4I_RecordState::Damaged && type == ST4_CODE_DESCRIPTOR::c_recordType) {
                // A damaged code descriptor is passed over like one the
                // filter rejects: one damaged entry does not hide the rest of
                // the code list.
                ST4I_SetImageNumber(type, ST4I_SlotContext(slot)->currentRecord);
            } else if ((rc = ST4I_AnswerFor(read, ST4_ERR_NO_DATA)) != ST4_OK || !filtered ||
                       testFilter(type) == ST4_OK) {
                break;
            }
        }
        if (records.isUsedUp()) {
            // The caller gets the record examined last, whole.
            const short whole = keyRejects ? ST4I_AnswerFor(readIndexedRecord(type), ST4_ERR_NO_DATA) : ST4_OK;
            rc = whole != ST4_OK && type != ST4_CODE_DESCRIPTOR::c_recordType ? whole : ST4_ERR_BUDGET;
            break;
        }
        if (!keyRejects && hasParts(type)) {
            (void)ST4I_FreeBlobs(handle, type, ST4I_ImageRecord(type), 1);
        }
        rc = direction != 0 ? step(type, direction) : ST4_ERR_NO_DATA;
    }
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        return ST4I_EndFailedRead(type, record, saved, state, rc);
    }
    const std::int32_t number = ST4I_SlotContext(slot)->currentRecord;
    state.recordNumber = std::uint32_t(number);
    state.indexNumber = std::uint16_t(ST4I_Session().readIndex[std::size_t(type)]);
    ST4I_RecordPosition(type, state.recordNumber, state.indexNumber, sequence);
    ST4I_CopyFromImage(type, record);
    return rc;
}

std::atomic<ST4_RECTYPE> g_ST4I_CountedType{0};
std::atomic<unsigned long> g_ST4I_CountedFinds{0};
std::atomic<unsigned long> g_ST4I_CountedReads{0};

void ST4_CountReadsOf(ST4_RECTYPE type)
{
    g_ST4I_CountedType.store(0, std::memory_order_relaxed);
    g_ST4I_CountedFinds.store(0, std::memory_order_relaxed);
    g_ST4I_CountedReads.store(0, std::memory_order_relaxed);
    g_ST4I_CountedType.store(type, std::memory_order_relaxed);
}

ST4_READCOUNTS ST4_CountedReads()
{
    return ST4_READCOUNTS{g_ST4I_CountedFinds.load(std::memory_order_relaxed),
                          g_ST4I_CountedReads.load(std::memory_order_relaxed)};
}

// ST4_Read overloads.
#define ST4_READ_TYPED(Record)                                                                                     \
    short ST4_Read(short handle, Record& record, ST4_ITERATORSTATE& state, ST4_SEQUENCE sequence,                  \
                   unsigned long budget)                                                                           \
    {                                                                                                              \
        constexpr ST4_RECTYPE type = Record::c_recordType;                                                         \
        ST4I_CountCall(type, g_ST4I_CountedReads);                                                                 \
        return ST4I_ReadTyped(handle, type, &record, sequence, state, std::uint32_t(budget));                      \
    }
ST4_READ_TYPED(ST4_FREECODE)
ST4_READ_TYPED(ST4_CODEGROUP)
ST4_READ_TYPED(ST4_CODE_DESCRIPTOR)
ST4_READ_TYPED(ST4_ATTRIB_DESCRIPTOR)
ST4_READ_TYPED(ST4_CODE_INSTANCE)
ST4_READ_TYPED(ST4_ATTRIB_INSTANCE)
ST4_READ_TYPED(ST4_PNT_RESULTS)
ST4_READ_TYPED(ST4_APPLICATION)
ST4_READ_TYPED(ST4_VECTOR)
ST4_READ_TYPED(ST4_REXA_CORRECTION)
ST4_READ_TYPED(ST4_INSTRUMENT_INFO)
ST4_READ_TYPED(ST4_INSTRUMENT_SETUP)
ST4_READ_TYPED(ST4_REXA_MEASUREMENT)
ST4_READ_TYPED(ST4_REXA_CALIBRATION)
ST4_READ_TYPED(ST4_REFELLIPS)
ST4_READ_TYPED(ST4_GEOIDMODEL)
ST4_READ_TYPED(ST4_TESSEL)
ST4_READ_TYPED(ST4_MAPPRJ)
ST4_READ_TYPED(ST4_TRANSFORM)
ST4_READ_TYPED(ST4_TRF_CONTROL)
ST4_READ_TYPED(ST4_TRFSET)
ST4_READ_TYPED(ST4_FEATURERELATION)
ST4_READ_TYPED(ST4_FEATURE_RESULTS)
ST4_READ_TYPED(ST4_ROAD_STATIONING)
ST4_READ_TYPED(ST4_ROAD_STATION_EQUATION)
ST4_READ_TYPED(ST4_ATTACHMENT)
ST4_READ_TYPED(ST4_GPS_REFERENCESTATION)
#undef ST4_READ_TYPED

short ST4_Read(short handle, ST4_SESSIONINFO& record, ST4_SEQUENCE sequence)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_SESSIONS) != ST4_OK) {
        return ST4_ERR_NO_DATA;
    }
    if (sequence != ST4_SEQ_CURRENT) {
        if (const short stepped = ST4I_StepRecord(ST4I_SLOT_SESSIONS, sequence, ST4_SESSIONINFO::c_recordType, 0);
            stepped != ST4_OK) {
            return ST4I_UnlessRefused(stepped, ST4_ERR_NO_DATA);
        }
    }
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_SESSIONS);
    if (ctx->currentRecord < 0) {
        return ST4_ERR_NO_DATA;
    }
    const std::int32_t number = ctx->currentRecord;
    if ((rc = ST4I_ReadCurrentOf(ST4_SESSIONINFO::c_recordType)) != ST4_OK) {
        return rc;
    }
    ctx->currentRecord = number;
    ST4I_Session().images.sessionInfo.rec.usSessionNum = std::uint16_t(number);
    record = ST4I_Session().images.sessionInfo.rec;
    return ST4_OK;
}

short ST4_ReadMDBRecord(short handle, const ST4_MDB_RECNUM& link, SDI::GPSMeasDataImplC* data, std::uint32_t owner)
{
    const short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA block{};
    std::string prefix = ST4I_Session().namePrefix;
    if (!prefix.empty() && prefix.back() == '.') {
        prefix.pop_back();
    }
    std::snprintf(block.filePath, sizeof block.filePath, "%s%s", ST4I_Session().directory, prefix.c_str());
    std::snprintf(block.fileExtension, sizeof block.fileExtension, "%.4s", link.acMdbTag);
    block.recordOffset = link.ulMdbRecNum;
    auto read = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfReadMdbPointRecord();
    const int outcome = read != nullptr ? read(data, block) : -1;
    if (outcome == SDI::NexoMdbInterface::READ_NOT_THERE ||
        (outcome == 0 && owner != 0 && block.pointValue != 0 && block.pointValue != owner)) {
        return ST4_ERR_NOT_FOUND;
    }
    return outcome == 0 ? ST4_OK : ST4_ERR_NO_DATA;
}
