// The ST4_Find family: positioning an iteration of a record type on a key
// (record number, an index of its file, a name, a name and a time) or, for
// points, on an area or the nearest points of a quad tree.
#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Read.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How a key positions its type's file.
enum class KeyKind {
    Number,    // the record number (index 19)
    Index,     // a field, or fields, of an index of the file
    Name,      // the name key of code-list and coordinate-system records
    NameTime,  // the name, then the time among records of that name
};

// Ties one pair of record type and key to a search method. For Name and NameTime rows the index
// only becomes the type's read index and the iterator's index number; the search itself goes
// through ST4I_CheckUnique.
struct KeyRow {
    ST4_RECTYPE type;
    ST4_KEYTYPE key;
    KeyKind kind;
    int index;
};

// A pair that has no row here is refused with ST4_ERR_INVALID_KEY. The type has to be part of the
// lookup because keys are shared: ST4_KEY_APPL_TIME is index 3 for ST4_PNT_RESULTS but index 2 for
// ST4_REXA_MEASUREMENT, and ST4_KEY_TRF_NUMBER is a Number key for ST4_TRANSFORM but a Name key
// for ST4_TRF_CONTROL. The point types have no rows; findPoint chooses their index itself.
constexpr KeyRow kKeys[] = {
    {ST4_SESSIONINFO::c_recordType, ST4_KEY_SESSION_NAME, KeyKind::Index, 1},
    {ST4_SESSIONINFO::c_recordType, ST4_KEY_SESSION_NUMBER, KeyKind::Number, 19},
    {ST4_CODEGROUP::c_recordType, ST4_KEY_CODEGROUP_NUMBER, KeyKind::Number, 19},
    {ST4_CODEGROUP::c_recordType, ST4_KEY_CODEGROUP_NAME, KeyKind::Name, 1},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_NUMBER, KeyKind::Number, 19},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_CODE, KeyKind::Name, 1},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_DESCRIPTION, KeyKind::Index, 4},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_USAGE_TIME, KeyKind::Index, 5},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_SHORTCUT, KeyKind::Index, 2},
    {ST4_CODE_DESCRIPTOR::c_recordType, ST4_KEY_CODEDESCR_GROUP, KeyKind::Index, 6},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, ST4_KEY_ATTRDESCR_NUMBER, KeyKind::Number, 19},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, ST4_KEY_ATTRDESCR_CODEDESCR, KeyKind::Index, 2},
    {ST4_FREECODE::c_recordType, ST4_KEY_FREECODE_NUMBER, KeyKind::Number, 19},
    {ST4_FREECODE::c_recordType, ST4_KEY_FREECODE_TIME, KeyKind::Index, 3},
    {ST4_FREECODE::c_recordType, ST4_KEY_FREECODE_APPL_TIME, KeyKind::Index, 2},
    {ST4_PNT_RESULTS::c_recordType, ST4_KEY_PNTRES_NUMBER, KeyKind::Number, 19},
    {ST4_PNT_RESULTS::c_recordType, ST4_KEY_PNTRES_POINT, KeyKind::Index, 1},
    {ST4_PNT_RESULTS::c_recordType, ST4_KEY_PNTRES_APPL_ROLE, KeyKind::Index, 2},
    {ST4_PNT_RESULTS::c_recordType, ST4_KEY_APPL_TIME, KeyKind::Index, 3},
    {ST4_APPLICATION::c_recordType, ST4_KEY_APPL_NUMBER, KeyKind::Number, 19},
    {ST4_APPLICATION::c_recordType, ST4_KEY_APPL_TYPE, KeyKind::Index, 1},
    {ST4_APPLICATION::c_recordType, ST4_KEY_APPL_CREATION_TIME, KeyKind::Index, 2},
    {ST4_VECTOR::c_recordType, ST4_KEY_VECTOR_NUMBER, KeyKind::Number, 19},
    {ST4_VECTOR::c_recordType, ST4_KEY_VECTOR_ID, KeyKind::Index, 1},
    {ST4_REXA_CORRECTION::c_recordType, ST4_KEY_REXACORR_NUMBER, KeyKind::Number, 19},
    {ST4_INSTRUMENT_INFO::c_recordType, ST4_KEY_INSTRINFO_NUMBER, KeyKind::Number, 19},
    {ST4_INSTRUMENT_SETUP::c_recordType, ST4_KEY_INSTRSETUP_NUMBER, KeyKind::Number, 19},
    {ST4_REXA_CALIBRATION::c_recordType, ST4_KEY_REXACALIB_NUMBER, KeyKind::Number, 19},
    {ST4_GPS_REFERENCESTATION::c_recordType, ST4_KEY_REFSTATION_NUMBER, KeyKind::Number, 19},
    {ST4_GPS_REFERENCESTATION::c_recordType, ST4_KEY_REFSTATION_ID, KeyKind::Index, 1},
    {ST4_REXA_MEASUREMENT::c_recordType, ST4_KEY_REXAMEAS_NUMBER, KeyKind::Number, 19},
    {ST4_REXA_MEASUREMENT::c_recordType, ST4_KEY_REXAMEAS_POINT, KeyKind::Index, 1},
    {ST4_REXA_MEASUREMENT::c_recordType, ST4_KEY_APPL_TIME, KeyKind::Index, 2},
    {ST4_CODE_INSTANCE::c_recordType, ST4_KEY_CODEINST_NUMBER, KeyKind::Number, 19},
    {ST4_CODE_INSTANCE::c_recordType, ST4_KEY_CODEINST_DESCR, KeyKind::Index, 1},
    {ST4_CODE_INSTANCE::c_recordType, ST4_KEY_CODEINST_OWNER, KeyKind::Index, 2},
    {ST4_CODE_INSTANCE::c_recordType, ST4_KEY_CODEINST_EDIT_TIME, KeyKind::Index, 3},
    {ST4_ATTRIB_INSTANCE::c_recordType, ST4_KEY_ATTRINST_NUMBER, KeyKind::Number, 19},
    {ST4_ATTRIB_INSTANCE::c_recordType, ST4_KEY_ATTRINST_CODEINST, KeyKind::Index, 1},
    {ST4_FEATURERELATION::c_recordType, ST4_KEY_FEATURE_REL_NUMBER, KeyKind::Number, 19},
    {ST4_FEATURERELATION::c_recordType, ST4_KEY_FEATURE_REL_CHILD, KeyKind::Index, 5},
    {ST4_FEATURERELATION::c_recordType, ST4_KEY_FEATURE_REL_PARENT_SEQUENCE, KeyKind::Index, 6},
    {ST4_FEATURE_RESULTS::c_recordType, ST4_KEY_FEATURE_RES_NUMBER, KeyKind::Number, 19},
    {ST4_FEATURE_RESULTS::c_recordType, ST4_KEY_FEATURE_RES_FEATURE, KeyKind::Index, 1},
    {ST4_FEATURE_RESULTS::c_recordType, ST4_KEY_FEATURE_RES_APPL_ROLE, KeyKind::Index, 2},
    {ST4_FEATURE_RESULTS::c_recordType, ST4_KEY_APPL_TIME, KeyKind::Index, 3},
    {ST4_ROAD_STATIONING::c_recordType, ST4_KEY_ROADSTAT_NUMBER, KeyKind::Number, 19},
    {ST4_ROAD_STATIONING::c_recordType, ST4_KEY_ROADSTAT_LINE_STATION, KeyKind::Index, 1},
    {ST4_ROAD_STATIONING::c_recordType, ST4_KEY_ROADSTAT_LINE_SEGMENT, KeyKind::Index, 2},
    {ST4_ROAD_STATION_EQUATION::c_recordType, ST4_KEY_ROADEQ_NUMBER, KeyKind::Number, 19},
    {ST4_ROAD_STATION_EQUATION::c_recordType, ST4_KEY_ROADEQ_CLINE, KeyKind::Index, 3},
    {ST4_ATTACHMENT::c_recordType, ST4_KEY_ATTACH_NUMBER, KeyKind::Number, 19},
    {ST4_ATTACHMENT::c_recordType, ST4_KEY_ATTACH_IDENTIFIER, KeyKind::Index, 1},
    {ST4_TRFSET::c_recordType, ST4_KEY_TRFSET_NUMBER, KeyKind::Number, 19},
    {ST4_TRFSET::c_recordType, ST4_KEY_TRFSET_NAME, KeyKind::Name, 1},
    {ST4_TRFSET::c_recordType, ST4_KEY_TRFSET_NAME_TIME, KeyKind::NameTime, 1},
    {ST4_TRANSFORM::c_recordType, ST4_KEY_TRF_NUMBER, KeyKind::Number, 19},
    {ST4_TRANSFORM::c_recordType, ST4_KEY_TRF_NAME, KeyKind::Name, 1},
    {ST4_TRANSFORM::c_recordType, ST4_KEY_TRF_NAME_TIME, KeyKind::NameTime, 1},
    {ST4_MAPPRJ::c_recordType, ST4_KEY_MAPPRJ_NUMBER, KeyKind::Number, 19},
    {ST4_MAPPRJ::c_recordType, ST4_KEY_MAPPRJ_NAME, KeyKind::Name, 1},
    {ST4_MAPPRJ::c_recordType, ST4_KEY_MAPPRJ_NAME_TIME, KeyKind::NameTime, 1},
    {ST4_REFELLIPS::c_recordType, ST4_KEY_ELLIPSOID_NUMBER, KeyKind::Number, 19},
    {ST4_REFELLIPS::c_recordType, ST4_KEY_ELLIPSOID_NAME, KeyKind::Name, 1},
    {ST4_REFELLIPS::c_recordType, ST4_KEY_ELLIPSOID_NAME_TIME, KeyKind::NameTime, 1},
    {ST4_GEOIDMODEL::c_recordType, ST4_KEY_GEOID_NUMBER, KeyKind::Number, 19},
    {ST4_GEOIDMODEL::c_recordType, ST4_KEY_GEOID_NAME, KeyKind::Name, 1},
    {ST4_TRF_CONTROL::c_recordType, ST4_KEY_TRFCONTROL_NUMBER, KeyKind::Number, 19},
    {ST4_TRF_CONTROL::c_recordType, ST4_KEY_TRF_NUMBER, KeyKind::Name, 1},
    {ST4_TESSEL::c_recordType, ST4_KEY_TESSEL_NUMBER, KeyKind::Number, 19},
    {ST4_TESSEL::c_recordType, ST4_KEY_TESSEL_NAME, KeyKind::Name, 1},
};

// The result points into the constant table, so it stays valid for the whole run; null means the
// type does not offer the key.
const KeyRow* keyOf(ST4_RECTYPE type, ST4_KEYTYPE key)
{
    for (const KeyRow& row : kKeys) {
        if (row.type == type && row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

// Types for which findTyped may read on to a neighbour when the record number asked for is not
// there. For other types a failed positioning ends the search, unless an active filter takes over.
bool fallbackType(ST4_RECTYPE type)
{
    switch (type) {
    case ST4_FEATURERELATION::c_recordType:
    case ST4_REXA_CORRECTION::c_recordType:
    case ST4_INSTRUMENT_INFO::c_recordType:
    case ST4_INSTRUMENT_SETUP::c_recordType:
    case ST4_REXA_CALIBRATION::c_recordType:
    case ST4_CODE_INSTANCE::c_recordType:
    case ST4_ATTRIB_INSTANCE::c_recordType:
    case ST4_ROAD_STATIONING::c_recordType:
    case ST4_ROAD_STATION_EQUATION::c_recordType:
    case ST4_GPS_REFERENCESTATION::c_recordType:
    case ST4_ATTACHMENT::c_recordType: return true;
    default:
        return false;
    }
}

// Only the types with a stored filter of their own are listed; the others answer false and take
// the unfiltered way through findTyped.
bool filterActive(ST4_RECTYPE type)
{
    const ST4I_FILTERAREA& f = ST4I_Filters();
    switch (type) {
    case ST4_CODE_DESCRIPTOR::c_recordType: return f.codeDescriptor.active != 0;
    case ST4_PNT_RESULTS::c_recordType: return f.pointResults.active != 0;
    case ST4_FEATURE_RESULTS::c_recordType: return f.featureResults.active != 0;
    case ST4_APPLICATION::c_recordType: return f.application.active != 0;
    case ST4_REXA_MEASUREMENT::c_recordType: return f.measurement.active != 0;
    default: return false;
    }
}

// Kinds of zero or below become 0, which callers read as "no tag": the record status is then asked
// with -1, and the step to the first record of the type is left out.
std::uint8_t findTagOf(ST4_RECTYPE type)
{
    const int kind = ST4I_TypeInfo(type)->kind;
    return std::uint8_t(kind > 0 ? kind : 0);
}

// Text keys are cut to what their field keeps.
void cutTextKey(ST4_RECTYPE type, void* record)
{
    // Writes the terminator into the caller's own structure, so an overlong key comes back
    // shortened: at most 48 characters of a vector id and 96 of a description remain.
    if (type == ST4_VECTOR::c_recordType) {
        static_cast<ST4_VECTOR*>(record)->szVectorId[48] = 0;
    } else if (type == ST4_CODE_DESCRIPTOR::c_recordType) {
        static_cast<ST4_CODE_DESCRIPTOR*>(record)->szDescription[96] = 0;
    }
}

// The key of `index` built from the caller's structure; the type's image
// is given back as it was.
void structureKey(ST4_RECTYPE type, const void* record, int index, std::uint8_t (&key)[256])
{
    // Raw bytes: the feature image's payload pointer is the same before and
    // after, no feature being keyed here.
    std::vector<std::uint8_t> saved(sizeof(ST4I_IMAGES));
    // The key is built through the session's shared images, so all of them are saved first.
    // Without this, a search would overwrite the record that an earlier read left there.
    std::memcpy(saved.data(), static_cast<const void*>(&ST4I_Session().images), saved.size());
    ST4I_CopyIntoImage(type, record);
    ST4I_BindSession(ST4I_Session());
    // Zeroing gives the bytes behind the last key field a defined value, whatever length the index
    // has.
    std::memset(key, 0, sizeof key);
    (void)KRF_GetFieldValue(ST4I_SlotContext(ST4I_SessionSlot(type)), index, ST4I_FieldList(type), -1, key);
    std::memcpy(static_cast<void*>(&ST4I_Session().images), saved.data(), saved.size());
}

// Puts the file of the type on the key; 0 positioned on a record of the
// type (read into its image), 3347 nothing there, 3334 found but unreadable.
short positionByKey(const KeyRow& row, void* record, int comparison)
{
    const ST4_RECTYPE type = row.type;
    const int slot = ST4I_SessionSlot(type);
    KRF_Context* ctx = ST4I_SlotContext(slot);
    const std::uint8_t tag = findTagOf(type);
    switch (row.kind) {
    case KeyKind::Number: {
        // Coordinate-system types are looked up by ST4I_FindRecordByKey and skip the number checks
        // and the tag test below.
        if (ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS)) {
            return ST4I_NotFoundUnlessRefused(ST4I_FindRecordByKey(type, record));
        }
        // The context holds record numbers as signed 32-bit values, so 0x80000000 and above would
        // turn negative; 0 names no record. Both are answered without touching the file.
        const std::uint32_t number = ST4I_RecordKey(type, record);
        if (number == 0 || number > 0x7fffffffu) {
            return ST4_ERR_NOT_FOUND;
        }
        // Not there, or of another type, by its status: one that is there but
        // cannot be read is a refused read.
        if (const short there = ST4I_RecordStatus(ctx, std::int32_t(number), tag != 0 ? tag : -1);
            there != ST4_OK) {
            return there;
        }
        if (ST4I_ReadCurrentOf(type) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        // The number is set again after the read, so the context stands on the keyed record
        // whatever the read left there. The image gets the number too, since later steps take it
        // from there.
        ctx->currentRecord = std::int32_t(number);
        ST4I_SetImageNumber(type, std::int32_t(number));
        return ST4_OK;
    }
    case KeyKind::Name:
        // Every status of the name search other than ST4_OK is reported as not found.
        return ST4I_CheckUnique(type, record, comparison) == ST4_OK ? ST4_OK : ST4_ERR_NOT_FOUND;
    case KeyKind::NameTime: {
        if (ST4I_CheckUnique(type, record, comparison) != ST4_OK) {
            return ST4_ERR_NOT_FOUND;
        }
        // Time and name are taken out before the read below, because that read is handed the
        // caller's record.
        const double wanted = ST4I_NamedCoordSysTime(type, record);
        const std::string name = ST4I_NamedCoordSysName(type, record);
        // The name search leaves the index past the names it compared:
        // back onto the record it found before stepping on.
        const ST4_ITERATORSTATE found{std::uint32_t(ctx->currentRecord), 1};
        if (const short back = ST4I_ReadRecord(type, record, &found); back != ST4_OK) {
            return ST4I_UnlessRefused(back, ST4_ERR_NOT_FOUND);
        }
        // Walks the records of one name until the time matches exactly; the comparison has no say
        // in the time. With A/10, A/20 and B/5 stored, A at 20 takes one step and succeeds, while
        // A at 30 steps on to B and ends as not found.
        while (ST4I_NamedCoordSysTime(type, ST4I_ImageRecord(type)) != wanted) {
            if (const short stepped = ST4I_StepRecord(slot, 1, type, tag); stepped != ST4_OK) {
                return stepped;
            }
            if (ST4I_ReadCurrentOf(type) != ST4_OK) {
                return ST4_ERR_INVALID_DATA;  // a record the step landed on
            }
            // The name is tested before the loop looks at the time again; otherwise a record of
            // the next name with the same time would be accepted.
            if (name != ST4I_NamedCoordSysName(type, ST4I_ImageRecord(type))) {
                return ST4_ERR_NOT_FOUND;
            }
            ST4I_SetImageNumber(type, ctx->currentRecord);
        }
        return ST4_OK;
    }
    case KeyKind::Index:
        break;
    }
    // The cut has to come before the key is built, so that an overlong text is searched in the
    // length its field can hold.
    cutTextKey(type, record);
    std::uint8_t key[256];
    structureKey(type, record, row.index, key);
    const short found = ST4I_SearchResult(KRF_FindKey(ctx, row.index, key, 'N', comparison));
    if (found != ST4_OK) {
        return found;
    }
    // Several types share the file: on to the first record of this one. A
    // record whose tag cannot be read is taken for no other type's.
    if (const short onType = tag == 0 ? ST4_OK : ST4I_StepToTag(ctx, row.index, 1, tag); onType != ST4_OK) {
        return onType;
    }
    // Remembered after the step to the right type and put back after the read, because callers
    // take the record number from the context.
    const std::int32_t number = ctx->currentRecord;
    if (ST4I_ReadCurrentOf(type) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    ctx->currentRecord = number;
    ST4I_SetImageNumber(type, number);
    return ST4_OK;
}

// The sequence a fallback or filtered re-read steps with.
int onwardSequence(int comparison, bool equalGoesForward)
{
    // Sequence 1 goes forward and 2 backward. Greater comparisons go forward and less ones
    // backward; an equal one goes forward only if the caller asks for it, so ST4_COMP_EQUAL gives
    // 1 with equalGoesForward set and 2 without.
    if (comparison == ST4_COMP_GREATER || comparison == ST4_COMP_GREATER_EQUAL) {
        return 1;
    }
    return comparison == ST4_COMP_EQUAL && equalGoesForward ? 1 : 2;
}

// Tells whether a filtered read that moved on is still at the key asked for. Times count as equal
// within 1e-6, so 100.0000005 matches 100.0. ST4_KEY_CODEDESCR_CODE has no case and falls to the
// default, which accepts the record.
bool sameDescriptorKey(const ST4_CODE_DESCRIPTOR& found, const ST4_CODE_DESCRIPTOR& wanted, ST4_KEYTYPE key)
{
    switch (key) {
    case ST4_KEY_CODEDESCR_DESCRIPTION: return std::strcmp(found.szDescription, wanted.szDescription) == 0;
    case ST4_KEY_CODEDESCR_USAGE_TIME: return std::abs(found.dUsageTime - wanted.dUsageTime) < 1e-6;
    case ST4_KEY_CODEDESCR_SHORTCUT: return found.ulShortcut == wanted.ulShortcut;
    case ST4_KEY_CODEDESCR_GROUP: return found.ulGroupNum == wanted.ulGroupNum;
    case ST4_KEY_CODEDESCR_NUMBER: return found.ulCodeDescrNum == wanted.ulCodeDescrNum;
    default: return true;
    }
}

// Positions the file by the key's row, then takes one of three ways: through the filter if one is
// active, reading on from a missing number for some types, or a plain read of the record found.
// The budget counts only on the filtered way. On success the key's index stays the type's read
// index, so following reads continue along it.
short findTyped(short handle, ST4_RECTYPE type, void* record, std::size_t size, ST4_ITERATORSTATE& state,
                ST4_KEYTYPE key, ST4_COMPTYPE comparison, std::uint32_t budget)
{
    bool selected = false;
    const short opened = ST4I_OpenTypeStore(handle, type, selected);
    // As long as no store was selected, the status goes back unchanged; the translation below
    // applies only after that point.
    if (!selected) {
        return opened;
    }
    const bool coordSys = ST4I_TypeInSlot(type, ST4I_SLOT_COORDSYS);
    if (opened != ST4_OK) {
        // For ordinary types a store that does not open counts as having no records.
        // Coordinate-system types keep their own status, except that ST4_ERR_NOT_FOUND_DB also
        // becomes not found.
        return !coordSys || opened == ST4_ERR_NOT_FOUND_DB ? ST4_ERR_NOT_FOUND : opened;
    }
    // Tested before the read index is changed, so an invalid key leaves the iteration as it was.
    const KeyRow* row = keyOf(type, key);
    if (row == nullptr) {
        return ST4_ERR_INVALID_KEY;
    }
    // The old read index is kept for notFound, which puts it back when the search fails.
    const int restore = ST4I_Session().readIndex[std::size_t(ST4I_PositionType(type))];
    ST4I_SetGroupReadIndex(type, row->index);
    state.indexNumber = std::uint16_t(row->index);
    // A byte copy of the request, since the reads below overwrite the record. It serves to compare
    // the key afterwards and to give the caller's values back.
    std::vector<std::uint8_t> wanted(static_cast<std::uint8_t*>(record), static_cast<std::uint8_t*>(record) + size);
    const short positioned = positionByKey(*row, record, comparison);
    // Only Index rows count here. A code descriptor whose number or name was not found may still
    // go through the filter below.
    const bool keySearchFailed = positioned != ST4_OK && row->kind == KeyKind::Index;
    // The common way out of a failed search: the iterator names no record, the former read index
    // is back and the remembered position is dropped, so a later read does not continue from a
    // half-finished search.
    const auto notFound = [&](short result) {
        state.recordNumber = 0;
        ST4I_SetGroupReadIndex(type, restore);
        ST4I_ForgetPosition(type);
        return result;
    };
    if (filterActive(type) && (positioned == ST4_OK || type == ST4_CODE_DESCRIPTOR::c_recordType) && !keySearchFailed) {
        // The record at the key, or the nearest one after (before) it that
        // passes the filter.
        state.recordNumber = 0;
        // Sequence 0 tries the record at the key first. Only if that gives nothing, for example
        // because the filter rejects it, does the second read move on in the direction of the
        // comparison.
        short rc = ST4I_ReadTyped(handle, type, record, 0, state, budget);
        if (rc != ST4_OK) {
            rc = ST4I_ReadTyped(handle, type, record,
                                onwardSequence(comparison, type == ST4_CODE_DESCRIPTOR::c_recordType), state, budget);
        }
        // Moving on can leave the key. If shortcut 5 is wanted, its record is filtered out and the
        // next one passing has shortcut 7, then the caller's structure is restored and the result
        // is not found.
        if (rc == ST4_OK && type == ST4_CODE_DESCRIPTOR::c_recordType && comparison == ST4_COMP_EQUAL &&
            !sameDescriptorKey(*static_cast<ST4_CODE_DESCRIPTOR*>(record),
                               *reinterpret_cast<const ST4_CODE_DESCRIPTOR*>(wanted.data()), key)) {
            std::memcpy(record, wanted.data(), size);
            rc = ST4_ERR_NOT_FOUND;
        }
        // A spent budget is passed on without the clean-up of notFound, so the iterator keeps what
        // the read put into it.
        return rc == ST4_OK || rc == ST4_ERR_BUDGET ? rc : notFound(ST4_ERR_NOT_FOUND);
    }
    if (positioned != ST4_OK) {
        // The fallback types have only Number and Index rows, so what remains is a record number
        // with an ordering comparison. If number 7 is missing, ST4_COMP_GREATER reads on, while
        // ST4_COMP_EQUAL ends as not found.
        const bool readOn = fallbackType(type) && !keySearchFailed &&
                            !(row->kind == KeyKind::Number && comparison == ST4_COMP_EQUAL);
        if (!readOn) {
            return notFound(ST4I_UnlessRefused(positioned, ST4_ERR_NOT_FOUND));
        }
        int sequence = comparison == ST4_COMP_EQUAL ? 0 : onwardSequence(comparison, false);
        // Number 0 is no record to step forward from, so the read uses sequence 3 instead of 1.
        if (sequence == 1 && ST4I_RecordKey(type, record) == 0) {
            sequence = 3;
        }
        return ST4I_ReadTyped(handle, type, record, sequence, state, 0) == ST4_OK ? ST4_OK
                                                                                  : notFound(ST4_ERR_INVALID_DATA);
    }
    // The plain way: the number is held across the read and put back, then goes into the iterator
    // and the remembered position, from which the next read of the type continues.
    const int slot = ST4I_SessionSlot(type);
    const std::int32_t number = ST4I_SlotContext(slot)->currentRecord;
    if (ST4I_ReadTypeRecord(type) != ST4_OK) {
        return notFound(ST4_ERR_INVALID_DATA);
    }
    ST4I_SlotContext(slot)->currentRecord = number;
    state.recordNumber = std::uint32_t(number);
    ST4I_RecordPosition(type, state.recordNumber, row->index, 0);
    // The record is handed over last, after the read has succeeded and the position is set.
    ST4I_CopyFromImage(type, record);
    return ST4_OK;
}

// ---- points -----------------------------------------------------------


// Which quad tree an area of a coordinate class and system kind searches.
int treeOfPair(std::uint8_t coordClass, std::uint8_t coordSysKind)
{
    // Class 0 with kind 2 gives tree 0, and classes 1 and 2 with kind 3 give trees 1 and 2. Any
    // other pair has no tree and gives -1, which areaSearch refuses.
    if (coordClass == 0 && coordSysKind == 2) {
        return 0;
    }
    if (coordSysKind == 3 && (coordClass == 1 || coordClass == 2)) {
        return coordClass;
    }
    return -1;
}

// Takes its request from the stored point filter, not from the caller's record: the first
// rectangle, the nearest-point sort, or both. It reads no point; success means that the iterator
// and the remembered position name the first hit, while the caller's record is unchanged.
short areaSearch(ST4_RECTYPE type, ST4_ITERATORSTATE& state, int restore)
{
    ST4I_SetGroupReadIndex(type, ST4I_AREA_INDEX);
    state.indexNumber = ST4I_AREA_INDEX;
    const ST4_PNTFILTER& f = ST4I_Filters().point.filter;
    const ST4_FILTERRECT& area = f.astRects[0];
    const bool areaUsed = area.lActive != 0;
    const bool nearest = f.stSort.usSortActive != 0;
    // Area and sort have to agree on one tree. Area pair (1,3) gives tree 1; a sort pair (2,3)
    // would need tree 2, so the result is -1 and the search fails. The sort chooses the tree alone
    // only if no area is active; an active area without a tree is not replaced by it.
    int tree = areaUsed ? treeOfPair(area.ucCoordClass, area.ucCoordSysKind) : -1;
    if (nearest) {
        const int nearTree = treeOfPair(f.stSort.ucSortCoordClass, f.stSort.ucSortCoordSysKind);
        if (tree >= 0 && nearTree != tree) {
            tree = -1;
        } else if (tree < 0 && !areaUsed) {
            tree = nearTree;
        }
    }
    // The read index was already switched to the area index above, so each failure from here on
    // has to put it back.
    const auto fail = [&](short result) {
        state.recordNumber = 0;
        ST4I_SetGroupReadIndex(type, restore);
        ST4I_ForgetPosition(type);
        return result;
    };
    if (tree < 0) {
        return fail(ST4_ERR_INVALID_DATA);
    }
    const short loaded = ST4I_LoadOrCreateQuadTree(tree);
    if (loaded != ST4_OK) {
        return fail(loaded);
    }
    // The corners are passed on even without an active area; areaUsed tells the query whether they
    // count, just as nearest does for the sort position.
    const double corners[4] = {area.adLow[0], area.adLow[1], area.adHigh[0], area.adHigh[1]};
    std::uint32_t entry = 0;
    if (ST4I_QueryQuadTree(tree, 1, areaUsed, corners, nearest, f.stSort.dSortX, f.stSort.dSortY, entry) != ST4_OK) {
        return fail(ST4_ERR_NOT_FOUND);
    }
    state.recordNumber = entry;
    ST4I_RecordPosition(type, entry, ST4I_AREA_INDEX, 0);
    return ST4_OK;
}

// The point id of a stored key, up to its first newline.
std::string idOfKey(const char* key)
{
    // Without a newline the whole key is returned, so "P1\nrest" and "P1" both give "P1".
    return std::string(key, std::strcspn(key, "\n"));
}

// Serves ST4_PNTINFO, ST4_COORD and ST4_PNTCOORD alike, all lent as a full ST4_PNTCOORD over the
// one point file. The switch positions the file by the key; the part behind it reads the record
// through the active filter and, if it does not pass, looks for the nearest one that does. Area
// searches leave early.
short findPoint(short handle, ST4_PNTCOORD& record, ST4_RECTYPE type, ST4_ITERATORSTATE& state, ST4_KEYTYPE key,
                ST4_COMPTYPE comparison, std::uint32_t budget)
{
    if (type != ST4_PNTINFO::c_recordType && type != ST4_COORD::c_recordType && type != ST4_PNTCOORD::c_recordType) {
        return ST4_ERR_PARAMETER;
    }
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if ((rc = ST4I_EnsureTypeRelease(ST4_PNTCOORD::c_recordType)) != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_POINTS) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    const int restore = ST4I_Session().readIndex[std::size_t(type)];
    ST4I_STOREDFILTER<ST4_PNTFILTER>& stored = ST4I_Filters().point;
    const ST4_PNTFILTER& f = stored.filter;
    const bool anyArea = f.astRects[0].lActive != 0 || f.astRects[1].lActive != 0 || f.astRects[2].lActive != 0;
    // An area key under an active filter that has neither an area nor a sort gives the quad tree
    // nothing to search, so it is handled as a record-number key.
    if (stored.active != 0 && key == ST4_KEY_AREA && !anyArea && f.stSort.usSortActive == 0) {
        key = ST4_KEY_POINT_NUMBER;
    }
    const bool pointInfo = type == ST4_PNTINFO::c_recordType;
    const bool coordinate = type == ST4_COORD::c_recordType;
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_POINTS);
    // Undoes the change of read index and iterator. It is also called just for this effect, with
    // the result ignored, when a missing number is followed by reading on.
    const auto fail = [&](short result) {
        state.recordNumber = 0;
        ST4I_SetGroupReadIndex(type, restore);
        ST4I_ForgetPosition(type);
        return result;
    };
    bool positioned = true;
    int index = 0;
    switch (key) {
    case ST4_KEY_POINT_NUMBER: {
        index = 19;
        ST4I_SetGroupReadIndex(type, 19);
        state.indexNumber = 19;
        // ST4_COORD carries the point number in its coordinate part, the other two types in the
        // point information.
        const std::uint32_t number = coordinate ? record.stCoord.ulTPntNum : record.stPntInfo.ulPntNum;
        ctx->currentRecord = std::int32_t(number);
        // Zero and numbers beyond the signed range count as no data and are not read at all.
        const short read = number == 0 || number > 0x7fffffffu
                               ? ST4_ERR_NO_DATA
                               : ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0);
        if (read == ST4_ERR_INVALID_DATA) {
            return fail(read);  // there, but not to be read
        }
        if (read != ST4_OK) {
            // A missing number ends an equal search. With any other comparison it is only noted as
            // not positioned, and the read further down looks for a neighbour.
            fail(0);
            if (comparison == ST4_COMP_EQUAL) {
                return ST4_ERR_NOT_FOUND;
            }
            positioned = false;
        }
        // Set even if no record was there: this value is remembered below and compared with where
        // the read ends.
        ctx->currentRecord = std::int32_t(number);
        break;
    }
    case ST4_KEY_POINT_ID: {
        // A coordinate has no point id, so the key is refused before the iteration is changed.
        if (coordinate) {
            return ST4_ERR_INVALID_KEY;
        }
        index = 1;
        ST4I_SetGroupReadIndex(type, 1);
        state.indexNumber = 1;
        record.stPntInfo.szPointId[48] = 0;
        const std::string id = record.stPntInfo.szPointId;
        // A stored key continues after the id with a newline, so the id text alone is not a
        // complete key. Equal and less-or-equal therefore both search with mode 3 and afterwards
        // check which id was reached.
        const int mode = comparison == ST4_COMP_EQUAL || comparison == ST4_COMP_LESS_EQUAL ? 3 : comparison;
        int found = KRF_FindKey(ctx, 1, id.c_str(), 'S', mode);
        // Reads the record now under the position and returns its id. It sees the current value of
        // found; after a failed search or read it gives two control characters, which do not match
        // an ordinary id. It overwrites the point image.
        const auto idReached = [&]() {
            return found >= 0 && ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0) == ST4_OK
                       ? idOfKey(ST4I_Session().images.point.szKey)
                       : std::string("\x01\x02");
        };
        // For less-or-equal the id itself is preferred; only if it does not exist is the search
        // repeated with mode 4.
        if (comparison == ST4_COMP_LESS_EQUAL && idReached() != id) {
            found = KRF_FindKey(ctx, 1, id.c_str(), 'S', 4);
        }
        if (found < 0) {
            return fail(ST4I_SearchResult(found));
        }
        // Several records can share an id and differ after the newline, so the search may land
        // among them. For greater than P1, each further P1 record is passed over until another id
        // is reached; the end of the index or a refused read ends the search.
        if (comparison == ST4_COMP_GREATER) {
            while (idReached() == id) {
                if ((found = KRF_ReadSequential(ctx, 1, 1)) != 0) {
                    return fail(ST4I_WalkResult(found, ST4_ERR_NOT_FOUND));
                }
            }
        }
        // The search may have stopped at the next id instead: looking for P1 can reach P10, which
        // is no match.
        if (comparison == ST4_COMP_EQUAL && idReached() != id) {
            return fail(ST4_ERR_NOT_FOUND);
        }
        // Read once more, because not every way to here has loaded the record into the image. A
        // key without a newline is not accepted.
        if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0) != ST4_OK ||
            std::strchr(ST4I_Session().images.point.szKey, '\n') == nullptr) {
            return fail(ST4_ERR_NOT_FOUND);
        }
        break;
    }
    case ST4_KEY_POINT_TIME:
    case ST4_KEY_APPL_TIME: {
        // Point information has no time of its own to search by; the refusal comes before anything
        // is changed.
        if (pointInfo) {
            return ST4_ERR_INVALID_KEY;
        }
        index = key == ST4_KEY_POINT_TIME ? 3 : 4;
        ST4I_SetGroupReadIndex(type, index);
        state.indexNumber = std::uint16_t(index);
        ST4I_POINTIMAGE& im = ST4I_Session().images.point;
        // Only the point image is borrowed to build the key, so saving that one is enough. It is
        // put back before the search starts.
        const ST4I_POINTIMAGE kept = im;
        im.ulApplNum = record.stCoord.ulApplNum;
        im.dTime = record.stCoord.dTime;
        ST4I_BindSession(ST4I_Session());
        std::uint8_t searched[256] = {};
        (void)KRF_GetFieldValue(ctx, index, ST4I_FieldList(ST4_PNTCOORD::c_recordType), -1, searched);
        im = kept;
        const int found = KRF_FindKey(ctx, index, searched, 'N', comparison);
        if (found < 0) {
            return fail(ST4I_SearchResult(found));
        }
        break;
    }
    case ST4_KEY_AREA:
        if (pointInfo) {
            return ST4_ERR_INVALID_KEY;
        }
        // Leaves directly, so the filtered read below does not run for areas.
        return areaSearch(type, state, restore);
    default:
        return ST4_ERR_INVALID_KEY;
    }
    // The record at the key, read and tested in the view; or the nearest
    // one that passes.
    const std::int32_t remembered = ctx->currentRecord;
    // The reads work on a copy. The caller's record is replaced only at the end, so a failed
    // search leaves it as it was, apart from a point id cut to its length.
    ST4_PNTCOORD work = record;
    state.recordNumber = positioned ? std::uint32_t(remembered) : 0;
    rc = ST4I_ReadPoint(handle, work, 0, type, state, budget);
    // A number search must end on the very number asked for; a read that moved elsewhere counts as
    // a miss and goes on to the next step.
    if (rc == ST4_OK && index == 19 && ctx->currentRecord != remembered) {
        rc = ST4_ERR_NOT_FOUND;
    }
    // An equal search by number has just one candidate, so nothing is read on for it.
    if (rc != ST4_OK && !(key == ST4_KEY_POINT_NUMBER && comparison == ST4_COMP_EQUAL)) {
        const int sequence = comparison == ST4_COMP_LESS || comparison == ST4_COMP_LESS_EQUAL ? 2 : 1;
        if (comparison == ST4_COMP_EQUAL) {
            // An equal search reads on among the records of the point id.
            const ST4I_STOREDFILTER<ST4_PNTFILTER> kept = stored;
            const ST4_POINTID* ids = reinterpret_cast<const ST4_POINTID*>(record.stPntInfo.szPointId);
            stored.filter.usIdCount = 1;
            stored.filter.pulPntNums = nullptr;
            // The filter borrows a pointer into the caller's record instead of copying the id.
            // This holds because the record is not written before the stored filter has been put
            // back.
            stored.filter.pacPointIds = ids;
            stored.active = 1;
            rc = ST4I_ReadPoint(handle, work, sequence, type, state, budget);
            // The session's filter has to be restored whatever the read returned; otherwise later
            // reads would stay limited to this one id, with a pointer into a record that may be
            // gone.
            stored = kept;
        } else {
            rc = ST4I_ReadPoint(handle, work, sequence, type, state, budget);
        }
    }
    if (rc != ST4_OK && rc != ST4_ERR_BUDGET) {
        state.recordNumber = 0;
        // A refused read is told: the points do not end there.
        return ST4I_UnlessRefused(rc, ST4_ERR_NOT_FOUND);
    }
    // Reached with a spent budget as well, so the caller then also gets the working copy along
    // with that status.
    record = work;
    return rc;
}

}  // namespace

// The type comes from the structure's own c_recordType, so type and size always belong together.
// findTyped relies on this when it copies the record as bytes and casts it back. The call is
// counted before any check, so failed searches count too.
#define ST4_FIND_TYPED(Record)                                                                                     \
    short ST4_Find(short handle, Record& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key, ST4_COMPTYPE comparison, \
                   unsigned long budget)                                                                           \
    {                                                                                                              \
        constexpr ST4_RECTYPE type = Record::c_recordType;                                                         \
        ST4I_CountCall(type, g_ST4I_CountedFinds);                                                                 \
        return findTyped(handle, type, &record, sizeof record, state, key, comparison, std::uint32_t(budget));     \
    }
// A type added here also needs rows in kKeys; without them each of its keys is answered with
// ST4_ERR_INVALID_KEY.
ST4_FIND_TYPED(ST4_FREECODE)
ST4_FIND_TYPED(ST4_CODEGROUP)
ST4_FIND_TYPED(ST4_CODE_DESCRIPTOR)
ST4_FIND_TYPED(ST4_ATTRIB_DESCRIPTOR)
ST4_FIND_TYPED(ST4_CODE_INSTANCE)
ST4_FIND_TYPED(ST4_ATTRIB_INSTANCE)
ST4_FIND_TYPED(ST4_PNT_RESULTS)
ST4_FIND_TYPED(ST4_APPLICATION)
ST4_FIND_TYPED(ST4_VECTOR)
ST4_FIND_TYPED(ST4_REXA_CORRECTION)
ST4_FIND_TYPED(ST4_INSTRUMENT_INFO)
ST4_FIND_TYPED(ST4_INSTRUMENT_SETUP)
ST4_FIND_TYPED(ST4_REXA_MEASUREMENT)
ST4_FIND_TYPED(ST4_REXA_CALIBRATION)
ST4_FIND_TYPED(ST4_REFELLIPS)
ST4_FIND_TYPED(ST4_GEOIDMODEL)
ST4_FIND_TYPED(ST4_TESSEL)
ST4_FIND_TYPED(ST4_MAPPRJ)
ST4_FIND_TYPED(ST4_TRANSFORM)
ST4_FIND_TYPED(ST4_TRF_CONTROL)
ST4_FIND_TYPED(ST4_TRFSET)
ST4_FIND_TYPED(ST4_FEATURERELATION)
ST4_FIND_TYPED(ST4_FEATURE_RESULTS)
ST4_FIND_TYPED(ST4_ROAD_STATIONING)
ST4_FIND_TYPED(ST4_ROAD_STATION_EQUATION)
ST4_FIND_TYPED(ST4_ATTACHMENT)
ST4_FIND_TYPED(ST4_GPS_REFERENCESTATION)
#undef ST4_FIND_TYPED

short ST4_Find(short handle, ST4_PNTCOORD& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key,
               ST4_COMPTYPE comparison, unsigned long budget)
{
    // The full record needs no lending and is passed straight through; a success replaces it as a
    // whole.
    return findPoint(handle, record, ST4I_TypeOf(record), state, key, comparison, std::uint32_t(budget));
}

short ST4_Find(short handle, ST4_PNTINFO& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key, ST4_COMPTYPE comparison,
               unsigned long budget)
{
    // The record is lent inside an otherwise empty full point, since findPoint works on that
    // structure. The copy back happens on every result, so on failure the caller gets its own
    // values again, with the id cut if it was too long.
    ST4_PNTCOORD lent{};
    lent.stPntInfo = record;
    const short rc = findPoint(handle, lent, ST4I_TypeOf(record), state, key, comparison, std::uint32_t(budget));
    record = lent.stPntInfo;
    return rc;
}

short ST4_Find(short handle, ST4_COORD& record, ST4_ITERATORSTATE& state, ST4_KEYTYPE key, ST4_COMPTYPE comparison,
               unsigned long budget)
{
    // Only the coordinate half is filled; the number and time keys take their values from there
    // for this type.
    ST4_PNTCOORD lent{};
    lent.stCoord = record;
    const short rc = findPoint(handle, lent, ST4I_TypeOf(record), state, key, comparison, std::uint32_t(budget));
    record = lent.stCoord;
    return rc;
}

// Sessions use neither iterator, filter nor budget; the position lives only in the read index and
// the file context.
short ST4_Find(short handle, ST4_SESSIONINFO& record, ST4_KEYTYPE key, ST4_COMPTYPE comparison)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (ST4I_OpenFileSlot(ST4I_SLOT_SESSIONS) != ST4_OK) {
        return ST4_ERR_NOT_FOUND;
    }
    const KeyRow* row = keyOf(ST4_SESSIONINFO::c_recordType, key);
    if (row == nullptr) {
        return ST4_ERR_INVALID_KEY;
    }
    ST4I_Session().readIndex[ST4_SESSIONINFO::c_recordType] = row->index;
    KRF_Context* ctx = ST4I_SlotContext(ST4I_SLOT_SESSIONS);
    if (row->kind == KeyKind::Number) {
        // Session numbers are 16 bits wide and fit the context's signed number, so only 0 has to
        // be ruled out. The comparison is not used for this key: the number is either there or not
        // found.
        ctx->currentRecord = record.usSessionNum;
        if (record.usSessionNum == 0 || ST4I_ReadCurrentOf(ST4_SESSIONINFO::c_recordType) != ST4_OK) {
            return ST4_ERR_NOT_FOUND;
        }
        ctx->currentRecord = record.usSessionNum;
    } else {
        record.szName[96] = 0;
        // Index 1 is written out here and has to agree with the ST4_KEY_SESSION_NAME row of kKeys,
        // which sets the read index above.
        if (KRF_FindKey(ctx, 1, record.szName, 'S', comparison) < 0) {
            return ST4_ERR_NOT_FOUND;
        }
        const std::int32_t number = ctx->currentRecord;
        // A name that was found but cannot be read gives ST4_ERR_INVALID_DATA, while an unreadable
        // number above counts as not found.
        if (ST4I_ReadCurrentOf(ST4_SESSIONINFO::c_recordType) != ST4_OK) {
            return ST4_ERR_INVALID_DATA;
        }
        ctx->currentRecord = number;
    }
    // The session number handed out is the record's position in the file, set over whatever the
    // stored record holds in that field.
    ST4I_Session().images.sessionInfo.rec.usSessionNum = std::uint16_t(ctx->currentRecord);
    record = ST4I_Session().images.sessionInfo.rec;
    return ST4_OK;
}
