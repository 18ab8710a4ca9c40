#pragma once
// The record iterator of code group records: by unique id (the storage
// order) or name. The record layer keeps no filter for code groups.
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include <cstring>

namespace ODM {

struct ST4CodeGroupRecordTraitsT {
    using RecordT = ST4_CODEGROUP;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeGroupIterator";

    static std::uint32_t key(const ST4_CODEGROUP& record) { return record.ulGroupNum; }
    static void setKey(ST4_CODEGROUP& record, std::uint32_t key) { record.ulGroupNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_CODEGROUP& found, const ST4_CODEGROUP& search)
    {
        switch (key) {
        case ST4_KEY_CODEGROUP_NUMBER: return found.ulGroupNum == search.ulGroupNum;
        case ST4_KEY_CODEGROUP_NAME: return std::strcmp(found.szGroupName, search.szGroupName) == 0;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_CODEGROUP& /*record*/) { return false; }
    static void clearBlobs(ST4_CODEGROUP& /*record*/) {}
};

using ST4CodeGroupIteratorC = ST4TypedRecordIteratorT<ST4CodeGroupRecordTraitsT>;

}  // namespace ODM
