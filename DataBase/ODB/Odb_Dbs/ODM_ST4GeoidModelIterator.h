#pragma once
// The record iterator of geoid model records: by unique id (the storage
// order) or name. The record layer keeps no filter for geoid models.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4GeoidModelRecordTraitsT {
    using RecordT = ST4_GEOIDMODEL;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4GeoidModelIterator";

    static std::uint32_t key(const ST4_GEOIDMODEL& record) { return record.ulGeoidNum; }
    static void setKey(ST4_GEOIDMODEL& record, std::uint32_t key) { record.ulGeoidNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_GEOIDMODEL& found, const ST4_GEOIDMODEL& search)
    {
        switch (key) {
        case ST4_KEY_GEOID_NUMBER: return found.ulGeoidNum == search.ulGeoidNum;
        case ST4_KEY_GEOID_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_GEOIDMODEL& /*record*/) { return false; }
    static void clearBlobs(ST4_GEOIDMODEL& /*record*/) {}
};

using ST4GeoidModelIteratorC = ST4TypedRecordIteratorT<ST4GeoidModelRecordTraitsT>;

}  // namespace ODM
