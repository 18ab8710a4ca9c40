#pragma once
// The record iterator of map projection records: by unique id (the storage
// order) or name (the UTF-8 bytes, case counts). The record layer keeps no
// filter for projections.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4ProjectionRecordTraitsT {
    using RecordT = ST4_MAPPRJ;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ProjectionIterator";

    static std::uint32_t key(const ST4_MAPPRJ& record) { return record.ulPrjNum; }
    static void setKey(ST4_MAPPRJ& record, std::uint32_t key) { record.ulPrjNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_MAPPRJ& found, const ST4_MAPPRJ& search)
    {
        switch (key) {
        case ST4_KEY_MAPPRJ_NUMBER: return found.ulPrjNum == search.ulPrjNum;
        case ST4_KEY_MAPPRJ_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_MAPPRJ& /*record*/) { return false; }
    static void clearBlobs(ST4_MAPPRJ& /*record*/) {}
};

using ST4ProjectionIteratorC = ST4TypedRecordIteratorT<ST4ProjectionRecordTraitsT>;

}  // namespace ODM
