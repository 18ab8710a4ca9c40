#pragma once
// The record iterator of code instance records: by unique id (the storage
// order), code descriptor, owner (owner type and owner) or last edit time.
// The record layer keeps no filter for code instances; their filters are
// tested on the loaded objects (ODM_ST4CodeInstanceExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4CodeInstanceRecordTraitsT {
    using RecordT = ST4_CODE_INSTANCE;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeInstanceIterator";

    static std::uint32_t key(const ST4_CODE_INSTANCE& record) { return record.ulCodeInstNum; }
    static void setKey(ST4_CODE_INSTANCE& record, std::uint32_t key) { record.ulCodeInstNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_CODE_INSTANCE& found, const ST4_CODE_INSTANCE& search)
    {
        switch (key) {
        case ST4_KEY_CODEINST_NUMBER: return found.ulCodeInstNum == search.ulCodeInstNum;
        case ST4_KEY_CODEINST_DESCR: return found.ulCodeDescrNum == search.ulCodeDescrNum;
        case ST4_KEY_CODEINST_OWNER:
            return found.ucOwnerType == search.ucOwnerType && found.ulOwnerNum == search.ulOwnerNum;
        case ST4_KEY_CODEINST_EDIT_TIME: return found.dEditTime == search.dEditTime;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_CODE_INSTANCE& /*record*/) { return false; }
    static void clearBlobs(ST4_CODE_INSTANCE& /*record*/) {}
};

using ST4CodeInstanceIteratorC = ST4TypedRecordIteratorT<ST4CodeInstanceRecordTraitsT>;

}  // namespace ODM
