#pragma once
// The record iterator of vector records: by unique id (the storage order)
// or vector id. The record layer keeps no filter for vectors.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4VectorRecordTraitsT {
    using RecordT = ST4_VECTOR;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4VectorIterator";

    static std::uint32_t key(const ST4_VECTOR& record) { return record.ulVecNum; }
    static void setKey(ST4_VECTOR& record, std::uint32_t key) { record.ulVecNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_VECTOR& found, const ST4_VECTOR& search)
    {
        switch (key) {
        case ST4_KEY_VECTOR_NUMBER: return found.ulVecNum == search.ulVecNum;
        case ST4_KEY_VECTOR_ID:
            return std::strncmp(found.szVectorId, search.szVectorId, sizeof found.szVectorId) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_VECTOR& /*record*/) { return false; }
    static void clearBlobs(ST4_VECTOR& /*record*/) {}
};

using ST4VectorIteratorC = ST4TypedRecordIteratorT<ST4VectorRecordTraitsT>;

}  // namespace ODM
