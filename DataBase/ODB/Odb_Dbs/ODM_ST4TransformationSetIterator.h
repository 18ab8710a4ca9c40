#pragma once
// The record iterator of transformation set records: by unique id (the
// storage order) or name (the UTF-8 bytes, case counts). The record layer
// keeps no filter for sets.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4TransformationSetRecordTraitsT {
    using RecordT = ST4_TRFSET;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TransformationSetIterator";

    static std::uint32_t key(const ST4_TRFSET& record) { return record.ulTrfSetNum; }
    static void setKey(ST4_TRFSET& record, std::uint32_t key) { record.ulTrfSetNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_TRFSET& found, const ST4_TRFSET& search)
    {
        switch (key) {
        case ST4_KEY_TRFSET_NUMBER: return found.ulTrfSetNum == search.ulTrfSetNum;
        case ST4_KEY_TRFSET_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_TRFSET& /*record*/) { return false; }
    static void clearBlobs(ST4_TRFSET& /*record*/) {}
};

using ST4TransformationSetIteratorC = ST4TypedRecordIteratorT<ST4TransformationSetRecordTraitsT>;

}  // namespace ODM
