// Primary keys: the record number a new record of a type will be stored
// under, reserved before the record is added; and the release of the
// variable-length buffers a read handed to the caller. Numbers come from the counter
// of the file that keeps the type, so the types sharing a file share one
// sequence, and a number once handed out is never handed out again.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Typed.h"

#include <algorithm>
#include <cstdint>

namespace {

// The largest key: the end of the key space, reported as such.
constexpr std::uint32_t kLastKey = 0x7ffffffe;

// Makes the type's project or coordinate-system store current and opens
// (or creates) the file that keeps the type; the file's engine context.
short selectFile(short handle, ST4_RECTYPE type, KRF_Context*& ctx)
{
    const ST4I_TYPEINFO* info = ST4I_TypeInfo(type);
    short rc = info->slot == ST4I_SLOT_COORDSYS ? ST4I_SelectTrfStore(handle) : ST4I_CheckProjectHandle(handle);
    if (rc != ST4_OK) {
        return rc;
    }
    const int slot = ST4I_SessionSlot(type);
    if (ST4I_OpenFileSlot(slot) != ST4_OK) {
        // The key is for a record about to be added: the release table its
        // add needs comes with the file, holding the type's release.
        rc = ST4I_CreateFileSlot(slot, ST4I_AddKeepsRelease(type) ? type : 0);
        if (rc != ST4_OK) {
            return rc;
        }
    }
    ctx = ST4I_Lib().current->slotContext[std::size_t(slot)].get();
    return ctx != nullptr ? ST4_OK : ST4_ERR_INVALID_DATA;
}

// The answer of a take of numbers, from the engine's.
short takeResult(int rc)
{
    if (rc == KRF_NO_MORE_NUMBERS) {
        return ST4_ERR_NO_MORE_KEYS;
    }
    if (rc != 0) {
        return rc == KRF_READ_ONLY ? ST4_ERR_ACCESS_DENIED : ST4_ERR_INVALID_DATA;
    }
    return ST4_OK;
}

// Takes the file's next number into `key`. The engine's answer is checked:
// a number it could not take is never stored, so no key is handed out twice.
short takeNumber(KRF_Context* ctx, std::uint32_t& key)
{
    const short rc = takeResult(KRF_NextRecordNumber(ctx));
    if (rc != ST4_OK) {
        return rc;
    }
    key = std::uint32_t(ctx->recordNumber);
    return key == kLastKey ? ST4_ERR_NO_MORE_KEYS : ST4_OK;
}

// A coordinate is stored in its point info's own record while that record
// has no coordinate yet; otherwise it gets a record of its own.
short reserveCoordKey(KRF_Context* ctx, ST4_COORD& coord)
{
    short readRc = ST4_OK;
    if (coord.ulAPntNum != 0) {
        ctx->currentRecord = std::int32_t(coord.ulAPntNum);
        readRc = ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0);
        if (readRc == ST4_OK && (ST4I_Lib().current->images.point.usInfFlags & ST4I_COORD_PART) == 0) {
            coord.ulTPntNum = coord.ulAPntNum;
            return ST4_OK;
        }
    }
    const short rc = takeNumber(ctx, coord.ulTPntNum);
    return rc != ST4_OK ? rc : readRc;
}

// Reserves the next key of the record's type into `key`, the record's own.
template <class Record>
short reserveKey(short handle, const Record& record, std::uint32_t& key)
{
    KRF_Context* ctx = nullptr;
    const short rc = selectFile(handle, ST4I_TypeOf(record), ctx);
    return rc != ST4_OK ? rc : takeNumber(ctx, key);
}

template <class Record>
short freeBlobs(short handle, Record& record)
{
    return ST4I_FreeBlobs(handle, ST4I_TypeOf(record), &record, 0);
}

}  // namespace

short ST4_GetPrimaryKey(short handle, ST4_COORD& coord)
{
    KRF_Context* ctx = nullptr;
    const short rc = selectFile(handle, ST4I_TypeOf(coord), ctx);
    return rc != ST4_OK ? rc : reserveCoordKey(ctx, coord);
}

short ST4_GetPrimaryKeys(short handle, ST4_RECTYPE type, std::uint32_t count, std::uint32_t& first,
                         std::uint32_t& taken)
{
    taken = 0;
    const short checked = ST4I_CheckType(type);
    if (checked != ST4_OK) {
        return checked;
    }
    if (ST4I_TypeInfo(type)->slot < 0) {
        return ST4_ERR_INVALID_DATA;  // the project list numbers no records
    }
    if (count == 0) {
        return ST4_OK;
    }
    KRF_Context* ctx = nullptr;
    short rc = selectFile(handle, type, ctx);
    if (rc != ST4_OK) {
        return rc;
    }
    // No more than the keys there are: a count past them cannot be met.
    std::int32_t numbers = 0;
    rc = takeResult(KRF_TakeRecordNumbers(ctx, std::int32_t(std::min(count, kLastKey)), numbers));
    if (rc != ST4_OK) {
        return rc;
    }
    first = std::uint32_t(ctx->recordNumber);
    // The largest key is taken with the others but not handed out, as a
    // single take reports it.
    taken = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(first) + std::uint32_t(numbers), kLastKey) - first);
    return taken == count ? ST4_OK : ST4_ERR_NO_MORE_KEYS;
}

short ST4_GetPrimaryKey(short handle, ST4_PNTINFO& r) { return reserveKey(handle, r, r.ulPntNum); }
short ST4_GetPrimaryKey(short handle, ST4_PNTCOORD& r) { return reserveKey(handle, r, r.stPntInfo.ulPntNum); }
short ST4_GetPrimaryKey(short handle, ST4_FEATURE& r) { return reserveKey(handle, r, r.ulFeatNum); }
short ST4_GetPrimaryKey(short handle, ST4_FEATURERELATION& r) { return reserveKey(handle, r, r.ulRelNum); }
short ST4_GetPrimaryKey(short handle, ST4_FEATURE_RESULTS& r) { return reserveKey(handle, r, r.ulFeatResNum); }
short ST4_GetPrimaryKey(short handle, ST4_CODEGROUP& r) { return reserveKey(handle, r, r.ulGroupNum); }
short ST4_GetPrimaryKey(short handle, ST4_CODE_DESCRIPTOR& r) { return reserveKey(handle, r, r.ulCodeDescrNum); }
short ST4_GetPrimaryKey(short handle, ST4_ATTRIB_DESCRIPTOR& r) { return reserveKey(handle, r, r.ulAttrDescrNum); }
short ST4_GetPrimaryKey(short handle, ST4_TRFSET& r) { return reserveKey(handle, r, r.ulTrfSetNum); }
short ST4_GetPrimaryKey(short handle, ST4_TRANSFORM& r) { return reserveKey(handle, r, r.ulTrfNum); }
short ST4_GetPrimaryKey(short handle, ST4_MAPPRJ& r) { return reserveKey(handle, r, r.ulPrjNum); }
short ST4_GetPrimaryKey(short handle, ST4_REFELLIPS& r) { return reserveKey(handle, r, r.ulEllipsNum); }
short ST4_GetPrimaryKey(short handle, ST4_GEOIDMODEL& r) { return reserveKey(handle, r, r.ulGeoidNum); }
short ST4_GetPrimaryKey(short handle, ST4_FREECODE& r) { return reserveKey(handle, r, r.ulFreeCodeNum); }
short ST4_GetPrimaryKey(short handle, ST4_TRF_CONTROL& r) { return reserveKey(handle, r, r.ulRecId); }
short ST4_GetPrimaryKey(short handle, ST4_TESSEL& r) { return reserveKey(handle, r, r.ulTesselNum); }
short ST4_GetPrimaryKey(short handle, ST4_PNT_RESULTS& r) { return reserveKey(handle, r, r.ulPntResNum); }
short ST4_GetPrimaryKey(short handle, ST4_APPLICATION& r) { return reserveKey(handle, r, r.ulApplNum); }
short ST4_GetPrimaryKey(short handle, ST4_VECTOR& r) { return reserveKey(handle, r, r.ulVecNum); }
short ST4_GetPrimaryKey(short handle, ST4_REXA_CORRECTION& r) { return reserveKey(handle, r, r.ulSetNum); }
short ST4_GetPrimaryKey(short handle, ST4_INSTRUMENT_INFO& r) { return reserveKey(handle, r, r.ulInfNum); }
short ST4_GetPrimaryKey(short handle, ST4_INSTRUMENT_SETUP& r) { return reserveKey(handle, r, r.ulSetupNum); }
short ST4_GetPrimaryKey(short handle, ST4_REXA_CALIBRATION& r) { return reserveKey(handle, r, r.ulCalNum); }
short ST4_GetPrimaryKey(short handle, ST4_REXA_MEASUREMENT& r) { return reserveKey(handle, r, r.ulMeasNum); }
short ST4_GetPrimaryKey(short handle, ST4_CODE_INSTANCE& r) { return reserveKey(handle, r, r.ulCodeInstNum); }
short ST4_GetPrimaryKey(short handle, ST4_ATTRIB_INSTANCE& r) { return reserveKey(handle, r, r.ulAttrInstNum); }
short ST4_GetPrimaryKey(short handle, ST4_ROAD_STATIONING& r) { return reserveKey(handle, r, r.ulStatNum); }
short ST4_GetPrimaryKey(short handle, ST4_ROAD_STATION_EQUATION& r) { return reserveKey(handle, r, r.ulStatNum); }
short ST4_GetPrimaryKey(short handle, ST4_GPS_REFERENCESTATION& r) { return reserveKey(handle, r, r.ulRefStatNum); }
short ST4_GetPrimaryKey(short handle, ST4_ATTACHMENT& r) { return reserveKey(handle, r, r.ulRecNum); }

short ST4_FreeBlobMemory(short handle, ST4_COORD& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_PNTCOORD& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_FEATURE& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_FEATURERELATION& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_FEATURE_RESULTS& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_ATTRIB_DESCRIPTOR& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_PNT_RESULTS& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_APPLICATION& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_REXA_MEASUREMENT& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_ATTRIB_INSTANCE& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_ATTACHMENT& r) { return freeBlobs(handle, r); }
short ST4_FreeBlobMemory(short handle, ST4_CODEGROUP& r) { return freeBlobs(handle, r); }
