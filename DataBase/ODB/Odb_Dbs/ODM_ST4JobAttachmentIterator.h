/*
 * Tells the generic typed record iterator how to handle an attachment record: how to get and set
 * its number, compare it under an index and deal with its one variable-length part.
 */
#pragma once
// The record iterator of job attachment records: by unique id (the storage
// order) or identifier. The record layer keeps no filter for attachments.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4JobAttachmentRecordTraitsT {
    using RecordT = ST4_ATTACHMENT;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4JobAttachmentIterator";

    static std::uint32_t key(const ST4_ATTACHMENT& record) { return record.ulRecNum; }
    static void setKey(ST4_ATTACHMENT& record, std::uint32_t key) { record.ulRecNum = key; }
    // Identifiers are compared byte by byte, so case counts; a key type other than these two
    // matches nothing.
    static bool matchesKey(ST4_KEYTYPE key, const ST4_ATTACHMENT& found, const ST4_ATTACHMENT& search)
    {
        switch (key) {
        case ST4_KEY_ATTACH_NUMBER: return found.ulRecNum == search.ulRecNum;
        case ST4_KEY_ATTACH_IDENTIFIER: return std::strcmp(found.szIdentifier, search.szIdentifier) == 0;
        default: return false;
        }
    }
    // The pointer decides, not the length.
    static bool hasBlobs(const ST4_ATTACHMENT& record) { return record.pBlob != nullptr; }
    // Drops the record's hold on the part without freeing it, so another owner must have the
    // memory by then.
    static void clearBlobs(ST4_ATTACHMENT& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4JobAttachmentIteratorC = ST4TypedRecordIteratorT<ST4JobAttachmentRecordTraitsT>;

}  // namespace ODM
