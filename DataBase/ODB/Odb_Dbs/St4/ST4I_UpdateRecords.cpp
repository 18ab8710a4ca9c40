// The Update family: a stored record is rewritten in place from a structure
// carrying its record number. The contents are checked as an add checks
// them, the uniqueness rules counting every record but the one updated;
// header counts do not change.
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_References.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <cstring>
#include <memory>

namespace {

// Rewrites one stored record from a caller's structure, driven by a table that gives each record
// type its store, its checks and their order. ST4I_UpdateTyped looks up the type's row, selects or
// checks the store, runs the checks, finds the record again, copies the structure into the session
// image and rewrites through the field list bound to that image. Image, field lists and the slot's
// current position are shared session state, so nothing may search the file between the last find
// and the rewrite. The ST4_Update overloads only supply the type, while DBM_Update takes a shorter
// path of its own for session records.
enum class UpdateStore : std::uint8_t { Project, CodeList, CoordSys };

// The checks of an update, in the order a type lists them.
enum UpdateCheck : std::uint8_t { End, Validate, Found, NameUnique, Link, References };

struct UpdateRule {
    ST4_RECTYPE type;
    UpdateStore store;
    // Must agree with rewriteKeepsExtension in the type's kWriteTypes row: ST4I_RewriteBlobRecord
    // returns ST4_OK without writing when that flag is off.
    bool keepsExtension;  // rewritten keeping the stored extension part
    // Room for four checks and the closing End, which the vector and code-instance rows fill
    // completely; a fifth check needs a larger array.
    UpdateCheck checks[5];
};

// Appends End to each list so the loop over the checks stops; End is also 0, so the unused tail of
// a short list reads as End too.
#define RULE(type, store, keeps, ...) {type, UpdateStore::store, keeps, {__VA_ARGS__, End}}
// The order decides which error a caller sees when several apply: a code group with a taken name
// and an unknown number fails on the name. CodeList and CoordSys rows list no Validate because
// ST4I_UpdateTyped validates those types before it touches the store.
const UpdateRule kUpdateRules[] = {
    RULE(ST4_CODEGROUP::c_recordType, CodeList, true, NameUnique, Found),
    RULE(ST4_FREECODE::c_recordType, Project, false, Validate, References, Found),
    RULE(ST4_CODE_DESCRIPTOR::c_recordType, CodeList, true, NameUnique, References, Found),
    RULE(ST4_ATTRIB_DESCRIPTOR::c_recordType, CodeList, true, References, Found, NameUnique),
    RULE(ST4_CODE_INSTANCE::c_recordType, Project, false, Validate, Found, Link, References),
    RULE(ST4_ATTRIB_INSTANCE::c_recordType, Project, false, Found, Link, References),
    RULE(ST4_PNT_RESULTS::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_APPLICATION::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_VECTOR::c_recordType, Project, false, Validate, Found, NameUnique, References),
    RULE(ST4_REXA_CORRECTION::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_INSTRUMENT_INFO::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_INSTRUMENT_SETUP::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_REXA_MEASUREMENT::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_REXA_CALIBRATION::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_TRANSFORM::c_recordType, CoordSys, false, NameUnique, Found, References),
    RULE(ST4_TRF_CONTROL::c_recordType, CoordSys, true, References, Found),
    RULE(ST4_MAPPRJ::c_recordType, CoordSys, false, NameUnique, Found),
    RULE(ST4_REFELLIPS::c_recordType, CoordSys, false, NameUnique, Found),
    RULE(ST4_GEOIDMODEL::c_recordType, CoordSys, false, NameUnique, Found),
    RULE(ST4_TESSEL::c_recordType, CoordSys, false, NameUnique, Found),
    RULE(ST4_TRFSET::c_recordType, CoordSys, true, NameUnique, References, Found),
    RULE(ST4_FEATURERELATION::c_recordType, Project, false, Found, Link, References),
    RULE(ST4_FEATURE_RESULTS::c_recordType, Project, false, Validate, Found, References),
    RULE(ST4_ROAD_STATIONING::c_recordType, Project, true, Found, References),
    RULE(ST4_ROAD_STATION_EQUATION::c_recordType, Project, false, Found, References),
    RULE(ST4_GPS_REFERENCESTATION::c_recordType, Project, true, Validate, Found, References),
    RULE(ST4_ATTACHMENT::c_recordType, Project, false, Validate, Found, References),
};
#undef RULE

// Each type that has an ST4_Update overload has a row of its own, so those calls do not reach the
// fallback to the first row. A new overload needs a new row.
const UpdateRule& updateRuleOf(ST4_RECTYPE type)
{
    for (const UpdateRule& rule : kUpdateRules) {
        if (rule.type == type) {
            return rule;
        }
    }
    return kUpdateRules[0];
}

short runUpdateCheck(UpdateCheck check, const UpdateRule& rule, void* record)
{
    const ST4_RECTYPE type = rule.type;
    switch (check) {
    case Validate:
        // Any validation failure becomes ST4_ERR_INVALID_DATA here, whereas the early validation
        // in ST4I_UpdateTyped hands its code on unchanged.
        return ST4I_ValidateRecord(type, record) == ST4_OK ? ST4_OK : ST4_ERR_INVALID_DATA;
    case Found: {
        const short rc = ST4I_FindRecordByKey(type, record);
        return rule.store == UpdateStore::CoordSys ? rc : ST4I_NotFoundUnlessRefused(rc);
    }
    case NameUnique:
        if (type == ST4_ATTRIB_DESCRIPTOR::c_recordType) {
            // Only a new name is checked against the descriptor's attributes.
            const auto& r = *static_cast<const ST4_ATTRIB_DESCRIPTOR*>(record);
            // The image must hold the stored descriptor at this point, which is why this type
            // lists Found before NameUnique. A stored "Width" updated as "Width" passes without a
            // search; "Height" goes on to the search below.
            if (std::strcmp(ST4I_Session().images.attribDescriptor.rec.szAttrName, r.szAttrName) == 0) {
                return ST4_OK;
            }
        }
        // The record's own key goes along because an unchanged name would otherwise clash with the
        // record itself.
        return ST4I_UniqueAmongOthers(type, record, ST4I_RecordKey(type, record));
    case Link:
        return ST4I_DuplicateIfFound(ST4I_FindDuplicateLink(type, record));
    case References:
        return ST4I_ReferencesHold(type, record, 1);
    case End:
        break;
    }
    return ST4_OK;
}

}  // namespace

short ST4I_UpdateTyped(short handle, ST4_RECTYPE type, void* record)
{
    const UpdateRule& rule = updateRuleOf(type);
    short rc = ST4_OK;
    // Code-list and coordinate-system records are validated before the handle is looked at, so
    // with both a bad record and a bad handle the record's error is returned.
    if (rule.store != UpdateStore::Project && (rc = ST4I_ValidateRecord(type, record)) != ST4_OK) {
        return rc;
    }
    rc = rule.store == UpdateStore::CoordSys ? ST4I_SelectTrfStore(handle) : ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    // A format error is returned as such before the first check searches the file; other results
    // of the open pass on to the checks.
    if (rule.store == UpdateStore::CoordSys && ST4I_OpenFileSlot(ST4I_SessionSlot(type)) == ST4_ERR_FORMAT) {
        return ST4_ERR_FORMAT;
    }
    // The first failing check ends the update, and since nothing has been written yet there is
    // nothing to take back.
    for (const UpdateCheck* check = rule.checks; *check != End; ++check) {
        if ((rc = runUpdateCheck(*check, rule, record)) != ST4_OK) {
            return rc;
        }
    }
    // The checks moved the file: the record is made current again.
    if ((rc = ST4I_FindRecordByKey(type, record)) != ST4_OK) {
        return rule.store == UpdateStore::CoordSys ? rc : ST4I_NotFoundUnlessRefused(rc);
    }
    ST4I_BindSession(ST4I_Session());
    // Must follow the last find, which can load stored values into the same image and would
    // overwrite the new ones.
    ST4I_CopyIntoImage(type, record);
    // Owns the packed parameters until the function returns, as the field list points into this
    // buffer during the rewrite.
    std::unique_ptr<std::uint8_t[]> packed;
    std::uint16_t packedLength = 0;
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        std::uint8_t* out = nullptr;
        rc = type == ST4_TRANSFORM::c_recordType
                 ? ST4I_PackTransformParams(static_cast<ST4_TRANSFORM*>(record)->abParams, out, packedLength,
                                            static_cast<ST4_TRANSFORM*>(record)->ucKind)
                 : ST4I_PackMapProjectionParams(static_cast<ST4_MAPPRJ*>(record)->abParams, out, packedLength,
                                                static_cast<ST4_MAPPRJ*>(record)->ucKind);
        // Ownership is taken before rc is examined, so the early return below frees the buffer as
        // well.
        packed.reset(out);
        // Not a failure here: the record is written without a parameter part, because length 0
        // makes fields[3] a null value further down.
        if (rc == ST4_ERR_PARAMETER) {
            packedLength = 0;
        } else if (rc != ST4_OK) {
            return rc;
        }
    }
    const int slot = ST4I_SessionSlot(type);
    KRF_Context* ctx = ST4I_Session().slotContext[std::size_t(slot)].get();
    const int kind = ST4I_TypeInfo(type)->kind;
    // The tag written with the record tells apart the types sharing a file. It is set after the
    // last find because a read replaces the status byte; a type with a negative kind gets 0.
    ctx->statusByte = kind >= 0 ? std::uint8_t(kind) : 0;
    KRF_FieldDesc* fields = ST4I_FieldList(type);
    ST4I_SetImageParts(type, true);
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        // Index 3 is the parameter field in both the transform and the map projection list, so it
        // depends on their field order. A packed length of 24 gives the buffer and 24; a length of
        // 0 gives null and 0.
        fields[3].value = packedLength != 0 ? packed.get() : nullptr;
        fields[3].length = std::int16_t(packedLength);
    }
    // Both ways end in ST4I_RewriteCurrent, which locks a shared file's record and journals the
    // old one if a journal is open; the first also reads the stored extension beforehand and
    // writes it back.
    rc = rule.keepsExtension ? ST4I_RewriteBlobRecord(type) : ST4I_RewriteCurrent(slot, fields);
    // The result is held in rc so that this and the reset below also happen after a failed
    // rewrite.
    ST4I_SetImageParts(type, false);
    // The field list outlives this call but the packed buffer does not, so the pointer is cleared
    // before it dangles.
    if (type == ST4_TRANSFORM::c_recordType || type == ST4_MAPPRJ::c_recordType) {
        fields[3].value = nullptr;
        fields[3].length = 0;
    }
    return rc;
}

// Runs no validation, uniqueness or reference checks, only the handle check and the find. The find
// has to come first: it makes the record current and fills the parts of the image that the
// structure does not carry.
short DBM_Update(short handle, ST4_SESSIONINFO& record)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (const short found = ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &record); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    // The structure's part; the session's coordinate count stays as stored.
    ST4I_Session().images.sessionInfo.rec = record;
    ST4I_BindSession(ST4I_Session());
    return ST4I_RewriteCurrent(ST4I_SLOT_SESSIONS, ST4I_FieldList(ST4_SESSIONINFO::c_recordType));
}

// The type tag and the untyped pointer must come from the same object, since ST4I_UpdateTyped
// casts the pointer back by the tag alone.
short ST4_Update(short handle, ST4_CODEGROUP& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_FREECODE& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_CODE_DESCRIPTOR& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_ATTRIB_DESCRIPTOR& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_CODE_INSTANCE& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_ATTRIB_INSTANCE& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_PNT_RESULTS& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_APPLICATION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_VECTOR& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_REXA_CORRECTION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_INSTRUMENT_INFO& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_INSTRUMENT_SETUP& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_REXA_MEASUREMENT& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_REXA_CALIBRATION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
// The parameters are packed according to ucKind, so a changed kind needs abParams filled to match;
// the same holds for map projections.
short ST4_Update(short handle, ST4_TRANSFORM& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_TRF_CONTROL& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_MAPPRJ& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_REFELLIPS& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_GEOIDMODEL& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_TESSEL& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_TRFSET& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_FEATURERELATION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_FEATURE_RESULTS& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_ROAD_STATIONING& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_ROAD_STATION_EQUATION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_GPS_REFERENCESTATION& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_Update(short handle, ST4_ATTACHMENT& r) { return ST4I_UpdateTyped(handle, ST4I_TypeOf(r), &r); }
