#pragma once
// The record iterator of free code records: by unique id (the storage
// order), time stamp, or creator application and time stamp. The record
// layer keeps no filter for free codes; their filters are tested on the
// loaded objects (ODM_ST4FreeCodeExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4FreeCodeRecordTraitsT {
    using RecordT = ST4_FREECODE;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4FreeCodeIterator";

    static std::uint32_t key(const ST4_FREECODE& record) { return record.ulFreeCodeNum; }
    static void setKey(ST4_FREECODE& record, std::uint32_t key) { record.ulFreeCodeNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_FREECODE& found, const ST4_FREECODE& search)
    {
        switch (key) {
        case ST4_KEY_FREECODE_NUMBER: return found.ulFreeCodeNum == search.ulFreeCodeNum;
        case ST4_KEY_FREECODE_TIME: return found.dTime == search.dTime;
        case ST4_KEY_FREECODE_APPL_TIME: return found.ulApplNum == search.ulApplNum && found.dTime == search.dTime;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_FREECODE& /*record*/) { return false; }
    static void clearBlobs(ST4_FREECODE& /*record*/) {}
};

using ST4FreeCodeIteratorC = ST4TypedRecordIteratorT<ST4FreeCodeRecordTraitsT>;

}  // namespace ODM
