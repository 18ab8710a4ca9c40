#pragma once
// The record iterator of TESSEL model records: by unique id (the storage
// order) or name. The record layer keeps no filter for TESSEL models.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4TESSELModelRecordTraitsT {
    using RecordT = ST4_TESSEL;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TESSELModelIterator";

    static std::uint32_t key(const ST4_TESSEL& record) { return record.ulTesselNum; }
    static void setKey(ST4_TESSEL& record, std::uint32_t key) { record.ulTesselNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_TESSEL& found, const ST4_TESSEL& search)
    {
        switch (key) {
        case ST4_KEY_TESSEL_NUMBER: return found.ulTesselNum == search.ulTesselNum;
        case ST4_KEY_TESSEL_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_TESSEL& /*record*/) { return false; }
    static void clearBlobs(ST4_TESSEL& /*record*/) {}
};

using ST4TESSELModelIteratorC = ST4TypedRecordIteratorT<ST4TESSELModelRecordTraitsT>;

}  // namespace ODM
