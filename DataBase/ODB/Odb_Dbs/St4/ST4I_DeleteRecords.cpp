// The DelByKey family: a record is looked up by its key, refused while other
// records refer to it, removed, and the counts that follow it (its file's
// table header, a session's coordinate count, the spatial index of points,
// the raw-measurement record) kept in step. Every step is journalled: a
// failing later step puts the earlier ones back. Marking a point or a
// coordinate deleted keeps the record and sets its deleted bit.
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

#include <cstdlib>
#include <cstring>

namespace {


// Only TrfStore is told apart in the code: it picks ST4I_SelectTrfStore instead of the project
// handle check, and a failed lookup is then handed back as it came. Handle and Project rows take
// the same path.
enum class DeleteSelect : std::uint8_t { Handle, Project, TrfStore };

// How ST4I_DeleteTyped treats one record type. The flags are independent of each other, so a type
// may be checked without being returned, or returned without being checked.
struct DeleteRule {
    ST4_RECTYPE type;
    DeleteSelect select;
    bool checked;    // incoming references refuse the delete
    bool returns;    // the stored record is copied into the caller's structure
    bool plainFail;  // a failed removal answers 3334
};

// Session, point and coordinate records have no row because they go through ST4I_DeletePoint. A
// new type sent to ST4I_DeleteTyped needs its own row, or it silently gets the rule of the first
// one.
const DeleteRule kDeleteRecordsRules[] = {
    {ST4_FEATURERELATION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_FEATURE_RESULTS::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_CODEGROUP::c_recordType, DeleteSelect::Project, true, true, false},
    {ST4_CODE_DESCRIPTOR::c_recordType, DeleteSelect::Project, true, true, false},
    {ST4_ATTRIB_DESCRIPTOR::c_recordType, DeleteSelect::Project, true, true, false},
    {ST4_TRFSET::c_recordType, DeleteSelect::TrfStore, false, true, false},
    {ST4_TRANSFORM::c_recordType, DeleteSelect::TrfStore, true, true, false},
    {ST4_MAPPRJ::c_recordType, DeleteSelect::TrfStore, true, true, false},
    {ST4_REFELLIPS::c_recordType, DeleteSelect::TrfStore, true, true, false},
    {ST4_GEOIDMODEL::c_recordType, DeleteSelect::TrfStore, true, true, false},
    {ST4_FREECODE::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_TRF_CONTROL::c_recordType, DeleteSelect::TrfStore, false, true, false},
    {ST4_TESSEL::c_recordType, DeleteSelect::TrfStore, true, true, false},
    {ST4_PNT_RESULTS::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_APPLICATION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_VECTOR::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_REXA_CORRECTION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_INSTRUMENT_INFO::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_INSTRUMENT_SETUP::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_REXA_CALIBRATION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_REXA_MEASUREMENT::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_CODE_INSTANCE::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_ATTRIB_INSTANCE::c_recordType, DeleteSelect::Handle, false, false, true},
    {ST4_ROAD_STATIONING::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_ROAD_STATION_EQUATION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_GPS_REFERENCESTATION::c_recordType, DeleteSelect::Handle, true, false, true},
    {ST4_ATTACHMENT::c_recordType, DeleteSelect::Handle, true, false, true},
};

const DeleteRule& deleteRuleOf(ST4_RECTYPE type)
{
    for (const DeleteRule& rule : kDeleteRecordsRules) {
        if (rule.type == type) {
            return rule;
        }
    }
    // A type without a row gets the first row's rule: project handle check, references checked,
    // nothing copied back, failures answered with 3334. Reordering the table therefore changes
    // this fallback.
    return kDeleteRecordsRules[0];
}

short deleteSelectStore(DeleteSelect select, short handle)
{
    return select == DeleteSelect::TrfStore ? ST4I_SelectTrfStore(handle) : ST4I_CheckProjectHandle(handle);
}

// Removes the current record of the type's file, then its header count.
short removeCurrent(ST4_RECTYPE type, std::uint32_t key)
{
    // The removal works on the current record of the slot's context, so the key is set there
    // first. The caller must have looked the record up already; nothing here checks that it
    // exists.
    const int slot = ST4I_SessionSlot(type);
    KRF_Context* ctx = ST4I_Session().slotContext[std::size_t(slot)].get();
    ctx->currentRecord = std::int32_t(key);
    const int kind = ST4I_TypeInfo(type)->kind;
    // A type with a negative kind has no status value of its own and is given 0, since the byte
    // cannot hold a negative number.
    ctx->statusByte = kind >= 0 ? std::uint8_t(kind) : 0;
    const short rc = ST4I_DeleteCurrent(slot, ST4I_FieldList(type));
    // The header count goes down only once the record is gone. If the count then fails, that code
    // is returned and the caller's journal has to undo the removal.
    return rc != ST4_OK ? rc : ST4I_ChangeTableCount(type, -1);
}

// Runs inside the journal of ST4I_DeletePoint, which it relies on to undo finished steps when a
// later one fails. The order is lookup, reference check, second lookup, spatial tree, point
// record, raw-measurement record and finally the session's count.
short deleteCoordinate(ST4_COORD& caller)
{
    if (const short found = ST4I_FindRecordByKey(ST4_COORD::c_recordType, &caller); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    // This is a reference to the session's shared image, not a copy: each later lookup or rewrite
    // changes what it shows. Values needed further down must be copied out first.
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    ST4_COORD stored{};
    (void)ST4I_CopyPointRecord(stored, 2);
    // The stored position reaches the caller before the references are checked, so it is filled in
    // even when the delete is then refused.
    caller.dX = stored.dX;
    caller.dY = stored.dY;
    caller.dZ = stored.dZ;
    const std::uint32_t key = caller.ulTPntNum;
    short rc = ST4I_CheckDeleteReferences(ST4_COORD::c_recordType, &caller, 2);
    if (rc != ST4_OK) {
        return rc;
    }
    // The reference check may have read other records into the shared image, so the coordinate is
    // looked up again before its fields are used.
    if (const short found = ST4I_FindRecordByKey(ST4_COORD::c_recordType, &caller); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    // From here to the deleted bit, everything the raw-measurement step needs is saved, because
    // the image is cleared or its record removed before that step runs. A first tag byte of zero
    // means there is no linked raw record.
    const bool linked = p.acMdbTag[0] != 0;
    char key54[sizeof p.szKey];
    std::memcpy(key54, p.szKey, sizeof key54);
    const std::uint16_t sessionNumber = p.usAux1;
    // The tag in the image is four bytes; the fifth element ends the copy as a string.
    const char tag[5] = {p.acMdbTag[0], p.acMdbTag[1], p.acMdbTag[2], p.acMdbTag[3], 0};
    const std::uint32_t mdbNumber = p.ulMdbRecNum;
    const bool marked = (p.ulTPntStatus & 0x01) != 0;
    // The tree is chosen from the stored coordinate and not from the caller's structure, whose
    // other fields need not match the record.
    const int tree = ST4I_PointTreeOf(stored);
    if ((rc = ST4I_ReadyPointTree(tree)) != ST4_OK) {
        return rc;
    }
    // The tree entry goes first, while the stored dX and dY are at hand to locate it. A failure is
    // answered with 3334 whatever the tree reported.
    if (ST4I_MovePointInTree(key, tree, stored.dX, stored.dY, 5, 0, 0) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    // The rewrite or removal below acts on the current record, so it is set to the coordinate's
    // key again after the calls in between.
    ST4I_Session().slotContext[ST4I_SLOT_POINTS]->currentRecord = std::int32_t(key);
    // One record can hold a point part and a coordinate part. With the point part present only the
    // coordinate may go; otherwise the whole record is removed.
    const bool keepsPoint = (p.usInfFlags & ST4I_POINT_PART) != 0;
    std::uint32_t recordNumber = key;
    if (keepsPoint) {
        // The point stays: the record loses its coordinate part.
        const ST4I_POINTIMAGE point = p;
        // Starting from an empty image drops each coordinate field at once; then only the point's
        // number, key and flags are put back. A point field that must survive this has to be
        // copied here as well.
        p = ST4I_POINTIMAGE();
        p.ulPntNum = point.ulPntNum;
        std::memcpy(p.szKey, point.szKey, sizeof p.szKey);
        p.usInfFlags = std::uint16_t(point.usInfFlags & ~ST4I_COORD_PART);
        (void)ST4I_MakePointKey(p.szKey, sizeof p.szKey, 0, 0);
        rc = ST4I_RewritePointRecord();
        // A record that stays is known by its point number from now on, and that number is what
        // the raw-measurement update and its journal entry receive in place of the coordinate's
        // key.
        recordNumber = point.ulPntNum;
    } else {
        rc = ST4I_DeleteCurrent(ST4I_SLOT_POINTS, ST4I_FieldList(ST4_PNTCOORD::c_recordType));
    }
    if (rc != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    if (linked) {
        SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA d;
        ST4I_FillMdbPointData(&d, recordNumber, key54, true);
        std::memcpy(d.fileExtension, tag, sizeof tag);
        d.recordOffset = mdbNumber;
        const auto update = SDI::NexoMdbInterface::getNexoMdbInterface()->get_pfUpdateMdbPointRecord();
        // A missing update function counts as a failure, so a linked coordinate cannot be deleted
        // without it, while an unlinked one never gets here.
        if (update == nullptr || update(nullptr, d) != 0) {
            return ST4_ERR_INVALID_DATA;
        }
        // Entered only after the update succeeded, so that an undo does not touch a raw record
        // that was not changed. `marked` carries the deleted bit as it stood before the delete.
        ST4I_JournalRawRecord(tag, mdbNumber, recordNumber, key54, marked);
    }
    // Uses the session number saved earlier, as the image may no longer hold it. A failure here
    // fails the whole delete and the journal puts the previous steps back.
    return ST4I_CountInSession(sessionNumber, -1);
}

// Removes the whole point record, unlike deleteCoordinate, which may keep part of it. The caller's
// structure is filled from the stored record before the check, so it holds the stored values even
// when references refuse the delete.
short deletePointInfo(ST4_PNTINFO& caller)
{
    if (const short found = ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &caller); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    ST4I_CopyPointInfo(caller, 2);
    const short rc = ST4I_CheckDeleteReferences(ST4_PNTINFO::c_recordType, &caller, 2);
    if (rc != ST4_OK) {
        return rc;
    }
    // The second lookup brings the point back as the record found last, since the reference check
    // may have moved on to others.
    if (const short found = ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &caller); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    // The field list is that of the combined type, because point and coordinate parts share one
    // record in this file.
    return ST4I_DeleteCurrent(ST4I_SLOT_POINTS, ST4I_FieldList(ST4_PNTCOORD::c_recordType));
}

// Uses the counters kept in the session record instead of the general reference check. With
// ulPointCount at 3, for example, it answers ST4_ERR_RELATION before anything is removed or copied
// to the caller.
short deleteSessionInfo(ST4_SESSIONINFO& caller)
{
    if (const short found = ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &caller); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    const ST4I_SESSIONINFOIMAGE& image = ST4I_Session().images.sessionInfo;
    if (image.ulPointCount != 0 || image.usValue != 0) {
        return ST4_ERR_RELATION;
    }
    caller = image.rec;
    ST4I_Session().slotContext[ST4I_SLOT_SESSIONS]->currentRecord = std::int32_t(caller.usSessionNum);
    return ST4I_DeleteCurrent(ST4I_SLOT_SESSIONS, ST4I_FieldList(ST4_SESSIONINFO::c_recordType));
}

}  // namespace

// `record` must point to a structure of exactly `type`, since the untyped pointer is read and, for
// some rules, written on that basis. The rule from the table decides the store, the check, the
// copy back and the failure code.
short ST4I_DeleteTyped(short handle, ST4_RECTYPE type, void* record)
{
    const DeleteRule& rule = deleteRuleOf(type);
    short rc = deleteSelectStore(rule.select, handle);
    if (rc != ST4_OK) {
        return rc;
    }
    rc = ST4I_FindRecordByKey(type, record);
    if (rc != ST4_OK) {
        return rule.select == DeleteSelect::TrfStore ? rc : ST4I_NotFoundUnlessRefused(rc);
    }
    const std::uint32_t key = ST4I_RecordKey(type, record);
    if (rule.checked && (rc = ST4I_CheckDeleteReferences(type, record, 2)) != ST4_OK) {
        return rc;
    }
    // The checks may have read other records into the type's image.
    if (rule.returns && (rc = ST4I_FindRecordByKey(type, record)) == ST4_OK) {
        ST4I_CopyFromImage(type, record);
    }
    // Opened after the lookups and checks, so a refused delete returns without a journal. From
    // here on the result must pass through finish, which settles the steps by the final code.
    ST4I_WriteJournal journal;
    rc = removeCurrent(type, key);
    if (rc != ST4_OK && rule.plainFail) {
        rc = ST4_ERR_INVALID_DATA;
    }
    return journal.finish(rc);
}

// `type` must be one of session info, point info or coordinate: the default branch casts anything
// else to ST4_COORD. All three share one journal, which also covers their lookups and refusals.
short ST4I_DeletePoint(short handle, ST4_RECTYPE type, void* record)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    ST4I_BindSession(ST4I_Session());
    ST4I_WriteJournal journal;
    switch (type) {
    case ST4_SESSIONINFO::c_recordType: rc = deleteSessionInfo(*static_cast<ST4_SESSIONINFO*>(record)); break;
    case ST4_PNTINFO::c_recordType: rc = deletePointInfo(*static_cast<ST4_PNTINFO*>(record)); break;
    default: rc = deleteCoordinate(*static_cast<ST4_COORD*>(record)); break;
    }
    return journal.finish(rc);
}

namespace {

// Marks the point record found last deleted in place: `mark` sets the bit of
// the point image; the record's stored parts are kept.
template <typename Mark>
short markPointRecord(Mark mark)
{
    ST4I_POINTIMAGE& p = ST4I_Session().images.point;
    // Reads the combined record whole before anything is changed, so that the rewrite does not
    // lose the part the caller did not ask about.
    if (ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1) != ST4_OK) {
        return ST4_ERR_INVALID_DATA;
    }
    mark(p);
    // The parts are switched on just for the rewrite and off again whatever it answers, because
    // the image is shared with later operations.
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, true);
    const short rc = ST4I_RewritePointRecord();
    ST4I_SetImageParts(ST4_PNTCOORD::c_recordType, false);
    // The buffer is released after the rewrite has used it. Clearing pointer and length keeps the
    // next user of the shared image from reading or freeing it again.
    std::free(p.pBlob);
    p.pBlob = nullptr;
    p.usBlobLen = 0;
    return rc;
}

}  // namespace

// Checks references with mode 1, where the removing functions use 2, and looks the point up again
// afterwards because markPointRecord works on the record found last.
short ST4_DeleteAbstractPoint(short handle, ST4_PNTINFO& record)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (const short found = ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &record); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    if ((rc = ST4I_CheckDeleteReferences(ST4_PNTINFO::c_recordType, &record, 1)) != ST4_OK) {
        return rc;
    }
    if (const short found = ST4I_FindRecordByKey(ST4_PNTINFO::c_recordType, &record); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    rc = markPointRecord([](ST4I_POINTIMAGE& p) { p.usInfFlags |= ST4I_POINT_DELETED; });
    if (rc == ST4_OK) {
        // The caller's flag follows only a successful rewrite, so the structure does not claim a
        // deletion that was not stored.
        record.usInfFlags |= ST4I_POINT_DELETED;
    }
    return rc;
}

// Makes no reference check, so one lookup is enough. It also makes no call to the spatial tree or
// the session count, unlike deleteCoordinate.
short ST4_DeleteTechnicalPoint(short handle, ST4_COORD& record)
{
    short rc = ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    if (const short found = ST4I_FindRecordByKey(ST4_COORD::c_recordType, &record); found != ST4_OK) {
        return ST4I_NotFoundUnlessRefused(found);
    }
    // This is the same bit that deleteCoordinate saves as `marked` before it removes a coordinate
    // for good.
    rc = markPointRecord([](ST4I_POINTIMAGE& p) { p.ulTPntStatus |= 0x01; });
    if (rc == ST4_OK) {
        record.ulTPntStatus |= 0x01;
    }
    return rc;
}

short ST4_DeleteCombinedPoint(short, ST4_PNTCOORD&)
{
    return ST4_ERR_NOT_IMPLEMENTED;
}

// The overloads take the type code from the structure itself, which keeps the untyped pointer and
// the type in step. Session, point and coordinate go to ST4I_DeletePoint.
short ST4_DelByKey(short handle, ST4_SESSIONINFO& r) { return ST4I_DeletePoint(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_PNTINFO& r) { return ST4I_DeletePoint(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_COORD& r) { return ST4I_DeletePoint(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_PNTCOORD& r) { return ST4_DeleteCombinedPoint(handle, r); }
// From here on the table drives the delete, so each structure type listed needs its row in
// kDeleteRecordsRules.
short ST4_DelByKey(short handle, ST4_FEATURERELATION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_FEATURE_RESULTS& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_CODEGROUP& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_CODE_DESCRIPTOR& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_ATTRIB_DESCRIPTOR& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_TRFSET& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_TRANSFORM& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_MAPPRJ& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_REFELLIPS& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_GEOIDMODEL& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_FREECODE& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_TRF_CONTROL& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_TESSEL& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_PNT_RESULTS& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_APPLICATION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_VECTOR& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_REXA_CORRECTION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_INSTRUMENT_INFO& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_INSTRUMENT_SETUP& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_REXA_CALIBRATION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_REXA_MEASUREMENT& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_CODE_INSTANCE& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_ATTRIB_INSTANCE& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_ROAD_STATIONING& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_ROAD_STATION_EQUATION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_GPS_REFERENCESTATION& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
short ST4_DelByKey(short handle, ST4_ATTACHMENT& r) { return ST4I_DeleteTyped(handle, ST4I_TypeOf(r), &r); }
