#pragma once
// The record iterator of code attribute instance records: by unique id (the
// storage order) or code instance. The record layer keeps no filter for
// them; their filters are tested on the loaded objects
// (ODM_ST4CodeAttributeInstanceExtentImpl.h).
#include "ODB/Odb_Dbs/ODM_ST4TypedRecordIterator.h"
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

namespace ODM {

struct ST4CodeAttributeInstanceRecordTraitsT {
    using RecordT = ST4_ATTRIB_INSTANCE;
    static constexpr ST4_RECTYPE c_recordType = RecordT::c_recordType;
    static constexpr bool c_hasRecordFilter = false;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4CodeAttributeInstanceIterator";

    static std::uint32_t key(const ST4_ATTRIB_INSTANCE& record) { return record.ulAttrInstNum; }
    static void setKey(ST4_ATTRIB_INSTANCE& record, std::uint32_t key) { record.ulAttrInstNum = key; }
    static bool matchesKey(ST4_KEYTYPE key, const ST4_ATTRIB_INSTANCE& found, const ST4_ATTRIB_INSTANCE& search)
    {
        switch (key) {
        case ST4_KEY_ATTRINST_NUMBER: return found.ulAttrInstNum == search.ulAttrInstNum;
        case ST4_KEY_ATTRINST_CODEINST: return found.ulCodeInstNum == search.ulCodeInstNum;
        default: return false;
        }
    }
    static bool hasBlobs(const ST4_ATTRIB_INSTANCE& record) { return record.pBlob != nullptr; }
    static void clearBlobs(ST4_ATTRIB_INSTANCE& record)
    {
        record.usBlobLen = 0;
        record.pBlob = nullptr;
    }
};

using ST4CodeAttributeInstanceIteratorC = ST4TypedRecordIteratorT<ST4CodeAttributeInstanceRecordTraitsT>;

}  // namespace ODM
