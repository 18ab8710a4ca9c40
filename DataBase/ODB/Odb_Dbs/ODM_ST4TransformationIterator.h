#pragma once
// The record iterator of transformation records: by unique id (the storage
// order) or name (the UTF-8 bytes, case counts). The record layer keeps no
// filter for transformations; their filters are tested on the loaded
// objects (ODM_ST4TransformationExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4TransformationRecordTraitsT {
    using RecordT = ST4_TRANSFORM;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TransformationIterator";

    static std::uint32_t key(const ST4_TRANSFORM& record) { return record.ulTrfNum; }
    static void setKey(ST4_TRANSFORM& record, std::uint32_t key) { record.ulTrfNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_TRANSFORM& found, const ST4_TRANSFORM& search)
    {
        switch (key) {
        case ST4_KEY_TRF_NUMBER: return found.ulTrfNum == search.ulTrfNum;
        case ST4_KEY_TRF_NAME: return std::strcmp(found.szName, search.szName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_TRANSFORM& /*record*/) { return false; }
    static void clearBlobs(ST4_TRANSFORM& /*record*/) {}
};

using ST4TransformationIteratorC = ST4TypedRecordIteratorT<ST4TransformationRecordTraitsT>;

}  // namespace ODM
